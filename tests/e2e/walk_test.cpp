// Walking the demonstration party through the town as a player does: a
// click on the road far from the party has the party walk there, and a few
// seconds later a figure stands on that spot and none on the entry point
// it left; then, with the view scrolled east, a click on the house's door
// takes the first member through it, and the view shows the house.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::AnchorOf;
using e2e::Point;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

// The view (540 x 324 at (81, 19)) is centred on the town's first entry
// point, cell (2, 19), whose anchor is at (351, 181); a cell (x + 1, y) is 24
// pixels right and 12 down, a cell (x, y + 1) 24 left and 12 down.
constexpr Point kEntryCell = e2e::kTownEntryCell;
// Eight squares east along the road, and the door of the merchant's house.
constexpr Point kFarRoad{10, 19};
constexpr Point kHouseDoor{24, 11};
constexpr int kDoorAboveAnchor = 20;  // the door's picture above its square's anchor
constexpr Point kSeenGrass{423, 145};
constexpr Point kNeutral{320, 420};    // below the view, on no edge
constexpr Point kRightBand{626, 181};  // where a held press scrolls east
constexpr Point kViewTopLeft{81, 19};
constexpr int kViewWidth = 540, kViewHeight = 324;

struct Outcome {
    bool town = false;      // the town was drawn
    bool walked = false;    // a figure came to stand on the far road
    int scrolled = 0;       // how far the view was scrolled east, in pixels
    bool scroll_measured = true;
    bool left_town = false; // the view changed to another map
};
Outcome outcome;

using e2e::Near;

// How many of the pixels where a figure standing on the cell is drawn
// (the 17 x 31 box above its anchor) differ between the two pictures.
int ChangedAbove(const e2e::XwdImage& a, const e2e::XwdImage& b, Point anchor) {
    int changed = 0;
    for (int y = anchor.y - 30; y <= anchor.y; ++y)
        for (int x = anchor.x - 8; x <= anchor.x + 8; ++x)
            if (!Near(a.At(origin_x + x, origin_y + y), b.At(origin_x + x, origin_y + y))) ++changed;
    return changed;
}
constexpr int kFigurePixels = 150;  // of 527

// The share of the view's pixels (sampled) that differ between the two.
double ViewChanged(const e2e::XwdImage& a, const e2e::XwdImage& b) {
    int changed = 0, total = 0;
    for (int y = kViewTopLeft.y; y < kViewTopLeft.y + kViewHeight; y += 6)
        for (int x = kViewTopLeft.x; x < kViewTopLeft.x + kViewWidth; x += 6) {
            ++total;
            if (!Near(a.At(origin_x + x, origin_y + y), b.At(origin_x + x, origin_y + y))) ++changed;
        }
    return static_cast<double>(changed) / total;
}

// The leftward move (0 to 400 pixels) that best makes `before` reappear in
// `after`, and the share of the compared pixels that then match.
int LeftShift(const e2e::XwdImage& before, const e2e::XwdImage& after, double* matching) {
    int best = 0, best_count = -1;
    for (int shift = 0; shift <= 400; ++shift) {
        int count = 0, total = 0;
        for (int y = 60; y <= 320; y += 8)
            for (int x = 90 + shift; x < 615; x += 3) {
                ++total;
                if (Near(before.At(origin_x + x, origin_y + y), after.At(origin_x + x - shift, origin_y + y))) ++count;
            }
        if (count > best_count) {
            best_count = count;
            best = shift;
            *matching = total ? static_cast<double>(count) / total : 0;
        }
    }
    return best;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void MoveTo(const std::string& display, Point p) { e2e::MovePointer(display, origin_x + p.x, origin_y + p.y); }
bool Shoot(const std::string& display, const std::string& name, e2e::XwdImage* image) {
    return e2e::ScreenshotInto(display, running_in->Path(name), image);
}

bool WaitForTown(const std::string& display, e2e::XwdImage* town) {
    for (int attempt = 0; attempt < 60; ++attempt) {
        Pause(500);
        if (Shoot(display, "town.xwd", town)) {
            const e2e::Rgb grass = town->At(origin_x + kSeenGrass.x, origin_y + kSeenGrass.y);
            if (grass.r + grass.g + grass.b > 0) break;
        }
    }
    // The game is the player's once the opening scene has played out.
    if (!e2e::WaitForTheGreeting(display, origin_x, origin_y, running_in->Path("greeting.xwd"))) return false;
    Pause(800);  // a few more frames, then the picture that is compared
    return Shoot(display, "town.xwd", town);
}

// One click on the far road, and a figure standing there.
bool WalkAlongTheRoad(const std::string& display, const e2e::XwdImage& town) {
    const Point target = AnchorOf(kFarRoad);
    e2e::XwdImage shot;
    e2e::Click(display, origin_x + target.x, origin_y + target.y);
    MoveTo(display, kNeutral);
    for (int wait = 0; wait < 40; ++wait) {
        Pause(500);
        if (Shoot(display, "walked.xwd", &shot) && ChangedAbove(town, shot, target) > kFigurePixels) {
            Pause(2000);  // the others come to rest beside it
            return Shoot(display, "walked.xwd", &shot);
        }
    }
    return false;
}

// Holds a press on the frame's right band in bursts, measuring each burst's
// scroll from the pictures, until the view has moved `wanted` pixels east.
void ScrollEast(const std::string& display, int wanted) {
    e2e::XwdImage before, after;
    if (!Shoot(display, "scroll0.xwd", &before)) return;
    for (int burst = 1; burst <= 30 && outcome.scrolled < wanted; ++burst) {
        e2e::HoldPress(display, origin_x + kRightBand.x, origin_y + kRightBand.y, 700);
        MoveTo(display, kNeutral);
        Pause(400);
        if (!Shoot(display, "scroll" + std::to_string(burst % 2) + ".xwd", &after)) return;
        double matching = 0;
        const int shift = LeftShift(before, after, &matching);
        if (matching < 0.85) {
            outcome.scroll_measured = false;
            return;
        }
        outcome.scrolled += shift;
        before = after;
    }
}

void WalkThroughTheTownAndIntoTheHouse(const std::string& display) {
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &origin_x, &origin_y)) return;
    Pause(1500);
    e2e::SendKeys(display, "Return");  // New game
    MoveTo(display, {kNeutral.x + 10, kNeutral.y});
    MoveTo(display, kNeutral);
    e2e::XwdImage town;
    outcome.town = WaitForTown(display, &town);
    if (outcome.town) outcome.walked = WalkAlongTheRoad(display, town);
    if (outcome.walked) {
        // Only the first member goes on: the door takes whoever is selected.
        e2e::SendKeys(display, "1");
        Pause(500);
        ScrollEast(display, 700);
    }
    if (outcome.walked && outcome.scroll_measured && outcome.scrolled >= 600) {
        e2e::XwdImage scrolled, shot;
        Shoot(display, "door.xwd", &scrolled);
        const Point door_square = AnchorOf(kHouseDoor, kEntryCell, outcome.scrolled);
        const Point door{door_square.x, door_square.y - kDoorAboveAnchor};
        e2e::Click(display, origin_x + door.x, origin_y + door.y);
        MoveTo(display, kNeutral);
        for (int wait = 0; wait < 60 && !outcome.left_town; ++wait) {
            Pause(1000);
            outcome.left_town = Shoot(display, "house.xwd", &shot) && ViewChanged(scrolled, shot) > 0.6;
        }
        Pause(1500);
        Shoot(display, "house.xwd", &shot);
    }
    for (const char* key : {"Escape", "e", "y", "Escape", "y"}) {  // End game, then Exit
        e2e::SendKeys(display, key);
        Pause(1000);
    }
}

using WalkTest = e2e::XServerTest;

TEST_F(WalkTest, AClickFarAlongTheRoadWalksThePartyThereAndADoorTakesItIntoTheHouse) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 180.0, WalkThroughTheTownAndIntoTheHouse);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(outcome.town);

    // The party left the entry point, and a figure stands on the far road.
    ASSERT_TRUE(outcome.walked);
    e2e::XwdImage town, walked;
    ASSERT_TRUE(town.Load(sandbox_.Path("town.xwd")));
    ASSERT_TRUE(walked.Load(sandbox_.Path("walked.xwd")));
    EXPECT_GT(ChangedAbove(town, walked, AnchorOf(kFarRoad)), kFigurePixels);
    EXPECT_GT(ChangedAbove(town, walked, AnchorOf(kEntryCell)), kFigurePixels);

    // Scrolled east far enough to see the door, then through it: the view
    // shows another map, centred on where the member came in.
    ASSERT_TRUE(outcome.scroll_measured);
    ASSERT_GE(outcome.scrolled, 600);
    EXPECT_TRUE(outcome.left_town);
    e2e::XwdImage door, house;
    ASSERT_TRUE(door.Load(sandbox_.Path("door.xwd")));
    ASSERT_TRUE(house.Load(sandbox_.Path("house.xwd")));
    EXPECT_GT(ViewChanged(door, house), 0.6);
    // No grass in the house.
    const e2e::Rgb seen = house.At(origin_x + kSeenGrass.x, origin_y + kSeenGrass.y);
    EXPECT_FALSE(seen.g > seen.r + 20 && seen.g > seen.b + 20) << seen.r << "," << seen.g << "," << seen.b;
    EXPECT_EQ(sandbox_.ReadFile("log.txt").find("is not carried out"), std::string::npos)
        << sandbox_.ReadFile("log.txt");
}

}  // namespace
