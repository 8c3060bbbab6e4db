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
// until Bran stands where the leg fits into the view, and clicks some
// squares further on from where he stands. Where a hero, a wolf or Tobin
// stands, when a hero stands still, which map shows and whether a scene
// holds the player's control is read from the state report the program
// writes when asked (reportedwalk.h); the talk, the icons, the portraits,
// the quick slots and the console are read from the picture.
//
// Every step's screenshot stays in the sandbox under a numbered name
// (TAMREL_KEEP_SANDBOX keeps it).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/cavestage.h"
#include "e2e/demolook.h"
#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/partywalk.h"
#include "e2e/reportedwalk.h"
#include "e2e/screenwait.h"
#include "e2e/statereport.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Box;
using e2e::Figure;
using e2e::GameState;
using e2e::kBranRecord;
using e2e::kOdoRecord;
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
// What the program reports of the game, and the walks it tells.
std::unique_ptr<e2e::StateReport> report;
std::unique_ptr<e2e::ReportedWalk> walk;
constexpr int kTobinRecord = 6, kYoungWolfRecord = 9;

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

// The character of the record stands at the view's middle, within `off`
// pixels. The end of a scene centres the view on a hero to the pixel; a
// map change centres it on the hero who stepped over, but the view keeps
// over what has been explored, so just after one it may stand a square off.
constexpr int kToThePixel = 3, kSquareOff = 26;
bool HeroAt(const GameState& state, int record, int off) {
    const Figure* f = state.Find(record);
    if (!f) return false;
    const Point at = e2e::AnchorOf(state, *f);
    return std::abs(at.x - e2e::kMapViewMiddle.x) <= off && std::abs(at.y - e2e::kMapViewMiddle.y) <= off;
}
bool AnyHeroAt(const GameState& state, int off) {
    for (const Figure& hero : state.Party())
        if (HeroAt(state, hero.record, off)) return true;
    return false;
}

// From the title menu to the task's scene played out, the view back on Bran.
bool TakeTheTask() {
    XwdImage greeting, mode, talk, hello, answer, closed;
    std::string missing;
    journey.greeting = e2e::PlayToTheGreeting(window.display, *window.sandbox, &window.x, &window.y, &greeting,
                                              {e2e::kRestingPlace.x, e2e::kRestingPlace.y}, &missing);
    if (!journey.greeting) return Stop(missing);
    // Hal's greeting is a scene, which drops the player's clicks until it
    // ends.
    if (!report->Until([](const GameState& s) { return !s.scene; }, nullptr, 120)) return Stop("the greeting's end");
    window.Click(Centre(kTalkIcon));
    if (!window.Until("01-talk-mode", [&](const XwdImage& s) { return window.Changed(greeting, s, kTalkIcon) > 0.1; },
                      &mode))
        return Stop("the talk icon");
    // Tobin waits by the road a few steps from the gate.
    const Point tobin = walk->StandingWellInside(kTobinRecord);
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
    // The scene ends, and the view stands still centred on Bran.
    GameState state;
    journey.scene_over = report->Until([](const GameState& s) { return !s.scene; }, nullptr, 120) &&
                         report->UntilTheViewStandsStill(&state) && HeroAt(state, kBranRecord, kToThePixel);
    if (!journey.scene_over) return Stop("the view back on Bran after the scene");
    // Tobin is back by the gate, beside the hero who talked with him.
    const Figure* bran = state.Find(kBranRecord);
    const Figure* merchant = state.Find(kTobinRecord);
    journey.beside_tobin = bran && merchant && e2e::SquaresApart(bran->square(), merchant->square()) <= 3;
    return true;
}

// A fellow hero may take the square clicked, or stand in the way, and keep
// Bran where he was: the walk goes on with the next leg from there, but two
// legs in a row that bring him no further fail.
class Headway {
public:
    // False after the second leg in a row that brought him no further.
    bool Leg(bool further) {
        stuck_ = further ? 0 : stuck_ + 1;
        return stuck_ < 2;
    }

private:
    int stuck_ = 0;
};

// Legs east, each begun with Bran in the view's upper left part, until
// `there` holds of the state the view shows; the leg's length from
// `leg_for` (8 squares unless told).
constexpr Box kEastLegStart{140, 50, 180, 120};
constexpr int kLongestLeg = 8;
bool WalkEastUntil(const std::string& name, int most_legs, int* legs,
                   const std::function<bool(const GameState&, const Figure&)>& there,
                   const std::function<int(const GameState&, const Figure&)>& leg_for) {
    Headway headway;
    for (int leg = 1; leg <= most_legs; ++leg) {
        const std::string n = name + "-" + std::to_string(leg);
        GameState state;
        if (!walk->BringBranInto(kEastLegStart, &state)) return Stop("Bran not on the map scrolling (" + n + ")");
        const Figure bran = *state.Find(kBranRecord);
        if (there(state, bran)) return true;
        const int squares = leg_for ? leg_for(state, bran) : kLongestLeg;
        if (!walk->WalkToward({bran.x + squares, bran.y}, &state)) return Stop("leg " + n + ": Bran did not set out");
        const bool further = state.Find(kBranRecord)->x > bran.x;
        if (!headway.Leg(further)) return Stop("leg " + n + ": Bran came no further east in two legs");
        if (further) ++*legs;
        if (there(state, *state.Find(kBranRecord))) return true;
    }
    return Stop(name + ": not there after " + std::to_string(most_legs) + " legs");
}

// The pack lies on the meadow south of the road's east part: two young
// wolves ahead of Bran or beside him, in the view, the nearer within three
// squares east of him.
constexpr int kFightFrom = 3;
std::vector<Figure> WolvesAhead(const GameState& state, const Figure& bran) {
    std::vector<Figure> ahead;
    for (const Figure& wolf : state.All(kYoungWolfRecord))
        if (wolf.x - bran.x >= -2 && e2e::Inside(e2e::kMapView, e2e::AnchorOf(state, wolf))) ahead.push_back(wolf);
    return ahead;
}
int NearestEast(const std::vector<Figure>& wolves, const Figure& bran) {
    int nearest = 1 << 30;
    for (const Figure& wolf : wolves) nearest = std::min(nearest, wolf.x - bran.x);
    return nearest;
}
// Of the party's foremost hero: Bran may walk behind his fellows.
bool PackAhead(const GameState& state, const Figure& /*bran*/) {
    for (const Figure& hero : state.Party()) {
        const std::vector<Figure> ahead = WolvesAhead(state, hero);
        if (ahead.size() >= 2 && NearestEast(ahead, hero) <= kFightFrom) return true;
    }
    return false;
}
int LegTowardThePack(const GameState& state, const Figure& bran) {
    const std::vector<Figure> ahead = WolvesAhead(state, bran);
    if (ahead.empty()) return kLongestLeg;
    // A square beside Bran, which a fellow hero may take first, is no leg.
    return std::clamp(NearestEast(ahead, bran) - kFightFrom + 1, 2, kLongestLeg);
}

// A wolf's fur is of an even grey; a pelt is a wolf's body's worth of it
// lying where no wolf stands (a hero's feet may hide one).
int CountPelts(const XwdImage& shot) {
    std::vector<Point> pelts;
    for (int y = e2e::kMapView.y; y + 16 <= e2e::kMapView.y + e2e::kMapView.h; y += 4)
        for (int x = e2e::kMapView.x; x + 24 <= e2e::kMapView.x + e2e::kMapView.w; x += 4) {
            if (window.Count(shot, {x, y, 24, 16}, IsFur) < 60) continue;
            const Point middle{x + 12, y + 8};
            const auto near = [&](const Point& p) { return std::abs(p.x - middle.x) <= 24 && std::abs(p.y - middle.y) <= 24; };
            if (std::any_of(pelts.begin(), pelts.end(), near)) continue;
            pelts.push_back(middle);
        }
    return static_cast<int>(pelts.size());
}

// The fight played on as a player plays it, the attack mode kept: a click
// on a young wolf standing on its square sends the chosen heroes at it; the
// same wolf is clicked again only after a while, and a fight that needs
// more clicks than this has gone wrong. Whenever a click chose one hero
// alone, the Party button chooses them all again. Won when no young wolf
// lives on the map.
constexpr int kMostWolfClicks = 12, kClickAgainTicks = 30;
constexpr double kFightSeconds = 300;
bool FightThePack() {
    XwdImage settled, mode, fight;
    GameState state;
    const Figure* bran = nullptr;
    if (!walk->Now(&state, &bran)) return Stop("Bran before the pack");
    journey.pack_seen = PackAhead(state, *bran);
    if (!journey.pack_seen) return Stop("the pack on the meadow");
    window.Look("20-the-pack", &settled);
    window.Click(Centre(kAttackIcon));
    journey.attack_mode = window.Until(
        "21-attack-mode", [&](const XwdImage& s) { return window.Changed(settled, s, kAttackIcon) > 0.1; }, &mode);
    if (!journey.attack_mode) return Stop("the attack icon");
    // A blow against one wolf brings the other: both leave where they lay,
    // and the console tells of the blows.
    walk->Now(&state, &bran);
    const std::vector<Figure> lay = WolvesAhead(state, *bran);
    const Figure* nearest = &lay.front();
    for (const Figure& wolf : lay)
        if (std::abs(wolf.x - bran->x) + std::abs(wolf.y - bran->y) <
            std::abs(nearest->x - bran->x) + std::abs(nearest->y - bran->y))
            nearest = &wolf;
    window.Click(e2e::AnchorOf(state, *nearest));
    journey.fight_told = report->Until(
                             [&](const GameState& s) {
                                 for (const Figure& wolf : lay)
                                     for (const Figure& now : s.All(kYoungWolfRecord))
                                         if (now.x == wolf.x && now.y == wolf.y) return false;
                                 return true;
                             },
                             nullptr, 60) &&
                         window.Until(
                             "22-the-fight", [&](const XwdImage& s) { return window.Changed(mode, s, kConsoleFoot) > 0.02; },
                             &fight, 150);
    if (!journey.fight_told) return Stop("the fight with the pack");
    const e2e::FightOutcome outcome = walk->FightOut(kYoungWolfRecord, kMostWolfClicks, kClickAgainTicks, kFightSeconds);
    journey.wolves_clicked = outcome.clicks + 1;
    journey.party_chosen_again = outcome.party_chosen_again;
    journey.heroes_standing = outcome.heroes_standing;
    journey.party_dead = outcome.heroes_standing == 0;
    journey.pack_gone = outcome.won;
    XwdImage after;
    window.Look("24-after-the-fight", &after);
    journey.pelts_seen = CountPelts(after);
    if (journey.party_dead) return Stop("the whole party fell to the pack");
    if (!journey.pack_gone) return Stop("the pack beaten: " + outcome.stopped_at);
    return true;
}

// The map's east edge: the town is 48 squares wide, its last column leads
// into the cave, and the road reaches it on row 20. Legs east along the
// road until the edge's road square shows in the view within a leg, then a
// click on it.
constexpr e2e::Point kRoadsEnd{47, 20};
bool IntoTheCave() {
    std::string failed;
    const int walks_before = walk->walks();
    if (!walk->WalkAlong({kRoadsEnd.x - 2, kRoadsEnd.y}, kLongestLeg, kEastLegStart, "25-east-end", &failed))
        return Stop(failed);
    journey.legs_to_the_end = walk->walks() - walks_before;
    GameState state;
    journey.road_end_seen =
        walk->BringInto(e2e::kWellInside, [](const GameState& s) { return s.Anchor(kRoadsEnd); }, &state) &&
        e2e::Inside(e2e::kMapView, state.Anchor(kRoadsEnd));
    if (!journey.road_end_seen) return Stop("the road's east end in the view");
    window.Click(state.Anchor(kRoadsEnd));
    journey.in_the_cave = report->Until([](const GameState& s) { return s.map == "CAVE"; }, nullptr, 60);
    if (!journey.in_the_cave) return Stop("the cave over the road's east end");
    journey.cave_centred = report->UntilTheViewStandsStill(&state) && AnyHeroAt(state, kSquareOff);
    return journey.cave_centred;
}

// The way back: west along the road from where the cave's west end leads
// out until Tobin stands a few squares off; the carrier of the locket chosen alone by his
// portrait, the locket taken into the hand from his quick slots, and a
// click on Tobin, who answers; then the closing scene, and the gold where
// the locket was.
constexpr Box kWestLegStart{380, 200, 180, 110};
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

// A free square two to four squares from `from` that a hero has stood on
// (the report tells of no blocked squares: a lamp post's square, clicked,
// keeps the walker where he is); {-1, -1} when there is none.
Point TroddenSquareAside(const GameState& state, Point from) {
    for (int reach = 2; reach <= 4; ++reach)
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const Point p{from.x + dx, from.y + dy};
                const bool taken = std::any_of(state.figures.begin(), state.figures.end(),
                                               [&](const Figure& f) { return f.x == p.x && f.y == p.y; });
                if (std::max(std::abs(dx), std::abs(dy)) == reach && !taken && report->Trodden(state.map, p))
                    return p;
            }
    return {-1, -1};
}

// Bran's quick slots are full with what he wears and carries, so a locket
// in his pack never shows there: he sets it down, steps aside, and Odo
// walks onto it and takes it up with Alt+G; then it shows among Odo's. The
// quick slot it shows in, or -1.
constexpr int kBran = 0, kOdo = 2;
int HandOverToOdo(const XwdImage& game) {
    GameState state;
    const Figure* bran = nullptr;
    if (!walk->Now(&state, &bran) || !SetDownFromThePack(kBran, game, "53-pack")) return -1;
    const Point where = bran->square();
    const Point aside = TroddenSquareAside(state, where);
    if (aside.x < 0 || !walk->WalkTo(aside, 1, &state) || e2e::SquaresApart(state.Find(kBranRecord)->square(), where) == 0)
        return -1;
    XwdImage odo;
    if (!ChooseAlone(kOdo, "53-odo", &odo)) return -1;
    walk->Now(&state);
    window.Click(state.Anchor(where));
    const auto odo_on_it = [&](const GameState& s) {
        const Figure* o = s.Find(kOdoRecord);
        return o && o->still() && o->x == where.x && o->y == where.y;
    };
    if (!report->Until(odo_on_it, nullptr, 60)) return -1;
    e2e::AltKey(window.display, "g");
    XwdImage taken;
    int slot = -1;
    window.Until("53-odo-took-it", [&](const XwdImage& s) { return (slot = LocketSlot(s)) >= 0; }, &taken);
    return slot;
}

// Tobin waits by the west gate, where the task began. The party walks back
// up to him, until he stands a few squares off, well within the heroes'
// sight: further off, the view may show his square but not him, in the
// dark of what the party has not seen, and a click there is a click on the
// ground.
constexpr int kBesideTobin = 3;
bool BringTheLocketBack(const std::string& first) {
    GameState state;
    const Figure* merchant = walk->Now(&state) ? state.Find(kTobinRecord) : nullptr;
    if (!merchant) return Stop("Tobin on the town's map");
    const int walks_before = walk->walks();
    std::string failed;
    if (!walk->WalkAlong({merchant->x + kBesideTobin, merchant->y}, kLongestLeg, kWestLegStart, first, &failed))
        return Stop(failed);
    journey.legs_west = walk->walks() - walks_before;
    journey.tobin_found = walk->StandingWellInside(kTobinRecord).x >= 0;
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
    const Point tobin = walk->StandingWellInside(kTobinRecord);
    if (tobin.x < 0) return Stop("Tobin with the locket in the hand");
    window.Click(tobin);
    journey.answered = window.Until(
        "55-given", [](const XwdImage& s) { return TalkShows(s) && window.Count(s, kLog, IsMerchantInk) > 100; },
        &answer, 400);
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
    journey.back_on_carrier = report->Until([](const GameState& s) { return !s.scene; }, nullptr, 120) &&
                              report->UntilTheViewStandsStill(&state) && AnyHeroAt(state, kToThePixel);
    if (!journey.back_on_carrier) return Stop("the view back on the hero after the closing scene");
    window.Look("58-back", &back);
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

bool PlayTheCave() {
    e2e::CaveJourney cave;
    journey.cave_played = e2e::PlayTheCave(window.display, *window.sandbox, window.x, window.y, &cave);
    journey.cave_stopped_at = cave.stopped_at;
    if (!journey.cave_played) return Stop("the cave: " + cave.stopped_at);
    GameState state;
    journey.back_on_the_road = walk->Now(&state) && state.map == "TOWN" && AnyHeroAt(state, kSquareOff);
    return journey.back_on_the_road;
}

// The report and the walks it tells, for the sandbox the program runs in.
void ReadTheReport() {
    report = std::make_unique<e2e::StateReport>(*window.sandbox);
    walk = std::make_unique<e2e::ReportedWalk>(window, *report);
}

void PlayTheAdventure(const std::string& display) {
    window.display = display;
    ReadTheReport();
    if (TakeTheTask() &&
        WalkEastUntil("1", kLongestLeg, &journey.legs_east, PackAhead, LegTowardThePack) &&
        FightThePack() && IntoTheCave() && PlayTheCave())
        BringTheLocketBack("51");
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
    ReadTheReport();
    XwdImage greeting;
    std::string missing;
    journey.greeting = e2e::PlayToTheGreeting(display, *window.sandbox, &window.x, &window.y, &greeting,
                                              {e2e::kRestingPlace.x, e2e::kRestingPlace.y}, &missing);
    if (!journey.greeting) {
        Stop(missing);
    } else {
        GameState state;
        journey.back_on_the_road = report->Until([](const GameState& s) { return !s.scene; }, nullptr, 120) &&
                                   report->UntilTheViewStandsStill(&state) && HeroAt(state, kBranRecord, kToThePixel);
        if (journey.back_on_the_road) BringTheLocketBack("51");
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
        report_asked_.emplace();
        journey = Journey{};
    }

    void TearDown() override {
        walk.reset();
        report.reset();
        report_asked_.reset();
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

    std::optional<e2e::StateReportAsked> report_asked_;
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
    EXPECT_EQ(r.exit_status, 0) << e2e::WithoutReport(r.err);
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
    EXPECT_EQ(r.exit_status, 0) << e2e::WithoutReport(r.err);
}

}  // namespace
