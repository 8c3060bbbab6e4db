// The demonstration's adventure played as a player plays it, by single
// clicks, plain pointer moves and keys: from the title menu into a new game,
// past Hal's greeting; the talk with Tobin, who asked about the cave gives
// his task and shows the way in a scene; then east along the road to the
// meadow where the wolves' pack waits, and a blow against one wolf in attack
// mode, which brings the pack off its squares at the party.
//
// The view does not follow the party while the player has it. Each leg of
// the walk rests the pointer on the window's right or bottom edge (or their
// corner) until Bran (his blue coat is worn by nobody else) stands in the
// view's upper left part, reads how far the picture moved, and clicks some
// squares further along the road. Where Bran stands on the map is known from
// the end of the task's scene, which centres the view on him: the ground
// the new game showed, found again under a whole number of squares.
//
// Every step's screenshot stays in the sandbox under a numbered name
// (TAMREL_KEEP_SANDBOX keeps it).
#include <gtest/gtest.h>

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
    int best_count = 8;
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

// The square the view was centred on in `centred`, found by where the
// ground of `known` (the view centred on `known_centre`) shows again: the
// offset of whole squares under which most sampled pixels of the view
// agree. Figures move, the ground stays.
Point CentredSquare(const XwdImage& known, Point known_centre, const XwdImage& centred) {
    Point best = known_centre;
    double best_share = -1;
    for (int a = -20; a <= 40; ++a)
        for (int b = -12; b <= 12; ++b) {
            const int dx = (a - b) * kSquareEast.x, dy = (a + b) * kSquareEast.y;
            int count = 0, total = 0;
            for (int y = kView.y; y < kView.y + kView.h; y += 6)
                for (int x = kView.x; x < kView.x + kView.w; x += 6) {
                    const int kx = x + dx, ky = y + dy;
                    if (kx < kView.x || kx >= kView.x + kView.w || ky < kView.y || ky >= kView.y + kView.h) continue;
                    // The black beyond the map's edge agrees with itself anywhere.
                    const Rgb ground = known.At(origin_x + kx, origin_y + ky);
                    if (ground.r + ground.g + ground.b < 60) continue;
                    ++total;
                    count += Near(centred.At(origin_x + x, origin_y + y), ground);
                }
            const double share = total > 1500 ? static_cast<double>(count) / total : 0;
            if (share > best_share) {
                best_share = share;
                best = {known_centre.x + a, known_centre.y + b};
            }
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
    bool greeting = false, talk = false, hello = false, cave_asked = false, scene_spoke = false;
    bool scene_over = false;
    // Where Bran stands, on the map and in the window, once he stands still.
    Point bran_square{-1, -1}, bran_at{-1, -1};
    Point square_after_scene{-1, -1};
    int legs_walked = 0;
    bool pack_seen = false, attack_mode = false, fight_told = false;
    int wolves_clicked = 0, pelts_seen = 0, heroes_standing = 0;
    bool pack_gone = false;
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
    journey.scene_spoke = Until(
        display, "07-scene", [&](const XwdImage& s) { return Changed(closed, s, kConsole) > 0.02; }, &spoken, 100);
    journey.scene_over = Until(
        display, "08-back-on-bran",
        [](const XwdImage& s) {
            const Point b = FindBran(s);
            return std::abs(b.x - kViewMiddle.x) < 14 && std::abs(b.y - kViewMiddle.y) < 40;
        },
        &back, 100);
    if (!journey.scene_over) return Stop("the view back on Bran after the scene"), false;
    journey.bran_square = CentredSquare(greeting, e2e::kTownEntryCell, back);
    journey.bran_at = kViewMiddle;
    journey.square_after_scene = journey.bran_square;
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

// How far the view moved right and down from `before` to `after`, in the
// edge scroll's steps of 4 pixels: the move under which most sampled pixels
// of the ground agree. The grass and the road repeat from square to square,
// so the search keeps near the move that Bran's coat suggests.
Point ViewShift(const XwdImage& before, const XwdImage& after, Point near) {
    Point best{0, 0};
    double best_share = -1;
    const int x0 = std::max(0, (near.x - 12) / 4 * 4), y0 = std::max(0, (near.y - 12) / 4 * 4);
    for (int dy = y0; dy <= near.y + 12; dy += 4)
        for (int dx = x0; dx <= near.x + 12; dx += 4) {
            int count = 0, total = 0;
            for (int y = kView.y; y + dy < kView.y + kView.h; y += 8)
                for (int x = kView.x; x + dx < kView.x + kView.w; x += 8) {
                    const Rgb ground = before.At(origin_x + x + dx, origin_y + y + dy);
                    if (ground.r + ground.g + ground.b < 60) continue;
                    ++total;
                    count += Near(after.At(origin_x + x, origin_y + y), ground);
                }
            const double share = total > 300 ? static_cast<double>(count) / total : 0;
            if (share > best_share) {
                best_share = share;
                best = {dx, dy};
            }
        }
    return best;
}

// Rests the pointer on the edges until Bran stands in the view's upper left
// part, then takes it off them; Bran's place then follows from how far the
// picture moved. False when he is lost from sight.
constexpr Point kLegStart{230, 130};
bool BringBranUpperLeft(const std::string& display, const std::string& name, Point* bran) {
    XwdImage start, shot;
    if (!e2e::ScreenshotInto(display, ShotPath(name), &start)) return false;
    Point seen = *bran, resting{-1, -1};
    for (int look = 0; look < 100; ++look) {
        const bool right = seen.x > kLegStart.x, down = seen.y > kLegStart.y;
        if (!right && !down) break;
        const Point place = ScrollPlace(right, down, seen);
        if (place.x != resting.x || place.y != resting.y) {
            e2e::MovePointer(display, origin_x + place.x, origin_y + place.y);
            resting = place;
        }
        if (!e2e::ScreenshotInto(display, ShotPath(name), &shot)) return false;
        seen = FindBran(shot);
        if (seen.x < 0) break;
    }
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
    if (resting.x < 0) return true;
    // Once the pointer is off the edges the view stands still: two pictures
    // in a row moved as far from the first (the figures on it may go on
    // moving).
    Point shift{-1, -1};
    if (!Until(
            display, name,
            [&](const XwdImage& s) {
                const Point seen_now = FindBran(s);
                if (seen_now.x < 0) return false;
                const Point moved = ViewShift(start, s, {bran->x - seen_now.x, bran->y - seen_now.y});
                const bool still = moved.x == shift.x && moved.y == shift.y;
                shift = moved;
                return still;
            },
            &shot))
        return false;
    *bran = {bran->x - shift.x, bran->y - shift.y};
    return bran->x > kView.x && bran->y > kView.y;
}

// The square, among the clicked one and its neighbours, where the most of
// Bran's coat shows (the others may take the clicked square first, and he
// stands beside it); its offset from the clicked one, and how much showed.
struct Standing {
    int dx = 0, dy = 0, coat = 0;
};
Standing WhereBranStands(const XwdImage& shot, Point target) {
    Standing best;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Point a{target.x + (dx - dy) * kSquareEast.x, target.y + (dx + dy) * kSquareEast.y};
            const int coat = Count(shot, {a.x - 12, a.y - 50, 24, 36}, IsBransCoat);
            if (coat > best.coat) best = {dx, dy, coat};
        }
    return best;
}

// One leg of the walk east: a click `squares` squares east of Bran, and
// Bran standing still there or beside it.
bool WalkEast(const std::string& display, int squares, const std::string& name, Point* bran) {
    const Point target{bran->x + squares * kSquareEast.x, bran->y + squares * kSquareEast.y};
    Click(display, target);
    XwdImage before;
    bool have = false;
    const Box around{target.x - 48, target.y - 80, 96, 104};
    const bool arrived = Until(
        display, name,
        [&](const XwdImage& s) {
            const bool there = WhereBranStands(s, target).coat >= 6;
            const bool still = have && Changed(before, s, around) < 0.01;
            before = s;
            have = true;
            return there && still;
        },
        &before, 150);
    if (!arrived) return false;
    const Standing at = WhereBranStands(before, target);
    *bran = {target.x + (at.dx - at.dy) * kSquareEast.x, target.y + (at.dx + at.dy) * kSquareEast.y};
    journey.bran_square.x += squares + at.dx;
    journey.bran_square.y += at.dy;
    return true;
}

// Legs of eight squares at most, until Bran stands within a square of
// column `to_x` (the others may take the square clicked).
constexpr int kLongestLeg = 8;
constexpr int kMostLegs = 8;
bool WalkTheRoad(const std::string& display, int to_x) {
    Point bran = kViewMiddle;
    for (int leg = 1; leg <= kMostLegs && to_x - journey.bran_square.x > 1; ++leg) {
        const int squares = std::min(kLongestLeg, to_x - journey.bran_square.x);
        const std::string n = std::to_string(10 + leg);
        if (!BringBranUpperLeft(display, n + "-scrolled", &bran)) return Stop("Bran lost from sight scrolling"), false;
        if (!WalkEast(display, squares, n + "-walked", &bran)) return Stop("leg " + n + " of the walk east"), false;
        ++journey.legs_walked;
        journey.bran_at = bran;
    }
    return std::abs(to_x - journey.bran_square.x) <= 1;
}

// Where a square's anchor lies in the window, from where Bran stands.
Point OnScreen(Point square) {
    const int dx = square.x - journey.bran_square.x, dy = square.y - journey.bran_square.y;
    return {journey.bran_at.x + (dx - dy) * kSquareEast.x, journey.bran_at.y + (dx + dy) * kSquareEast.y};
}

// The pack the task called onto the meadow, and the look of a wolf: grey
// fur (the road's cobbles lie higher up on the screen than a wolf's body on
// the meadow below it).
constexpr Point kPack[] = {{40, 23}, {42, 23}};
bool IsWolfGrey(const Rgb& c) {
    return c.r >= 80 && c.r <= 210 && std::abs(c.r - c.g) <= 12 && std::abs(c.g - c.b) <= 14;
}
int GreyAt(const XwdImage& shot, Point square) {
    const Point a = OnScreen(square);
    return Count(shot, {a.x - 12, a.y - 20, 24, 20}, IsWolfGrey);
}
constexpr int kWolfPixels = 40;
bool WolvesOnTheirSquares(const XwdImage& shot) {
    for (const Point& square : kPack)
        if (GreyAt(shot, square) < kWolfPixels) return false;
    return true;
}

// A wolf's fur is of an even grey; the road's cobbles, the walls and the
// fence lean to yellow, Bran's helm is brighter.
bool IsFur(const Rgb& c) { return c.r >= 80 && c.r <= 170 && std::abs(c.r - c.g) <= 4 && std::abs(c.g - c.b) <= 4; }

// Where fur shows: the middle of the box of a wolf's body that holds the
// most fur, leaving out the pelts already told apart; {-1, -1} when no box
// holds a wolf's worth. How much fur the box held in *fur.
constexpr int kWolfW = 24, kWolfH = 20, kNearPelt = 16;
Point FindFur(const XwdImage& shot, const std::vector<Point>& pelts, int* fur) {
    const int w = kView.w, h = kView.h;
    std::vector<int> sum((w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum[(y + 1) * (w + 1) + x + 1] = sum[y * (w + 1) + x + 1] + sum[(y + 1) * (w + 1) + x] -
                                             sum[y * (w + 1) + x] +
                                             IsFur(shot.At(origin_x + kView.x + x, origin_y + kView.y + y));
    Point best{-1, -1};
    *fur = kWolfPixels - 1;
    for (int y = 0; y + kWolfH <= h; y += 2)
        for (int x = 0; x + kWolfW <= w; x += 2) {
            const int inner = sum[(y + kWolfH) * (w + 1) + x + kWolfW] - sum[y * (w + 1) + x + kWolfW] -
                              sum[(y + kWolfH) * (w + 1) + x] + sum[y * (w + 1) + x];
            if (inner <= *fur) continue;
            const Point middle{kView.x + x + kWolfW / 2, kView.y + y + kWolfH / 2};
            const bool pelt = std::any_of(pelts.begin(), pelts.end(), [&](const Point& p) {
                return std::abs(p.x - middle.x) + std::abs(p.y - middle.y) <= kNearPelt;
            });
            if (pelt) continue;
            *fur = inner;
            best = middle;
        }
    return best;
}

bool PackSquaresEmpty(const XwdImage& shot) {
    for (const Point& square : kPack)
        if (GreyAt(shot, square) >= kWolfPixels / 2) return false;
    return true;
}

// The heroes' portraits down the left side: a fallen hero's goes.
constexpr Box kPortraits[] = {{12, 12, 50, 50}, {12, 66, 50, 50}, {12, 120, 50, 50}};
int HeroesStanding(const XwdImage& before, const XwdImage& shot) {
    int standing = 0;
    for (const Box& portrait : kPortraits) standing += Changed(before, shot, portrait) < 0.5;
    return standing;
}

// The fight played on as a player plays it, the attack mode kept: a click
// on a wolf sends the chosen heroes at it, and the next click waits until
// that wolf has fallen or run off, or a while has passed (a click that
// caught a hero instead is tried again). A pelt is fur that lies still, to the
// pixel or nearly, look after look, while a wolf runs and bites. Won when no wolf has
// shown for a while and the pack's squares stay empty.
constexpr int kFightLooks = 900;
constexpr int kQuietLooks = 12;
constexpr int kStillLooks = 8;
constexpr int kSameWolf = 30;
constexpr int kClickAgainLooks = 15;
bool WinTheFight(const std::string& display, const XwdImage& before) {
    XwdImage shot;
    std::vector<Point> pelts;
    Point clicked{-1000, -1000}, last{-1, -1};
    int quiet = 0, still = 0, last_fur = 0, since_click = 0;
    for (int look = 0; look < kFightLooks && quiet < kQuietLooks; ++look) {
        if (!e2e::ScreenshotInto(display, ShotPath("23-fighting"), &shot))
            return Stop("a screenshot of the fight"), false;
        if (HeroesStanding(before, shot) == 0) break;
        int fur = 0;
        const Point wolf = FindFur(shot, pelts, &fur);
        if (wolf.x < 0) {
            quiet += PackSquaresEmpty(shot);
            continue;
        }
        quiet = 0;
        // A hero's feet over a pelt hide a few pixels of it.
        const bool lies = std::abs(wolf.x - last.x) <= 4 && std::abs(wolf.y - last.y) <= 4 && std::abs(fur - last_fur) <= 4;
        still = lies ? still + 1 : 0;
        last = wolf, last_fur = fur;
        if (still >= kStillLooks) {
            pelts.push_back(wolf);
            continue;
        }
        const bool same = std::abs(wolf.x - clicked.x) + std::abs(wolf.y - clicked.y) <= kSameWolf;
        if (same && ++since_click < kClickAgainLooks) continue;
        since_click = 0;
        ++journey.wolves_clicked;
        e2e::ScreenshotInto(display, ShotPath("23-click-" + std::to_string(journey.wolves_clicked)), &shot);
        // Low on the wolf, its legs, where no hero behind it shows.
        Click(display, {wolf.x, wolf.y + kWolfH / 2 - 2});
        clicked = wolf;
    }
    e2e::ScreenshotInto(display, ShotPath("24-after-the-fight"), &shot);
    journey.pelts_seen = static_cast<int>(pelts.size());
    journey.pack_gone = quiet >= kQuietLooks;
    journey.heroes_standing = HeroesStanding(before, shot);
    if (!journey.pack_gone) return Stop("the pack beaten"), false;
    return true;
}

constexpr Box kConsoleFoot{200, 432, 240, 28};
bool FightTheWolves(const std::string& display) {
    XwdImage settled, mode, fight;
    e2e::ScreenshotInto(display, ShotPath("20-the-pack"), &settled);
    journey.pack_seen = WolvesOnTheirSquares(settled);
    if (!journey.pack_seen) return Stop("the pack on the meadow"), false;
    Click(display, Centre(kAttackIcon));
    journey.attack_mode = Until(
        display, "21-attack-mode", [&](const XwdImage& s) { return Changed(settled, s, kAttackIcon) > 0.1; }, &mode);
    if (!journey.attack_mode) return Stop("the attack icon"), false;
    // A blow against one wolf brings the others: they leave their squares,
    // and the console tells of the blows.
    Click(display, OnScreen(kPack[0]));
    journey.fight_told = Until(
        display, "22-the-fight",
        [&](const XwdImage& s) { return Changed(mode, s, kConsoleFoot) > 0.02 && !WolvesOnTheirSquares(s); },
        &fight, 150);
    if (!journey.fight_told) return Stop("the fight with the pack"), false;
    return WinTheFight(display, settled);
}

// Bran walks to the merchant when the talk opens: the legs east start from
// the square the scene's end centred the view on. The walk ends two squares
// west of the meadow where the pack lies, on the road.
constexpr int kFightFromX = 38;

void PlayTheAdventure(const std::string& display) {
    if (TakeTheTask(display) && WalkTheRoad(display, kFightFromX))
        FightTheWolves(display);
    Leave(display);
}

using AdventureTest = e2e::XServerTest;

TEST_F(AdventureTest, FromTheTitleMenuThroughTheMerchantsTaskAlongTheRoadToTheFightWithThePack) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    journey = Journey{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 280.0, PlayTheAdventure);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(journey.greeting) << journey.stopped_at;
    ASSERT_TRUE(journey.talk) << "a click on the merchant opened no talk";
    ASSERT_TRUE(journey.hello) << "the merchant did not answer Hello";
    ASSERT_TRUE(journey.cave_asked) << "the merchant did not answer about the cave";
    ASSERT_TRUE(journey.scene_spoke) << "the console told nothing of the task's scene";
    ASSERT_TRUE(journey.scene_over) << "the view did not come back to Bran after the scene";
    // Bran talked from beside the merchant, a step or so from his square.
    EXPECT_LE(std::abs(journey.square_after_scene.x - kMerchantCell.x), 2);
    EXPECT_LE(std::abs(journey.square_after_scene.y - kMerchantCell.y), 2);
    EXPECT_GE(journey.legs_walked, 3);
    ASSERT_LE(std::abs(journey.bran_square.x - kFightFromX), 1) << journey.stopped_at;
    ASSERT_TRUE(journey.pack_seen) << "no wolf on the pack's squares";
    ASSERT_TRUE(journey.attack_mode) << "the attack icon did not go down";
    ASSERT_TRUE(journey.fight_told) << "the pack did not come, or the console told of no blow";
    EXPECT_GE(journey.wolves_clicked, 1);
    ASSERT_TRUE(journey.pack_gone) << "a wolf still showed after " << journey.wolves_clicked
                                   << " clicks on wolves, with " << journey.heroes_standing << " heroes standing";
    // Who falls depends on how the blows go; the party lives on.
    EXPECT_GE(journey.heroes_standing, 1) << "the whole party fell in the fight";
    EXPECT_TRUE(journey.stopped_at.empty()) << journey.stopped_at;
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
