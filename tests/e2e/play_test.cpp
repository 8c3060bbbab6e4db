// What ./play shows after New game: the town under the noon sky, seen
// around the town's first entry point in the map view inside its frame on
// the in-game screen, with the demonstration party on the entry point; a
// click on the road walks the party there, and a press held on the frame's
// border scrolls the view. End game in the game menu, then Exit, ends the
// program.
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
bool town_taken = false, walked_taken = false, scrolled_taken = false;
int origin_x = -1, origin_y = -1;

// Picture points: the view (540 x 324 at (81, 19), its frame 556 x 343 at
// (74, 12)) is centred on the first entry point, cell (2, 19) on the west
// road, whose anchor is at (351, 181); a cell (x + 1, y) is 24 pixels right
// and 12 down, a cell (x, y - 1) 24 right and 12 up.
struct Point {
    int x, y;
};
constexpr Point kSeenGrass{423, 145};     // (2, 16): grass the party sees
constexpr Point kSeenRoad{375, 193};      // (3, 19): the road beside the party
constexpr Point kUnexplored{543, 325};    // (12, 21): never explored
constexpr Point kOutside{100, 60};        // beyond the map's west edge
constexpr Point kFrameBorder{77, 150};    // the frame's left side
constexpr Point kFrameCorner{82, 29};     // its corner piece over the view
constexpr Point kNeutral{320, 420};       // below the frame, on no edge
constexpr Point kLeftBand{77, 181};       // where a held press scrolls left

int Sum(const e2e::Rgb& c) { return c.r + c.g + c.b; }

std::string Show(const e2e::Rgb& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool Near(const e2e::Rgb& a, const e2e::Rgb& b) {
    return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
}

// Whether a figure has come to stand on the road cell beside the party:
// most of the pixels above its anchor changed.
bool FigureOnTheRoad(const e2e::XwdImage& town, const e2e::XwdImage& walked) {
    int changed = 0;
    for (int y = kSeenRoad.y - 30; y <= kSeenRoad.y; ++y)
        for (int x = kSeenRoad.x - 8; x <= kSeenRoad.x + 8; ++x)
            if (!Near(town.At(origin_x + x, origin_y + y), walked.At(origin_x + x, origin_y + y))) ++changed;
    return changed > 150;
}

bool TownDrawn(const e2e::XwdImage& shot) {
    return Sum(shot.At(origin_x + kSeenGrass.x, origin_y + kSeenGrass.y)) > 0;
}

void MoveTo(const std::string& display, Point p) { e2e::MovePointer(display, origin_x + p.x, origin_y + p.y); }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Starts a new game from the main menu, waits for the town, photographs it,
// clicks the road beside the party, photographs it when the walk is over,
// holds a press on the frame's left band, photographs the town again, then
// ends the game from the game menu and leaves the program.
void PlayInTheTownThenLeave(const std::string& display) {
    int x = 0, y = 0;
    if (!e2e::WindowOrigin(display, 640, 480, &x, &y, 30)) return;
    origin_x = x;
    origin_y = y;
    // The window takes the keys once clicked; New game has the focus.
    e2e::PressAndRelease(display, origin_x + 630, origin_y + 470);
    Pause(1500);
    e2e::SendKeys(display, "Return");
    // The first move into the window only enters it.
    MoveTo(display, {kNeutral.x + 10, kNeutral.y});
    MoveTo(display, kNeutral);
    const std::string town = running_in->Path("town.xwd");
    for (int attempt = 0; attempt < 60 && !town_taken; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        e2e::XwdImage shot;
        town_taken = e2e::Screenshot(display, town) && shot.Load(town) && TownDrawn(shot);
    }
    // A few more frames, then the picture that is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    town_taken = town_taken && e2e::Screenshot(display, town);

    // A click can be lost while the window settles: again until someone
    // stands on the road.
    const std::string before = running_in->Path("before.xwd");
    e2e::XwdImage town_shot, walked_shot;
    town_shot.Load(town);
    for (int attempt = 0; attempt < 5 && !walked_taken; ++attempt) {
        e2e::PressAndRelease(display, origin_x + kSeenRoad.x, origin_y + kSeenRoad.y);
        MoveTo(display, kNeutral);
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        walked_taken = e2e::Screenshot(display, before) && walked_shot.Load(before) &&
                       FigureOnTheRoad(town_shot, walked_shot);
    }
    const std::string after = running_in->Path("after.xwd");
    if (walked_taken) {
        e2e::PressAndRelease(display, origin_x + kLeftBand.x, origin_y + kLeftBand.y, 1000);
        MoveTo(display, kNeutral);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        scrolled_taken = e2e::Screenshot(display, after);
    }
    for (const char* key : {"Escape", "e", "y", "Escape", "y"}) {  // End game, then Exit
        e2e::SendKeys(display, key);
        Pause(1000);
    }
}

// The shift to the right (1 to 300 pixels) that makes most of a band of
// rows of `before` reappear in `after`, and the share of its pixels that
// then match.
int BestShift(const e2e::XwdImage& before, const e2e::XwdImage& after, double* matching) {
    int best = 0, best_count = -1, total = 0;
    for (int shift = 1; shift <= 300; ++shift) {
        int count = 0;
        total = 0;
        for (int y = 140; y <= 300; y += 8)
            for (int x = 90; x + shift < 615; x += 3) {
                ++total;
                if (Near(before.At(origin_x + x, origin_y + y), after.At(origin_x + x + shift, origin_y + y))) ++count;
            }
        if (count > best_count) {
            best_count = count;
            best = shift;
            *matching = total ? static_cast<double>(count) / total : 0;
        }
    }
    return best;
}

using PlayTest = e2e::XServerTest;

TEST_F(PlayTest, ANewGameShowsTheTownInItsFrameTakesAClickAsACommandAndScrollsFromTheFrame) {
    const std::string make_data =
        std::string(TAMREL_MAKE_DATA) + " '" + TAMREL_BUILD_DIR + "' '" + sandbox_.dir() + "'";
    ASSERT_EQ(std::system(make_data.c_str()), 0) << make_data;
    sandbox_.WriteFile("tamrel2.cfg", "[sound]\ndigi_card = 0\nmidi_card = 0\n[graphics]\ngfx_card = XWIN\n");
    running_in = &sandbox_;
    town_taken = walked_taken = scrolled_taken = false;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 90.0, PlayInTheTownThenLeave);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(town_taken);

    e2e::XwdImage shot;
    ASSERT_TRUE(shot.Load(sandbox_.Path("town.xwd")));
    const auto at = [&shot](Point p) { return shot.At(origin_x + p.x, origin_y + p.y); };
    const e2e::Rgb grass = at(kSeenGrass), road = at(kSeenRoad);
    const e2e::Rgb dark = at(kUnexplored), outside = at(kOutside);
    // Grass in daylight: green above red and blue, and bright.
    EXPECT_GT(grass.g, grass.r) << Show(grass);
    EXPECT_GT(grass.g, grass.b) << Show(grass);
    EXPECT_GT(grass.g, 70) << Show(grass);
    // The road's stones are grey.
    EXPECT_LT(std::abs(road.r - road.b), 40) << Show(road);
    EXPECT_GT(Sum(road), 300) << Show(road);
    EXPECT_EQ(dark, (e2e::Rgb{0, 0, 0})) << Show(dark);
    EXPECT_GT(Sum(outside), 0) << Show(outside);
    EXPECT_GT(outside.b, outside.r) << Show(outside);
    // The frame: grey iron beside the view, a bronze corner piece over it.
    const e2e::Rgb border = at(kFrameBorder), corner = at(kFrameCorner);
    EXPECT_GT(Sum(border), 60) << Show(border);
    EXPECT_LT(std::abs(border.r - border.b), 30) << Show(border);
    EXPECT_GT(corner.r, corner.b + 20) << Show(corner);
    // Beside the frame, where the portraits go, the screen's grey background.
    const e2e::Rgb background = at({20, 240});
    EXPECT_GT(Sum(background), 0) << Show(background);
    EXPECT_LT(std::abs(background.r - background.b), 30) << Show(background);

    // The click on the road walked the party there: a figure stands
    // where the stones were.
    ASSERT_TRUE(walked_taken);
    e2e::XwdImage before, after;
    ASSERT_TRUE(before.Load(sandbox_.Path("before.xwd")));
    EXPECT_TRUE(FigureOnTheRoad(shot, before));
    EXPECT_EQ(sandbox_.ReadFile("log.txt").find("is not carried out"), std::string::npos) << sandbox_.ReadFile("log.txt");

    // The press held on the left band moved the picture right, the frame
    // staying where it was.
    ASSERT_TRUE(scrolled_taken);
    ASSERT_TRUE(after.Load(sandbox_.Path("after.xwd")));
    double matching = 0;
    const int shift = BestShift(before, after, &matching);
    EXPECT_GE(shift, 20);
    EXPECT_GT(matching, 0.9) << "shift " << shift;
    EXPECT_EQ(before.At(origin_x + kFrameBorder.x, origin_y + kFrameBorder.y),
              after.At(origin_x + kFrameBorder.x, origin_y + kFrameBorder.y));
}

}  // namespace
