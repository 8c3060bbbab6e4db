// The lever by the west road as a player uses it: a click on the lever's
// picture has the first hero walk onto its square and pull it; the garden
// gate north of the road then stands open and the lamp beside it burns.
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

using e2e::Point;
using e2e::Box;
using e2e::AnchorOf;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

constexpr Point kLeverCell{4, 17};
constexpr Point kGateCell{5, 15};
constexpr Point kLampCell{7, 16};
// The lever's iron foot stands on its square's anchor; the pointer over
// it outlines the lever in red.
constexpr Point kLeverFoot{AnchorOf(kLeverCell).x, AnchorOf(kLeverCell).y - 3};
constexpr Box kAroundLever{AnchorOf(kLeverCell).x - 16, AnchorOf(kLeverCell).y - 32, 32, 40};
// The gate's leaf fills the door on its square's back right edge.
constexpr Box kGateLeaf{AnchorOf(kGateCell).x - 2, AnchorOf(kGateCell).y - 34, 14, 22};
// The lamp's glass, high on its post.
constexpr Box kLampGlass{AnchorOf(kLampCell).x - 5, AnchorOf(kLampCell).y - 54, 10, 7};
constexpr Point kNeutral{320, 420};

struct Outcome {
    bool town = false, outlined = false, gate_opened = false;
    double gate_change = 0, lamp_gain = 0;
};
Outcome outcome;

using e2e::Near;

double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 1);
}

double Brightness(const e2e::XwdImage& shot, const Box& box) {
    return e2e::MeanBrightness(shot, origin_x, origin_y, box);
}

// Pixels of the outline colour, pure red.
int OutlinePixels(const e2e::XwdImage& shot, const Box& box) {
    int count = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            const e2e::Rgb p = shot.At(origin_x + x, origin_y + y);
            if (p.r > 240 && p.g < 16 && p.b < 16) ++count;
        }
    return count;
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

void PullTheLever(const std::string& display) {
    e2e::XwdImage town;
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town);
    if (!outcome.town) return;
    // The picture before: the gate and the lamp once the town has settled.
    e2e::XwdImage before = town;
    e2e::ScreenshotUntil(
        display, ShotPath("before"),
        [&](const e2e::XwdImage& shot) {
            const bool still = Changed(before, shot, kGateLeaf) == 0 && Changed(before, shot, kLampGlass) == 0;
            before = shot;
            return still;
        },
        25, &before);

    // The pointer finds the lever by its picture: once it is outlined, a
    // click uses it.
    e2e::MovePointer(display, origin_x + kLeverFoot.x, origin_y + kLeverFoot.y);
    outcome.outlined = e2e::ScreenshotUntil(
        display, ShotPath("outlined"), [](const e2e::XwdImage& shot) { return OutlinePixels(shot, kAroundLever) > 10; },
        50);
    if (!outcome.outlined) return;
    e2e::Click(display, origin_x + kLeverFoot.x, origin_y + kLeverFoot.y);
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    e2e::XwdImage after;
    outcome.gate_opened = e2e::ScreenshotUntil(
        display, ShotPath("after"), [&](const e2e::XwdImage& shot) { return Changed(before, shot, kGateLeaf) > 0.3; },
        150, &after);
    if (!outcome.gate_opened) return;
    outcome.gate_change = Changed(before, after, kGateLeaf);
    outcome.lamp_gain = Brightness(after, kLampGlass) - Brightness(before, kLampGlass);
    e2e::SendKeys(display, "alt+x");
    e2e::ScreenshotUntil(
        display, ShotPath("exit"), [&](const e2e::XwdImage& shot) { return Changed(after, shot, {160, 184, 320, 112}) > 0.3; },
        50);
    e2e::SendKeys(display, "y");
}

using LeverTest = e2e::XServerTest;

TEST_F(LeverTest, PullingTheLeverOpensTheGateAndLightsTheLamp) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, PullTheLever);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    ASSERT_TRUE(outcome.outlined) << "the pointer over the lever did not outline it";
    EXPECT_TRUE(outcome.gate_opened) << "the gate's picture did not change: " << outcome.gate_change;
    EXPECT_GT(outcome.lamp_gain, 100) << "the lamp's glass did not light up";
}

}  // namespace
