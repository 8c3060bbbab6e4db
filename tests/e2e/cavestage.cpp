#include "e2e/cavestage.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "e2e/partywalk.h"
#include "e2e/screenwait.h"
#include "e2e/townview.h"
#include "e2e/xwd.h"

namespace e2e {
namespace {

// The cave's map: its mouth (the entry the town's east edge leads to), the
// way east through the muddy hall and the low passage into the deep
// chamber, where the skeleton keeps watch and the locket lies; the squares
// of its west edge lead out onto the town's road.
constexpr Point kMouth{2, 15};
constexpr Point kChamberFoot{31, 14};
// Squares along the way, each a leg or so from the last, all on open
// ground: a straight line from one to the next keeps off the walls (the
// low passage is two squares wide, on rows 15 and 16).
constexpr Point kWayEast[] = {{9, 15}, {17, 15}, {21, 15}, {27, 15}, kChamberFoot};
// The way back ends a few squares short of the west edge, since a hero
// who takes a square beside the one clicked and finds it on the edge leads
// the party out at once.
constexpr Point kWayWest[] = {kChamberFoot, {27, 15}, {21, 15}, {13, 15}, {4, 15}};
constexpr Point kSkeletonPost{31, 7};
constexpr Point kLocket{33, 9};
constexpr Point kWestEdge{0, 15};

// The in-game screen's parts the steps look at.
constexpr Box kAttackIcon{12, 397, 32, 32};
// The console's last line, and the pale gold of the messages it tells.
constexpr Box kLastLine{200, 448, 240, 14};
bool IsMessageInk(const Rgb& c) { return c.r >= 240 && c.g >= 200 && c.g <= 235 && c.b >= 140 && c.b <= 180; }
constexpr Box kPortraits[] = {{12, 12, 50, 50}, {12, 66, 50, 50}, {12, 120, 50, 50}};
constexpr Box kChooser{160, 184, 320, 112};

// Where Bran is brought before a leg: up and left of the view before a
// leg east (down and right on the screen), down and left before one north,
// down and right before one west.
constexpr Point kBeforeEast{200, 140};
constexpr Point kBeforeNorth{200, 290};
constexpr Point kBeforeWest{540, 290};
constexpr int kLongestLeg = 8;

Point Centre(const Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

// The ring the view draws round the feet of a character who is not of the
// party: blue while it keeps to itself, red once it is hostile, brighter
// under the pointer. Its colours are drawn unlit, so that they show alike in
// the dark and by a torch; Bran's coat and shield always hold some red,
// green and blue.
bool IsStrangersRing(const Rgb& c) {
    const bool blue = c.r <= 8 && c.g >= 110 && c.g <= 210 && c.b >= 180;
    const bool red = c.r >= 176 && c.g <= 8 && c.b <= 8;
    return blue || red;
}
constexpr int kRingW = 36, kRingH = 20, kLeastRing = 12;

// Where the skeleton stands in the view: the middle of the box of its ring
// that holds the most of the ring's colours, {-1, -1} when none shows. In
// the cave nobody else wears such a ring.
Point FindSkeleton(const XwdImage& shot, int ox, int oy) {
    Point best{-1, -1};
    int most = kLeastRing - 1;
    for (int y = kMapView.y; y + kRingH <= kMapView.y + kMapView.h; y += 2)
        for (int x = kMapView.x; x + kRingW <= kMapView.x + kMapView.w; x += 2) {
            const int ring = shot.Count(ox + x, oy + y, kRingW, kRingH, IsStrangersRing);
            if (ring <= most) continue;
            most = ring;
            best = {x + kRingW / 2, y + kRingH / 2};
        }
    return best;
}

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

// A hero at the view's middle: Bran's coat or Odo's purple robe (Wren's
// green is lost in the grass).
bool IsOdosRobe(const Rgb& c) { return c.b >= 100 && c.r > c.g + 30 && c.b > c.g + 60; }
bool HeroInTheMiddle(const XwdImage& shot, int ox, int oy) {
    const Box figure{kMapViewMiddle.x - 36, kMapViewMiddle.y - 56, 72, 50};
    const auto count = [&](bool (*is)(const Rgb&)) {
        return shot.Count(ox + figure.x, oy + figure.y, figure.w, figure.h, is);
    };
    return count(IsBransCoat) > 15 || count(IsOdosRobe) > 15;
}

class CaveStage {
public:
    CaveStage(const std::string& display, const Sandbox& sandbox, int ox, int oy, CaveJourney* journey)
        : walk_(display, sandbox, ox, oy, kMouth, kMapViewMiddle), display_(display), ox_(ox), oy_(oy),
          journey_(*journey) {}

    bool Play() {
        return EnterTheCave() && WalkToTheChamber() && FightTheSkeleton() && TakeTheLocket() && WalkOut();
    }

private:
    bool Stop(const std::string& step) {
        if (journey_.stopped_at.empty()) journey_.stopped_at = step;
        return false;
    }
    double Changed(const XwdImage& a, const XwdImage& b, const Box& box) const {
        return ChangedShare(a, b, ox_, oy_, box);
    }
    bool Standing(const XwdImage& shot, const Box& portrait) const { return Changed(first_, shot, portrait) < 0.5; }
    // Choosing Bran alone, or the party again, lights or darkens the frames
    // of the other heroes' portraits; a fallen hero's portrait is gone.
    bool OthersLeftOut(const XwdImage& before, const XwdImage& shot) const {
        if (!Standing(shot, kPortraits[0])) return false;
        for (const Box& portrait : {kPortraits[1], kPortraits[2]})
            if (Standing(before, portrait) && Changed(before, shot, portrait) < 0.02) return false;
        return true;
    }
    int HeroesStanding(const XwdImage& shot) const {
        int standing = 0;
        for (const Box& portrait : kPortraits) standing += Standing(shot, portrait);
        return standing;
    }

    // 1. The cave's mouth in the dark, Bran by the view's middle.
    bool EnterTheCave() {
        journey_.in_the_cave = walk_.Until(
            "30-cave-mouth",
            [&](const XwdImage& s) {
                return LooksLikeTheCave(s, ox_, oy_, kMapViewMiddle) && walk_.FindBranAgain(s);
            },
            &first_);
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
        XwdImage shot;
        journey_.in_the_chamber = walk_.Until(
            "32-chamber", [&](const XwdImage& s) { return LooksLikeTheCave(s, ox_, oy_, walk_.at()); }, &shot);
        if (!journey_.in_the_chamber) return Stop("the deep chamber in the dark");
        return true;
    }

    // 3. The skeleton at its post, the attack mode, and a click on it: the
    // heroes go for it and it for them, until it falls and only what it
    // held lies where it fell.
    bool FightTheSkeleton() {
        if (!walk_.BringBranNear(kBeforeNorth, "33-skeleton")) return Stop("Bran lost from sight by the skeleton");
        XwdImage seen, mode;
        // The skeleton keeps its post until a hero comes near: where it
        // stands, the squares are counted again.
        Point ring{-1, -1};
        journey_.skeleton_seen = walk_.Until(
            "33-skeleton",
            [&](const XwdImage& s) {
                ring = FindSkeleton(s, ox_, oy_);
                const Point post = walk_.OnScreen(kSkeletonPost);
                return ring.x >= 0 && std::abs(ring.x - post.x) <= 2 * 48 && std::abs(ring.y - post.y) <= 2 * 24;
            },
            &seen);
        if (!journey_.skeleton_seen) return Stop("the skeleton at its post");
        walk_.Reanchor(kSkeletonPost, ring);
        walk_.Click(Centre(kAttackIcon));
        journey_.attack_mode = walk_.Until(
            "34-attack-mode", [&](const XwdImage& s) { return Changed(seen, s, kAttackIcon) > 0.1; }, &mode);
        if (!journey_.attack_mode) return Stop("the attack icon");
        return FightOn(mode);
    }

    // A click on the skeleton's ring (a hero in front may hide its body)
    // sends the heroes at it; once it has been left alone for a while
    // and still stands, another click. Fallen when its ring has not shown for
    // a while.
    bool FightOn(const XwdImage& before) {
        constexpr int kLooks = 600, kGoneLooks = 10, kClickAgainLooks = 25;
        XwdImage shot;
        int gone = 0, since_click = kClickAgainLooks;
        bool moved = false;
        const Point post = FindSkeleton(before, ox_, oy_);
        for (int look = 0; look < kLooks && gone < kGoneLooks; ++look) {
            if (!ScreenshotInto(display_, walk_.ShotPath("35-fighting"), &shot)) return Stop("a picture of the fight");
            if (HeroesStanding(shot) == 0) break;
            const Point ring = FindSkeleton(shot, ox_, oy_);
            if (ring.x < 0) {
                ++gone;
                continue;
            }
            gone = 0;
            moved = moved || std::abs(ring.x - post.x) > 12 || std::abs(ring.y - post.y) > 12;
            if (++since_click < kClickAgainLooks) continue;
            since_click = 0;
            ++journey_.skeleton_clicks;
            walk_.Click(ring);
        }
        journey_.skeleton_came = moved;
        journey_.heroes_standing = HeroesStanding(shot);
        journey_.skeleton_fell = gone >= kGoneLooks && journey_.heroes_standing > 0;
        ScreenshotInto(display_, walk_.ShotPath("36-skeleton-fallen"), &shot);
        if (!journey_.skeleton_fell) return Stop("the skeleton's fall");
        return true;
    }

    // 4. Bran alone walks onto the locket, and Alt+G: the console tells
    // that he got it, and no chooser asks which of several things to take.
    bool TakeTheLocket() {
        XwdImage before, alone, on, taken;
        ScreenshotInto(display_, walk_.ShotPath("37-before-choosing"), &before);
        SendKeys(display_, "1");
        journey_.bran_alone = walk_.Until(
            "37-bran-alone", [&](const XwdImage& s) { return OthersLeftOut(before, s); }, &alone);
        if (!journey_.bran_alone) return Stop("Bran chosen alone");
        if (!walk_.FindBranAgain(alone)) return Stop("Bran after the fight");
        if (!walk_.BringBranNear(kBeforeNorth, "38-to-the-locket")) return Stop("Bran lost from sight");
        journey_.on_the_locket = walk_.WalkTo(kLocket, "38-on-the-locket", PartyWalk::Arrival::kOnTheSquare);
        Record();
        if (!journey_.on_the_locket) return Stop("Bran on the locket's square");
        ScreenshotInto(display_, walk_.ShotPath("38-on-the-locket"), &on);
        AltKey(display_, "g");
        journey_.locket_taken = walk_.Until(
            "39-locket-taken",
            [&](const XwdImage& s) {
                return Changed(on, s, kLastLine) > 0.02 && s.Count(ox_ + kLastLine.x, oy_ + kLastLine.y,
                                                                   kLastLine.w, kLastLine.h, IsMessageInk) > 20 &&
                       Changed(on, s, kChooser) < 0.3;
            },
            &taken);
        if (!journey_.locket_taken) return Stop("the locket taken");
        return true;
    }

    // 5. The whole party chosen again, back west to the mouth and over the
    // edge: the town's road by day, the view on the hero who stepped over.
    bool WalkOut() {
        XwdImage before, party, last, town;
        ScreenshotInto(display_, walk_.ShotPath("40-before-the-party"), &before);
        SendKeys(display_, "0");
        journey_.party_chosen = walk_.Until(
            "40-party", [&](const XwdImage& s) { return OthersLeftOut(before, s); }, &party);
        if (!journey_.party_chosen) return Stop("the party chosen");
        std::string failed;
        const bool walked = WalkTheWay(kWayWest, kBeforeWest, "41-west", &failed);
        Record();
        journey_.at_the_mouth = walked;
        if (!walked) return Stop(failed);
        ScreenshotInto(display_, walk_.ShotPath("43-at-the-mouth"), &last);
        walk_.ClickSquare(kWestEdge);
        if (!WaitForAnotherMap(display_, walk_.ShotPath("44-town"), ox_, oy_, last, &town))
            return Stop("the map changing at the west edge");
        journey_.town_shows = walk_.Until(
            "44-town", [&](const XwdImage& s) { return LooksLikeTheTown(s, ox_, oy_); }, &town);
        if (!journey_.town_shows) return Stop("the town's road by day");
        journey_.hero_in_the_middle = HeroInTheMiddle(town, ox_, oy_);
        if (!journey_.hero_in_the_middle) return Stop("a hero at the middle of the town's view");
        return true;
    }

    template <size_t n>
    bool WalkTheWay(const Point (&way)[n], Point leg_start, const std::string& name, std::string* failed) {
        for (size_t i = 0; i < n; ++i)
            if (!walk_.WalkAlong(way[i], kLongestLeg, leg_start, name + "-" + std::to_string(i + 1), failed))
                return false;
        return true;
    }

    void Record() {
        journey_.bran_x = walk_.square().x;
        journey_.bran_y = walk_.square().y;
        journey_.legs_walked = walk_.walks();
    }

    PartyWalk walk_;
    std::string display_;
    int ox_, oy_;
    CaveJourney& journey_;
    XwdImage first_;
};

}  // namespace

bool PlayTheCave(const std::string& display, const Sandbox& sandbox, int origin_x, int origin_y,
                 CaveJourney* out) {
    CaveStage stage(display, sandbox, origin_x, origin_y, out);
    return stage.Play();
}

}  // namespace e2e
