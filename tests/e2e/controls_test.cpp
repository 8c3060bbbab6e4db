// The in-game screen's controls as a player uses them, under a real X
// server, on a new game once Hal has greeted the party:
// - Space pauses the game and the pause button beside the picture goes in;
//   a click on the button lets the game go on, and it comes out again.
// - A double click on a portrait, as a player's hand makes it (two plain
//   clicks 80 ms apart, xdotool's own, then 150 ms apart), brings the view,
//   scrolled away from the party first, back centred on that hero.
//
// Every step's screenshot stays in the sandbox (name.xwd).
#include <gtest/gtest.h>

#include <cstdlib>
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
using e2e::Rgb;
using e2e::XwdImage;

// The pause button, the middle one of the three command buttons.
constexpr Box kPauseButton{596, 397, 32, 32};
constexpr Point kPauseButtonMiddle{596 + 16, 397 + 16};
// Odo's portrait, the third; the window's right edge, where the resting
// pointer scrolls the view.
constexpr Point kOdosPortrait{12 + 25, 118 + 25};
constexpr Point kRightEdge{639, 200};

// Odo's purple robe, which nobody else in the town wears: more blue than
// red, more red than green (Bran's coat has far more blue than red).
bool IsOdosRobe(const Rgb& c) { return c.b >= 70 && c.b > c.r && c.r > c.g + 15 && c.b < c.r + 60; }

// The figure standing on the square the view is centred on, and the
// squares around it.
constexpr Box kAboveTheMiddle{e2e::kMapViewMiddle.x - 12, e2e::kMapViewMiddle.y - 40, 24, 36};
constexpr Box kAroundTheMiddle{e2e::kMapViewMiddle.x - 96, e2e::kMapViewMiddle.y - 88, 192, 132};

e2e::PlayWindow window;

bool OdoInTheMiddle(const XwdImage& shot) { return window.Count(shot, kAboveTheMiddle, IsOdosRobe) > 40; }
bool OdoFarFromTheMiddle(const XwdImage& shot) { return window.Count(shot, kAroundTheMiddle, IsOdosRobe) == 0; }

struct Outcome {
    bool greeting = false, paused_look = false, running_look = false, scrolled_away = false, centred = false;
    int failed_gap_ms = 0;
};
Outcome outcome;

// Alt+X asks whether to leave, over the middle of the last picture; Yes.
void Leave(const std::string& display, const XwdImage& last) {
    e2e::AltKey(display, "x");
    if (window.Until(
            "exit-question", [&](const XwdImage& s) { return window.Changed(last, s, Box{160, 184, 320, 112}) > 0.3; },
            nullptr))
        e2e::SendKeys(display, "y");
}

void PauseAndGoOn(const std::string& display) {
    window.display = display;
    XwdImage running, paused, again;
    outcome.greeting = e2e::PlayToTheGreeting(display, *window.sandbox, &window.x, &window.y, &running);
    if (!outcome.greeting) return;
    e2e::SendKeys(display, "space");
    outcome.paused_look = window.Until(
        "paused", [&](const XwdImage& s) { return window.Changed(running, s, kPauseButton) > 0.1; }, &paused);
    if (!outcome.paused_look) return Leave(display, running);
    window.Click(kPauseButtonMiddle);
    outcome.running_look = window.Until(
        "going-on",
        [&](const XwdImage& s) {
            return window.Changed(paused, s, kPauseButton) > 0.1 && window.Changed(running, s, kPauseButton) < 0.02;
        },
        &again);
    Leave(display, outcome.running_look ? again : paused);
}

// Two plain clicks `gap_ms` apart, xdotool's own double click.
void DoubleClick(const std::string& display, Point p, int gap_ms) {
    const std::string command = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(window.x + p.x) + " " +
                                std::to_string(window.y + p.y) + " click --repeat 2 --delay " +
                                std::to_string(gap_ms) + " 1 >/dev/null 2>&1";
    std::system(command.c_str());
}

// The pointer rests on the right edge until Odo is far off the middle,
// then below the view, where it scrolls nothing.
bool ScrollAwayFromOdo(XwdImage* away) {
    window.MovePointer(kRightEdge);
    const bool moved = window.Until("scrolling", OdoFarFromTheMiddle, nullptr, 100);
    window.MovePointer(e2e::kRestingPlace);
    return moved && window.Look("away", away) && OdoFarFromTheMiddle(*away);
}

void DoubleClickOdo(const std::string& display) {
    window.display = display;
    XwdImage greeting, away, centred;
    outcome.greeting = e2e::PlayToTheGreeting(display, *window.sandbox, &window.x, &window.y, &greeting);
    if (!outcome.greeting) return;
    // A quick hand and a slow one; each time the hand rests on the portrait
    // after the double click, as a player's does.
    for (int gap_ms : {80, 150}) {
        outcome.scrolled_away = ScrollAwayFromOdo(&away);
        if (!outcome.scrolled_away) return Leave(display, away);
        DoubleClick(display, kOdosPortrait, gap_ms);
        outcome.centred = window.Until("centred-" + std::to_string(gap_ms), OdoInTheMiddle, &centred);
        window.MovePointer(e2e::kRestingPlace);
        if (!outcome.centred) {
            outcome.failed_gap_ms = gap_ms;
            return Leave(display, away);
        }
    }
    Leave(display, centred);
}

class ControlsTest : public e2e::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_TRUE(sandbox_.MakeDemonstrationData());
        sandbox_.WriteWindowedConfig();
        window = e2e::PlayWindow{};
        window.sandbox = &sandbox_;
        outcome = Outcome{};
    }
};

TEST_F(ControlsTest, SpacePushesThePauseButtonInAndItsClickBringsItOut) {
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, PauseAndGoOn);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.greeting);
    EXPECT_TRUE(outcome.paused_look) << "Space paused the game under a button that stayed out";
    EXPECT_TRUE(outcome.running_look) << "the game went on under a button that stayed in";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

TEST_F(ControlsTest, ADoubleClickOnOdosPortraitCentresTheViewOnHim) {
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, DoubleClickOdo);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.greeting);
    ASSERT_TRUE(outcome.scrolled_away) << "the view did not leave the party";
    EXPECT_TRUE(outcome.centred) << "the double click " << outcome.failed_gap_ms
                                 << " ms apart left the view where it was";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
