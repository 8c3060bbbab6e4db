// Leading the party about a map as a player does, by what the screen shows:
// where Bran stands (his blue coat, which nobody else wears, over the ring
// at his feet), where other characters stand (the coloured rings at their
// feet tell how they stand to the party), how far the view moved while the
// pointer rested on the window's edges, and legs of a walk in one direction
// by single clicks. The view does not follow the party while the player has
// it; nothing here reads a square of the map, only where things show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/townview.h"
#include "e2e/xwd.h"

namespace e2e {

// The game's window on the test server, and where each step's screenshot
// is kept (name.xwd in the sandbox). Coordinates given to it are window
// coordinates.
struct PlayWindow {
    std::string display;
    int x = 0, y = 0;  // the window's top left corner on the display
    const Sandbox* sandbox = nullptr;

    std::string ShotPath(const std::string& name) const;
    Rgb At(const XwdImage& shot, Point p) const;
    int Count(const XwdImage& shot, const Box& box, bool (*is)(const Rgb&)) const;
    double Changed(const XwdImage& a, const XwdImage& b, const Box& box) const;
    // A screenshot kept under `name`; false when none could be read.
    bool Look(const std::string& name, XwdImage* shot) const;
    // Up to `looks` screenshots, kept under `name`, until one `shows` it.
    bool Until(const std::string& name, const std::function<bool(const XwdImage&)>& shows, XwdImage* last,
               int looks = 50) const;
    // A single click there, and the pointer back at rest below the view.
    void Click(Point p) const;
    void MovePointer(Point p) const;
};

// The map view in the window, its middle (where a map change or the end of
// a scene puts the anchor of the square the view centres on), and where the
// pointer rests out of the way.
constexpr Box kMapView{81, 19, 540, 324};
constexpr Point kViewMiddle{351, 181};
constexpr Point kPointerRest{320, 470};

// One square's step on the screen, by its direction on the map.
constexpr Point kEast{24, 12}, kWest{-24, -12}, kNorth{24, -12}, kSouth{-24, 12};
constexpr Point Plus(Point a, Point b, int times = 1) { return {a.x + b.x * times, a.y + b.y * times}; }

// Bran's blue coat in sun, shade and torchlight: Odo's robe has more red
// than green, the water is darker.
bool IsBransCoat(const Rgb& c);

// How many pixels of a colour lie in any box of the view, each count in
// constant time once the view has been gone over.
class ColourCounts {
public:
    ColourCounts(const PlayWindow& w, const XwdImage& shot, bool (*is)(const Rgb&));
    // In the box (window coordinates), clipped to the view.
    int In(const Box& box) const;

private:
    std::vector<int> sum_;
};

// How a character stands to the party, by the colour of the ring at its
// feet (a brighter one while the pointer is over it).
enum class Ring { kParty, kAllied, kNeutral, kHostile };
bool IsRingOf(Ring ring, const Rgb& c);

// The anchors of the rings of that colour within the box (the view unless
// told), at most one within half a square of another. A ring's upper half
// hides behind the figure standing on it; its lower edge lies 6 pixels
// below the anchor, and that is what places it.
std::vector<Point> FindRings(const PlayWindow& w, const XwdImage& shot, Ring ring, const Box& within = kMapView);

// Where Bran stands: the anchor of his square, from the box of a figure's
// size that holds the most of his coat's colour and the party's ring under
// it; {-1, -1} when he does not show.
Point FindBran(const PlayWindow& w, const XwdImage& shot);
// The same, looked for only within `reach` pixels of `near`.
Point FindBranNear(const PlayWindow& w, const XwdImage& shot, Point near, int reach);

// How far the view moved right and down from `before` to `after`: the move,
// within 12 pixels of `near`, under which most sampled pixels of the ground
// agree (the ground repeats from square to square, so the search keeps near
// the move that something seen in both suggests).
Point ViewShift(const PlayWindow& w, const XwdImage& before, const XwdImage& after, Point near);

// Rests the pointer on the window's edges until Bran stands inside `area`,
// then takes it off them and waits until the view stands still; Bran's
// anchor in *bran (where he stood before on entry). False when he is lost
// from sight. Screenshots under `name`.
bool BringBranInto(const PlayWindow& w, const Box& area, const std::string& name, Point* bran);

// One leg of a walk: a click `squares` squares along `step` from Bran, and
// Bran standing still there or near it (the others may take the square
// first); his anchor then in *bran. False when he did not get there.
bool WalkLeg(const PlayWindow& w, Point step, int squares, const std::string& name, Point* bran);

// The share of the box's sampled pixels that are dark (red, green and blue
// adding up to less than 150: black, the slate beyond a map's edge, unlit
// ground): a cave lit only by torches is mostly dark, a town by day is not.
double DarkShare(const PlayWindow& w, const XwdImage& shot, const Box& box = kMapView);

// Whether the party's portrait of that member (0 the first) shows the
// chosen frame.
bool MemberChosen(const PlayWindow& w, const XwdImage& shot, int member);

}  // namespace e2e
