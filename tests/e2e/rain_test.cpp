// The demonstration's first afternoon, played as a player does: after New
// game and the greeting the party stands at the gate, the town dry; about a
// minute of play later rain sets in over it. Two pictures of the rain differ
// only where drops fall: each changed pixel is, in one of the two, the other
// picture's ground seen through a drop's translucent grey; nothing outside
// the view changes. The pictures stay in tests/e2e-artefacts/rain/ for a
// person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

struct Box {
    int x, y, w, h;
    bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
constexpr Box kView{81, 19, 540, 324};
constexpr Box kWindow{0, 0, 640, 480};

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

struct Outcome {
    std::string missing;  // the step that did not come
    bool rained = false;
    int looks_to_rain = 0;
};
Outcome outcome;

// A rain streak is grey (128, 128, 128) laid over the ground with 96 of 256
// parts: each channel moves 3/8 of the way to 128, within the rounding of a
// 16-bit screen. Where streaks cross, the grey is laid on again.
constexpr int kMostStreaksCrossing = 4;
bool IsRainOver(const e2e::Rgb& seen, const e2e::Rgb& ground) {
    e2e::Rgb layered = ground;
    for (int streaks = 1; streaks <= kMostStreaksCrossing; ++streaks) {
        const auto grey_over = [](int under) { return under + (128 - under) * 3 / 8; };
        layered = {grey_over(layered.r), grey_over(layered.g), grey_over(layered.b)};
        if (std::abs(seen.r - layered.r) <= 10 && std::abs(seen.g - layered.g) <= 10 &&
            std::abs(seen.b - layered.b) <= 10)
            return true;
    }
    return false;
}

// A pixel that changed between two pictures only by rain: one of them shows
// the other's ground, or the other's streaks, through more streaks.
bool ChangedByRain(const e2e::Rgb& a, const e2e::Rgb& b) { return IsRainOver(a, b) || IsRainOver(b, a); }

// How many pixels of the window's box differ between the two, and how many
// of those no drop explains.
struct Changes {
    int changed = 0, unexplained = 0;
};
Changes Compare(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box, const Box& except = {0, 0, 0, 0}) {
    Changes changes;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            if (except.Holds(x, y)) continue;
            const e2e::Rgb pa = a.At(origin_x + x, origin_y + y), pb = b.At(origin_x + x, origin_y + y);
            if (e2e::Near(pa, pb)) continue;
            ++changes.changed;
            changes.unexplained += ChangedByRain(pa, pb) ? 0 : 1;
        }
    return changes;
}

// Rain is drawn over the town once a good many of the view's pixels show
// the dry town's ground through drops.
constexpr int kRainPixels = 1500;
int RainOverTheDryTown(const e2e::XwdImage& dry, const e2e::XwdImage& shot) {
    int rain = 0;
    for (int y = kView.y; y < kView.y + kView.h; ++y)
        for (int x = kView.x; x < kView.x + kView.w; ++x) {
            const e2e::Rgb ground = dry.At(origin_x + x, origin_y + y), seen = shot.At(origin_x + x, origin_y + y);
            if (!e2e::Near(ground, seen) && IsRainOver(seen, ground)) ++rain;
        }
    return rain;
}

std::string artefacts;  // where the pictures go
std::string ShotPath(const std::string& name) { return artefacts + "/" + name + ".xwd"; }

// Plays to the greeting, then stands at the gate and watches the sky:
// screenshots until the rain comes (a minute of play, twice that on a busy
// machine), then two pictures of it.
void WaitForTheRain(const std::string& display) {
    e2e::XwdImage dry, shot;
    if (!e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &dry, {320, 420}, &outcome.missing))
        return;
    if (!e2e::ScreenshotInto(display, ShotPath("dry"), &dry)) {
        outcome.missing = "the dry town";
        return;
    }
    outcome.rained = e2e::ScreenshotUntil(
        display, ShotPath("rain-coming"),
        [&dry](const e2e::XwdImage& look) {
            ++outcome.looks_to_rain;
            return RainOverTheDryTown(dry, look) > kRainPixels;
        },
        600, &shot);
    if (!outcome.rained) return;
    // The second picture once the drops have moved on from the first.
    e2e::XwdImage first, second;
    const bool moved =
        e2e::ScreenshotInto(display, ShotPath("rain1"), &first) &&
        e2e::ScreenshotUntil(
            display, ShotPath("rain2"),
            [&first](const e2e::XwdImage& look) { return Compare(first, look, kView).changed > kRainPixels; }, 50,
            &second);
    if (!moved) outcome.missing = "the drops moving on";
    e2e::SendKeys(display, "alt+x");
    e2e::ScreenshotUntil(
        display, ShotPath("question"),
        [&second](const e2e::XwdImage& look) { return Compare(second, look, {160, 184, 320, 112}).unexplained > 3000; },
        50);
    e2e::SendKeys(display, "y");
}

using RainTest = e2e::XServerTest;

TEST_F(RainTest, AfterAMinuteOfPlayRainFallsOverTheTownAndOnlyTheDropsMove) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    artefacts = std::string(TAMREL_BUILD_DIR) + "/tests/e2e-artefacts/rain";
    ASSERT_EQ(std::system(("rm -rf '" + artefacts + "' && mkdir -p '" + artefacts + "'").c_str()), 0);
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 240.0, WaitForTheRain);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    ASSERT_TRUE(outcome.missing.empty()) << "no " << outcome.missing;
    ASSERT_TRUE(outcome.rained) << "no rain after " << outcome.looks_to_rain << " looks";
    // The town was dry when the party was first the player's: the first
    // look after the greeting showed no rain.
    EXPECT_GT(outcome.looks_to_rain, 1);

    e2e::XwdImage dry, first, second;
    ASSERT_TRUE(dry.Load(ShotPath("dry")));
    ASSERT_TRUE(first.Load(ShotPath("rain1")));
    ASSERT_TRUE(second.Load(ShotPath("rain2")));
    const Changes in_view = Compare(first, second, kView);
    const Changes outside = Compare(first, second, kWindow, kView);
    EXPECT_GT(in_view.changed, 1000) << "the drops fall";
    EXPECT_EQ(in_view.unexplained, 0) << "of " << in_view.changed << " changed pixels";
    EXPECT_EQ(outside.changed, 0);
    // And the ground under the rain is the dry town's.
    EXPECT_GT(RainOverTheDryTown(dry, first), kRainPixels);
    EXPECT_EQ(Compare(dry, first, kView).unexplained, 0);
}

}  // namespace
