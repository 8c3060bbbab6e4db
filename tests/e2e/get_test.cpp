// Alt+G where the party stands at the start of the demonstration, on a
// traveller's dagger and arrows: the object chooser opens over the map with
// a line for each, and the line checked is taken, which the console tells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Box;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

// Where the chooser of two lines lies, and the console's last lines.
constexpr Box kChooser{160, 184, 320, 112};
constexpr Box kConsoleFoot{200, 432, 240, 28};
constexpr int kSeenGrassX = 423, kSeenGrassY = 145;

struct Outcome {
    bool town = false, chooser = false, taken = false;
};
Outcome outcome;

using e2e::Near;

// The share of the box's pixels that differ between the two pictures.
double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 2);
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

void GetFromThePile(const std::string& display) {
    e2e::XwdImage town;
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town, {320, 470});
    if (!outcome.town) return;
    const e2e::XwdImage& settled = town;
    e2e::SendKeys(display, "alt+g");
    e2e::XwdImage chooser;
    outcome.chooser = e2e::ScreenshotUntil(
        display, ShotPath("chooser"),
        [&](const e2e::XwdImage& shot) { return Changed(settled, shot, kChooser) > 0.5; }, 25, &chooser);
    if (!outcome.chooser) return;
    // The first line is checked, then OK.
    e2e::SendKeys(display, "space");
    e2e::SendKeys(display, "o");
    e2e::XwdImage after;
    outcome.taken = e2e::ScreenshotUntil(
        display, ShotPath("taken"),
        [&](const e2e::XwdImage& shot) {
            return Changed(settled, shot, kChooser) < 0.2 && Changed(settled, shot, kConsoleFoot) > 0.02;
        },
        50, &after);
    e2e::SendKeys(display, "alt+x");
    e2e::ScreenshotUntil(
        display, ShotPath("exit"), [&](const e2e::XwdImage& shot) { return Changed(after, shot, kChooser) > 0.3; },
        50);
    e2e::SendKeys(display, "y");
}

using GetTest = e2e::XServerTest;

TEST_F(GetTest, AltGOnSeveralObjectsOpensTheChooserAndTakesTheCheckedOne) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, GetFromThePile);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    EXPECT_TRUE(outcome.chooser) << "Alt+G on the pile showed nothing";
    EXPECT_TRUE(outcome.taken) << "the console told nothing";
}

}  // namespace
