// What ./play shows until the main menu exists: the town under the noon sky,
// seen around the town's first entry point, until Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

// What the driving thread needs: it runs as a plain function.
const e2e::Sandbox* running_in = nullptr;
bool screenshot_taken = false;
int origin_x = -1, origin_y = -1;

// Picture points: the view is centred on the first entry point, cell
// (2, 19) on the west road; a cell (x + 1, y) is 24 pixels right and 12
// down, a cell (x, y - 1) 24 right and 12 up.
struct Point {
    int x, y;
};
constexpr Point kSeenGrass{392, 204};     // (2, 16): grass the lookout sees
constexpr Point kSeenRoad{344, 252};      // (3, 19): the road under the lookout
constexpr Point kExploredRoad{560, 360};  // (12, 19): the road known but not in sight
constexpr Point kUnexplored{296, 468};    // (11, 29): never explored
constexpr Point kOutside{60, 60};         // beyond the map's west edge

int Sum(const e2e::Rgb& c) { return c.r + c.g + c.b; }

bool TownDrawn(const e2e::XwdImage& shot) {
    return Sum(shot.At(origin_x + kSeenGrass.x, origin_y + kSeenGrass.y)) > 0;
}

// Waits for the town, moves the pointer off it, photographs the screen and
// leaves with Escape.
void PhotographTheTownThenEscape(const std::string& display) {
    int x = 0, y = 0;
    if (!e2e::WindowOrigin(display, 640, 480, &x, &y, 30)) return;
    origin_x = x;
    origin_y = y;
    // The first move into the window only enters it.
    e2e::MovePointer(display, x + 630, y + 470);
    e2e::MovePointer(display, x + 639, y + 479);
    const std::string path = running_in->Path("town.xwd");
    for (int attempt = 0; attempt < 60 && !screenshot_taken; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        e2e::XwdImage shot;
        screenshot_taken = e2e::Screenshot(display, path) && shot.Load(path) && TownDrawn(shot);
    }
    // A few more frames, then the picture that is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot_taken = screenshot_taken && e2e::Screenshot(display, path);
    e2e::SendKeys(display, "Escape");
}

using PlayTest = e2e::XServerTest;

TEST_F(PlayTest, TheTownShowsAroundItsFirstEntryPointUntilEscape) {
    const std::string make_data =
        std::string(TAMREL_MAKE_DATA) + " '" + TAMREL_BUILD_DIR + "' '" + sandbox_.dir() + "'";
    ASSERT_EQ(std::system(make_data.c_str()), 0) << make_data;
    sandbox_.WriteFile("tamrel2.cfg", "[sound]\ndigi_card = 0\nmidi_card = 0\n[graphics]\ngfx_card = XWIN\n");
    running_in = &sandbox_;
    screenshot_taken = false;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 90.0, PhotographTheTownThenEscape);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(screenshot_taken);

    e2e::XwdImage shot;
    ASSERT_TRUE(shot.Load(sandbox_.Path("town.xwd")));
    const auto at = [&shot](Point p) { return shot.At(origin_x + p.x, origin_y + p.y); };
    const e2e::Rgb grass = at(kSeenGrass), road = at(kSeenRoad), known = at(kExploredRoad);
    const e2e::Rgb dark = at(kUnexplored), outside = at(kOutside);
    const auto show = [](const e2e::Rgb& c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    // Grass in daylight: green above red and blue, and bright.
    EXPECT_GT(grass.g, grass.r) << show(grass);
    EXPECT_GT(grass.g, grass.b) << show(grass);
    EXPECT_GT(grass.g, 70) << show(grass);
    // The road's stones are grey, and out of sight at half their light.
    EXPECT_LT(std::abs(road.r - road.b), 40) << show(road);
    EXPECT_GT(Sum(road), 300) << show(road);
    EXPECT_GT(Sum(known), 0) << show(known);
    EXPECT_LT(Sum(known) * 3, Sum(road) * 2) << show(known) << " against " << show(road);
    EXPECT_EQ(dark, (e2e::Rgb{0, 0, 0})) << show(dark);
    EXPECT_GT(Sum(outside), 0) << show(outside);
    EXPECT_GT(outside.b, outside.r) << show(outside);
}

}  // namespace
