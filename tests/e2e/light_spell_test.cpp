// The Light spell as a player casts it: Odo alone chosen (key 3), a click on
// the first of his quick slots, which holds Light, and the ground around him
// brightens while the far side of the view stays as it was.
//
// The demonstration begins at noon, when the sky leaves nothing for a light
// to add; the house and the cave, which have their own dim light, lie many
// screens away across ground the party has not yet seen, reachable only by
// scrolling at the screen's edge for an unknown distance. So this game is the
// demonstration built from the same sources with one change: its start script
// sets the clock to nine in the evening. Everything else plays as shipped.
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

using e2e::AnchorOf;
using e2e::Box;
using e2e::Point;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

// A patch of ground around a cell's anchor, a third of a tile across.
constexpr Box GroundAt(Point cell) { return {AnchorOf(cell).x - 8, AnchorOf(cell).y - 4, 16, 8}; }

// Odo ends the opening scene on (2, 18). The heroes' torches already light
// the ground next to them; the glow reaches further, so the patches looked
// at lie five and six steps north of him, on the grass past the fence, where
// no figure comes and the torches give little.
constexpr Box kNearBoxes[] = {GroundAt({2, 12}), GroundAt({4, 12}), GroundAt({5, 13})};
// Ground nine steps off, in the moonlight only: beyond the glow's reach and
// every torch's and lamp's.
constexpr Box kFarBox = GroundAt({2, 9});
// What the glow adds to a patch's red + green + blue, at the least: about
// half of what the moonlight alone gives it (the road's lamps light these
// patches a little already, so the glow adds less than in the dark).
constexpr double kGain = 20;
// The first quick slot (the quick slots lie at (117, 362), 34 pixels apart).
constexpr Point kFirstQuickSlot{133, 378};
constexpr Box kQuickSlots{117, 362, 66, 100};
constexpr Point kNeutral{320, 420};

struct Outcome {
    bool night_built = false, town = false, chosen = false, brightened = false;
    double near_gain[3] = {0, 0, 0};
    double far_change = 0;
};
Outcome outcome;

double Brightness(const e2e::XwdImage& shot, const Box& box) {
    return e2e::MeanBrightness(shot, origin_x, origin_y, box);
}

double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 1);
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

// The scripts archive again, its start script setting nine in the evening
// instead of noon.
bool MakeTheStartNightfall(const e2e::Sandbox& sandbox) {
    const std::string noon = "SetDate(1, 0, 0, 12, 0, 0)";
    bool found = false;
    const bool made = sandbox.EditStartScript([&](const std::string& start) {
        std::string evening = start;
        const size_t at = evening.find(noon);
        found = at != std::string::npos;
        if (found) evening.replace(at, noon.size(), "SetDate(1, 0, 0, 21, 0, 0)");
        return evening;
    });
    return made && found;
}

void CastLight(const std::string& display) {
    e2e::XwdImage town;
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town);
    if (!outcome.town) return;

    // Odo alone: the quick slots turn to his spells.
    e2e::SendKeys(display, "3");
    e2e::XwdImage before;
    outcome.chosen = e2e::ScreenshotUntil(
        display, ShotPath("odo"), [&](const e2e::XwdImage& shot) { return Changed(town, shot, kQuickSlots) > 0.1; },
        50, &before);
    if (!outcome.chosen) return;
    // The picture before: the ground once it has settled.
    e2e::ScreenshotUntil(
        display, ShotPath("before"),
        [&](const e2e::XwdImage& shot) {
            bool still = Changed(before, shot, kFarBox) == 0;
            for (const Box& box : kNearBoxes) still = still && Changed(before, shot, box) == 0;
            before = shot;
            return still;
        },
        25, &before);

    e2e::Click(display, origin_x + kFirstQuickSlot.x, origin_y + kFirstQuickSlot.y);
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    e2e::XwdImage after;
    outcome.brightened = e2e::ScreenshotUntil(
        display, ShotPath("after"),
        [&](const e2e::XwdImage& shot) {
            for (const Box& box : kNearBoxes)
                if (Brightness(shot, box) - Brightness(before, box) < kGain) return false;
            return true;
        },
        50, &after);
    // Without the brightened picture, the last one taken tells how far it got.
    if (!outcome.brightened) after.Load(ShotPath("after"));
    for (size_t i = 0; i < std::size(kNearBoxes); ++i)
        outcome.near_gain[i] = Brightness(after, kNearBoxes[i]) - Brightness(before, kNearBoxes[i]);
    outcome.far_change = Brightness(after, kFarBox) - Brightness(before, kFarBox);

    e2e::SendKeys(display, "alt+x");
    e2e::ScreenshotUntil(
        display, ShotPath("exit"), [&](const e2e::XwdImage& shot) { return Changed(after, shot, {160, 184, 320, 112}) > 0.3; },
        50);
    e2e::SendKeys(display, "y");
}

using LightSpellTest = e2e::XServerTest;

TEST_F(LightSpellTest, CastingLightFromAQuickSlotBrightensTheGroundAroundTheCaster) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    ASSERT_TRUE(MakeTheStartNightfall(sandbox_));
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, CastLight);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    ASSERT_TRUE(outcome.chosen) << "the quick slots did not turn to Odo's";
    EXPECT_TRUE(outcome.brightened) << "the ground around Odo did not brighten: " << outcome.near_gain[0] << ", "
                                    << outcome.near_gain[1] << ", " << outcome.near_gain[2];
    EXPECT_LT(std::abs(outcome.far_change), 3) << "the far ground changed";
}

}  // namespace
