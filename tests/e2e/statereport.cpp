/*
 * Parses the program's report lines, "state tick map scene x y" followed by " | "-separated
 * figures, and follows the growing standard-error file. Each Read takes the bytes after its stored
 * offset, parses the whole lines, keeps any unfinished tail for the next call, records the squares
 * heroes stood on and remembers the newest state. The waiting methods call Read every 30 ms until
 * a predicate holds or the deadline passes.
 */
#include "e2e/statereport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace e2e {

const Figure* GameState::Find(int record) const {
    for (const Figure& f : figures)
        if (f.record == record) return &f;
    return nullptr;
}

std::vector<Figure> GameState::All(int record) const {
    std::vector<Figure> found;
    for (const Figure& f : figures)
        if (f.record == record) found.push_back(f);
    return found;
}

std::vector<Figure> GameState::Party() const {
    std::vector<Figure> found;
    for (const Figure& f : figures)
        if (f.party) found.push_back(f);
    return found;
}

namespace {

bool ParseFigure(const std::string& text, Figure* figure) {
    std::istringstream in(text);
    int party = 0, hostile = 0, walking = 0, ordered = 0;
    // Eight numbers in order: record, x, y and hp, then four flags where any nonzero value reads
    // as true; a missing or non-numeric field rejects the figure.
    if (!(in >> figure->record >> figure->x >> figure->y >> figure->hp >> party >> hostile >> walking >> ordered))
        return false;
    figure->party = party, figure->hostile = hostile, figure->walking = walking, figure->ordered = ordered;
    // The rest of the segment, after leading spaces, is the name, which may contain spaces.
    std::getline(in >> std::ws, figure->name);
    return true;
}

}  // namespace

bool ParseStateLine(const std::string& line, GameState* state) {
    if (line.rfind("state ", 0) != 0) return false;
    GameState parsed;
    size_t bar = line.find(" | ");
    // The head is the text between the 6-character "state " prefix and the first " | "; for
    // example, "state 12 town 0 100 40 | ..." gives tick 12, map town, scene false and origin
    // (100, 40).
    std::istringstream head(line.substr(6, bar == std::string::npos ? std::string::npos : bar - 6));
    int scene = 0;
    if (!(head >> parsed.tick >> parsed.map >> scene >> parsed.origin.x >> parsed.origin.y)) return false;
    parsed.scene = scene != 0;
    while (bar != std::string::npos) {
        const size_t next = line.find(" | ", bar + 3);
        Figure figure;
        // Each figure is the text from one separator to the next or to the line's end, and one bad
        // figure rejects the whole line.
        if (!ParseFigure(line.substr(bar + 3, next == std::string::npos ? std::string::npos : next - bar - 3), &figure))
            return false;
        parsed.figures.push_back(figure);
        bar = next;
    }
    *state = parsed;
    return true;
}

std::vector<GameState> StateReport::Read() {
    std::vector<GameState> states;
    FILE* file = std::fopen(path_.c_str(), "rb");
    if (!file) return states;
    // offset_ counts every byte taken so far, including those of a partial line still held in
    // partial_.
    std::fseek(file, offset_, SEEK_SET);
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        offset_ += static_cast<long>(got);
        partial_.append(chunk, got);
    }
    std::fclose(file);
    size_t start = 0, end = 0;
    while ((end = partial_.find('\n', start)) != std::string::npos) {
        GameState state;
        if (ParseStateLine(partial_.substr(start, end - start), &state)) {
            // Only party members mark squares as trodden, and each square is keyed by its map as
            // well as its coordinates.
            for (const Figure& hero : state.Party()) trodden_.insert({state.map, hero.x, hero.y});
            states.push_back(state);
        }
        start = end + 1;
    }
    // Keeps the unfinished tail, so a line that is split across two reads is parsed whole on the
    // next call.
    partial_.erase(0, start);
    if (!states.empty()) latest_ = states.back();
    return states;
}

bool StateReport::Trodden(const std::string& map, Point square) const {
    return trodden_.count({map, square.x, square.y}) != 0;
}

bool StateReport::Latest(GameState* state) {
    Read();
    *state = latest_;
    // latest_ starts at tick -1, so this stays false until some state has been read.
    return latest_.tick >= 0;
}

bool StateReport::Until(const std::function<bool(const GameState&)>& holds, GameState* state, double seconds) {
    // Reading first drops the states already written, so only the states written after this call
    // are tested.
    Read();
    return UntilSinceLastRead(holds, state, seconds);
}

bool StateReport::UntilSinceLastRead(const std::function<bool(const GameState&)>& holds, GameState* state,
                                     double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        for (const GameState& s : Read())
            if (holds(s)) {
                if (state) *state = s;
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool StateReport::UntilTheViewStandsStill(GameState* state, double seconds) {
    constexpr int kStillTicks = 20;
    GameState since;
    return Until(
        [&](const GameState& s) {
            // since restarts at any state whose origin or map differs; for example, with the
            // origin unchanged from tick 100 on, the test first holds at tick 120.
            if (since.tick < 0 || s.origin.x != since.origin.x || s.origin.y != since.origin.y || s.map != since.map)
                since = s;
            return s.tick - since.tick >= kStillTicks;
        },
        state, seconds);
}

std::string WithoutReport(const std::string& err) {
    std::istringstream lines(err);
    std::string line, kept;
    while (std::getline(lines, line))
        if (line.rfind("state ", 0) != 0) kept += line + "\n";
    return kept;
}

int SquaresApart(Point a, Point b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// The box is half-open: its right and bottom edges lie outside it.
bool Inside(const Box& box, Point p) { return p.x >= box.x && p.x < box.x + box.w && p.y >= box.y && p.y < box.y + box.h; }

}  // namespace e2e
