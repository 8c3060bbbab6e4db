// The party led across a map by plain clicks and the pointer resting on
// the window's edges, each step told by the program's state report
// (statereport.h): where Bran stands and when he stands still, where the
// view lies, where a foe stands. The clicks are a player's; only what
// follows from them is read from the report rather than from the picture.
#pragma once

#include <functional>
#include <string>

#include "e2e/partywalk.h"
#include "e2e/statereport.h"

namespace e2e {

// The heroes' records: Bran, whom every walk follows, Wren and Odo.
constexpr int kBranRecord = 0, kWrenRecord = 1, kOdoRecord = 2;

// The view less a square's width and height all round: what is clicked
// lies there, clear of the frame round the view, as a player scrolls what
// he means to click into sight first.
constexpr Box kWellInside{kMapView.x + 48, kMapView.y + 24, kMapView.w - 96, kMapView.h - 48};

// The report asked of the program for a scope: TAMREL_STATE_REPORT in the
// environment the program is started with.
class StateReportAsked {
public:
    StateReportAsked();
    ~StateReportAsked();
    StateReportAsked(const StateReportAsked&) = delete;
    StateReportAsked& operator=(const StateReportAsked&) = delete;
};

// How a fight played by clicks went.
struct FightOutcome {
    bool won = false;
    int clicks = 0;
    int party_chosen_again = 0;
    int heroes_standing = 0;
    // A foe left the square where it was first seen.
    bool foes_moved = false;
    std::string stopped_at;
};

class ReportedWalk {
public:
    ReportedWalk(const PlayWindow& window, StateReport& report) : w_(window), report_(report) {}

    // The newest state, with Bran on the map in it; false when he is not.
    bool Now(GameState* state, const Figure** bran = nullptr);
    // Where the first character of the record that stands on its square
    // lies in the window ({-100000, -100000} while none does).
    static Point Standing(const GameState& state, int record);
    // Rests the pointer on the window's edges until Bran's anchor lies in
    // `area` (or the view can scroll no further), then takes it off them
    // and waits until the view stands still. False when Bran is not on the
    // map.
    bool BringBranInto(const Box& area, GameState* state);
    // The same for what `where` finds in a state ({-100000, -100000} when
    // it is not there).
    bool BringInto(const Box& area, const std::function<Point(const GameState&)>& where, GameState* state);
    // A click on the square (when a figure stands on it, on a free square
    // beside it; the view first scrolled as above until it lies well inside
    // it), and Bran standing still within `near` squares of it. False when
    // he does not come there.
    bool WalkTo(Point square, int near, GameState* state, double seconds = 90);
    // The same click, and the walk ended wherever the way let Bran come
    // (the square clicked, or short of it); false when he did not set out.
    bool WalkToward(Point square, GameState* state, double seconds = 90);
    // Legs of at most `longest` squares along a straight line of squares
    // until Bran stands within two squares of `square`, each begun with
    // Bran brought into `leg_area`; false when a leg fails, naming it in
    // *failed.
    bool WalkAlong(Point square, int longest, const Box& leg_area, const std::string& name, std::string* failed);
    // The first character of the record, standing on its square, brought
    // well inside the view; its anchor, or {-1, -1} when it is not there.
    Point StandingWellInside(int record);
    // The chosen heroes sent at every foe of `record` on the map, in attack
    // mode: a click on the nearest one that stands on its square well
    // inside the view, the same
    // one again only after `again_ticks` ticks, at most `most_clicks`
    // clicks in all; won when none of them lives on the map, lost when no
    // hero does.
    FightOutcome FightOut(int record, int most_clicks, int again_ticks, double seconds);

    int walks() const { return walks_; }

private:
    Point FreeSquareNear(const GameState& state, Point square) const;

    const PlayWindow& w_;
    StateReport& report_;
    int walks_ = 0;
};

}  // namespace e2e
