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

#include <string>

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

}  // namespace e2e
