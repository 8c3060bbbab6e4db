// The demonstration's adventure played as a player plays it, by single
// clicks, plain pointer moves and keys: from the title menu into a new game,
// past Hal's greeting; the talk with Tobin, who asked about the cave gives
// his task and shows the way in a scene; east along the road to the meadow
// where the wolves' pack waits, the fight with it in attack mode; on to the
// road's east end and over the map's edge into the cave; the cave itself;
// and back along the road to Tobin, who takes the locket, pays, and ends the
// task in a last scene.
//
// The view does not follow the party while the player has it. Every leg of
// a walk scrolls the view by resting the pointer on the window's edges
// until Bran (his blue coat is worn by nobody else) stands where the leg
// fits into the view, and clicks some squares further on from where he
// shows. Nothing is found by its square on the map: the wolves by their
// fur over the rings at their feet, the road's end by the dark slate beyond
// the map's edge, the cave by its darkness, Tobin by his robe over his ring,
// the locket by its silver and blue stone among a hero's things.
//
// Every step's screenshot stays in the sandbox under a numbered name
// (TAMREL_KEEP_SANDBOX keeps it).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "e2e/cavestage.h"
#include "e2e/demolook.h"
#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/partywalk.h"
#include "e2e/screenwait.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Box;
using e2e::IsGold;
using e2e::IsMerchantInk;
using e2e::IsOdosRobe;
using e2e::IsTitleInk;
using e2e::IsTobinsRobe;
using e2e::IsYellowInk;
using e2e::Near;
using e2e::PlayWindow;
using e2e::Point;
using e2e::Rgb;
using e2e::XwdImage;

PlayWindow window;

constexpr Box kTalkIcon{12, 362, 32, 32};
constexpr Box kAttackIcon{12, 397, 32, 32};
constexpr Box kSelectIcon{82, 362, 32, 32};
constexpr Box kConsole{196, 362, 248, 102};
constexpr Box kConsoleFoot{200, 432, 240, 28};
constexpr Point kPartyButton{35, 339};
constexpr Box kQuestion{160, 184, 320, 112};

// The talk: its title, the log, "Hello" among the stock phrases; "cave" is
// the fourth of the five keywords the view shows whole.
constexpr Box kTalkTitle{40, 28, 130, 14};
constexpr Box kLog{56, 84, 400, 150};
constexpr Point kHello{517, 283};
constexpr Point kFourthKeyword{80, 387};

Point Centre(const Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

bool TalkShows(const XwdImage& shot) {
    return window.Count(shot, kTalkTitle, IsTitleInk) > 100 &&
           window.Count(shot, {kHello.x - 20, kHello.y - 6, 60, 12}, IsYellowInk) > 40;
}

// A wolf's fur is of an even grey; the road's cobbles lean to yellow.
bool IsFur(const Rgb& c) { return c.r >= 80 && c.r <= 170 && std::abs(c.r - c.g) <= 4 && std::abs(c.g - c.b) <= 4; }

// Whose figure stands on a ring: how much of a colour shows in the box of a
// figure's size above it.
int AboveTheRing(const XwdImage& shot, Point ring, bool (*is)(const Rgb&), int height = 40) {
    return window.Count(shot, {ring.x - 14, ring.y - height, 28, height}, is);
}

// The wolves in the view: the rings of those that have turned on the party,
// and the neutral rings with grey fur over them.
constexpr int kWolfFur = 30;
std::vector<Point> FindWolves(const XwdImage& shot) {
    std::vector<Point> wolves = e2e::FindRings(window, shot, e2e::Ring::kHostile);
    for (const Point& ring : e2e::FindRings(window, shot, e2e::Ring::kNeutral))
        if (AboveTheRing(shot, ring, IsFur, 24) >= kWolfFur) wolves.push_back(ring);
    return wolves;
}

// What each step came to.
struct Journey {
    bool greeting = false, talk = false, hello = false, cave_asked = false, scene_spoke = false;
    bool scene_over = false, beside_tobin = false;
    int legs_east = 0;
    bool pack_seen = false, attack_mode = false, fight_told = false;
    int wolves_clicked = 0, party_chosen_again = 0, heroes_standing = 0, pelts_seen = 0;
    bool pack_gone = false, party_dead = false;
    int legs_to_the_end = 0;
    bool road_end_seen = false, in_the_cave = false, cave_centred = false;
    bool cave_played = false;
    std::string cave_stopped_at;
    bool back_on_the_road = false;
    int legs_west = 0;
    bool tobin_found = false, carrier_found = false, in_hand = false, answered = false, closed = false;
    bool closing_spoke = false, back_on_carrier = false, paid = false;
    bool left = false;
    std::string stopped_at;
};
Journey journey;

bool Stop(const std::string& step) {
    if (journey.stopped_at.empty()) journey.stopped_at = step;
    return false;
}

// From the title menu to the task's scene played out, the view back on Bran.
bool TakeTheTask() {
    XwdImage greeting, mode, talk, hello, answer, closed;
    std::string missing;
    journey.greeting = e2e::PlayToTheGreeting(window.display, *window.sandbox, &window.x, &window.y, &greeting,
                                              {e2e::kRestingPlace.x, e2e::kRestingPlace.y}, &missing);
    if (!journey.greeting) return Stop(missing);
    window.Click(Centre(kTalkIcon));
    if (!window.Until("01-talk-mode", [&](const XwdImage& s) { return window.Changed(greeting, s, kTalkIcon) > 0.1; },
                      &mode))
        return Stop("the talk icon");
    // Tobin waits by the road a few steps from the gate: the ring at his
    // feet is what the pointer finds him by.
    Point tobin{-1, -1};
    for (const Point& ring : e2e::FindRings(window, mode, e2e::Ring::kNeutral))
        if (AboveTheRing(mode, ring, IsTobinsRobe) > 40) tobin = ring;
    if (tobin.x < 0) return Stop("Tobin by the road");
    window.Click(tobin);
    journey.talk = window.Until("02-talk", TalkShows, &talk, 150);
    if (!journey.talk) return Stop("the talk with the merchant");
    window.Click(kHello);
    journey.hello = window.Until(
        "03-hello",
        [&](const XwdImage& s) {
            return window.Changed(talk, s, kLog) > 0.01 && window.Count(s, kLog, IsMerchantInk) > 100;
        },
        &hello);
    if (!journey.hello) return Stop("the answer to Hello");
    window.Click(kFourthKeyword);
    journey.cave_asked =
        window.Until("05-cave", [&](const XwdImage& s) { return window.Changed(hello, s, kLog) > 0.01; }, &answer);
    if (!journey.cave_asked) return Stop("the answer about the cave");
    e2e::SendKeys(window.display, "Escape");
    if (!window.Until("06-talk-closed", [](const XwdImage& s) { return !TalkShows(s); }, &closed))
        return Stop("the talk closed");
    // The scene: the view follows Tobin along the road, and comes back to
    // Bran, who talked with him, in the middle of the view.
    XwdImage spoken, back;
    journey.scene_spoke = window.Until(
        "07-scene", [&](const XwdImage& s) { return window.Changed(closed, s, kConsole) > 0.02; }, &spoken, 100);
    // Bran's ring places him to the pixel; where Tobin stands over it, his
    // coat within a few. Twice in a row: the view has stopped there.
    int looks_on_bran = 0;
    journey.scene_over = window.Until(
        "08-back-on-bran",
        [&](const XwdImage& s) {
            const Point b = e2e::BranOnScreen(window, s);
            const bool middle = std::abs(b.x - e2e::kMapViewMiddle.x) <= 8 && std::abs(b.y - e2e::kMapViewMiddle.y) <= 8;
            looks_on_bran = middle ? looks_on_bran + 1 : 0;
            return looks_on_bran >= 2;
        },
        &back, 100);
    if (!journey.scene_over) return Stop("the view back on Bran after the scene");
    // Tobin is back by the gate, beside the hero who talked with him.
    for (const Point& ring : e2e::FindRings(window, back, e2e::Ring::kNeutral))
        if (AboveTheRing(back, ring, IsTobinsRobe) > 40 && std::abs(ring.x - e2e::kMapViewMiddle.x) <= 72 &&
            std::abs(ring.y - e2e::kMapViewMiddle.y) <= 36)
            journey.beside_tobin = true;
    return true;
}

// Legs east, each begun with Bran in the view's upper left part, until
// `there` says the view shows what was looked for (Bran's anchor given);
// the leg's length from `leg_for` (8 squares unless told).
constexpr Box kEastLegStart{140, 50, 180, 120};
constexpr int kLongestLeg = 8;
bool WalkEastUntil(const std::string& name, int most_legs, int* legs, Point* bran,
                   const std::function<bool(const XwdImage&, Point)>& there,
                   const std::function<int(const XwdImage&, Point)>& leg_for) {
    for (int leg = 1; leg <= most_legs; ++leg) {
        const std::string n = name + "-" + std::to_string(leg);
        if (!e2e::BringBranInto(window, kEastLegStart, n + "-scrolled", bran))
            return Stop("Bran lost from sight scrolling (" + n + ")");
        XwdImage shot;
        if (!window.Look(n + "-scrolled", &shot)) return Stop("a screenshot of " + n);
        if (there(shot, *bran)) return true;
        const int squares = leg_for ? leg_for(shot, *bran) : kLongestLeg;
        if (!e2e::WalkLeg(window, e2e::kEast, squares, n + "-walked", bran)) return Stop("leg " + n);
        ++*legs;
        XwdImage walked;
        if (!window.Look(n + "-walked", &walked)) return Stop("a screenshot of " + n);
        if (there(walked, *bran)) return true;
    }
    return Stop(name + ": not there after " + std::to_string(most_legs) + " legs");
}

// How far `to` lies from `from` in squares east and south on the map, from
// where both show.
struct Squares {
    double east, south;
};
Squares SquaresFrom(Point from, Point to) {
    const double across = (to.x - from.x) / 24.0, down = (to.y - from.y) / 12.0;
    return {(across + down) / 2, (down - across) / 2};
}

// The pack lies on the meadow south of the road's east part: two wolves
// ahead of Bran or beside him, the nearer within three squares east of him.
constexpr double kFightFrom = 3;
Point NearestWolf(const std::vector<Point>& wolves, Point from) {
    Point best{-1, -1};
    int best_distance = 1 << 30;
    for (const Point& wolf : wolves) {
        const int d = std::abs(wolf.x - from.x) + std::abs(wolf.y - from.y);
        if (d < best_distance) best_distance = d, best = wolf;
    }
    return best;
}
std::vector<Point> WolvesAhead(const XwdImage& shot, Point bran) {
    std::vector<Point> ahead;
    for (const Point& wolf : FindWolves(shot))
        if (SquaresFrom(bran, wolf).east >= -2) ahead.push_back(wolf);
    return ahead;
}
bool PackAhead(const XwdImage& shot, Point bran) {
    const std::vector<Point> ahead = WolvesAhead(shot, bran);
    return ahead.size() >= 2 && SquaresFrom(bran, NearestWolf(ahead, bran)).east <= kFightFrom;
}
int LegTowardThePack(const XwdImage& shot, Point bran) {
    const std::vector<Point> ahead = WolvesAhead(shot, bran);
    if (ahead.empty()) return kLongestLeg;
    const int squares = static_cast<int>(SquaresFrom(bran, NearestWolf(ahead, bran)).east - kFightFrom + 0.5) + 1;
    return std::clamp(squares, 1, kLongestLeg);
}

// The heroes' portraits down the left side: a fallen hero's goes.
constexpr Box kPortraits[] = {{12, 12, 50, 50}, {12, 66, 50, 50}, {12, 120, 50, 50}};
int HeroesStanding(const XwdImage& before, const XwdImage& shot, bool standing[3]) {
    int count = 0;
    for (int member = 0; member < 3; ++member) {
        standing[member] = window.Changed(before, shot, kPortraits[member]) < 0.5;
        count += standing[member];
    }
    return count;
}

// Pelts: a wolf's body's worth of fur lying where no wolf stands (a hero's
// feet may hide one).
int CountPelts(const XwdImage& shot) {
    const std::vector<Point> rings = FindWolves(shot);
    std::vector<Point> pelts;
    for (int y = e2e::kMapView.y; y + 16 <= e2e::kMapView.y + e2e::kMapView.h; y += 4)
        for (int x = e2e::kMapView.x; x + 24 <= e2e::kMapView.x + e2e::kMapView.w; x += 4) {
            if (window.Count(shot, {x, y, 24, 16}, IsFur) < 60) continue;
            const Point middle{x + 12, y + 8};
            const auto near = [&](const Point& p) { return std::abs(p.x - middle.x) <= 24 && std::abs(p.y - middle.y) <= 24; };
            if (std::any_of(rings.begin(), rings.end(), near) || std::any_of(pelts.begin(), pelts.end(), near)) continue;
            pelts.push_back(middle);
        }
    return static_cast<int>(pelts.size());
}

// The fight played on as a player plays it, the attack mode kept: a click on
// the ring of a wolf that stands still sends the chosen heroes at it (the
// rings of neighbouring squares do not overlap, so a click there takes the
// wolf, not the hero beside it); the same wolf is clicked again only after
// a while. Whenever a click chose one hero alone, the Party button chooses
// them all again. Won when for a while no wolf has shown and the console
// has told of no blow.
constexpr int kFightLooks = 600;
constexpr int kQuietLooks = 25;
constexpr int kClickAgainLooks = 15;
bool WinTheFight(const XwdImage& before) {
    XwdImage shot, console = before;
    Point clicked{-1000, -1000};
    std::vector<Point> last;
    int quiet = 0, since_click = 0;
    bool standing[3] = {true, true, true};
    for (int look = 0; look < kFightLooks && quiet < kQuietLooks; ++look, ++since_click) {
        if (!window.Look("23-fighting", &shot)) return Stop("a screenshot of the fight");
        if (HeroesStanding(before, shot, standing) == 0) {
            journey.party_dead = true;
            break;
        }
        const std::vector<Point> wolves = FindWolves(shot);
        const std::vector<Point> seen_before = last;
        last = wolves;
        const bool told = window.Changed(console, shot, kConsoleFoot) > 0;
        console = shot;
        if (wolves.empty()) {
            quiet = told ? 0 : quiet + 1;
            continue;
        }
        quiet = 0;
        bool all_chosen = true;
        for (int member = 0; member < 3; ++member)
            all_chosen = all_chosen && (!standing[member] || e2e::MemberChosen(window, shot, member));
        if (!all_chosen) {
            ++journey.party_chosen_again;
            window.Click(kPartyButton);
            continue;
        }
        const Point bran = e2e::BranOnScreen(window, shot);
        const Point wolf = NearestWolf(wolves, bran.x >= 0 ? bran : e2e::kMapViewMiddle);
        const bool still = std::any_of(seen_before.begin(), seen_before.end(), [&](const Point& p) {
            return std::abs(p.x - wolf.x) <= 1 && std::abs(p.y - wolf.y) <= 1;
        });
        const bool same = std::abs(wolf.x - clicked.x) + std::abs(wolf.y - clicked.y) <= 30;
        if (!still || (same && since_click < kClickAgainLooks)) continue;
        ++journey.wolves_clicked;
        window.Click(wolf);
        window.Look("23-click-" + std::to_string(journey.wolves_clicked), &shot);
        clicked = wolf;
        since_click = 0;
    }
    window.Look("24-after-the-fight", &shot);
    journey.heroes_standing = HeroesStanding(before, shot, standing);
    journey.pack_gone = quiet >= kQuietLooks;
    journey.pelts_seen = CountPelts(shot);
    if (journey.party_dead) return Stop("the whole party fell to the pack");
    if (!journey.pack_gone) return Stop("the pack beaten");
    return true;
}

bool FightThePack(Point* bran) {
    XwdImage settled, mode, fight;
    window.Look("20-the-pack", &settled);
    const std::vector<Point> wolves = FindWolves(settled);
    journey.pack_seen = PackAhead(settled, *bran);
    if (!journey.pack_seen) return Stop("the pack on the meadow");
    window.Click(Centre(kAttackIcon));
    journey.attack_mode = window.Until(
        "21-attack-mode", [&](const XwdImage& s) { return window.Changed(settled, s, kAttackIcon) > 0.1; }, &mode);
    if (!journey.attack_mode) return Stop("the attack icon");
    // A blow against one wolf brings the other: both leave where they lay,
    // and the console tells of the blows.
    window.Click(NearestWolf(wolves, *bran));
    journey.fight_told = window.Until(
        "22-the-fight",
        [&](const XwdImage& s) {
            if (window.Changed(mode, s, kConsoleFoot) <= 0.02) return false;
            const std::vector<Point> now = FindWolves(s);
            return std::none_of(wolves.begin(), wolves.end(), [&](const Point& lay) {
                return std::any_of(now.begin(), now.end(), [&](const Point& p) { return p.x == lay.x && p.y == lay.y; });
            });
        },
        &fight, 150);
    if (!journey.fight_told) return Stop("the fight with the pack");
    return WinTheFight(settled);
}

// The map's east end: the dark slate beyond its edge east of a square of
// the road. Black shows where nobody has looked yet, and the road leads on
// into it: a road square before either is walked onto, and there either the
// map changes or the party sees farther.
bool IsBeyond(const Rgb& c) {
    const bool unseen = c.r + c.g + c.b < 24;
    const bool off_the_map = c.r <= 72 && c.g <= 72 && c.b <= 80 && c.b >= c.r + 10 && c.b >= c.g + 5;
    return unseen || off_the_map;
}
bool IsCobble(const Rgb& c) {
    const int most = std::max({c.r, c.g, c.b}), least = std::min({c.r, c.g, c.b});
    return most - least < 40 && c.r + c.g + c.b >= 90;
}
// The middle of a square's face, as wide as the figures leave it bare.
constexpr Box Face(Point anchor) { return {anchor.x - 10, anchor.y - 3, 20, 6}; }
constexpr int kFace = 20 * 6;

// Squares from Bran along his row before the first one beyond what shows,
// at most a leg's length, at least one.
int LegToTheEnd(const XwdImage& shot, Point bran) {
    const e2e::ColourCounts beyond(window, shot, IsBeyond);
    for (int k = 1; k <= kLongestLeg; ++k)
        if (beyond.In(Face(e2e::Plus(bran, e2e::kEast, k))) >= kFace * 6 / 10) return std::max(1, k - 1);
    return kLongestLeg;
}

// The road square with what lies beyond east of it, ahead of Bran and at
// most three rows to either side of his, the nearest him; {-1, -1} when
// none shows.
Point RoadEnd(const XwdImage& shot, Point bran) {
    const e2e::ColourCounts road(window, shot, IsCobble), beyond(window, shot, IsBeyond);
    Point best{-1, -1};
    int best_distance = 1 << 30;
    for (int y = e2e::kMapView.y + 4; y < e2e::kMapView.y + e2e::kMapView.h - 16; y += 2)
        for (int x = e2e::kMapView.x + 12; x < e2e::kMapView.x + e2e::kMapView.w - 36; x += 2) {
            // Where the point lies from Bran in squares east and south.
            const double east = ((x - bran.x) / 24.0 + (y - bran.y) / 12.0) / 2;
            const double south = ((y - bran.y) / 12.0 - (x - bran.x) / 24.0) / 2;
            if (east < 0.5 || east > 12 || std::abs(south) > 3.5) continue;
            const Point p{x, y};
            if (road.In(Face(p)) < kFace * 8 / 10) continue;
            if (beyond.In(Face(e2e::Plus(p, e2e::kEast))) < kFace * 7 / 10) continue;
            const int distance = std::abs(x - bran.x) + 2 * std::abs(y - bran.y);
            if (distance < best_distance) best_distance = distance, best = p;
        }
    return best;
}

// The cave as a map change shows it: mostly dark, lit ground round the
// party by their torches, and the view centred on the hero who stepped
// over (his ring round the view's middle).
bool ShowsTheCave(const XwdImage& shot) {
    const Box around_the_party{e2e::kMapViewMiddle.x - 48, e2e::kMapViewMiddle.y - 24, 96, 48};
    return e2e::DarkShare(window, shot) > 0.7 && e2e::DarkShare(window, shot, around_the_party) < 0.5;
}
// A hero at the view's middle, within `off` pixels: his ring, or where a
// tree in front hides it, Bran's coat or Odo's robe over it. The end of a
// scene centres the view on a hero to the pixel (while the scene plays it
// follows whoever acts in it, a square or more away). A map change centres
// it on the hero who stepped over, but the view keeps over what has been
// explored, so just after one it may stand a square off him.
constexpr int kToThePixel = 3, kSquareOff = 26;
bool HeroInTheMiddle(const XwdImage& shot, int off) {
    const Point middle = e2e::kMapViewMiddle;
    const Box around{middle.x - off - 16, middle.y - off - 10, 2 * off + 32, 2 * off + 20};
    for (const Point& ring : e2e::FindRings(window, shot, e2e::Ring::kParty, around))
        if (std::abs(ring.x - middle.x) <= off && std::abs(ring.y - middle.y) <= off) return true;
    const Point bran = e2e::BranOnScreenNear(window, shot, middle, off);
    if (bran.x >= 0 && std::abs(bran.x - middle.x) <= off && std::abs(bran.y - middle.y) <= off) return true;
    return off >= kSquareOff && window.Count(shot, {middle.x - 12, middle.y - 32, 24, 34}, IsOdosRobe) > 20;
}
bool HeroNearTheMiddle(const XwdImage& shot) { return HeroInTheMiddle(shot, kSquareOff); }
bool HeroAtTheMiddle(const XwdImage& shot) { return HeroInTheMiddle(shot, kToThePixel); }

bool IntoTheCave(Point* bran) {
    XwdImage shot;
    for (int attempt = 1; attempt <= 6; ++attempt) {
        const std::string n = "25-east-end-" + std::to_string(attempt);
        Point road_end{-1, -1};
        if (!WalkEastUntil(
                n, kLongestLeg, &journey.legs_to_the_end, bran,
                [&](const XwdImage& s, Point b) {
                    road_end = RoadEnd(s, b);
                    return road_end.x >= 0;
                },
                LegToTheEnd))
            return false;
        journey.road_end_seen = true;
        window.Click(road_end);
        Point last{-1, -1};
        window.Until(
            n + "-stepped",
            [&](const XwdImage& s) {
                if (ShowsTheCave(s)) return journey.in_the_cave = true;
                const Point now = e2e::BranOnScreenNear(window, s, road_end, 60);
                const bool still = now.x >= 0 && now.x == last.x && now.y == last.y;
                last = now;
                return still;
            },
            &shot, 150);
        if (journey.in_the_cave) break;
        if (last.x >= 0) *bran = last;
    }
    if (!journey.in_the_cave) return Stop("the cave over the road's east end");
    journey.cave_centred = window.Until("26-the-cave", HeroNearTheMiddle, &shot, 25);
    return journey.cave_centred;
}

// The way back: west along the road from where the cave's west end leads
// out until Tobin shows; the carrier of the locket chosen alone by his
// portrait, the locket taken into the hand from his quick slots, and a
// click on Tobin, who answers; then the closing scene, and the gold where
// the locket was.
constexpr Box kWestLegStart{380, 200, 180, 110};
Point FindTobin(const XwdImage& shot) {
    for (const Point& ring : e2e::FindRings(window, shot, e2e::Ring::kNeutral))
        if (AboveTheRing(shot, ring, IsTobinsRobe) > 40) return ring;
    return {-1, -1};
}

// The locket's face: bright silver with a blue stone.
bool IsSilver(const Rgb& c) { return c.r >= 200 && c.g >= 200 && c.b >= 220 && c.b >= c.r; }
bool IsStoneBlue(const Rgb& c) { return c.b >= 180 && c.b > c.r + 80; }
constexpr Point kPortraitMiddles[] = {{37, 37}, {37, 91}, {37, 145}};
constexpr Box QuickSlot(int n) { return {117 + 34 * (n % 2), 362 + 34 * (n / 2), 32, 32}; }
int LocketSlot(const XwdImage& shot) {
    for (int n = 0; n < 6; ++n)
        if (window.Count(shot, QuickSlot(n), IsSilver) >= 4 && window.Count(shot, QuickSlot(n), IsStoneBlue) >= 1)
            return n;
    return -1;
}

// A hero's window, opened by a right click on his portrait: the things in
// his pack, ten cells to a row, and below them what lies on his square.
// The locket found in the pack is taken into the hand with a click and set
// down on the ground with another (the window keeps what its hand holds to
// itself). False when his pack holds no locket.
constexpr Box kPack{236, 40, 340, 170};
constexpr Box kFirstGroundCell{236, 236, 32, 32};
bool SetDownFromThePack(int member, const XwdImage& game, const std::string& name) {
    XwdImage opened, taken, dropped, closed;
    e2e::Click(window.display, window.x + kPortraitMiddles[member].x, window.y + kPortraitMiddles[member].y, 3);
    window.MovePointer(e2e::kRestingPlace);
    if (!window.Until(name + "-open", [&](const XwdImage& s) { return window.Changed(game, s, kPack) > 0.5; }, &opened))
        return false;
    Box cell{-1, -1, 0, 0};
    for (int row = 0; row < 5 && cell.x < 0; ++row)
        for (int column = 0; column < 10 && cell.x < 0; ++column) {
            const Box box{kPack.x + 34 * column, kPack.y + 34 * row, 32, 32};
            if (window.Count(opened, box, IsSilver) >= 4 && window.Count(opened, box, IsStoneBlue) >= 1) cell = box;
        }
    bool down = false;
    if (cell.x >= 0) {
        window.Click(Centre(cell));
        if (window.Until(name + "-taken", [&](const XwdImage& s) { return window.Changed(opened, s, cell) > 0.04; },
                         &taken)) {
            window.Click(Centre(kFirstGroundCell));
            down = window.Until(
                name + "-set-down",
                [&](const XwdImage& s) {
                    return window.Count(s, kFirstGroundCell, IsSilver) >= 4 &&
                           window.Count(s, kFirstGroundCell, IsStoneBlue) >= 1;
                },
                &dropped);
        }
    }
    e2e::SendKeys(window.display, "Escape");
    window.Until(name + "-closed", [&](const XwdImage& s) { return window.Changed(opened, s, kPack) > 0.5; }, &closed);
    return down;
}

// Chooses the member alone by a click on his portrait; that picture in
// *chosen.
bool ChooseAlone(int member, const std::string& name, XwdImage* chosen) {
    window.Click(kPortraitMiddles[member]);
    return window.Until(
        name,
        [&](const XwdImage& s) {
            for (int other = 0; other < 3; ++other)
                if (e2e::MemberChosen(window, s, other) != (other == member)) return false;
            return true;
        },
        chosen);
}

// Bran's quick slots are full with what he wears and carries, so a locket
// in his pack never shows there: he sets it down, steps aside, and Odo
// walks onto it and takes it up with Alt+G; then it shows among Odo's. The
// quick slot it shows in, or -1.
constexpr int kBran = 0, kOdo = 2;
int HandOverToOdo(const XwdImage& game) {
    const Point bran = e2e::BranOnScreen(window, game);
    if (bran.x < 0 || !SetDownFromThePack(kBran, game, "53-pack")) return -1;
    XwdImage shot;
    const Point aside = e2e::Plus(bran, e2e::kEast, 2);
    window.Click(aside);
    if (!window.Until("53-bran-aside",
                      [&](const XwdImage& s) {
                          const Point now = e2e::BranOnScreenNear(window, s, aside, 30);
                          return now.x >= 0 && std::abs(now.x - bran.x) > 24;
                      },
                      &shot, 100))
        return -1;
    XwdImage odo, there;
    if (!ChooseAlone(kOdo, "53-odo", &odo)) return -1;
    window.Click(bran);
    const auto odo_on_it = [&](const XwdImage& s) {
        for (const Point& ring : e2e::FindRings(window, s, e2e::Ring::kParty, {bran.x - 16, bran.y - 10, 32, 20}))
            if (std::abs(ring.x - bran.x) <= 2 && std::abs(ring.y - bran.y) <= 2 &&
                window.Count(s, {bran.x - 12, bran.y - 32, 24, 34}, IsOdosRobe) > 20)
                return true;
        return false;
    };
    if (!window.Until("53-odo-on-it", odo_on_it, &there, 100)) return -1;
    e2e::AltKey(window.display, "g");
    XwdImage taken;
    int slot = -1;
    window.Until("53-odo-took-it", [&](const XwdImage& s) { return (slot = LocketSlot(s)) >= 0; }, &taken);
    return slot;
}

bool BringTheLocketBack(Point bran, const std::string& first) {
    XwdImage shot;
    Point tobin{-1, -1};
    for (int leg = 1; leg <= 8 && tobin.x < 0; ++leg) {
        const std::string n = first + "-" + std::to_string(leg);
        if (!e2e::BringBranInto(window, kWestLegStart, n + "-scrolled", &bran))
            return Stop("Bran lost from sight scrolling (" + n + ")");
        if (!window.Look(n + "-scrolled", &shot)) return Stop("a screenshot of " + n);
        tobin = FindTobin(shot);
        if (tobin.x >= 0) break;
        if (!e2e::WalkLeg(window, e2e::kWest, kLongestLeg, n + "-walked", &bran)) return Stop("leg " + n);
        ++journey.legs_west;
        if (!window.Look(n + "-walked", &shot)) return Stop("a screenshot of " + n);
        tobin = FindTobin(shot);
    }
    journey.tobin_found = tobin.x >= 0;
    if (!journey.tobin_found) return Stop("Tobin by the west gate");
    // Whoever carries it: each hero chosen alone in turn, the locket looked
    // for in his quick slots; else in Bran's pack.
    XwdImage chosen, hand, answer, closed, spoken, back;
    int slot = -1;
    for (int member = 0; member < 3 && slot < 0; ++member)
        if (ChooseAlone(member, "52-carrier-" + std::to_string(member + 1), &chosen)) slot = LocketSlot(chosen);
    if (slot < 0 && ChooseAlone(kBran, "53-bran", &chosen)) {
        slot = HandOverToOdo(chosen);
        window.Look("53-odo-carries-it", &chosen);
    }
    journey.carrier_found = slot >= 0;
    if (!journey.carrier_found) return Stop("the locket with a hero");
    window.Click(Centre(QuickSlot(slot)));
    // With a thing in the hand no mode icon is checked.
    journey.in_hand = window.Until(
        "54-in-hand", [&](const XwdImage& s) { return window.Changed(chosen, s, kSelectIcon) > 0.1; }, &hand);
    if (!journey.in_hand) return Stop("the locket in the hand");
    tobin = FindTobin(hand);
    if (tobin.x < 0) return Stop("Tobin with the locket in the hand");
    window.Click(tobin);
    journey.answered = window.Until(
        "55-given", [](const XwdImage& s) { return TalkShows(s) && window.Count(s, kLog, IsMerchantInk) > 100; },
        &answer, 150);
    if (!journey.answered) return Stop("Tobin's answer to the locket");
    e2e::SendKeys(window.display, "Escape");
    journey.closed = window.Until("56-talk-closed", [](const XwdImage& s) { return !TalkShows(s); }, &closed);
    if (!journey.closed) return Stop("the talk closed");
    journey.closing_spoke = window.Until(
        "57-closing-scene", [&](const XwdImage& s) { return window.Changed(closed, s, kConsole) > 0.02; }, &spoken,
        100);
    // While the scene plays the view rests on Tobin, a square from the hero
    // who gave him the locket; at its end it moves to that hero, and the
    // game is the player's again.
    const auto on_the_hero = [](const XwdImage& s) {
        const Point middle = e2e::kMapViewMiddle;
        const Box at{middle.x - 16, middle.y - 10, 32, 20};
        const auto centred = [&](const Point& ring) {
            return std::abs(ring.x - middle.x) <= kToThePixel && std::abs(ring.y - middle.y) <= kToThePixel;
        };
        const std::vector<Point> heroes = e2e::FindRings(window, s, e2e::Ring::kParty, at);
        const std::vector<Point> others = e2e::FindRings(window, s, e2e::Ring::kNeutral, at);
        return std::any_of(heroes.begin(), heroes.end(), centred) && std::none_of(others.begin(), others.end(), centred);
    };
    journey.back_on_carrier = window.Until("58-back", on_the_hero, &back, 150);
    if (!journey.back_on_carrier) return Stop("the view back on the hero after the closing scene");
    journey.paid = window.Count(back, QuickSlot(slot), IsGold) > 20;
    return true;
}

// Alt+X and Yes end the program from the game; a message box over it (all
// the party dead) is closed first, which brings the title menu, where Escape
// asks the same question.
void Leave() {
    XwdImage game;
    window.Look("98-leaving", &game);
    if (TalkShows(game)) {
        e2e::SendKeys(window.display, "Escape");
        window.Until("98-talk-closed", [](const XwdImage& s) { return !TalkShows(s); }, &game);
    }
    const auto asks = [&](const XwdImage& s) { return window.Changed(game, s, kQuestion) > 0.3; };
    if (journey.party_dead) {
        e2e::SendKeys(window.display, "Return");
        window.Until("98-title-menu", [&](const XwdImage& s) { return window.Changed(game, s, e2e::kMapView) > 0.5; },
                     &game);
        e2e::SendKeys(window.display, "Escape");
    } else {
        e2e::AltKey(window.display, "x");
    }
    journey.left = window.Until("99-exit", asks, nullptr);
    if (journey.left) {
        e2e::SendKeys(window.display, "y");
        return;
    }
    // Asked nothing: the test has failed already; the program is ended as a
    // signal from the system ends it, rather than left to time out.
    if (const pid_t program = e2e::RunningProgramPid(); program > 0) kill(program, SIGTERM);
}

bool PlayTheCave(Point* bran) {
    e2e::CaveJourney cave;
    journey.cave_played = e2e::PlayTheCave(window.display, *window.sandbox, window.x, window.y, &cave);
    journey.cave_stopped_at = cave.stopped_at;
    if (!journey.cave_played) return Stop("the cave: " + cave.stopped_at);
    XwdImage shot;
    journey.back_on_the_road = window.Until("50-back-on-the-road", HeroNearTheMiddle, &shot, 25);
    *bran = e2e::BranOnScreen(window, shot);
    return journey.back_on_the_road && bran->x >= 0;
}

void PlayTheAdventure(const std::string& display) {
    window.display = display;
    Point bran = e2e::kMapViewMiddle;
    if (TakeTheTask() &&
        WalkEastUntil("1", kLongestLeg, &journey.legs_east, &bran, PackAhead, LegTowardThePack) &&
        FightThePack(&bran) && IntoTheCave(&bran) && PlayTheCave(&bran))
        BringTheLocketBack(bran, "51");
    Leave();
}

// The end of the task on its own, as if the party had just come out of the
// cave onto the town's east road: the start script, changed for this test,
// has the locket found, in Bran's pack (his quick slots are full, so he
// hands it over to Odo on the way), and the party at the road's east
// entry; the greeting's end centres the view on Bran there.
constexpr char kBackFromTheCave[] =
    "\nTask.Reach(Task.found)\nCreateObject(15, GetPartyMember(0))\n"
    "for n = 0, 2 do CharBeamTo(GetPartyMember(n), 45, 20) end\n";

void ReturnTheLocket(const std::string& display) {
    window.display = display;
    XwdImage greeting;
    std::string missing;
    journey.greeting = e2e::PlayToTheGreeting(display, *window.sandbox, &window.x, &window.y, &greeting,
                                              {e2e::kRestingPlace.x, e2e::kRestingPlace.y}, &missing);
    if (!journey.greeting) {
        Stop(missing);
    } else {
        XwdImage shot;
        journey.back_on_the_road = window.Until("50-on-the-east-road", HeroAtTheMiddle, &shot, 50);
        const Point bran = e2e::BranOnScreen(window, shot);
        if (journey.back_on_the_road && bran.x >= 0) BringTheLocketBack(bran, "51");
        else Stop("Bran on the east road");
    }
    Leave();
}

class AdventureTest : public e2e::XServerTest {
protected:
    void SetUp() override {
        e2e::XServerTest::SetUp();
        ASSERT_TRUE(sandbox_.MakeDemonstrationData());
        sandbox_.WriteWindowedConfig();
        window = PlayWindow{};
        window.sandbox = &sandbox_;
        journey = Journey{};
    }

    // The scripts archive again, with text added to the start script.
    void ChangeTheStartScript(const std::string& added) {
        ASSERT_TRUE(sandbox_.EditStartScript([&](const std::string& start) { return start + added; }));
    }

    void ExpectTheTaskEnded() {
        ASSERT_TRUE(journey.tobin_found) << journey.stopped_at;
        ASSERT_TRUE(journey.carrier_found) << "no hero's quick slots showed the locket";
        ASSERT_TRUE(journey.in_hand) << "the locket did not come into the hand";
        ASSERT_TRUE(journey.answered) << "Tobin did not answer the locket";
        ASSERT_TRUE(journey.closed) << "Escape did not end the talk";
        EXPECT_TRUE(journey.closing_spoke) << "the console told nothing of the closing scene";
        ASSERT_TRUE(journey.back_on_carrier) << "the view did not come back to a hero";
        EXPECT_TRUE(journey.paid) << "no gold where the locket was";
    }
};

TEST_F(AdventureTest, FromTheTitleMenuThroughTheTaskThePackAndTheCaveBackToTheMerchant) {
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 840.0, PlayTheAdventure);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(journey.greeting) << journey.stopped_at;
    ASSERT_TRUE(journey.talk) << journey.stopped_at;
    ASSERT_TRUE(journey.hello) << "the merchant did not answer Hello";
    ASSERT_TRUE(journey.cave_asked) << "the merchant did not answer about the cave";
    ASSERT_TRUE(journey.scene_spoke) << "the console told nothing of the task's scene";
    ASSERT_TRUE(journey.scene_over) << "the view did not come back to Bran after the scene";
    EXPECT_TRUE(journey.beside_tobin) << "Tobin was not back beside Bran after the scene";
    ASSERT_TRUE(journey.pack_seen) << journey.stopped_at;
    EXPECT_GE(journey.legs_east, 2);
    ASSERT_TRUE(journey.attack_mode) << "the attack icon did not go down";
    ASSERT_TRUE(journey.fight_told) << "the pack did not come, or the console told of no blow";
    ASSERT_FALSE(journey.party_dead) << "the whole party fell to the pack";
    ASSERT_TRUE(journey.pack_gone) << "a wolf still showed after " << journey.wolves_clicked
                                   << " clicks on wolves, with " << journey.heroes_standing << " heroes standing";
    // A hero standing on a pelt hides it; the pelts seen tell the reader.
    RecordProperty("pelts_seen", journey.pelts_seen);
    EXPECT_GE(journey.heroes_standing, 1);
    ASSERT_TRUE(journey.road_end_seen) << journey.stopped_at;
    ASSERT_TRUE(journey.in_the_cave) << journey.stopped_at;
    EXPECT_TRUE(journey.cave_centred) << "the cave's view was not centred on a hero";
    ASSERT_TRUE(journey.cave_played) << journey.cave_stopped_at;
    ASSERT_TRUE(journey.back_on_the_road) << "the town's road did not show with a hero in the middle";
    ExpectTheTaskEnded();
    EXPECT_TRUE(journey.stopped_at.empty()) << journey.stopped_at;
    EXPECT_TRUE(journey.left) << "Alt+X did not ask to leave";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

TEST_F(AdventureTest, BackFromTheCaveAlongTheRoadTheLocketGivenToTheMerchantEndsTheTask) {
    ChangeTheStartScript(kBackFromTheCave);
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 280.0, ReturnTheLocket);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(journey.greeting) << journey.stopped_at;
    ASSERT_TRUE(journey.back_on_the_road) << "the view was not on Bran at the east road";
    EXPECT_GE(journey.legs_west, 3);
    ExpectTheTaskEnded();
    EXPECT_TRUE(journey.stopped_at.empty()) << journey.stopped_at;
    EXPECT_TRUE(journey.left) << "Alt+X did not ask to leave";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
