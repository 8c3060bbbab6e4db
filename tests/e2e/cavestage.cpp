#include "e2e/cavestage.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "e2e/partywalk.h"
#include "e2e/reportedwalk.h"
#include "e2e/screenwait.h"
#include "e2e/statereport.h"
#include "e2e/townview.h"
#include "e2e/xwd.h"

namespace e2e {
namespace {

// The cave's map: the way east through the muddy hall and the low passage
// into the deep chamber, where the skeleton keeps watch and the locket
// lies; the squares of its west edge lead out onto the town's road.
constexpr Point kChamberFoot{31, 14};
// Squares along the way, each a leg or so from the last, all on open
// ground: a straight line from one to the next keeps off the walls.
constexpr Point kWayEast[] = {{9, 15}, {17, 15}, {21, 15}, {27, 15}, kChamberFoot};
// The way back ends a few squares short of the west edge, since a hero
// who takes a square beside the one clicked and finds it on the edge leads
// the party out at once.
constexpr Point kWayWest[] = {kChamberFoot, {27, 15}, {21, 15}, {13, 15}, {4, 15}};
constexpr Point kLocket{33, 9};
constexpr Point kWestEdge{0, 15};
constexpr int kSkeletonRecord = 8;

// The in-game screen's parts the steps look at.
constexpr Box kAttackIcon{12, 397, 32, 32};
// The console's last line, and the pale gold of the messages it tells.
constexpr Box kLastLine{200, 448, 240, 14};
bool IsMessageInk(const Rgb& c) { return c.r >= 240 && c.g >= 200 && c.g <= 235 && c.b >= 140 && c.b <= 180; }
constexpr Box kChooser{160, 184, 320, 112};

// Where Bran is brought before a leg: up and left in the view before a leg
// east (down and right on the screen), down and left before one north,
// down and right before one west.
constexpr Box kBeforeEast{150, 90, 110, 100};
constexpr Box kBeforeNorth{150, 250, 110, 70};
constexpr Box kBeforeWest{470, 250, 110, 70};
constexpr int kLongestLeg = 8;
// A hero the view was centred on stands this near its middle; a map change
// keeps the view over what has been explored, so it may stand a square off.
constexpr int kSquareOff = 26;
// Clicks on the skeleton, each after the last has had a while to tell.
constexpr int kMostSkeletonClicks = 8, kClickAgainTicks = 40;
constexpr double kFightSeconds = 240;

Point Centre(const Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

// The cave is dark: most of the view is near black, and the heroes' torches
// light the ground round them.
bool LooksLikeTheCave(const XwdImage& shot, int ox, int oy, Point lit) {
    const double view = MeanBrightness(shot, ox, oy, kMapView);
    const double round_the_heroes = MeanBrightness(shot, ox, oy, {lit.x - 60, lit.y - 30, 120, 60});
    return view < 120 && round_the_heroes > 2 * view;
}

// The town by day: grass fills much of the view round the road, under rain
// too; the cave has none.
bool IsGrass(const Rgb& c) { return c.g > c.r + 15 && c.g > c.b + 15 && c.g >= 60; }
bool LooksLikeTheTown(const XwdImage& shot, int ox, int oy) {
    return shot.Count(ox + kMapView.x, oy + kMapView.y, kMapView.w, kMapView.h, IsGrass) > kMapView.w * kMapView.h / 5;
}

bool HeroNearTheMiddle(const GameState& state) {
    for (const Figure& hero : state.Party()) {
        const Point at = AnchorOf(state, hero);
        if (std::abs(at.x - kMapViewMiddle.x) <= kSquareOff && std::abs(at.y - kMapViewMiddle.y) <= kSquareOff)
            return true;
    }
    return false;
}

class CaveStage {
public:
    CaveStage(const std::string& display, const Sandbox& sandbox, int ox, int oy, CaveJourney* journey)
        : report_(sandbox), journey_(*journey) {
        w_.display = display;
        w_.x = ox;
        w_.y = oy;
        w_.sandbox = &sandbox;
    }

    bool Play() {
        return EnterTheCave() && WalkToTheChamber() && FightTheSkeleton() && TakeTheLocket() && WalkOut();
    }

private:
    bool Stop(const std::string& step) {
        if (journey_.stopped_at.empty()) journey_.stopped_at = step;
        return false;
    }
    int Standing() {
        GameState state;
        report_.Latest(&state);
        return static_cast<int>(state.Party().size());
    }
    // Whom the portraits' frames show chosen: Bran alone, or all standing.
    bool Chosen(bool bran_alone, const std::string& name) {
        const int standing = Standing();
        return w_.Until(
            name,
            [&](const XwdImage& s) {
                for (int member = 0; member < standing; ++member)
                    if (MemberChosen(w_, s, member) != (member == 0 || !bran_alone)) return false;
                return true;
            },
            nullptr);
    }

    // 1. The cave's mouth in the dark, Bran by the view's middle.
    bool EnterTheCave() {
        GameState state;
        XwdImage shot;
        journey_.in_the_cave = report_.Until([](const GameState& s) { return s.map == "CAVE"; }, nullptr, 120) &&
                               report_.UntilTheViewStandsStill(&state) && state.Find(kBranRecord) &&
                               w_.Look("30-cave-mouth", &shot) &&
                               LooksLikeTheCave(shot, w_.x, w_.y, AnchorOf(state, *state.Find(kBranRecord)));
        if (!journey_.in_the_cave) return Stop("the cave's mouth");
        return true;
    }

    // 2. East along the mouth, through the muddy hall and the low passage,
    // and into the deep chamber.
    bool WalkToTheChamber() {
        std::string failed;
        const bool walked = WalkTheWay(kWayEast, kBeforeEast, "31-east", &failed);
        Record();
        if (!walked) return Stop(failed);
        // Where the walk ends the view may show much of the slate beyond the
        // map's edge, which is no darker than a lit cave: the report tells
        // where Bran stands.
        GameState state;
        XwdImage shot;
        const Figure* bran = nullptr;
        journey_.in_the_chamber = walk_.Now(&state, &bran) && state.map == "CAVE" &&
                                  SquaresApart(bran->square(), kChamberFoot) <= 2 && w_.Look("32-chamber", &shot);
        if (!journey_.in_the_chamber) return Stop("the deep chamber");
        return true;
    }

    // 3. The skeleton at its post, the attack mode, and clicks on it: the
    // heroes go for it and it for them, until it falls.
    bool FightTheSkeleton() {
        GameState state;
        if (!walk_.BringBranInto(kBeforeNorth, &state)) return Stop("Bran lost by the skeleton");
        const Figure* skeleton = state.Find(kSkeletonRecord);
        journey_.skeleton_seen = skeleton && Inside(kMapView, AnchorOf(state, *skeleton));
        if (!journey_.skeleton_seen) return Stop("the skeleton at its post");
        XwdImage seen, mode;
        w_.Look("33-skeleton", &seen);
        w_.Click(Centre(kAttackIcon));
        journey_.attack_mode = w_.Until(
            "34-attack-mode", [&](const XwdImage& s) { return w_.Changed(seen, s, kAttackIcon) > 0.1; }, &mode);
        if (!journey_.attack_mode) return Stop("the attack icon");
        const FightOutcome fight = walk_.FightOut(kSkeletonRecord, kMostSkeletonClicks, kClickAgainTicks, kFightSeconds);
        journey_.skeleton_clicks = fight.clicks;
        journey_.skeleton_came = fight.foes_moved;
        journey_.heroes_standing = fight.heroes_standing;
        journey_.skeleton_fell = fight.won;
        if (!fight.won) return Stop("the skeleton's fall: " + fight.stopped_at);
        return true;
    }

    // 4. Bran alone walks onto the locket, and Alt+G: the console tells
    // that he got it, and no chooser asks which of several things to take.
    bool TakeTheLocket() {
        SendKeys(w_.display, "1");
        journey_.bran_alone = Chosen(true, "37-bran-alone");
        if (!journey_.bran_alone) return Stop("Bran chosen alone");
        GameState state;
        if (!walk_.BringBranInto(kBeforeNorth, &state)) return Stop("Bran lost from sight");
        journey_.on_the_locket = walk_.WalkTo(kLocket, 0, &state);
        Record();
        if (!journey_.on_the_locket) return Stop("Bran on the locket's square");
        XwdImage on;
        w_.Look("38-on-the-locket", &on);
        AltKey(w_.display, "g");
        journey_.locket_taken = w_.Until(
            "39-locket-taken",
            [&](const XwdImage& s) {
                return w_.Changed(on, s, kLastLine) > 0.02 && w_.Count(s, kLastLine, IsMessageInk) > 20 &&
                       w_.Changed(on, s, kChooser) < 0.3;
            },
            nullptr);
        if (!journey_.locket_taken) return Stop("the locket taken");
        return true;
    }

    // 5. The whole party chosen again, back west to the mouth and over the
    // edge: the town's road by day, the view on the hero who stepped over.
    bool WalkOut() {
        SendKeys(w_.display, "0");
        journey_.party_chosen = Chosen(false, "40-party");
        if (!journey_.party_chosen) return Stop("the party chosen");
        std::string failed;
        const bool walked = WalkTheWay(kWayWest, kBeforeWest, "41-west", &failed);
        Record();
        journey_.at_the_mouth = walked;
        if (!walked) return Stop(failed);
        GameState state;
        const auto edge = [](const GameState& s) { return s.Anchor(kWestEdge); };
        if (!walk_.BringInto(kWellInside, edge, &state) || !Inside(kMapView, edge(state)))
            return Stop("the west edge in the view");
        w_.Click(edge(state));
        XwdImage town;
        if (!report_.Until([](const GameState& s) { return s.map == "TOWN"; }, nullptr, 60))
            return Stop("the map changing at the west edge");
        journey_.town_shows = report_.UntilTheViewStandsStill(&state) && w_.Look("44-town", &town) &&
                              LooksLikeTheTown(town, w_.x, w_.y);
        if (!journey_.town_shows) return Stop("the town's road by day");
        journey_.hero_in_the_middle = HeroNearTheMiddle(state);
        if (!journey_.hero_in_the_middle) return Stop("a hero at the middle of the town's view");
        return true;
    }

    template <size_t n>
    bool WalkTheWay(const Point (&way)[n], const Box& leg_area, const std::string& name, std::string* failed) {
        for (size_t i = 0; i < n; ++i)
            if (!walk_.WalkAlong(way[i], kLongestLeg, leg_area, name + "-" + std::to_string(i + 1), failed))
                return false;
        return true;
    }

    void Record() {
        GameState state;
        const Figure* bran = nullptr;
        if (walk_.Now(&state, &bran)) {
            journey_.bran_x = bran->x;
            journey_.bran_y = bran->y;
        }
        journey_.legs_walked = walk_.walks();
    }

    PlayWindow w_;
    StateReport report_;
    ReportedWalk walk_{w_, report_};
    CaveJourney& journey_;
};

}  // namespace

bool PlayTheCave(const std::string& display, const Sandbox& sandbox, int origin_x, int origin_y,
                 CaveJourney* out) {
    CaveStage stage(display, sandbox, origin_x, origin_y, out);
    return stage.Play();
}

}  // namespace e2e
