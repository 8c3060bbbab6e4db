// The path finder against a plain 8-connected A* (a binary heap, per-search
// arrays, the same 5/7 costs times the tiles' cost bytes and the same
// heuristic), on the same maps and queries in the same run: open fields and
// mazes of 128 x 128 and 256 x 256, rough ground, a goal no way reaches, searches routed
// through the doors of a 256 x 256 house, six party members sent to one
// tile at once, and the house's route table of 30 doors.
//
// Every comparison times each search on its own and reports, per finder,
// the median and 99th percentile of a search (microseconds), the nodes
// taken off the open list per search and per step of the path found, and
// the plain A*'s 99th percentile over the finder's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "harness/gridmap.h"
#include "harness/pathmaps.h"
#include "map/pathfind.h"

namespace {

using harness::GridMap;
using harness::House;
using harness::Maze;
using harness::OpenField;
using harness::RoughField;

struct Query {
    int32_t x0, y0, x1, y1;
};

// ---------------------------------------------------------------- the maps

bool Open(const GridMap& map, int32_t x, int32_t y) { return map.BlocksMove(nullptr, x, y) == 0; }

GridMap& Field(int32_t side) {
    static GridMap small = OpenField(128), large = OpenField(256);
    return side == 128 ? small : large;
}

GridMap& MazeOf(int32_t side) {
    static GridMap small = Maze(129), large = Maze(257);
    return side == 128 ? small : large;
}

House& TheHouse() {
    static House house;
    return house;
}

// Pairs of open tiles drawn with a fixed seed; `accept` may refuse a pair.
std::vector<Query> Queries(const GridMap& map, int count, uint32_t seed,
                           const std::function<bool(const Query&)>& accept = nullptr) {
    std::mt19937 random(seed);
    std::vector<Query> queries;
    while (static_cast<int>(queries.size()) < count) {
        Query q{static_cast<int32_t>(random() % map.Width()), static_cast<int32_t>(random() % map.Height()),
                static_cast<int32_t>(random() % map.Width()), static_cast<int32_t>(random() % map.Height())};
        if (!Open(map, q.x0, q.y0) || !Open(map, q.x1, q.y1) || (q.x0 == q.x1 && q.y0 == q.y1)) continue;
        if (accept && !accept(q)) continue;
        queries.push_back(q);
    }
    return queries;
}

// ------------------------------------------------------------ the plain A*

// Textbook A*: g, parent and closed arrays filled afresh for every search, a
// binary heap of (f, tile) with outdated entries passed over, the map asked
// for every neighbour's cost and whether it may be entered.
class PlainAStar {
public:
    explicit PlainAStar(const PathMap& map)
        : map_(map),
          g_(Cells()),
          parent_(Cells()),
          closed_(Cells()) {}

    // The found path's cost (-1 for none); counts expansions and steps.
    int64_t Search(const Query& q, uint64_t* expansions, int32_t* steps) {
        const int32_t h = map_.Height();
        std::fill(g_.begin(), g_.end(), UINT32_MAX);
        std::fill(closed_.begin(), closed_.end(), 0);
        using Entry = std::pair<uint32_t, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        const int32_t start = q.x0 * h + q.y0;
        const int32_t goal = q.x1 * h + q.y1;
        g_[static_cast<size_t>(start)] = 0;
        open.push({Heuristic(q.x0, q.y0, q), start});
        while (!open.empty()) {
            const int32_t index = open.top().second;
            open.pop();
            if (closed_[static_cast<size_t>(index)]) continue;
            closed_[static_cast<size_t>(index)] = 1;
            ++*expansions;
            if (index == goal) {
                *steps = 0;
                for (int32_t at = goal; at != start; at = parent_[static_cast<size_t>(at)]) ++*steps;
                return g_[static_cast<size_t>(goal)];
            }
            const int32_t x = index / h, y = index % h;
            for (const StepDirection& d : kStepDirections) {
                const int32_t nx = x + d.dx, ny = y + d.dy;
                if (nx < 0 || ny < 0 || nx >= map_.Width() || ny >= h) continue;
                const size_t n = static_cast<size_t>(nx * h + ny);
                if (closed_[n] || map_.IsBlockedFor(nullptr, x, y, nx, ny) != 0) continue;
                const uint32_t through = g_[static_cast<size_t>(index)] + map_.MoveCost(nx, ny) * static_cast<uint32_t>(d.factor);
                if (through >= g_[n]) continue;
                g_[n] = through;
                parent_[n] = index;
                open.push({through + Heuristic(nx, ny, q), static_cast<int32_t>(n)});
            }
        }
        *steps = 0;
        return -1;
    }

private:
    size_t Cells() const { return static_cast<size_t>(map_.Width()) * static_cast<size_t>(map_.Height()); }
    uint32_t Heuristic(int32_t x, int32_t y, const Query& q) const {
        const int32_t dx = std::abs(x - q.x1), dy = std::abs(y - q.y1);
        const int32_t distance = dx > dy ? 5 * dx + 2 * dy : 5 * dy + 2 * dx;
        return static_cast<uint32_t>(distance * map_.PathWeight());
    }

    const PathMap& map_;
    std::vector<uint32_t> g_;
    std::vector<int32_t> parent_;
    std::vector<uint8_t> closed_;
};

// ------------------------------------------------------------- measuring

int64_t PathCost(const GridMap& map, const Query& q, const Path& path) {
    int64_t cost = 0;
    PathStep previous{q.x0, q.y0};
    for (int32_t k = path.count() - 1; k >= 0; --k) {
        const PathStep& step = path.step(k);
        cost += int64_t{map.MoveCost(step.x, step.y)} * (step.x != previous.x && step.y != previous.y ? 7 : 5);
        previous = step;
    }
    return cost;
}

struct Tally {
    std::vector<double> micros;
    uint64_t expansions = 0;
    uint64_t steps = 0;

    double Percentile(double p) {
        if (micros.empty()) return 0;
        std::sort(micros.begin(), micros.end());
        return micros[std::min(micros.size() - 1, static_cast<size_t>(p * static_cast<double>(micros.size())))];
    }
    // Times `search`, which answers the steps of the path it found and adds
    // to `expansions`.
    template <typename Search>
    void Time(Search&& search) {
        const auto begin = std::chrono::steady_clock::now();
        const int32_t found = search(&expansions);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        steps += static_cast<uint64_t>(found);
    }
};

void Report(benchmark::State& state, const char* name, Tally& tally) {
    const double searches = static_cast<double>(tally.micros.size());
    state.counters[std::string(name) + "_p50_us"] = tally.Percentile(0.50);
    state.counters[std::string(name) + "_p99_us"] = tally.Percentile(0.99);
    state.counters[std::string(name) + "_exp"] = static_cast<double>(tally.expansions) / searches;
    state.counters[std::string(name) + "_exp/step"] =
        tally.steps ? static_cast<double>(tally.expansions) / static_cast<double>(tally.steps) : 0;
}

void ReportSteps(benchmark::State& state, Tally& tally) {
    state.counters["steps"] = static_cast<double>(tally.steps) / static_cast<double>(tally.micros.size());
}

// The finder's search of a query, and how many steps its path has.
using OurSearch = std::function<PathResult(PathFinder&, const Query&)>;

PathResult Direct(PathFinder& finder, const Query& q) { return finder.FindPath(q.x0, q.y0, q.x1, q.y1, nullptr, false); }

// Each query by the finder and by the plain A*, one after the other, each
// search timed on its own. With `same_cost` the two must agree on the cost.
void Compare(benchmark::State& state, GridMap& map, PathFinder& finder, const std::vector<Query>& queries,
             const OurSearch& ours_search, bool same_cost) {
    PlainAStar plain(map);
    Tally ours, theirs;
    double cost_over_cheapest = 0;
    int64_t compared = 0;
    for (auto _ : state) {
        for (const Query& q : queries) {
            PathResult result;
            int64_t plain_cost = -1;
            ours.Time([&](uint64_t* expansions) {
                const uint64_t before = finder.expansions();
                result = ours_search(finder, q);
                *expansions += finder.expansions() - before;
                return result.path ? result.path->count() : 0;
            });
            theirs.Time([&](uint64_t* expansions) {
                int32_t steps = 0;
                plain_cost = plain.Search(q, expansions, &steps);
                return steps;
            });
            if (result.code == kPathFound && result.path && plain_cost > 0) {
                const int64_t cost = PathCost(map, q, *result.path);
                if (same_cost && cost != plain_cost) std::abort();
                cost_over_cheapest += static_cast<double>(cost) / static_cast<double>(plain_cost);
                ++compared;
            }
        }
    }
    Report(state, "ours", ours);
    Report(state, "plain", theirs);
    ReportSteps(state, ours);
    state.counters["p99_speedup"] = theirs.Percentile(0.99) / std::max(ours.Percentile(0.99), 1e-9);
    if (!same_cost && compared) state.counters["cost/cheapest"] = cost_over_cheapest / static_cast<double>(compared);
}

// One finder per map, kept for the whole run.
PathFinder& FinderFor(GridMap& map, int32_t region_count = 0, const std::vector<RegionLink>& links = {}) {
    static std::vector<std::unique_ptr<PathFinder>> finders;
    finders.push_back(std::make_unique<PathFinder>(map));
    finders.back()->InitPathFinding(region_count, links);
    return *finders.back();
}

// ------------------------------------------------------------ benchmarks

void BM_OpenField(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    GridMap& map = Field(side);
    static PathFinder& small = FinderFor(Field(128));
    static PathFinder& large = FinderFor(Field(256));
    Compare(state, map, side == 128 ? small : large, Queries(map, 200, 11), Direct, true);
}
BENCHMARK(BM_OpenField)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_RoughField256(benchmark::State& state) {
    static GridMap map = RoughField(256);
    static PathFinder& finder = FinderFor(map);
    Compare(state, map, finder, Queries(map, 200, 15), Direct, true);
}
BENCHMARK(BM_RoughField256)->Unit(benchmark::kMillisecond);

void BM_Maze(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    GridMap& map = MazeOf(side);
    static PathFinder& small = FinderFor(MazeOf(128));
    static PathFinder& large = FinderFor(MazeOf(256));
    Compare(state, map, side == 128 ? small : large, Queries(map, 100, 12), Direct, true);
}
BENCHMARK(BM_Maze)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

PathFinder& HouseFinder() {
    static PathFinder& finder = FinderFor(TheHouse().map, House::kRegionCount, TheHouse().links);
    return finder;
}

bool DifferentRooms(const Query& q) {
    const int32_t a = TheHouse().map.region(q.x0, q.y0);
    const int32_t b = TheHouse().map.region(q.x1, q.y1);
    return a >= 0 && b >= 0 && a != b && a != House::kVaultRegion && b != House::kVaultRegion;
}

void BM_RegionRoutedThroughDoors(benchmark::State& state) {
    Compare(state, TheHouse().map, HouseFinder(), Queries(TheHouse().map, 200, 13, DifferentRooms), Direct, false);
}
BENCHMARK(BM_RegionRoutedThroughDoors)->Unit(benchmark::kMillisecond);

// A goal in the vault: the region graph answers at once; a search without it
// (ours or the plain one) takes every tile of the house first.
void BM_UnreachableGoal256(benchmark::State& state) {
    const std::vector<Query> queries =
        Queries(TheHouse().map, 20, 14, [](const Query& q) {
            const int32_t from = TheHouse().map.region(q.x0, q.y0);
            return TheHouse().map.region(q.x1, q.y1) == House::kVaultRegion && from >= 0 && from != House::kVaultRegion;
        });
    Tally unrouted;
    uint64_t unrouted_expansions = 0;
    for (const Query& q : queries) {
        unrouted.Time([&](uint64_t*) {
            const uint64_t before = HouseFinder().expansions();
            HouseFinder().SearchPath(q.x0, q.y0, q.x1, q.y1, nullptr, false, false);
            unrouted_expansions += HouseFinder().expansions() - before;
            return 0;
        });
    }
    Compare(state, TheHouse().map, HouseFinder(), queries, Direct, false);
    state.counters["unrouted_p99_us"] = unrouted.Percentile(0.99);
    state.counters["unrouted_exp"] = static_cast<double>(unrouted_expansions) / static_cast<double>(queries.size());
}
BENCHMARK(BM_UnreachableGoal256)->Unit(benchmark::kMillisecond);

// Six members standing together in the first room's corner are sent to the
// far corner of the house: six searches per order.
void BM_SixPartyMembersOrdered(benchmark::State& state) {
    const PathStep members[6] = {{40, 40}, {41, 40}, {42, 41}, {40, 42}, {41, 43}, {43, 42}};
    PathFinder& finder = HouseFinder();
    PlainAStar plain(TheHouse().map);
    Tally ours, theirs;
    for (auto _ : state) {
        ours.Time([&](uint64_t* expansions) {
            const uint64_t before = finder.expansions();
            int32_t steps = 0;
            for (const PathStep& m : members) {
                PathResult result = finder.FindPath(m.x, m.y, 240, 240, nullptr, false);
                steps += result.path ? result.path->count() : 0;
            }
            *expansions += finder.expansions() - before;
            return steps;
        });
        theirs.Time([&](uint64_t* expansions) {
            int32_t steps = 0;
            for (const PathStep& m : members) {
                int32_t one = 0;
                plain.Search({m.x, m.y, 240, 240}, expansions, &one);
                steps += one;
            }
            return steps;
        });
    }
    Report(state, "ours", ours);
    Report(state, "plain", theirs);
    state.counters["p99_speedup"] = theirs.Percentile(0.99) / std::max(ours.Percentile(0.99), 1e-9);
}
BENCHMARK(BM_SixPartyMembersOrdered)->Unit(benchmark::kMillisecond);

// Making the house's path finding: the grid and the route table of its 30
// doors (435 searches), against the plain A* searching the same pairs.
void BM_ComputeRoutes256With30Links(benchmark::State& state) {
    House& house = TheHouse();
    PathFinder finder(house.map);
    PlainAStar plain(house.map);
    Tally ours, theirs;
    uint64_t our_expansions = 0;
    for (auto _ : state) {
        ours.Time([&](uint64_t*) {
            const uint64_t before = finder.expansions();
            finder.InitPathFinding(House::kRegionCount, house.links);
            our_expansions += finder.expansions() - before;
            return 0;
        });
        theirs.Time([&](uint64_t* expansions) {
            for (size_t i = 0; i < house.links.size(); ++i) {
                for (size_t j = i + 1; j < house.links.size(); ++j) {
                    int32_t steps = 0;
                    const RegionLink& a = house.links[j];
                    const RegionLink& b = house.links[i];
                    plain.Search({a.x, a.y, b.x, b.y}, expansions, &steps);
                }
            }
            return 0;
        });
    }
    const double pairs = static_cast<double>(house.links.size() * (house.links.size() - 1) / 2);
    state.counters["links"] = static_cast<double>(finder.region_graph()->link_count());
    state.counters["ours_exp/pair"] = static_cast<double>(our_expansions) / pairs / static_cast<double>(ours.micros.size());
    state.counters["plain_exp/pair"] = static_cast<double>(theirs.expansions) / pairs / static_cast<double>(theirs.micros.size());
    state.counters["ours_ms"] = ours.Percentile(0.5) / 1000;
    state.counters["plain_ms"] = theirs.Percentile(0.5) / 1000;
}
BENCHMARK(BM_ComputeRoutes256With30Links)->Unit(benchmark::kMillisecond);

}  // namespace
