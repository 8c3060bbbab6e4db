// The path finder against the reference finder (the finder as it was before
// its step masks followed the map): the same searches on the same maps give
// the same result code and the same steps, on the benchmark maps, on random
// houses whose doors open and close, whose occupants move and whose exits
// come and go between searches, and into crowds. A search that reaches its
// goal expands the same nodes as the reference; one that cannot reach it
// may stop as soon as the tile it falls back to is settled, and never
// expands more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "frozen_pathfind.h"
#include "harness/gridmap.h"
#include "harness/pathmaps.h"
#include "map/location.h"
#include "map/pathfind.h"

namespace {

using harness::FakeCharacter;
using harness::GridMap;

// Both finders over one map, made together.
struct Finders {
    Finders(GridMap& map, int32_t region_count, const std::vector<RegionLink>& links) : now(map), then(map) {
        now.InitPathFinding(region_count, links);
        then.InitPathFinding(region_count, links);
    }
    PathFinder now;
    frozen_paths::PathFinder then;
};

std::string Describe(const PathResult& result) {
    std::string text = "code " + std::to_string(result.code) + ":";
    if (!result.path) return text + " no path";
    for (int32_t k = result.path->count() - 1; k >= 0; --k) {
        const PathStep& step = result.path->step(k);
        text += " " + std::to_string(step.x) + "," + std::to_string(step.y);
    }
    return text;
}

// Nodes expanded by each finder.
struct Taken {
    uint64_t now = 0;
    uint64_t then = 0;
};

// Runs `search` with both finders and compares what they found and how many
// nodes they took to find it; adds those to `taken` when given.
template <typename Search>
void ExpectSame(Finders& finders, const Search& search, Taken* taken = nullptr) {
    const uint64_t now_before = finders.now.expansions();
    const uint64_t then_before = finders.then.expansions();
    const PathResult now = search(finders.now);
    const PathResult then = search(finders.then);
    ASSERT_EQ(Describe(now), Describe(then));
    const uint64_t now_taken = finders.now.expansions() - now_before;
    const uint64_t then_taken = finders.then.expansions() - then_before;
    if (then.code == kPathFound) {
        ASSERT_EQ(now_taken, then_taken);
    } else {
        ASSERT_LE(now_taken, then_taken);
    }
    if (taken) {
        taken->now += now_taken;
        taken->then += then_taken;
    }
}

bool Open(const GridMap& map, int32_t x, int32_t y) { return map.BlocksMove(nullptr, x, y) == 0; }

PathStep RandomOpenTile(const GridMap& map, std::mt19937& random) {
    for (;;) {
        const PathStep tile{static_cast<int32_t>(random() % map.Width()), static_cast<int32_t>(random() % map.Height())};
        if (Open(map, tile.x, tile.y)) return tile;
    }
}

struct BenchMap {
    const char* name;
    GridMap map;
    int32_t region_count;
    std::vector<RegionLink> links;
};

TEST(PathFinderIdentityTest, TheBenchmarkMapsGiveTheReferencePaths) {
    harness::House house;
    std::vector<BenchMap> maps;
    maps.push_back({"open 128", harness::OpenField(128), 0, {}});
    maps.push_back({"open 256", harness::OpenField(256), 0, {}});
    maps.push_back({"rough 256", harness::RoughField(256), 0, {}});
    maps.push_back({"maze 129", harness::Maze(129), 0, {}});
    maps.push_back({"maze 257", harness::Maze(257), 0, {}});
    maps.push_back({"house", house.map, harness::House::kRegionCount, house.links});
    for (BenchMap& bench : maps) {
        SCOPED_TRACE(bench.name);
        Finders finders(bench.map, bench.region_count, bench.links);
        std::mt19937 random(77);
        for (int query = 0; query < 60; ++query) {
            const PathStep from = RandomOpenTile(bench.map, random);
            const PathStep to = RandomOpenTile(bench.map, random);
            SCOPED_TRACE(testing::Message() << from.x << "," << from.y << " to " << to.x << "," << to.y);
            ExpectSame(finders, [&](auto& finder) { return finder.FindPath(from.x, from.y, to.x, to.y, nullptr, false); });
            ExpectSame(finders, [&](auto& finder) {
                return finder.FindPathAround(from.x, from.y, to.x, to.y, 2, 4, nullptr, true);
            });
        }
    }
}

// Rough ground and mazes of many sides (each side seeds its own map), with
// the heuristic's weight changing from map to map: searches of every length
// over open lists of every size.
TEST(PathFinderIdentityTest, ManySeededRoughFieldsAndMazesGiveTheReferencePaths) {
    for (int32_t side = 40; side < 104; side += 2) {
        for (GridMap map : {harness::RoughField(side), harness::Maze(side + 1)}) {
            SCOPED_TRACE(testing::Message() << "side " << map.Width());
            map.SetWeight(side % 3);
            Finders finders(map, 0, {});
            std::mt19937 random(static_cast<uint32_t>(side));
            for (int query = 0; query < 12; ++query) {
                const PathStep from = RandomOpenTile(map, random);
                const PathStep to = RandomOpenTile(map, random);
                SCOPED_TRACE(testing::Message() << from.x << "," << from.y << " to " << to.x << "," << to.y);
                ExpectSame(finders, [&](auto& finder) { return finder.FindPath(from.x, from.y, to.x, to.y, nullptr, false); });
                ExpectSame(finders, [&](auto& finder) {
                    return finder.FindPathAround(from.x, from.y, to.x, to.y, 1, 3, nullptr, true);
                });
            }
        }
    }
}

// A random house: a grid of rooms (one region each) in rock with rough
// floors, furniture, one-way walls and exits, a door in most walls between
// two rooms, and characters standing about.
class RandomHouse {
public:
    static constexpr int32_t kRoomSide = 8;
    static constexpr int32_t kColumns = 5;
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kRegionCount = kColumns * kRows;
    static constexpr int kCharacters = 10;

    explicit RandomHouse(uint32_t seed) : map(kColumns * kRoomSide + 1, kRows * kRoomSide + 1), random_(seed) {
        for (int32_t x = 0; x < map.Width(); ++x) {
            for (int32_t y = 0; y < map.Height(); ++y) Furnish(x, y);
        }
        for (int32_t row = 0; row < kRows; ++row) {
            for (int32_t column = 0; column < kColumns; ++column) {
                const int32_t room = row * kColumns + column;
                if (column + 1 < kColumns && Roll(85))
                    AddDoor((column + 1) * kRoomSide, row * kRoomSide + 1 + Below(kRoomSide - 1), room, room + 1);
                if (row + 1 < kRows && Roll(85))
                    AddDoor(column * kRoomSide + 1 + Below(kRoomSide - 1), (row + 1) * kRoomSide, room, room + kColumns);
            }
        }
        for (int wall = 0; wall < 30; ++wall) {
            const PathStep at = RandomTile();
            const StepDirection& d = kStepDirections[Below(kDirectionCount)];
            if (map.Width() > at.x + d.dx && at.x + d.dx >= 0 && map.Height() > at.y + d.dy && at.y + d.dy >= 0)
                map.AddWall(at.x, at.y, at.x + d.dx, at.y + d.dy);
        }
        for (int exit = 0; exit < 6; ++exit) {
            const PathStep at = RandomTile();
            map.AddExit(at.x, at.y, 100 + static_cast<uint32_t>(Below(2)), Below(2));
        }
        for (int id = 0; id < kCharacters; ++id) {
            standing_[id] = RandomTile();
            map.Occupy(standing_[id].x, standing_[id].y, FakeCharacter(id));
        }
    }

    // One change of the kind a game makes between two searches.
    void Change() {
        switch (Below(5)) {
            case 0:
            case 1: {  // a door opens or shuts
                if (links.empty()) return;
                const RegionLink& door = links[static_cast<size_t>(Below(static_cast<int32_t>(links.size())))];
                map.flags(door.x, door.y) ^= harness::kGridBlocked;
                return;
            }
            case 2: {  // someone walks
                const int id = Below(kCharacters);
                map.Occupy(standing_[id].x, standing_[id].y, nullptr);
                standing_[id] = RandomTile();
                map.Occupy(standing_[id].x, standing_[id].y, FakeCharacter(id));
                return;
            }
            case 3: {  // a rock appears or goes
                const PathStep at = RandomTile();
                map.flags(at.x, at.y) ^= harness::kGridBlocked;
                return;
            }
            default: {  // an exit flag comes or goes
                const PathStep at = RandomTile();
                map.flags(at.x, at.y) ^= harness::kGridExit;
                return;
            }
        }
    }

    PathStep RandomTile() { return {Below(map.Width()), Below(map.Height())}; }
    // One of the characters, or nobody.
    const Character* RandomMover() {
        const int id = Below(kCharacters + 1);
        return id == kCharacters ? nullptr : FakeCharacter(id);
    }
    PathStep Standing(const Character* mover, PathStep otherwise) const {
        for (int id = 0; id < kCharacters; ++id)
            if (FakeCharacter(id) == mover) return standing_[id];
        return otherwise;
    }
    int32_t Below(int32_t n) { return static_cast<int32_t>(random_() % static_cast<uint32_t>(n)); }
    bool Roll(int32_t percent) { return Below(100) < percent; }

    GridMap map;
    std::vector<RegionLink> links;

private:
    void Furnish(int32_t x, int32_t y) {
        if (x % kRoomSide == 0 || y % kRoomSide == 0) {
            map.flags(x, y) |= harness::kGridBlocked;
            return;
        }
        map.region(x, y) = (y / kRoomSide) * kColumns + x / kRoomSide;
        if (Roll(8)) map.flags(x, y) |= harness::kGridBlocked;
        if (Roll(15)) map.cost(x, y) = static_cast<uint8_t>(2 + Below(4));
    }

    void AddDoor(int32_t x, int32_t y, int32_t a, int32_t b) {
        links.push_back({x, y, a, b});
        map.flags(x, y) = Roll(70) ? 0 : harness::kGridBlocked;
    }

    std::mt19937 random_;
    PathStep standing_[kCharacters];
};

TEST(PathFinderIdentityTest, RandomHousesWithDoorsOpeningAndClosingGiveTheReferencePaths) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomHouse house(seed);
        house.map.SetWeight(static_cast<int32_t>(seed % 3));
        Finders finders(house.map, RandomHouse::kRegionCount, house.links);
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            for (int change = house.Below(4); change > 0; --change) house.Change();
            const Character* mover = house.RandomMover();
            const PathStep from = house.Standing(mover, house.RandomTile());
            const PathStep to = house.RandomTile();
            const bool ignore = house.Roll(30);
            const int32_t low = house.Below(3);
            const int32_t high = low + house.Below(4);
            const RectLocation area(1, 0, to.x, to.y, 1 + house.Below(3), 1 + house.Below(3));
            const TileTest covers = [&](int32_t x, int32_t y) { return std::abs(x - to.x) + std::abs(y - to.y) == 1; };
            switch (house.Below(5)) {
                case 0:
                    ExpectSame(finders, [&](auto& f) { return f.FindPath(from.x, from.y, to.x, to.y, mover, ignore); });
                    break;
                case 1:
                    ExpectSame(finders, [&](auto& f) {
                        return f.FindPathAround(from.x, from.y, to.x, to.y, low, high, mover, ignore);
                    });
                    break;
                case 2:
                    ExpectSame(finders,
                               [&](auto& f) { return f.SearchPath(from.x, from.y, to.x, to.y, mover, ignore, false); });
                    break;
                case 3:
                    ExpectSame(finders, [&](auto& f) { return f.FindPathToLocation(from.x, from.y, area, mover, ignore); });
                    break;
                default:
                    ExpectSame(finders,
                               [&](auto& f) { return f.FindPathToDmi(from.x, from.y, covers, to.x, to.y, mover, ignore); });
                    break;
            }
        }
    }
}

// A field of rocks and dearer ground with a crowd gathered round one
// character, as a pack round a hero: most tiles near it taken by the pack,
// the rest pockets the pack closes in, and a few of the pack's members and
// others farther off searching their way to it.
class Crowd {
public:
    static constexpr int kMovers = 10;

    explicit Crowd(uint32_t seed) : map(48, 40), random_(seed) {
        for (int32_t x = 0; x < map.Width(); ++x) {
            for (int32_t y = 0; y < map.Height(); ++y) {
                if (Roll(6)) map.flags(x, y) |= harness::kGridBlocked;
                if (Roll(10)) map.cost(x, y) = static_cast<uint8_t>(2 + Below(3));
            }
        }
        prey = {8 + Below(32), 8 + Below(24)};
        map.flags(prey.x, prey.y) = 0;
        map.Occupy(prey.x, prey.y, Prey());
        const int32_t radius = 1 + Below(4);
        for (int32_t x = prey.x - radius; x <= prey.x + radius; ++x) {
            for (int32_t y = prey.y - radius; y <= prey.y + radius; ++y) {
                if ((x != prey.x || y != prey.y) && Roll(85) && Open(map, x, y)) map.Occupy(x, y, Pack());
            }
        }
        for (int id = 0; id < kMovers; ++id) {
            const bool in_pack = id % 2 == 0;
            PathStep at{};
            do {
                at = in_pack ? PathStep{prey.x - radius - 1 + Below(2 * radius + 3), prey.y - radius - 1 + Below(2 * radius + 3)}
                             : PathStep{Below(map.Width()), Below(map.Height())};
            } while (!(at.x != prey.x || at.y != prey.y) || map.BlocksMove(nullptr, at.x, at.y) == 1);
            movers[id] = at;
            map.Occupy(at.x, at.y, harness::FakeCharacter(id));
        }
    }

    static const Character* Prey() { return harness::FakeCharacter(14); }
    static const Character* Pack() { return harness::FakeCharacter(15); }
    int32_t Below(int32_t n) { return static_cast<int32_t>(random_() % static_cast<uint32_t>(n)); }
    bool Roll(int32_t percent) { return Below(100) < percent; }

    GridMap map;
    PathStep prey{};
    PathStep movers[kMovers]{};

private:
    std::mt19937 random_;
};

// With the heuristic's weight the game uses (1), the searches that cannot
// reach the prey stop soon after the nearest tiles around it they can
// reach, where the reference searches the whole field; weights 0 and 2
// give the reference's paths too.
TEST(PathFinderIdentityTest, SearchesIntoACrowdGiveTheReferencePathsWithFarFewerNodes) {
    Taken taken;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Crowd crowd(seed);
        const int32_t weight = static_cast<int32_t>(seed % 4 == 0 ? 0 : seed % 4 == 1 ? 2 : 1);
        crowd.map.SetWeight(weight);
        Finders finders(crowd.map, 0, {});
        Taken* counted = weight == 1 ? &taken : nullptr;
        const PathStep to = crowd.prey;
        for (int id = 0; id < Crowd::kMovers; ++id) {
            const Character* mover = harness::FakeCharacter(id);
            const PathStep from = crowd.movers[id];
            SCOPED_TRACE(testing::Message() << "mover at " << from.x << "," << from.y);
            // A bite, a bow shot, the prey's own tile, and a walk through the pack.
            ExpectSame(finders, [&](auto& f) { return f.FindPathAround(from.x, from.y, to.x, to.y, 1, 1, mover, false); },
                       counted);
            ExpectSame(finders, [&](auto& f) { return f.FindPathAround(from.x, from.y, to.x, to.y, 2, 4, mover, false); },
                       counted);
            ExpectSame(finders, [&](auto& f) { return f.FindPath(from.x, from.y, to.x, to.y, mover, false); }, counted);
            ExpectSame(finders, [&](auto& f) { return f.FindPathAround(from.x, from.y, to.x, to.y, 1, 1, mover, true); },
                       counted);
        }
    }
    EXPECT_LT(taken.now * 4, taken.then);
}

}  // namespace
