// The party walked across a map as a player walks it, by plain clicks and
// the pointer resting on the window's edges: Bran (his blue coat is worn by
// nobody else) is found on the screen, the view is scrolled until he stands
// where the next leg of the walk fits into it, and a click some squares
// away sends the chosen heroes there.
//
// The view does not follow the party while the player has it, so where Bran
// stands in the window is carried from leg to leg: where the click sent him,
// then moved by as much as the picture moved under the edge scrolling.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/screenwait.h"
#include "e2e/townview.h"
#include "e2e/xwd.h"

namespace e2e {

// The in-game screen, in window coordinates: the map's view, its middle
// (the anchor of the square a centred view is centred on), and a place
// below the view where the pointer rests without scrolling or hovering
// over anything of the map.
constexpr Box kMapView{81, 19, 540, 324};
constexpr Point kMapViewMiddle{351, 181};
constexpr Point kRestingPlace{320, 470};

// How far a square's anchor lies from another's in the window, `dx` squares
// east and `dy` south of it.
constexpr Point ScreenStep(int dx, int dy) { return {(dx - dy) * 24, (dx + dy) * 12}; }

// Bran's blue coat in light and shade, which nobody else wears: Odo's robe
// has more red than green, the cave's stone more grey, and the rings drawn
// round strangers' feet hold no red at all.
bool IsBransCoat(const Rgb& c);

// Where Bran stands in the view (the anchor of his square, in window
// coordinates), by the box of his coat's size that holds the most of its
// colour, alone; {-1, -1} when none shows. The window's corner at (ox, oy).
Point FindBran(const XwdImage& shot, int ox, int oy);

// How far the view moved right and down from `before` to `after`, in the
// edge scroll's steps of 4 pixels, searched within 6 pixels of `near`: the
// move under which most sampled pixels of the ground agree. Grass, road and
// stone flags repeat every half square or so, so the search keeps near a
// move that a figure's own move suggests. Dark pixels, which agree
// anywhere, are left out.
Point ViewShift(const XwdImage& before, const XwdImage& after, int ox, int oy, Point near);

class PartyWalk {
public:
    // Bran stands on `square`, whose anchor lies at `at` in the window.
    PartyWalk(const std::string& display, const Sandbox& sandbox, int ox, int oy, Point square, Point at);

    const std::string& display() const { return display_; }
    int ox() const { return ox_; }
    int oy() const { return oy_; }
    Point square() const { return square_; }
    Point at() const { return at_; }
    // How many walks to a clicked square have ended there.
    int walks() const { return walks_; }
    // Where a square's anchor lies in the window now.
    Point OnScreen(Point square) const;
    // A screenshot's path in the sandbox, by its name.
    std::string ShotPath(const std::string& name) const;

    // A plain click at window coordinates, the pointer then put back to rest.
    void Click(Point p) const;
    // A plain click on a square of the map (it must show in the view) that
    // sends the chosen heroes there, whoever stands on it.
    void ClickSquare(Point square) const;
    // Screenshots (kept under `name`) until one shows what is looked for.
    bool Until(const std::string& name, const PictureTest& shows, XwdImage* last, int looks = 50) const;

    // Counts squares again from a landmark: `square`, whose anchor shows at
    // `anchor` in the window now, to a pixel or two. A walk of many legs
    // may have lost count of a square or two.
    void Reanchor(Point square, Point anchor);
    // Finds Bran again after he moved on his own (in a fight, say) while the
    // view stood still: the square whose anchor lies nearest where his coat
    // shows, or one beside it. False when he does not show.
    bool FindBranAgain(const XwdImage& shot);
    // Once Bran stands still, rests the pointer on the window's edges until
    // he stands within a square or so of `want` in the window, then takes it
    // off them and follows the view's move. False when he is lost from
    // sight.
    bool BringBranNear(Point want, const std::string& name);
    // A click on `square` (it must show in the view) and Bran standing
    // still there, or near it: within two squares (the others may take the
    // square first, or go before him in a narrow way). False when he does
    // not come there.
    enum class Arrival { kNear, kOnTheSquare };
    bool WalkTo(Point square, const std::string& name, Arrival arrival = Arrival::kNear, int looks = 150);
    // Legs of at most `longest` squares along a straight line of squares
    // until Bran stands within two squares of `square`, each begun with
    // Bran brought to `leg_start` in the window; false when a leg fails,
    // naming it in *failed.
    bool WalkAlong(Point square, int longest, Point leg_start, const std::string& name, std::string* failed);

private:
    bool WaitUntilBranStandsStill(const std::string& name, XwdImage* shot);

    std::string display_;
    const Sandbox& sandbox_;
    int ox_, oy_;
    Point square_, at_;
    int walks_ = 0;
};

// Screenshots (kept at `path`) until most of the map's view differs from
// `before`: a new map drawn in it. That picture in `after`.
bool WaitForAnotherMap(const std::string& display, const std::string& path, int ox, int oy,
                       const XwdImage& before, XwdImage* after, int looks = 100);

// ---- Led by what shows -----------------------------------------------------
// The same walk without squares: where Bran and the others stand is read
// from the screen each time (the rings at characters' feet tell how they
// stand to the party and place them to the pixel), so no square of the map
// is carried from step to step.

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

// One square's step on the screen, by its direction on the map.
constexpr Point kEast = ScreenStep(1, 0), kWest = ScreenStep(-1, 0), kNorth = ScreenStep(0, -1),
                kSouth = ScreenStep(0, 1);
constexpr Point Plus(Point a, Point b, int times = 1) { return {a.x + b.x * times, a.y + b.y * times}; }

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

// Where Bran stands, to the pixel: the anchor of his square, from the box
// of a figure's size that holds the most of his coat's colour and the
// party's ring under it; {-1, -1} when he does not show.
Point BranOnScreen(const PlayWindow& w, const XwdImage& shot);
// The same, looked for only within `reach` pixels of `near`.
Point BranOnScreenNear(const PlayWindow& w, const XwdImage& shot, Point near, int reach);

// How far the view moved right and down from `before` to `after`: the move,
// within 12 pixels of `near`, under which most sampled pixels of the ground
// agree (the ground repeats from square to square, so the search keeps near
// the move that something seen in both suggests).
Point ViewMoved(const PlayWindow& w, const XwdImage& before, const XwdImage& after, Point near);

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
