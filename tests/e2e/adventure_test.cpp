// The demonstration's adventure played as a player plays it, by single
// clicks, plain pointer moves and keys: from the title menu into a new game,
// past Hal's greeting; the talk with Tobin, who asked about the cave gives
// his task and shows the way in a scene; then east along the road towards
// the meadow where the wolves' pack waits, the view moved on by resting the
// pointer on the window's edges and the party sent on by clicks ahead of it.
//
// The view does not follow the party while the player has it, so each leg
// of the walk finds Bran (his blue coat is worn by nobody else) in the
// picture, brings him back towards the view's upper left by edge scrolling,
// and clicks a few squares further along the road.
//
// Every step's screenshot stays in the sandbox under a numbered name
// (TAMREL_KEEP_SANDBOX keeps it).
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::AnchorOf;
using e2e::Box;
using e2e::Near;
using e2e::Point;
using e2e::Rgb;
using e2e::XwdImage;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

constexpr Point kMerchantCell{10, 18};
constexpr Box kView{81, 19, 540, 324};
constexpr Box kTalkIcon{12, 362, 32, 32};
constexpr Box kAttackIcon{12, 397, 32, 32};
constexpr Box kConsole{196, 362, 248, 102};
constexpr Point kNeutral{320, 470};
constexpr Point kViewMiddle{351, 181};

// The talk: its title, the log, "Hello" among the stock phrases; "cave" is
// the fourth keyword, brought up third by a click under the scroll bar's
// thumb.
constexpr Box kTalkTitle{40, 28, 130, 14};
constexpr Box kLog{56, 84, 400, 150};
constexpr Box kKeywords{56, 296, 400, 88};
constexpr Point kHello{517, 283};
constexpr Point kBelowTheThumb{447, 372};
constexpr Point kThirdKeyword{80, 345};

// One square east along the road, on the screen.
constexpr Point kSquareEast{24, 12};

bool IsTitleInk(const Rgb& c) { return Near(c, {255, 234, 0}); }
bool IsYellowInk(const Rgb& c) { return Near(c, {255, 255, 123}); }
bool IsMerchantInk(const Rgb& c) { return Near(c, {255, 223, 148}); }
// Bran's blue coat in sun and shade, which nobody else wears: Odo's robe
// has more red than green.
bool IsBransCoat(const Rgb& c) { return c.b >= 60 && c.b > c.r + 40 && c.b > c.g + 25 && c.g > c.r; }

int Count(const XwdImage& shot, const Box& b, bool (*is)(const Rgb&)) {
    return shot.Count(origin_x + b.x, origin_y + b.y, b.w, b.h, is);
}
double Changed(const XwdImage& a, const XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box);
}
Point Centre(const Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

bool TalkShows(const XwdImage& shot) {
    return Count(shot, kTalkTitle, IsTitleInk) > 100 &&
           Count(shot, {kHello.x - 20, kHello.y - 6, 60, 12}, IsYellowInk) > 40;
}

// Where Bran stands in the view, by the anchor of his square: the box of a
// figure's size that holds the most of his coat's colour, alone (the blue of
// water fills the boxes around it too); {-1, -1} when none shows.
constexpr int kFigureW = 24, kFigureH = 34, kFigureAboveAnchor = 50;
Point FindBran(const XwdImage& shot) {
    const int w = kView.w, h = kView.h;
    std::vector<int> sum((w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum[(y + 1) * (w + 1) + x + 1] = sum[y * (w + 1) + x + 1] + sum[(y + 1) * (w + 1) + x] -
                                             sum[y * (w + 1) + x] +
                                             IsBransCoat(shot.At(origin_x + kView.x + x, origin_y + kView.y + y));
    const auto in = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
        if (x1 <= x0 || y1 <= y0) return 0;
        return sum[y1 * (w + 1) + x1] - sum[y0 * (w + 1) + x1] - sum[y1 * (w + 1) + x0] + sum[y0 * (w + 1) + x0];
    };
    Point best{-1, -1};
    int best_count = 12;
    for (int y = 0; y + kFigureH <= h; y += 2)
        for (int x = 0; x + kFigureW <= w; x += 2) {
            const int inner = in(x, y, x + kFigureW, y + kFigureH);
            if (inner <= best_count) continue;
            const int around = in(x - 24, y - 24, x + kFigureW + 24, y + kFigureH + 24) - inner;
            if (around > inner / 2) continue;
            best_count = inner;
            best = {kView.x + x + kFigureW / 2, kView.y + y + kFigureAboveAnchor};
        }
    return best;
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

void Click(const std::string& display, Point p) {
    e2e::Click(display, origin_x + p.x, origin_y + p.y);
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
}

bool Until(const std::string& display, const std::string& name, const e2e::PictureTest& shows, XwdImage* last,
           int looks = 50) {
    return e2e::ScreenshotUntil(display, ShotPath(name), shows, looks, last);
}

// What each step came to.
struct Journey {
    bool greeting = false, talk = false, hello = false, cave_asked = false, scene_over = false;
    Point bran_after_scene{-1, -1};
    int legs_walked = 0;
    std::string stopped_at;
};
Journey journey;

void Stop(const std::string& step) {
    if (journey.stopped_at.empty()) journey.stopped_at = step;
}

// From the title menu to the task's scene played out, the view back on Bran.
bool TakeTheTask(const std::string& display) {
    XwdImage greeting, mode, talk, hello, scrolled, answer, closed;
    std::string missing;
    journey.greeting = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &greeting,
                                              {kNeutral.x, kNeutral.y}, &missing);
    if (!journey.greeting) return Stop(missing), false;
    Click(display, Centre(kTalkIcon));
    if (!Until(display, "01-talk-mode", [&](const XwdImage& s) { return Changed(greeting, s, kTalkIcon) > 0.1; },
               &mode))
        return Stop("the talk icon"), false;
    Click(display, AnchorOf(kMerchantCell));
    journey.talk = Until(display, "02-talk", TalkShows, &talk, 150);
    if (!journey.talk) return Stop("the talk with the merchant"), false;
    Click(display, kHello);
    journey.hello = Until(
        display, "03-hello",
        [&](const XwdImage& s) { return Changed(talk, s, kLog) > 0.01 && Count(s, kLog, IsMerchantInk) > 100; },
        &hello);
    if (!journey.hello) return Stop("the answer to Hello"), false;
    Click(display, kBelowTheThumb);
    if (!Until(display, "04-keywords", [&](const XwdImage& s) { return Changed(hello, s, kKeywords) > 0.01; },
               &scrolled))
        return Stop("the keywords scrolled"), false;
    Click(display, kThirdKeyword);
    journey.cave_asked = Until(
        display, "05-cave", [&](const XwdImage& s) { return Changed(scrolled, s, kLog) > 0.01; }, &answer);
    if (!journey.cave_asked) return Stop("the answer about the cave"), false;
    e2e::SendKeys(display, "Escape");
    if (!Until(display, "06-talk-closed", [](const XwdImage& s) { return !TalkShows(s); }, &closed))
        return Stop("the talk closed"), false;
    // The scene: the view follows Tobin along the road, and comes back to
    // Bran in the middle of the view.
    XwdImage spoken, back;
    Until(display, "07-scene", [&](const XwdImage& s) { return Changed(closed, s, kConsole) > 0.02; }, &spoken, 100);
    journey.scene_over = Until(
        display, "08-back-on-bran",
        [](const XwdImage& s) {
            const Point b = FindBran(s);
            return std::abs(b.x - kViewMiddle.x) < 14 && std::abs(b.y - kViewMiddle.y) < 40;
        },
        &back, 100);
    if (!journey.scene_over) return Stop("the view back on Bran after the scene"), false;
    journey.bran_after_scene = FindBran(back);
    return true;
}

void Leave(const std::string& display) {
    XwdImage game;
    e2e::ScreenshotInto(display, ShotPath("98-leaving"), &game);
    if (TalkShows(game)) {
        e2e::SendKeys(display, "Escape");
        Until(display, "98-talk-closed", [](const XwdImage& s) { return !TalkShows(s); }, &game);
    }
    e2e::AltKey(display, "x");
    constexpr Box kQuestion{160, 184, 320, 112};
    Until(display, "99-exit", [&](const XwdImage& s) { return Changed(game, s, kQuestion) > 0.3; }, nullptr);
    e2e::SendKeys(display, "y");
}

// Window coordinates of the pointer's resting places that scroll the view:
// on the window's right edge, its bottom edge, and the corner of both.
Point ScrollPlace(bool right, bool down, Point bran) {
    if (right && down) return {639, 479};
    if (right) return {639, std::max(bran.y, 40)};
    return {std::max(bran.x, 100), 479};
}

// Rests the pointer on the edges until Bran stands in the view's upper left
// part, then takes it off them. False when he is lost from sight.
constexpr Point kLegStart{230, 130};
bool BringBranUpperLeft(const std::string& display, const std::string& name, Point* bran) {
    Point resting{-1, -1};
    for (int look = 0; look < 100; ++look) {
        const bool right = bran->x > kLegStart.x, down = bran->y > kLegStart.y;
        if (!right && !down) break;
        const Point place = ScrollPlace(right, down, *bran);
        if (place.x != resting.x || place.y != resting.y) {
            e2e::MovePointer(display, origin_x + place.x, origin_y + place.y);
            resting = place;
        }
        XwdImage shot;
        if (!e2e::ScreenshotUntil(display, ShotPath(name), [](const XwdImage&) { return true; }, 1, &shot))
            return false;
        *bran = FindBran(shot);
        if (bran->x < 0) break;
    }
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    return bran->x >= 0;
}

// One leg of the walk east: a click `squares` squares east of Bran, and
// Bran standing there.
bool WalkEast(const std::string& display, int squares, const std::string& name, Point* bran) {
    const Point target{bran->x + squares * kSquareEast.x, bran->y + squares * kSquareEast.y};
    Click(display, target);
    XwdImage before;
    bool have = false;
    const bool arrived = Until(
        display, name,
        [&](const XwdImage& s) {
            const Point b = FindBran(s);
            const bool there = std::abs(b.x - target.x) <= 24 && std::abs(b.y - target.y) <= 16;
            const bool still = have && Changed(before, s, {b.x - 20, b.y - 40, 40, 44}) < 0.02;
            before = s;
            have = true;
            return there && still;
        },
        &before, 150);
    *bran = FindBran(before);
    std::fprintf(stderr, "leg %s target %d %d bran %d %d\n", name.c_str(), target.x, target.y, bran->x, bran->y);
    return arrived;
}

bool WalkTheRoad(const std::string& display, int legs) {
    XwdImage shot;
    e2e::ScreenshotInto(display, ShotPath("10-road"), &shot);
    Point bran = FindBran(shot);
    for (int leg = 1; leg <= legs; ++leg) {
        const std::string n = std::to_string(10 + leg);
        if (!BringBranUpperLeft(display, n + "-scrolled", &bran)) return Stop("Bran lost from sight scrolling"), false;
        std::fprintf(stderr, "scrolled bran %d %d\n", bran.x, bran.y);
        if (!WalkEast(display, 8, n + "-walked", &bran)) return Stop("leg " + n + " of the walk east"), false;
        ++journey.legs_walked;
    }
    return true;
}

void PlayTheAdventure(const std::string& display) {
    if (TakeTheTask(display)) WalkTheRoad(display, 3);
    Leave(display);
}

using AdventureTest = e2e::XServerTest;

TEST_F(AdventureTest, ThePartyPlaysTheMerchantsTaskFromTheTitleMenuToItsEnd) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    journey = Journey{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 280.0, PlayTheAdventure);
    EXPECT_FALSE(r.timed_out);
    std::fprintf(stderr, "sandbox %s bran %d %d\n", sandbox_.dir().c_str(), journey.bran_after_scene.x,
                 journey.bran_after_scene.y);
    ASSERT_TRUE(journey.stopped_at.empty()) << "the play stopped at " << journey.stopped_at;
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
