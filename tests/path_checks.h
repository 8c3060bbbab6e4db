// Checks of paths against the map they were searched on, and a plain
// Dijkstra over the same map as the oracle of the cheapest cost.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <queue>
#include <utility>
#include <vector>

#include "map/path.h"
#include "map/pathfind.h"

// Steps print as (x,y) in failures.
inline std::ostream& operator<<(std::ostream& out, const PathStep& step) {
    return out << "(" << step.x << "," << step.y << ")";
}

namespace path_checks {

constexpr int64_t kUnreachable = std::numeric_limits<int64_t>::max();

// The steps in walking order.
inline std::vector<PathStep> WalkingOrder(const Path& path) {
    return std::vector<PathStep>(path.steps().rbegin(), path.steps().rend());
}

inline int64_t StepCost(const PathMap& map, PathStep from, PathStep to) {
    const bool diagonal = from.x != to.x && from.y != to.y;
    return int64_t{map.MoveCost(to.x, to.y)} * (diagonal ? 7 : 5);
}

// The path's cost from (x0, y0).
inline int64_t PathCost(const PathMap& map, int32_t x0, int32_t y0, const Path& path) {
    int64_t cost = 0;
    PathStep previous{x0, y0};
    for (const PathStep& step : WalkingOrder(path)) {
        cost += StepCost(map, previous, step);
        previous = step;
    }
    return cost;
}

// Every step goes to a neighbour of the tile before it (the first to one of
// the start), the map lets the mover take it, and no step enters an exit
// tile unless `exits_allowed`.
inline ::testing::AssertionResult Walkable(const PathMap& map, int32_t x0, int32_t y0, const Path& path,
                                           const Character* mover = nullptr, bool ignore_occupants = false,
                                           bool exits_allowed = false) {
    if (path.current() != path.count() - 1) return ::testing::AssertionFailure() << "current is not the first step";
    PathStep previous{x0, y0};
    int index = 0;
    for (const PathStep& step : WalkingOrder(path)) {
        const int32_t dx = step.x - previous.x;
        const int32_t dy = step.y - previous.y;
        if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0)) {
            return ::testing::AssertionFailure() << "gap before step " << index << " (" << step.x << "," << step.y
                                                 << ") from (" << previous.x << "," << previous.y << ")";
        }
        const int32_t blocked = map.IsBlockedFor(mover, previous.x, previous.y, step.x, step.y);
        if (blocked == 1 || (blocked == 2 && !ignore_occupants)) {
            return ::testing::AssertionFailure() << "step " << index << " onto (" << step.x << "," << step.y
                                                 << ") is blocked: " << blocked;
        }
        if (!exits_allowed && map.IsExit(step.x, step.y)) {
            return ::testing::AssertionFailure() << "step " << index << " enters an exit";
        }
        previous = step;
        ++index;
    }
    return ::testing::AssertionSuccess();
}

// The cheapest cost from (x0, y0) to every tile (kUnreachable where none),
// by the map's steps for nobody, occupants counting, exits never entered.
inline std::vector<int64_t> Dijkstra(const PathMap& map, int32_t x0, int32_t y0) {
    const int32_t w = map.Width();
    const int32_t h = map.Height();
    std::vector<int64_t> cost(static_cast<size_t>(w * h), kUnreachable);
    using Entry = std::pair<int64_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[static_cast<size_t>(x0 * h + y0)] = 0;
    open.push({0, x0 * h + y0});
    while (!open.empty()) {
        const auto [c, index] = open.top();
        open.pop();
        if (c != cost[static_cast<size_t>(index)]) continue;
        const PathStep here{index / h, index % h};
        for (const StepDirection& d : kStepDirections) {
            const PathStep next{here.x + d.dx, here.y + d.dy};
            if (next.x < 0 || next.y < 0 || next.x >= w || next.y >= h) continue;
            if (map.IsBlockedFor(nullptr, here.x, here.y, next.x, next.y) != 0 || map.IsExit(next.x, next.y)) continue;
            const int64_t through = c + StepCost(map, here, next);
            int64_t& best = cost[static_cast<size_t>(next.x * h + next.y)];
            if (through < best) {
                best = through;
                open.push({through, next.x * h + next.y});
            }
        }
    }
    return cost;
}

}  // namespace path_checks
