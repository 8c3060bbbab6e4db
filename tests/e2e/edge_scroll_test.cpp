// Scrolling at the screen's edge as a player meets it, in a window under a
// real X server: the pointer rests on the right edge, then moves to the
// middle of the panel below the view; later it rests on the right edge
// again and leaves the window. While it is at the edge the view moves one
// step of the option "scrolling_speed" (4 pixels) on every game tick; once
// it has gone, not one more. The game's ticks and the view's origin come
// from the in-game probe; the screenshots show the picture moved by as much.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/startquestion.h"
#include "e2e/screenwait.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

constexpr int kStep = 4;          // the option's default
constexpr int kStepsAtEdge = 12;  // how far the pointer is left to scroll
constexpr int kTicksAfter = 40;   // two seconds watched after it has gone
// The X server's report of a move reaches the game within a tick or two.
constexpr int kTicksToNotice = 4;

struct Point {
    int x, y;
};
constexpr Point kRightEdge{639, 200};
constexpr Point kPanel{320, 470};    // below the view, on no edge
constexpr Point kOutside{800, 200};  // right of the 640 x 480 window

struct ViewTick {
    int tick, x, y;
};

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

struct Phase {
    int start_tick = -1;  // the last tick printed before the pointer went to the edge
    int leave_tick = -1;  // the last tick printed before it left the edge
    int end_tick = -1;
};
Phase at_edge_then_panel, at_edge_then_outside;
bool shots_taken = false;

std::vector<ViewTick> ViewTicks(const std::string& out) {
    std::vector<ViewTick> ticks;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("view ", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        ViewTick t{};
        if (words >> t.tick >> t.x >> t.y) ticks.push_back(t);
    }
    return ticks;
}

ViewTick LastTick() {
    const std::vector<ViewTick> ticks = ViewTicks(running_in->ReadFile(".stdout"));
    return ticks.empty() ? ViewTick{-1, 0, 0} : ticks.back();
}

// Waits (up to 20 s) until the program has printed a tick that passes.
template <typename Pass>
bool WaitForTick(Pass pass) {
    for (int look = 0; look < 400; ++look) {
        const ViewTick last = LastTick();
        if (last.tick >= 0 && pass(last)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void MoveTo(const std::string& display, Point p) { e2e::MovePointer(display, origin_x + p.x, origin_y + p.y); }

// The pointer rests on the right edge until the view has moved some steps,
// then goes to `away`; the ticks are watched for a while after.
bool ScrollThenLeave(const std::string& display, Point away, Phase* phase) {
    const ViewTick start = LastTick();
    phase->start_tick = start.tick;
    MoveTo(display, kRightEdge);
    if (!WaitForTick([&](const ViewTick& t) { return t.x >= start.x + kStep * kStepsAtEdge; })) return false;
    MoveTo(display, away);
    phase->leave_tick = LastTick().tick;
    phase->end_tick = phase->leave_tick + kTicksAfter;
    return WaitForTick([&](const ViewTick& t) { return t.tick >= phase->end_tick; });
}

void PlayAtTheEdges(const std::string& display) {
    int x = 0, y = 0;
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &x, &y)) return;
    origin_x = x;
    origin_y = y;
    if (!e2e::WaitForOutput(*running_in, "ready", 60)) return;
    // The first move into the window only enters it.
    MoveTo(display, {kPanel.x + 10, kPanel.y});
    MoveTo(display, kPanel);
    const int settled = LastTick().tick + 20;
    bool ok = WaitForTick([&](const ViewTick& t) { return t.tick >= settled; }) &&
              e2e::Screenshot(display, running_in->Path("before.xwd")) &&
              ScrollThenLeave(display, kPanel, &at_edge_then_panel) &&
              e2e::Screenshot(display, running_in->Path("panel.xwd")) &&
              ScrollThenLeave(display, kOutside, &at_edge_then_outside) &&
              e2e::Screenshot(display, running_in->Path("outside.xwd"));
    shots_taken = ok;
    MoveTo(display, kPanel);
    for (int attempt = 0; attempt < 5 && !e2e::WaitForOutput(*running_in, "posted 16", 1); ++attempt)
        e2e::SendKeys(display, "Escape");
}

using e2e::Near;

// The leftward move (0 to 200 pixels) of the view's picture that best makes
// `before` reappear in `after`, and the share of compared pixels that then
// match: how far the view's origin moved right, read from the pictures.
int LeftShift(const e2e::XwdImage& before, const e2e::XwdImage& after, double* matching) {
    int best = 0, best_count = -1;
    for (int shift = 0; shift <= 200; ++shift) {
        int count = 0, total = 0;
        for (int y = 40; y <= 320; y += 8)
            for (int x = 90 + shift; x < 615; x += 3) {
                ++total;
                if (Near(before.At(origin_x + x, origin_y + y), after.At(origin_x + x - shift, origin_y + y))) ++count;
            }
        if (count > best_count) {
            best_count = count;
            best = shift;
            *matching = total ? static_cast<double>(count) / total : 0;
        }
    }
    return best;
}

// The ticks of one phase: while the pointer was at the edge every tick moved
// the view right by one step and never down; after it left, within the
// time the move takes to arrive, nothing moved. Answers how far it moved.
int CheckPhase(const std::vector<ViewTick>& all, const Phase& phase, const char* name) {
    SCOPED_TRACE(name);
    std::vector<ViewTick> ticks;
    // A frame behind a slow one (the X server stops while it takes a
    // screenshot) runs several ticks: the first print at or past the end.
    for (const ViewTick& t : all) {
        if (t.tick < phase.start_tick) continue;
        ticks.push_back(t);
        if (t.tick >= phase.end_tick) break;
    }
    EXPECT_GE(ticks.size(), 2u);
    if (ticks.size() < 2) return 0;
    int first_move = -1, last_move = -1;
    for (size_t i = 1; i < ticks.size(); ++i) {
        const ViewTick& a = ticks[i - 1];
        const ViewTick& b = ticks[i];
        EXPECT_EQ(b.y, a.y) << "tick " << b.tick;
        if (b.x == a.x) continue;
        EXPECT_EQ(b.x - a.x, kStep * (b.tick - a.tick)) << "ticks " << a.tick << " to " << b.tick;
        if (first_move < 0) first_move = static_cast<int>(i);
        last_move = static_cast<int>(i);
    }
    EXPECT_GE(first_move, 0) << "the view never moved";
    if (first_move < 0) return 0;
    // No tick without a step between the first step and the last.
    for (int i = first_move; i <= last_move; ++i)
        EXPECT_NE(ticks[i].x, ticks[i - 1].x) << "tick " << ticks[i].tick << " did not step at the edge";
    EXPECT_LE(ticks[last_move].tick, phase.leave_tick + kTicksToNotice)
        << "the view went on moving after the pointer left the edge (left at tick " << phase.leave_tick << ")";
    EXPECT_GE(ticks.back().tick - ticks[last_move].tick, kTicksAfter - kTicksToNotice);
    return ticks.back().x - ticks.front().x;
}

using EdgeScrollTest = e2e::XServerTest;

TEST_F(EdgeScrollTest, TheViewStepsOncePerTickAtTheEdgeAndStopsWhenThePointerLeavesIt) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    at_edge_then_panel = at_edge_then_outside = Phase{};
    const e2e::RunResult r =
        sandbox_.RunProgram(INGAME_PROBE_BINARY, {"--view-ticks"}, Display(), 120.0, PlayAtTheEdges);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    ASSERT_TRUE(shots_taken) << r.out.substr(0, 4000);

    const std::vector<ViewTick> ticks = ViewTicks(r.out);
    const int to_panel = CheckPhase(ticks, at_edge_then_panel, "to the panel");
    const int to_outside = CheckPhase(ticks, at_edge_then_outside, "out of the window");
    EXPECT_GE(to_panel, kStep * kStepsAtEdge);
    EXPECT_GE(to_outside, kStep * kStepsAtEdge);

    // The pictures moved as far as the origin.
    e2e::XwdImage before, panel, outside;
    ASSERT_TRUE(before.Load(sandbox_.Path("before.xwd")));
    ASSERT_TRUE(panel.Load(sandbox_.Path("panel.xwd")));
    ASSERT_TRUE(outside.Load(sandbox_.Path("outside.xwd")));
    double matching = 0;
    EXPECT_EQ(LeftShift(before, panel, &matching), to_panel);
    EXPECT_GT(matching, 0.85);
    EXPECT_EQ(LeftShift(panel, outside, &matching), to_outside);
    EXPECT_GT(matching, 0.85);
}

}  // namespace
