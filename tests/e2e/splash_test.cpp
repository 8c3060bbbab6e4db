// A wolf struck by a hero shows a splash of blood in the real program: the
// same frame drawn with the wolf's splash and without it differs around the
// wolf, and what the splash adds there is red.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/harness.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Box;

const e2e::Sandbox* running_in = nullptr;

struct Outcome {
    bool shown = false, removed = false;
    Box around_wolf{};
    e2e::XwdImage with_splash, without_splash;
};
Outcome outcome;

// Redness: how far red stands above green.
int Redness(const e2e::Rgb& c) { return c.r - c.g; }

// Pixels of the box (screen coordinates) whose redness rose by more than
// `by` from `before` to `after`.
int Reddened(const e2e::XwdImage& before, const e2e::XwdImage& after, const Box& box, int by) {
    int count = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            count += Redness(after.At(x, y)) - Redness(before.At(x, y)) > by;
    return count;
}

int Differing(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    int count = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) count += !(a.At(x, y) == b.At(x, y));
    return count;
}

void WatchTheBlow(const std::string& display) {
    int origin_x = 0, origin_y = 0;
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &origin_x, &origin_y)) return;
    if (!e2e::WaitForOutput(*running_in, "splash shown", 120)) return;
    std::istringstream out(running_in->ReadFile(".stdout"));
    int x = -1, y = -1;
    for (std::string word; out >> word;)
        if (word == "at") out >> x >> y;
    if (x < 0) return;
    // The splash rises from the wolf's feet to about its head.
    outcome.around_wolf = {origin_x + x - 28, origin_y + y - 56, 56, 64};
    const Box box = outcome.around_wolf;
    outcome.shown = e2e::ScreenshotUntil(
        display, running_in->Path("splash.xwd"),
        [&](const e2e::XwdImage& shot) {
            return shot.Count(box.x, box.y, box.w, box.h, [](const e2e::Rgb& c) { return Redness(c) > 40; }) > 0;
        },
        50, &outcome.with_splash);
    e2e::SendKeys(display, "space");
    if (!e2e::WaitForOutput(*running_in, "splash removed", 20)) return;
    outcome.removed = e2e::ScreenshotUntil(
        display, running_in->Path("plain.xwd"),
        [&](const e2e::XwdImage& shot) { return Differing(outcome.with_splash, shot, box) > 0; }, 50,
        &outcome.without_splash);
    e2e::SendKeys(display, "space");
}

using SplashTest = e2e::XServerTest;

TEST_F(SplashTest, AWolfStruckByAHeroShowsASplashOfBlood) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.RunProgram(SPLASH_PROBE_BINARY, {"7"}, Display(), 240.0, WatchTheBlow);
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    ASSERT_TRUE(outcome.shown) << "nothing red around the struck wolf";
    ASSERT_TRUE(outcome.removed) << "the frame without the splash looked the same";
    const Box& box = outcome.around_wolf;
    // What the splash adds is red, a spray of it; taking it away reddens
    // nothing.
    EXPECT_GE(Reddened(outcome.without_splash, outcome.with_splash, box, 30), 12);
    EXPECT_EQ(Reddened(outcome.with_splash, outcome.without_splash, box, 30), 0);
}

}  // namespace
