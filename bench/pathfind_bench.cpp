// The path finder against a textbook A*, on the same maps and queries in the
// same run: open fields and mazes of 128 x 128 and 256 x 256, rough ground of
// 256 x 256 to 1024 x 1024, a goal no way reaches, searches routed through
// the doors of a 256 x 256 house, six party members sent to one tile at
// once, and the house's route table of 30 doors.
//
// What is compared, and why it is fair: the plain A* is what one would
// write from a textbook with speed in mind: the map read once into flat
// arrays (a cost byte per tile, 0 where nobody may step), g, the direction
// that reached each tile and a mark stamped by each search (open or
// closed), so nothing is cleared between searches; a binary heap of one
// 64-bit key (f, push number) and the tile, outdated entries passed over. It searches the finder's way:
// 8 neighbours in the same alternating order, costs 5 and 7 times the tile's
// byte, the same heuristic and the same tie rule (of equal f, the entry
// pushed last first). So on maps without doors both expand the same nodes
// and find the very same path, which each run checks (it stops the program
// when they differ): only the finder's own data structures are measured.
//
// Every search is timed on its own by the thread's CPU clock (a search that
// another process preempted does not look slow), the two finders in turns,
// which of them goes first changing with every query. Each benchmark runs
// its at least 500 searches once; repeat with --benchmark_repetitions. It
// reports, per finder, the median and 99th percentile of a search
// (microseconds), the nodes taken off the open list per search and the time
// per node taken (nanoseconds, over all searches: it stays level as maps
// grow while each node costs the same), and the plain A*'s figure over the
// finder's ("p99_speedup", "p50_speedup").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "harness/gridmap.h"
#include "harness/pathmaps.h"
#include "map/pathfind.h"
#include "thread_clock.h"

namespace {

using harness::GridMap;
using harness::House;
using harness::Maze;
using harness::OpenField;
using harness::RoughField;

constexpr int kSearchesPerMap = 500;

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

GridMap& Rough(int32_t side) {
    static GridMap small = RoughField(256), middle = RoughField(512), large = RoughField(1024);
    return side == 256 ? small : side == 512 ? middle : large;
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

class PlainAStar {
public:
    // Reads the map's costs and blocked tiles once; the benchmark maps have
    // no walls between tiles and nobody standing on them.
    explicit PlainAStar(const PathMap& map)
        : width_(map.Width()),
          height_(map.Height()),
          weight_(std::clamp(map.PathWeight(), 0, 16)),
          cost_(Cells()),
          g_(Cells()),
          mark_(Cells(), 0),
          direction_(Cells()) {
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) {
                cost_[Index(x, y)] = map.BlocksMove(nullptr, x, y) == 0 ? map.MoveCost(x, y) : 0;
            }
        }
    }

    // The path from the goal back to the first step after the start (as a
    // Path holds its steps); false when the goal is not reached.
    bool Search(const Query& q, std::vector<PathStep>* steps, uint64_t* expansions) {
        // Two marks per search, open and closed: every other mark is new.
        open_mark_ += 2;
        heap_.clear();
        pushes_ = 0;
        const uint32_t start = Index(q.x0, q.y0);
        const uint32_t goal = Index(q.x1, q.y1);
        Reach(start, 0, 0, Heuristic(q.x0, q.y0, q));
        bool forward = true;
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), Later{});
            const Entry top = heap_.back();
            heap_.pop_back();
            const int32_t x = static_cast<int32_t>(top.tile % static_cast<uint32_t>(width_));
            const int32_t y = static_cast<int32_t>(top.tile / static_cast<uint32_t>(width_));
            if (mark_[top.tile] != open_mark_ || g_[top.tile] + Heuristic(x, y, q) != top.key >> 32) continue;
            mark_[top.tile] = open_mark_ + 1;
            ++*expansions;
            if (top.tile == goal) {
                BuildPath(goal, start, steps);
                return true;
            }
            for (int32_t k = 0; k < kDirectionCount; ++k) {
                const int32_t code = forward ? k : kDirectionCount - 1 - k;
                const StepDirection& d = kStepDirections[code];
                const int32_t nx = x + d.dx, ny = y + d.dy;
                if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                const uint32_t n = Index(nx, ny);
                if (cost_[n] == 0 || mark_[n] == open_mark_ + 1) continue;
                const uint32_t g = g_[top.tile] + uint32_t{cost_[n]} * static_cast<uint32_t>(d.factor);
                if (mark_[n] == open_mark_ && g >= g_[n]) continue;
                Reach(n, g, code, g + Heuristic(nx, ny, q));
            }
            forward = !forward;
        }
        return false;
    }

private:
    // f in the high half of the key, the push number inverted in the low
    // half: the least key is the least f, of equal f the one pushed last.
    struct Entry {
        uint64_t key;
        uint32_t tile;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.key > b.key; }
    };

    size_t Cells() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
    uint32_t Index(int32_t x, int32_t y) const { return static_cast<uint32_t>(y * width_ + x); }
    uint32_t Heuristic(int32_t x, int32_t y, const Query& q) const {
        const int32_t dx = std::abs(x - q.x1), dy = std::abs(y - q.y1);
        return static_cast<uint32_t>((dx > dy ? 5 * dx + 2 * dy : 5 * dy + 2 * dx) * weight_);
    }

    void Reach(uint32_t tile, uint32_t g, int32_t code, uint32_t f) {
        mark_[tile] = open_mark_;
        g_[tile] = g;
        direction_[tile] = static_cast<uint8_t>(code);
        heap_.push_back({(uint64_t{f} << 32) | ~pushes_++, tile});
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    }

    void BuildPath(uint32_t goal, uint32_t start, std::vector<PathStep>* steps) const {
        steps->clear();
        for (uint32_t at = goal; at != start;) {
            const int32_t x = static_cast<int32_t>(at % static_cast<uint32_t>(width_));
            const int32_t y = static_cast<int32_t>(at / static_cast<uint32_t>(width_));
            steps->push_back({x, y});
            const StepDirection& d = kStepDirections[direction_[at]];
            at = Index(x - d.dx, y - d.dy);
        }
    }

    int32_t width_;
    int32_t height_;
    int32_t weight_;
    std::vector<uint8_t> cost_;
    std::vector<uint32_t> g_;
    std::vector<uint32_t> mark_;  // the search's open or closed mark; any other is a new tile
    std::vector<uint8_t> direction_;
    std::vector<Entry> heap_;
    uint32_t open_mark_ = 0;
    uint32_t pushes_ = 0;
};

// ------------------------------------------------------------- measuring

std::vector<PathStep> StepsOf(const Path* path) {
    std::vector<PathStep> steps;
    for (int32_t k = 0; path && k < path->count(); ++k) steps.push_back(path->step(k));
    return steps;
}

int64_t PathCost(const GridMap& map, const Query& q, const std::vector<PathStep>& steps) {
    int64_t cost = 0;
    PathStep previous{q.x0, q.y0};
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        cost += int64_t{map.MoveCost(it->x, it->y)} * (it->x != previous.x && it->y != previous.y ? 7 : 5);
        previous = *it;
    }
    return cost;
}

struct Tally {
    std::vector<double> micros;
    uint64_t expansions = 0;
    uint64_t steps = 0;

    // Times `search`, which answers the steps of the path it found and adds
    // to `expansions`.
    template <typename Search>
    void Time(Search&& search) {
        const double begin = bench::ThreadMicros();
        const size_t found = search(&expansions);
        micros.push_back(bench::ThreadMicros() - begin);
        steps += found;
    }
};

void Report(benchmark::State& state, const char* name, const Tally& tally) {
    const double searches = static_cast<double>(tally.micros.size());
    state.counters[std::string(name) + "_p50_us"] = bench::Quantile(tally.micros, 0.50);
    state.counters[std::string(name) + "_p99_us"] = bench::Quantile(tally.micros, 0.99);
    state.counters[std::string(name) + "_exp"] = static_cast<double>(tally.expansions) / searches;
    double total = 0;
    for (double micros : tally.micros) total += micros;
    state.counters[std::string(name) + "_ns/exp"] = total * 1000 / static_cast<double>(std::max<uint64_t>(tally.expansions, 1));
}

void ReportSpeedup(benchmark::State& state, const Tally& ours, const Tally& plain) {
    Report(state, "ours", ours);
    Report(state, "plain", plain);
    state.counters["searches"] = static_cast<double>(ours.micros.size());
    state.counters["steps"] = static_cast<double>(ours.steps) / static_cast<double>(ours.micros.size());
    state.counters["p50_speedup"] =
        bench::Quantile(plain.micros, 0.50) / std::max(bench::Quantile(ours.micros, 0.50), 1e-9);
    state.counters["p99_speedup"] =
        bench::Quantile(plain.micros, 0.99) / std::max(bench::Quantile(ours.micros, 0.99), 1e-9);
}

[[noreturn]] void Disagree(const char* what, const Query& q) {
    std::fprintf(stderr, "pathfind_bench: the finders disagree (%s) from %d,%d to %d,%d\n", what, q.x0, q.y0, q.x1,
                 q.y1);
    std::abort();
}

// Each query by the finder and by the plain A*, in turns. With `same_search`
// (no doors to route through) the two must expand as many nodes and find the
// same steps; otherwise the finder's path may not be dearer than the
// cheapest by more than the doors make it, which is reported.
void Compare(benchmark::State& state, GridMap& map, PathFinder& finder, const std::vector<Query>& queries,
             bool same_search) {
    PlainAStar plain(map);
    Tally ours, theirs;
    double cost_over_cheapest = 0;
    int64_t compared = 0;
    for (auto _ : state) {
        bool ours_first = true;
        for (const Query& q : queries) {
            PathResult result;
            std::vector<PathStep> plain_steps;
            bool plain_found = false;
            uint64_t ours_expanded = 0, plain_expanded = 0;
            const auto run_ours = [&] {
                ours.Time([&](uint64_t* expansions) {
                    const uint64_t before = finder.expansions();
                    result = finder.FindPath(q.x0, q.y0, q.x1, q.y1, nullptr, false);
                    ours_expanded = finder.expansions() - before;
                    *expansions += ours_expanded;
                    return result.path ? static_cast<size_t>(result.path->count()) : 0;
                });
            };
            const auto run_plain = [&] {
                theirs.Time([&](uint64_t* expansions) {
                    const uint64_t before = *expansions;
                    plain_found = plain.Search(q, &plain_steps, expansions);
                    plain_expanded = *expansions - before;
                    return plain_steps.size();
                });
            };
            if (ours_first) {
                run_ours();
                run_plain();
            } else {
                run_plain();
                run_ours();
            }
            ours_first = !ours_first;
            const std::vector<PathStep> our_steps = StepsOf(result.path.get());
            if (same_search) {
                if (ours_expanded != plain_expanded) Disagree("nodes expanded", q);
                if (our_steps != plain_steps || plain_found != (result.code == kPathFound)) Disagree("path", q);
            } else if (result.code == kPathFound && plain_found) {
                cost_over_cheapest += static_cast<double>(PathCost(map, q, our_steps)) /
                                      static_cast<double>(PathCost(map, q, plain_steps));
                ++compared;
            }
        }
    }
    ReportSpeedup(state, ours, theirs);
    if (compared) state.counters["cost/cheapest"] = cost_over_cheapest / static_cast<double>(compared);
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
    static PathFinder& small = FinderFor(Field(128));
    static PathFinder& large = FinderFor(Field(256));
    Compare(state, Field(side), side == 128 ? small : large, Queries(Field(side), kSearchesPerMap, 11), true);
}
BENCHMARK(BM_OpenField)->Arg(128)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

// Rough ground at three sizes: a search's time should grow with the tiles
// it covers, four times per doubled side, and no faster.
void BM_RoughField(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    static PathFinder& small = FinderFor(Rough(256));
    static PathFinder& middle = FinderFor(Rough(512));
    static PathFinder& large = FinderFor(Rough(1024));
    PathFinder& finder = side == 256 ? small : side == 512 ? middle : large;
    Compare(state, Rough(side), finder, Queries(Rough(side), kSearchesPerMap, 15), true);
}
BENCHMARK(BM_RoughField)->Arg(256)->Arg(512)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Maze(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    static PathFinder& small = FinderFor(MazeOf(128));
    static PathFinder& large = FinderFor(MazeOf(256));
    Compare(state, MazeOf(side), side == 128 ? small : large, Queries(MazeOf(side), kSearchesPerMap, 12), true);
}
BENCHMARK(BM_Maze)->Arg(128)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

PathFinder& HouseFinder() {
    static PathFinder& finder = FinderFor(TheHouse().map, House::kRegionCount, TheHouse().links);
    return finder;
}

bool DifferentRooms(const Query& q) {
    const int32_t a = TheHouse().map.region(q.x0, q.y0);
    const int32_t b = TheHouse().map.region(q.x1, q.y1);
    return a >= 0 && b >= 0 && a != b && a != House::kVaultRegion && b != House::kVaultRegion;
}

// The finder goes door to door; the plain A* searches the whole house.
void BM_RegionRoutedThroughDoors(benchmark::State& state) {
    Compare(state, TheHouse().map, HouseFinder(), Queries(TheHouse().map, kSearchesPerMap, 13, DifferentRooms),
            false);
}
BENCHMARK(BM_RegionRoutedThroughDoors)->Iterations(1)->Unit(benchmark::kMillisecond);

// A goal in the vault: the region graph answers at once; a search without it
// (ours or the plain one) takes every tile of the house first.
void BM_UnreachableGoal256(benchmark::State& state) {
    const std::vector<Query> queries = Queries(TheHouse().map, 100, 14, [](const Query& q) {
        const int32_t from = TheHouse().map.region(q.x0, q.y0);
        return TheHouse().map.region(q.x1, q.y1) == House::kVaultRegion && from >= 0 && from != House::kVaultRegion;
    });
    Tally unrouted;
    for (const Query& q : queries) {
        unrouted.Time([&](uint64_t* expansions) {
            const uint64_t before = HouseFinder().expansions();
            HouseFinder().SearchPath(q.x0, q.y0, q.x1, q.y1, nullptr, false, false);
            *expansions += HouseFinder().expansions() - before;
            return size_t{0};
        });
    }
    Compare(state, TheHouse().map, HouseFinder(), queries, false);
    state.counters["unrouted_p99_us"] = bench::Quantile(unrouted.micros, 0.99);
    state.counters["unrouted_exp"] = static_cast<double>(unrouted.expansions) / static_cast<double>(queries.size());
}
BENCHMARK(BM_UnreachableGoal256)->Iterations(1)->Unit(benchmark::kMillisecond);

// Six members standing together in the first room's corner are sent to the
// far corner of the house: six searches per order, timed together.
void BM_SixPartyMembersOrdered(benchmark::State& state) {
    const PathStep members[6] = {{40, 40}, {41, 40}, {42, 41}, {40, 42}, {41, 43}, {43, 42}};
    PathFinder& finder = HouseFinder();
    PlainAStar plain(TheHouse().map);
    Tally ours, theirs;
    for (auto _ : state) {
        for (int order = 0; order < 100; ++order) {
            ours.Time([&](uint64_t* expansions) {
                const uint64_t before = finder.expansions();
                size_t steps = 0;
                for (const PathStep& m : members) {
                    PathResult result = finder.FindPath(m.x, m.y, 240, 240, nullptr, false);
                    steps += result.path ? static_cast<size_t>(result.path->count()) : 0;
                }
                *expansions += finder.expansions() - before;
                return steps;
            });
            theirs.Time([&](uint64_t* expansions) {
                size_t steps = 0;
                std::vector<PathStep> path;
                for (const PathStep& m : members) {
                    plain.Search({m.x, m.y, 240, 240}, &path, expansions);
                    steps += path.size();
                }
                return steps;
            });
        }
    }
    ReportSpeedup(state, ours, theirs);
}
BENCHMARK(BM_SixPartyMembersOrdered)->Iterations(1)->Unit(benchmark::kMillisecond);

// Making the house's path finding: the grid and the route table of its 30
// doors (435 searches), against the plain A* searching the same pairs.
void BM_ComputeRoutes256With30Links(benchmark::State& state) {
    House& house = TheHouse();
    PathFinder finder(house.map);
    PlainAStar plain(house.map);
    Tally ours, theirs;
    uint64_t our_expansions = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            ours.Time([&](uint64_t*) {
                const uint64_t before = finder.expansions();
                finder.InitPathFinding(House::kRegionCount, house.links);
                our_expansions += finder.expansions() - before;
                return size_t{0};
            });
            theirs.Time([&](uint64_t* expansions) {
                std::vector<PathStep> path;
                for (size_t i = 0; i < house.links.size(); ++i) {
                    for (size_t j = i + 1; j < house.links.size(); ++j) {
                        const RegionLink& a = house.links[j];
                        const RegionLink& b = house.links[i];
                        plain.Search({a.x, a.y, b.x, b.y}, &path, expansions);
                    }
                }
                return size_t{0};
            });
        }
    }
    const double pairs = static_cast<double>(house.links.size() * (house.links.size() - 1) / 2);
    const double rounds = static_cast<double>(ours.micros.size());
    state.counters["links"] = static_cast<double>(finder.region_graph()->link_count());
    state.counters["ours_exp/pair"] = static_cast<double>(our_expansions) / pairs / rounds;
    state.counters["plain_exp/pair"] = static_cast<double>(theirs.expansions) / pairs / rounds;
    state.counters["ours_ms"] = bench::Quantile(ours.micros, 0.5) / 1000;
    state.counters["plain_ms"] = bench::Quantile(theirs.micros, 0.5) / 1000;
}
BENCHMARK(BM_ComputeRoutes256With30Links)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
