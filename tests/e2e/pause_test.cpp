// The pause as a player sees it, under a real X server: Space pauses the
// game and the pause button beside the picture goes in; a click on the
// button lets the game go on, and it comes out again.
//
// Every step's screenshot stays in the sandbox (name.xwd).
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/partywalk.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Box;
using e2e::Point;
using e2e::XwdImage;

// The pause button, the middle one of the three command buttons.
constexpr Box kPauseButton{596, 397, 32, 32};
constexpr Point kPauseButtonMiddle{596 + 16, 397 + 16};

e2e::PlayWindow window;

struct Outcome {
    bool greeting = false, paused_look = false, running_look = false;
};
Outcome outcome;

void PauseAndGoOn(const std::string& display) {
    window.display = display;
    XwdImage running, paused, again;
    outcome.greeting = e2e::PlayToTheGreeting(display, *window.sandbox, &window.x, &window.y, &running);
    if (!outcome.greeting) return;
    e2e::SendKeys(display, "space");
    outcome.paused_look = window.Until(
        "paused", [&](const XwdImage& s) { return window.Changed(running, s, kPauseButton) > 0.1; }, &paused);
    if (!outcome.paused_look) return;
    window.Click(kPauseButtonMiddle);
    outcome.running_look = window.Until(
        "going-on",
        [&](const XwdImage& s) {
            return window.Changed(paused, s, kPauseButton) > 0.1 && window.Changed(running, s, kPauseButton) < 0.02;
        },
        &again);
    e2e::AltKey(display, "x");
    if (window.Until("exit-question", [&](const XwdImage& s) { return window.Changed(again, s, e2e::Box{160, 184, 320, 112}) > 0.3; },
                     nullptr))
        e2e::SendKeys(display, "y");
}

using PauseTest = e2e::XServerTest;

TEST_F(PauseTest, SpacePushesThePauseButtonInAndItsClickBringsItOut) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    window = e2e::PlayWindow{};
    window.sandbox = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, PauseAndGoOn);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.greeting);
    EXPECT_TRUE(outcome.paused_look) << "Space paused the game under a button that stayed out";
    EXPECT_TRUE(outcome.running_look) << "the game went on under a button that stayed in";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
