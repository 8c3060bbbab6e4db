// What the program reports of the running game on its standard error when
// TAMREL_STATE_REPORT is in its environment (src/tamrel2/statereport.h):
// one line a drawn frame after each game tick, with the current map, whether
// a scene holds the player's control, where the squares lie in the window,
// and every living character on the map with its square, hit points and
// whether it stands still. The tests that play the adventure read from it
// where a hero or a wolf stands and click there, rather than guess it from
// the colours of the picture.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/harness.h"
#include "e2e/townview.h"

namespace e2e {

struct Figure {
    int record = -1, x = -1, y = -1, hp = 0;
    bool party = false, hostile = false, walking = false, ordered = false;
    std::string name;
    Point square() const { return {x, y}; }
    // Neither walking nor given an order.
    bool still() const { return !walking && !ordered; }
};

struct GameState {
    int tick = -1;
    std::string map;
    bool scene = false;
    Point origin{0, 0};  // the anchor of square (0, 0), in window coordinates
    std::vector<Figure> figures;

    // Where a square's anchor (the middle of the ring at a figure's feet)
    // lies in the window.
    Point Anchor(Point square) const {
        return {origin.x + (square.x - square.y) * 24, origin.y + (square.x + square.y) * 12};
    }
    // The first living character of the record on the map; null for none.
    const Figure* Find(int record) const;
    std::vector<Figure> All(int record) const;
    std::vector<Figure> Party() const;
};

// One line of the report; false when it is not one.
bool ParseStateLine(const std::string& line, GameState* state);

// Reads the report as the program writes it into the sandbox.
class StateReport {
public:
    explicit StateReport(const Sandbox& sandbox) : path_(sandbox.Path(".stderr")) {}
    // Every whole line written since the last call, in order.
    std::vector<GameState> Read();
    // The newest state written so far; false when none is.
    bool Latest(GameState* state);
    // Waits until a state written from now on holds (each is given to
    // `holds` in the order written), for up to `seconds`; that state in
    // *state.
    bool Until(const std::function<bool(const GameState&)>& holds, GameState* state, double seconds = 60);
    // The same from the states written since the last read on: what
    // followed a click made after that read, however soon.
    bool UntilSinceLastRead(const std::function<bool(const GameState&)>& holds, GameState* state,
                            double seconds = 60);
    // Whether a hero has stood on the square of the map in a state read so
    // far: a square the party can walk onto, which the report tells of no
    // other way.
    bool Trodden(const std::string& map, Point square) const;
    // Waits until the view has stood still for a second of game time:
    // the squares' anchors unchanged over twenty ticks.
    bool UntilTheViewStandsStill(GameState* state, double seconds = 30);

private:
    std::string path_;
    long offset_ = 0;
    std::string partial_;
    GameState latest_;
    std::set<std::tuple<std::string, int, int>> trodden_;
};

// What the program wrote to its standard error, less the report's lines.
std::string WithoutReport(const std::string& err);

// The figure's anchor in the window.
inline Point AnchorOf(const GameState& state, const Figure& figure) { return state.Anchor(figure.square()); }
// Squares between two squares, as far as the farther axis goes.
int SquaresApart(Point a, Point b);
bool Inside(const Box& box, Point p);

}  // namespace e2e
