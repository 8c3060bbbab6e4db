#include "e2e/reportedwalk.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdlib>

namespace e2e {

StateReportAsked::StateReportAsked() { setenv("TAMREL_STATE_REPORT", "1", 1); }
StateReportAsked::~StateReportAsked() { unsetenv("TAMREL_STATE_REPORT"); }

namespace {

// The portraits' frames show who is chosen; the Party button chooses all.
constexpr Point kPartyButton{35, 339};

bool Occupied(const GameState& state, Point square) {
    return std::any_of(state.figures.begin(), state.figures.end(),
                       [&](const Figure& f) { return f.x == square.x && f.y == square.y; });
}

// Where the pointer rests to bring `at` toward `area`: the window's left or
// right edge, its top or bottom, or a corner.
Point ScrollPlaceToward(const Box& area, Point at) {
    const int x = at.x >= area.x + area.w ? 639 : at.x < area.x ? 0 : 320;
    const int y = at.y >= area.y + area.h ? 479 : at.y < area.y ? 0 : 240;
    return {x, y};
}

int Distance(Point a, Point b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

}  // namespace

bool ReportedWalk::Now(GameState* state, const Figure** bran) {
    if (!report_.Latest(state)) return false;
    const Figure* found = state->Find(kBranRecord);
    if (bran) *bran = found;
    return found != nullptr;
}

bool ReportedWalk::BringInto(const Box& area, const std::function<Point(const GameState&)>& where, GameState* state) {
    if (!report_.UntilTheViewStandsStill(state)) return false;
    Point at = where(*state);
    if (at.x < -10000) return false;
    if (Inside(area, at)) return true;
    w_.MovePointer(ScrollPlaceToward(area, at));
    // Until it is inside, or the view has not moved for a second of game
    // time (the map's edge).
    GameState since = *state;
    report_.Until(
        [&](const GameState& s) {
            at = where(s);
            if (at.x < -10000 || Inside(area, at)) return true;
            if (s.origin.x != since.origin.x || s.origin.y != since.origin.y) since = s;
            w_.MovePointer(ScrollPlaceToward(area, at));
            return s.tick - since.tick >= 20;
        },
        nullptr, 60);
    w_.MovePointer(kRestingPlace);
    return report_.UntilTheViewStandsStill(state) && where(*state).x >= -10000;
}

Point ReportedWalk::Standing(const GameState& state, int record) {
    const Figure* f = state.Find(record);
    return f && !f->walking ? AnchorOf(state, *f) : Point{-100000, -100000};
}

Point ReportedWalk::StandingWellInside(int record) {
    GameState state;
    const auto standing = [record](const GameState& s) { return Standing(s, record); };
    if (!report_.Until([&](const GameState& s) { return standing(s).x > -10000; }, nullptr, 30) ||
        !BringInto(kWellInside, standing, &state))
        return {-1, -1};
    // The view stands still; the character may have set out meanwhile.
    if (!report_.Until([&](const GameState& s) { return Inside(kWellInside, standing(s)); }, &state, 30))
        return {-1, -1};
    return standing(state);
}

bool ReportedWalk::BringBranInto(const Box& area, GameState* state) {
    return BringInto(
        area,
        [](const GameState& s) {
            const Figure* bran = s.Find(kBranRecord);
            return bran ? AnchorOf(s, *bran) : Point{-100000, -100000};
        },
        state);
}

Point ReportedWalk::FreeSquareNear(const GameState& state, Point square) const {
    if (!Occupied(state, square)) return square;
    for (int reach = 1; reach <= 2; ++reach)
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const Point p{square.x + dx, square.y + dy};
                if (!Occupied(state, p)) return p;
            }
    return square;
}

bool ReportedWalk::WalkTo(Point square, int near, GameState* state, double seconds) {
    GameState now;
    if (!WalkToward(square, &now, seconds)) return false;
    if (state) *state = now;
    const Figure* bran = now.Find(kBranRecord);
    return bran && SquaresApart(bran->square(), square) <= near;
}

bool ReportedWalk::WalkToward(Point square, GameState* state, double seconds) {
    GameState now;
    const Figure* bran = nullptr;
    if (!Now(&now, &bran)) return false;
    const Point target = FreeSquareNear(now, square);
    // The square clicked lies well inside the view.
    if (!Inside(kWellInside, now.Anchor(target)) &&
        !BringInto(kWellInside, [&](const GameState& s) { return s.Anchor(target); }, &now))
        return false;
    if (!Inside(kMapView, now.Anchor(target)) || !(bran = now.Find(kBranRecord))) return false;
    const Point start = bran->square();
    // An order a fellow hero cuts short may come and go within a tick or
    // two of the click: every state from the click on is looked at.
    report_.Read();
    w_.Click(now.Anchor(target));
    // Bran has set out (or stands on the very square already), and then
    // stands still: the walk has ended, on the square or as near it as the
    // way let him come.
    bool set_out = false;
    const bool ended = report_.UntilSinceLastRead(
        [&](const GameState& s) {
            const Figure* b = s.Find(kBranRecord);
            if (!b) return false;
            set_out = set_out || !b->still() || b->x != start.x || b->y != start.y;
            return b->still() && (set_out || (b->x == target.x && b->y == target.y));
        },
        state, seconds);
    if (ended) ++walks_;
    return ended;
}

bool ReportedWalk::WalkAlong(Point square, int longest, const Box& leg_area, const std::string& name,
                             std::string* failed) {
    constexpr int kMostLegs = 12, kNear = 2;
    int stuck = 0;
    for (int leg = 1; leg <= kMostLegs; ++leg) {
        const std::string leg_name = name + "-" + std::to_string(leg);
        GameState state;
        if (!BringBranInto(leg_area, &state)) {
            if (failed) *failed = leg_name + ": Bran not on the map while the view scrolled";
            return false;
        }
        const Point at = state.Find(kBranRecord)->square();
        const int dx = square.x - at.x, dy = square.y - at.y;
        const int squares = std::max(std::abs(dx), std::abs(dy));
        if (squares <= kNear) return true;
        const int n = std::min(longest, squares);
        const Point next{at.x + dx * n / squares, at.y + dy * n / squares};
        if (!WalkToward(next, &state)) {
            if (failed) *failed = leg_name + ": Bran did not set out, or his walk did not end";
            return false;
        }
        // A fellow hero in a narrow way may stop him short: the next leg
        // goes on from there, but two legs that bring him no nearer fail.
        const bool nearer = SquaresApart(state.Find(kBranRecord)->square(), square) < squares;
        stuck = nearer ? 0 : stuck + 1;
        if (stuck >= 2) {
            if (failed) *failed = leg_name + ": Bran came no nearer in two legs";
            return false;
        }
    }
    if (failed) *failed = name + ": too many legs";
    return false;
}

FightOutcome ReportedWalk::FightOut(int record, int most_clicks, int again_ticks, double seconds) {
    FightOutcome outcome;
    Point clicked{-1, -1};
    int clicked_at = -1000000;
    std::map<std::string, Point> first_seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    GameState s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The newest state, a tick after the last one looked at.
        const int last_tick = s.tick;
        if (!report_.Until([&](const GameState& next) { return next.tick > last_tick; }, nullptr, 30) ||
            !report_.Latest(&s))
            break;
        const std::vector<Figure> heroes = s.Party();
        const std::vector<Figure> foes = s.All(record);
        outcome.heroes_standing = static_cast<int>(heroes.size());
        if (heroes.empty()) {
            outcome.stopped_at = "every hero fell";
            return outcome;
        }
        if (foes.empty()) {
            outcome.won = true;
            return outcome;
        }
        for (const Figure& foe : foes)
            outcome.foes_moved = outcome.foes_moved || (first_seen.count(foe.name) == 0
                                                            ? (first_seen[foe.name] = foe.square(), false)
                                                            : SquaresApart(first_seen[foe.name], foe.square()) > 0);
        // A click that chose one hero alone is undone first.
        XwdImage shot;
        bool all_chosen = true;
        if (w_.Look("fight-chosen", &shot))
            for (int member = 0; member < static_cast<int>(heroes.size()); ++member)
                all_chosen = all_chosen && MemberChosen(w_, shot, member);
        if (!all_chosen) {
            ++outcome.party_chosen_again;
            w_.Click(kPartyButton);
            continue;
        }
        const Figure* bran = s.Find(kBranRecord);
        const Point from = bran ? bran->square() : heroes.front().square();
        const Figure* target = nullptr;
        for (const Figure& foe : foes)
            if (!foe.walking && Inside(kMapView, AnchorOf(s, foe)) &&
                (!target || Distance(foe.square(), from) < Distance(target->square(), from)))
                target = &foe;
        if (!target) continue;
        // A foe by the view's edge is brought well inside it first.
        if (!Inside(kWellInside, AnchorOf(s, *target))) {
            const Point square = target->square();
            GameState moved;
            BringInto(kWellInside, [&](const GameState& now) { return now.Anchor(square); }, &moved);
            continue;
        }
        const bool same = target->x == clicked.x && target->y == clicked.y;
        if (same && s.tick - clicked_at < again_ticks) continue;
        if (outcome.clicks >= most_clicks) {
            outcome.stopped_at = "a foe still stood after " + std::to_string(most_clicks) + " clicks";
            return outcome;
        }
        ++outcome.clicks;
        w_.Click(AnchorOf(s, *target));
        clicked = target->square();
        clicked_at = s.tick;
    }
    outcome.stopped_at = "the fight did not end in time";
    return outcome;
}

}  // namespace e2e
