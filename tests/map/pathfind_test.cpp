#include "map/pathfind.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "harness/gridmap.h"
#include "house_map.h"
#include "map/location.h"
#include "path_checks.h"

namespace {

using harness::FakeCharacter;
using harness::GridMap;
using path_checks::PathCost;
using path_checks::Walkable;

constexpr uint32_t kMapAB = 0x41427879;  // "ABxy"
constexpr uint32_t kMapCD = 0x43447879;  // "CDxy": the same low half as "ABxy"

// A finder over `map` with its grid made and no regions.
struct Finder {
    explicit Finder(GridMap& map, int32_t region_count = 0, const std::vector<RegionLink>& links = {})
        : finder(map) {
        finder.InitPathFinding(region_count, links);
    }
    PathFinder finder;
};

PathStep End(const PathResult& result) { return result.path->step(0); }

TEST(PathFinderTest, StraightAndDiagonalStepsCostFiveAndSeven) {
    GridMap map(8, 8);
    Finder f(map);
    const struct {
        int32_t x1, y1;
        int64_t cost;
        int32_t count;
    } cases[] = {{4, 0, 20, 4}, {3, 3, 21, 3}, {0, 4, 20, 4}, {5, 2, 5 * 3 + 7 * 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1);
        PathResult result = f.finder.SearchPath(0, 0, c.x1, c.y1, nullptr, false, false);
        ASSERT_EQ(result.code, kPathFound);
        ASSERT_TRUE(result.path);
        EXPECT_EQ(result.path->count(), c.count);
        EXPECT_EQ(End(result), (PathStep{c.x1, c.y1}));
        EXPECT_EQ(PathCost(map, 0, 0, *result.path), c.cost);
        EXPECT_TRUE(Walkable(map, 0, 0, *result.path));
    }
}

TEST(PathFinderTest, TileCostsWeighTheSteps) {
    // The straight way through the 9s costs 2 * 45; around them costs 7+5+5+7.
    GridMap map = GridMap::FromRows({
        ".....",
        ".....",
        "..9..",
        ".....",
    });
    map.cost(1, 2) = 9;
    Finder f(map);
    PathResult result = f.finder.SearchPath(0, 2, 4, 2, nullptr, false, false);
    ASSERT_EQ(result.code, kPathFound);
    EXPECT_EQ(PathCost(map, 0, 2, *result.path), 7 + 5 + 5 + 7);
}

TEST(PathFinderTest, StartOnTheGoalNeedsNoPath) {
    GridMap map(4, 4);
    Finder f(map);
    for (bool regions : {false, true}) {
        PathResult result = f.finder.SearchPath(2, 2, 2, 2, nullptr, false, regions);
        EXPECT_EQ(result.code, kPathFound);
        EXPECT_FALSE(result.path);
    }
}

TEST(PathFinderTest, BlockedGoalLeadsToATileWithinThirtyOfIt) {
    GridMap map = GridMap::FromRows({
        "..........",
        "..........",
        "..........",
        "......###.",
        "......###.",
        "......###.",
    });
    Finder f(map);
    PathResult far = f.finder.SearchPath(0, 0, 7, 4, nullptr, false, true);
    ASSERT_EQ(far.code, kPathFound);
    ASSERT_TRUE(far.path);
    EXPECT_LE(StepDistance(End(far).x - 7, End(far).y - 4), 30);
    EXPECT_TRUE(Walkable(map, 0, 0, *far.path));
    // Within 30 already: the character stays.
    PathResult near = f.finder.SearchPath(2, 2, 7, 4, nullptr, false, true);
    EXPECT_EQ(near.code, kPathFound);
    EXPECT_FALSE(near.path);
}

TEST(PathFinderTest, GoalOffTheMapLeadsTowardsIt) {
    GridMap map(6, 6);
    Finder f(map);
    PathResult result = f.finder.SearchPath(0, 0, 9, 2, nullptr, false, true);
    ASSERT_EQ(result.code, kPathFound);
    ASSERT_TRUE(result.path);
    EXPECT_LE(StepDistance(End(result).x - 9, End(result).y - 2), 30);
    // Far beyond the map and beyond any band: nothing within six rings.
    EXPECT_EQ(f.finder.SearchPath(0, 0, 2000000000, -2000000000, nullptr, false, true).code, kNoPath);
}

TEST(PathFinderTest, WalledGoalGivesAPartialPathToTheCheapestTileOnTheNearestReachedRing) {
    // The goal (5, 3) sits in a closed box; ring 1 is the box, ring 2 is
    // reached, and of its tiles (3, 3) is the cheapest from (0, 3).
    GridMap map = GridMap::FromRows({
        "..........",
        "..........",
        "....###...",
        "....#.#...",
        "....###...",
        "..........",
        "..........",
    });
    Finder f(map);
    PathResult result = f.finder.SearchPath(0, 3, 5, 3, nullptr, false, false);
    EXPECT_EQ(result.code, kPartialPath);
    ASSERT_TRUE(result.path);
    EXPECT_EQ(End(result), (PathStep{3, 3}));
    EXPECT_TRUE(Walkable(map, 0, 3, *result.path));
}

TEST(PathFinderTest, OfEquallyCheapTilesOnTheRingTheFirstVisitedWins) {
    // Ring 2 around the goal (5, 3) is visited column by column, y from the
    // top, left before right: (3, 2) comes before (3, 4), both 17 away.
    GridMap map = GridMap::FromRows({
        "..........",
        "..........",
        "....###...",
        "...##.#...",
        "....###...",
        "..........",
        "..........",
    });
    Finder f(map);
    PathResult result = f.finder.SearchPath(0, 3, 5, 3, nullptr, false, false);
    EXPECT_EQ(result.code, kPartialPath);
    ASSERT_TRUE(result.path);
    EXPECT_EQ(End(result), (PathStep{3, 2}));
    EXPECT_EQ(PathCost(map, 0, 3, *result.path), 17);
}

// Searches that end without a path to walk, and how they answer.
TEST(PathFinderTest, SearchesThatLeaveNothingToWalkSayWhy) {
    const struct {
        const char* why;
        std::vector<std::string> rows;
        int32_t x0, y0, x1, y1;
        int32_t code;
    } cases[] = {
        {"the start is already the closest tile", {"#####", "#.#.#", "#####"}, 1, 1, 3, 1, kPartialPath},
        {"nothing reached within six rings",
         {"...#..............", "...#..............", "...#.............."},
         0,
         1,
         12,
         1,
         kNoPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GridMap map = GridMap::FromRows(c.rows);
        Finder f(map);
        PathResult result = f.finder.SearchPath(c.x0, c.y0, c.x1, c.y1, nullptr, false, false);
        EXPECT_EQ(result.code, c.code);
        EXPECT_FALSE(result.path);
    }
}

TEST(PathFinderTest, SearchesWithoutAGridOrFromOffTheMapFindNothing) {
    GridMap map(6, 6);
    PathFinder finder(map);
    EXPECT_EQ(finder.SearchPath(0, 0, 5, 5, nullptr, false, true).code, kNoPath);
    finder.InitPathFinding(0, {});
    EXPECT_EQ(finder.SearchPath(-1, 0, 3, 3, nullptr, false, true).code, kNoPath);
    EXPECT_EQ(finder.SearchPath(0, 6, 3, 3, nullptr, false, true).code, kNoPath);
    EXPECT_EQ(finder.SearchPath(0, 0, 3, 3, nullptr, false, true).code, kPathFound);
    finder.FreePathFinding();
    EXPECT_EQ(finder.SearchPath(0, 0, 5, 5, nullptr, false, true).code, kNoPath);
    EXPECT_EQ(finder.region_graph(), nullptr);
}

TEST(PathFinderTest, MapsWithoutTilesOrTooLargeGetNoGrid) {
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{PathFinder::kMaxMapSide + 1, 2}}) {
        GridMap map(width, height);
        PathFinder finder(map);
        finder.InitPathFinding(0, {});
        EXPECT_EQ(finder.SearchPath(0, 0, 40, 1, nullptr, false, true).code, kNoPath) << width << "x" << height;
    }
}

// Each search marks the records it touches with its own stamp; when the
// stamps run out they start over, and no record may keep an old search's
// mark into the new round.
TEST(PathFinderTest, MarksOfLongPastSearchesAreForgotten) {
    GridMap map = GridMap::FromRows({"...."});
    map.Occupy(2, 0, FakeCharacter(1));
    Finder f(map);
    // The first search bars the taken tile (2, 0).
    EXPECT_EQ(f.finder.SearchPath(0, 0, 3, 0, nullptr, false, false).code, kPartialPath);
    map.Occupy(2, 0, nullptr);
    // Searches that leave (2, 0) alone, until the stamps start over and the
    // next search has the first one's stamp again.
    for (int i = 0; i < 0xFE; ++i) f.finder.SearchPath(0, 0, 1, 0, nullptr, false, false);
    EXPECT_EQ(f.finder.SearchPath(0, 0, 3, 0, nullptr, false, false).code, kPathFound);
}

TEST(PathFinderTest, OccupiedTilesArePassedOnlyWhenOccupantsAreIgnored) {
    GridMap map = GridMap::FromRows({
        "#######",
        ".......",
        "#######",
    });
    map.Occupy(3, 1, FakeCharacter(1));
    Finder f(map);
    const Character* mover = FakeCharacter(0);
    PathResult through = f.finder.SearchPath(0, 1, 6, 1, mover, true, false);
    ASSERT_EQ(through.code, kPathFound);
    EXPECT_EQ(through.path->count(), 6);
    EXPECT_TRUE(Walkable(map, 0, 1, *through.path, mover, true));

    PathResult stopped = f.finder.SearchPath(0, 1, 6, 1, mover, false, false);
    EXPECT_EQ(stopped.code, kPartialPath);
    ASSERT_TRUE(stopped.path);
    EXPECT_EQ(End(stopped), (PathStep{2, 1}));
    // The mover's own tile never stops it.
    map.Occupy(3, 1, mover);
    EXPECT_EQ(f.finder.SearchPath(0, 1, 6, 1, mover, false, false).code, kPathFound);
}

TEST(PathFinderTest, DirectedWallsBlockOnlyTheirStep) {
    GridMap map = GridMap::FromRows({
        "#####",
        ".....",
        "#####",
    });
    map.AddWall(1, 1, 2, 1);
    Finder f(map);
    EXPECT_EQ(f.finder.SearchPath(0, 1, 4, 1, nullptr, false, false).code, kPartialPath);
    PathResult back = f.finder.SearchPath(4, 1, 0, 1, nullptr, false, false);
    EXPECT_EQ(back.code, kPathFound);
    EXPECT_TRUE(Walkable(map, 4, 1, *back.path));
}

// A corridor whose only way to the goal crosses the exit tile at (3, 1).
GridMap CorridorThroughAnExit(uint32_t crossed_map, int32_t crossed_entry) {
    GridMap map = GridMap::FromRows({
        "#######",
        ".......",
        "#######",
    });
    map.AddExit(3, 1, crossed_map, crossed_entry);
    return map;
}

TEST(PathFinderTest, PathsCrossAnExitOnlyOnTheWayToAnExitOfTheSameDestination) {
    const struct {
        const char* name;
        bool goal_is_exit;
        uint32_t goal_map;
        int32_t goal_entry;
        int32_t expected;
    } cases[] = {
        {"plain goal", false, 0, 0, kPartialPath},
        {"same map and entry", true, kMapAB, 2, kPathFound},
        {"same map, other entry", true, kMapAB, 3, kPartialPath},
        {"same entry, other map with the same low half", true, kMapCD, 2, kPartialPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridMap map = CorridorThroughAnExit(kMapAB, 2);
        if (c.goal_is_exit) map.AddExit(6, 1, c.goal_map, c.goal_entry);
        Finder f(map);
        PathResult result = f.finder.SearchPath(0, 1, 6, 1, nullptr, false, false);
        EXPECT_EQ(result.code, c.expected);
        if (c.expected == kPartialPath) {
            ASSERT_TRUE(result.path);
            EXPECT_EQ(End(result), (PathStep{2, 1}));
        }
    }
}

TEST(PathFinderTest, AnExitFlagWithoutARecordIsNeverCrossed) {
    GridMap map = CorridorThroughAnExit(kMapAB, 2);
    map.flags(5, 1) |= harness::kGridExit;  // flagged, no record
    map.AddExit(6, 1, kMapAB, 2);
    Finder f(map);
    PathResult result = f.finder.SearchPath(0, 1, 6, 1, nullptr, false, false);
    EXPECT_EQ(result.code, kPartialPath);
}

TEST(PathFinderTest, TheLastExitRecordOfATileCounts) {
    GridMap map = CorridorThroughAnExit(kMapAB, 2);
    map.AddExit(6, 1, kMapAB, 9);
    map.AddExit(6, 1, kMapAB, 2);  // the goal's key is the later record
    Finder f(map);
    EXPECT_EQ(f.finder.SearchPath(0, 1, 6, 1, nullptr, false, false).code, kPathFound);
}

TEST(PathFinderTest, AroundStopsAtTheFirstTileInTheBand) {
    GridMap map(20, 5);
    Finder f(map);
    PathResult result = f.finder.SearchPathAround(0, 2, 12, 2, 2, 3, nullptr, false, false);
    ASSERT_EQ(result.code, kPathFound);
    const int64_t distance = StepDistance(End(result).x - 12, End(result).y - 2);
    EXPECT_GE(distance, 10);
    EXPECT_LE(distance, 15);
    EXPECT_EQ(End(result), (PathStep{9, 2}));
    // Already in the band: nothing to walk.
    PathResult there = f.finder.SearchPathAround(10, 2, 12, 2, 2, 3, nullptr, false, false);
    EXPECT_EQ(there.code, kPathFound);
    EXPECT_FALSE(there.path);
    // Too close is outside the band too: the search walks away to it.
    PathResult back = f.finder.SearchPathAround(12, 2, 12, 2, 1, 1, nullptr, false, false);
    ASSERT_EQ(back.code, kPathFound);
    EXPECT_EQ(back.path->count(), 1);
}

TEST(PathFinderTest, ToALocationEndsInsideItsArea) {
    GridMap map = GridMap::FromRows({
        "..........",
        "..######..",
        "..#....#..",
        "..#.......",
        "..######..",
    });
    Finder f(map);
    const RectLocation room(1, 0, 3, 2, 4, 2);  // the room's inside, 3..6 x 2..3
    const CircleLocation corner(2, 0, 8, 0, 1);
    const PointLocation spot(3, 0, 5, 3);
    for (const Location* location : {static_cast<const Location*>(&room), static_cast<const Location*>(&corner),
                                     static_cast<const Location*>(&spot)}) {
        SCOPED_TRACE(location->id());
        PathResult result = f.finder.FindPathToLocation(0, 0, *location, nullptr, false);
        ASSERT_EQ(result.code, kPathFound);
        EXPECT_TRUE(location->Contains(End(result).x, End(result).y));
        EXPECT_TRUE(Walkable(map, 0, 0, *result.path));
    }
    PathResult inside = f.finder.FindPathToLocation(4, 3, room, nullptr, false);
    EXPECT_EQ(inside.code, kPathFound);
    EXPECT_FALSE(inside.path);
    // A spot in the wall: the closest tile around it.
    PathResult walled = f.finder.FindPathToLocation(0, 0, PointLocation(4, 0, 2, 1), nullptr, false);
    EXPECT_EQ(walled.code, kPartialPath);
    ASSERT_TRUE(walled.path);
    EXPECT_EQ(End(walled), (PathStep{1, 0}));
}

TEST(PathFinderTest, ToAFixtureEndsOnATileItCovers) {
    GridMap map(10, 10);
    Finder f(map);
    // A fixture at (6, 6) reached only from its west side.
    const TileTest covers = [](int32_t x, int32_t y) { return x == 5 && y >= 5 && y <= 7; };
    PathResult result = f.finder.FindPathToDmi(9, 9, covers, 6, 6, nullptr, false);
    ASSERT_EQ(result.code, kPathFound);
    EXPECT_TRUE(covers(End(result).x, End(result).y));
    // An area nobody can stand in: the closest tile around the fixture.
    const TileTest nowhere = [](int32_t, int32_t) { return false; };
    PathResult fallback = f.finder.FindPathToDmi(0, 0, nowhere, 6, 6, nullptr, false);
    EXPECT_EQ(fallback.code, kPartialPath);
    ASSERT_TRUE(fallback.path);
    EXPECT_EQ(StepDistance(End(fallback).x - 6, End(fallback).y - 6), 7);
}

TEST(PathFinderTest, EvadingIsNeverComputed) {
    GridMap map(4, 4);
    Finder f(map);
    PathResult result = f.finder.FindEvadingPath(FakeCharacter(0));
    EXPECT_EQ(result.code, kNoPath);
    EXPECT_FALSE(result.path);
}

std::vector<PathStep> Steps(const PathResult& result) { return result.path ? result.path->steps() : std::vector<PathStep>{}; }

TEST(PathFinderTest, EqualRoutesAreSettledTheSameWayEveryTime) {
    // Around the pillar, above and below cost the same.
    GridMap map = GridMap::FromRows({
        ".......",
        ".......",
        "...#...",
        ".......",
        ".......",
    });
    Finder first(map);
    const std::vector<PathStep> once = Steps(first.finder.SearchPath(0, 2, 6, 2, nullptr, false, false));
    ASSERT_FALSE(once.empty());
    // The same search again, after other searches, and on a new finder.
    first.finder.SearchPath(6, 4, 0, 0, nullptr, false, false);
    first.finder.SearchPath(0, 0, 6, 4, nullptr, false, false);
    EXPECT_EQ(Steps(first.finder.SearchPath(0, 2, 6, 2, nullptr, false, false)), once);
    Finder second(map);
    EXPECT_EQ(Steps(second.finder.SearchPath(0, 2, 6, 2, nullptr, false, false)), once);
    // Which of the two it is follows from the fixed rules: the neighbour
    // order alternating per expanded node, and of equal keys the one queued
    // last first. A change of either shows here.
    EXPECT_EQ(once, (std::vector<PathStep>{{6, 2}, {5, 2}, {4, 3}, {3, 3}, {2, 2}, {1, 2}}));
}

// A tile still open is reached again from another tile at the same cost:
// it keeps the way it was first reached by, so that of two equally cheap
// routes the one found first stays. Reopening it at equal cost would give
// the other route here.
TEST(PathFinderTest, AnOpenTileReachedAgainAtEqualCostKeepsItsFirstWay) {
    const struct {
        const char* what;
        std::vector<std::string> rows;
        int32_t weight;
        PathStep start, goal;
        std::vector<PathStep> steps;  // from the goal back
    } cases[] = {
        // (1, 2) is reached from (2, 1) for 10 + 14, then from (1, 1) for 14 + 10.
        {"dearer tiles", {"...", "222", ".2."}, 1, {2, 0}, {1, 2}, {{1, 2}, {2, 1}}},
        // Without an estimate, (1, 2) is reached from (0, 1) for 5 + 7, then from (1, 1) for 7 + 5.
        {"open ground, no estimate", {".....", ".....", ".....", ".....", "....."}, 0, {0, 0}, {1, 2},
         {{1, 2}, {0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridMap map = GridMap::FromRows(c.rows);
        map.SetWeight(c.weight);
        Finder f(map);
        PathResult result = f.finder.SearchPath(c.start.x, c.start.y, c.goal.x, c.goal.y, nullptr, false, false);
        ASSERT_EQ(result.code, kPathFound);
        EXPECT_EQ(Steps(result), c.steps);
    }
}

TEST(PathFinderTest, OpenGroundIsSearchedAlongTheWayNotAcrossIt) {
    // Every tile between start and goal lies on some cheapest route; the
    // search still takes few more nodes than the path has steps.
    GridMap map(64, 64);
    Finder f(map);
    const uint64_t before = f.finder.expansions();
    PathResult result = f.finder.SearchPath(0, 0, 63, 40, nullptr, false, false);
    ASSERT_EQ(result.code, kPathFound);
    EXPECT_LE(f.finder.expansions() - before, uint64_t(2 * result.path->count() + 2));
}

// A goal no step can reach: its band and nearest rings taken by a pack
// ('P', with a pocket the pack closes in) or rock. The search ends on the
// fall-back's tile as a search of the whole field would, without searching
// the whole field: once no node it could still take would change that
// tile, or at once when no ring holds a tile it may reach.
TEST(PathFinderTest, ASearchThatCannotReachItsGoalStopsOnceItsFallBackIsSettled) {
    const struct {
        const char* scene;
        std::vector<std::string> rows;
        int32_t code;
        PathStep end;
        uint64_t most_nodes;
    } cases[] = {
        {"a pack round the goal",
         {"..............................",
          "..............................",
          "......................PPPPP...",
          "......................PPPPP...",
          "......................P.GPP...",
          "......................PPPPP...",
          "......................PPPPP...",
          "..............................",
          ".............................."},
         kPartialPath, {21, 4}, 90},
        {"rock round the goal",
         {"..........#############.......",
          "..........#############.......",
          "..........#############.......",
          "..........#############.......",
          "..........######G######.......",
          "..........#############.......",
          "..........#############.......",
          "..........#############.......",
          "..........#############.......",
          "..........#############.......",
          "..........#############.......",
          "..............................",
          ".............................."},
         kNoPath, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        GridMap map = GridMap::FromRows(c.rows);
        PathStep goal{};
        for (int32_t y = 0; y < map.Height(); ++y) {
            for (int32_t x = 0; x < map.Width(); ++x) {
                const char tile = c.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                if (tile == 'P') map.Occupy(x, y, FakeCharacter(1));
                if (tile == 'G') goal = {x, y};
            }
        }
        Finder f(map);
        const uint64_t before = f.finder.expansions();
        PathResult result = f.finder.FindPathAround(2, 4, goal.x, goal.y, 1, 1, FakeCharacter(0), false);
        EXPECT_LE(f.finder.expansions() - before, c.most_nodes);
        ASSERT_EQ(result.code, c.code);
        if (c.code == kNoPath) continue;
        ASSERT_TRUE(result.path);
        EXPECT_EQ(End(result), c.end);
        EXPECT_EQ(PathCost(map, 2, 4, *result.path), 5 * (c.end.x - 2));
    }
}

// A pack ('P', all one character) round a goal, and a mover ('M') among
// it: walled in beyond the fall-back's rings, walled in on its second
// ring, or one of the pack, whom the others' tiles do not stop. The search
// knows who stands where from its own records: it asks the map nothing.
TEST(PathFinderTest, ASearchKnowsWhoStandsInItsWayWithoutAskingTheMap) {
    const std::vector<std::string> beyond = {
        "PPPPPPPPPPPPPPPPP", "PPPPPPPPPPPPPPPPP", "PPPPPPPPPPPPPPPPP",
        "PPPPPPPPPPPPPPPPP", "PPPPGPPPPPPPPPMPP", "PPPPPPPPPPPPPPPPP",
        "PPPPPPPPPPPPPPPPP", "PPPPPPPPPPPPPPPPP", "PPPPPPPPPPPPPPPPP"};
    const std::vector<std::string> second_ring = {
        "..........", ".PPPPPPP..", ".PPPPPPP..", ".PPPPPPP..", ".PPPGPMP..",
        ".PPPPPPP..", ".PPPPPPP..", ".PPPPPPP..", ".........."};
    const struct {
        const char* scene;
        const std::vector<std::string>& rows;
        const Character* mover;
        int32_t code;
    } cases[] = {
        {"walled in beyond the rings", beyond, FakeCharacter(0), kNoPath},
        {"walled in on the second ring", second_ring, FakeCharacter(0), kPartialPath},
        {"one of the pack", beyond, FakeCharacter(1), kPathFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        GridMap map = GridMap::FromRows(c.rows);
        PathStep goal{}, start{};
        for (int32_t y = 0; y < map.Height(); ++y) {
            for (int32_t x = 0; x < map.Width(); ++x) {
                const char tile = c.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                if (tile == 'P') map.Occupy(x, y, FakeCharacter(1));
                if (tile == 'G') goal = {x, y};
                if (tile == 'M') start = {x, y};
            }
        }
        Finder f(map);
        const int32_t before = map.occupant_questions();
        PathResult result = f.finder.FindPathAround(start.x, start.y, goal.x, goal.y, 1, 1, c.mover, false);
        EXPECT_EQ(map.occupant_questions() - before, 0);
        ASSERT_EQ(result.code, c.code);
        EXPECT_EQ(result.path != nullptr, c.code == kPathFound);
        if (result.path) {
            EXPECT_EQ(PathCost(map, start.x, start.y, *result.path), 5 * (start.x - goal.x - 1));
        }
    }
}

// Random maps of costs 1-9 and a few dearer tiles, blocked tiles and
// one-way walls, searched between random tiles.
GridMap RandomMap(std::mt19937& random, int32_t width, int32_t height, int blocked_percent = 30) {
    GridMap map(width, height);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            const int p = percent(random);
            if (p < blocked_percent) {
                map.flags(x, y) |= harness::kGridBlocked;
            } else if (p < blocked_percent + 28) {
                map.cost(x, y) = static_cast<uint8_t>(1 + random() % 9);
            } else if (p < blocked_percent + 30) {
                map.cost(x, y) = static_cast<uint8_t>(200 + random() % 56);
            }
        }
    }
    // Whole walls across the map cut it into parts no way joins.
    for (int i = static_cast<int>(random() % 3); i > 0; --i) {
        if (random() % 2) {
            const int32_t x = static_cast<int32_t>(random() % width);
            for (int32_t y = 0; y < height; ++y) map.flags(x, y) |= harness::kGridBlocked;
        } else {
            const int32_t y = static_cast<int32_t>(random() % height);
            for (int32_t x = 0; x < width; ++x) map.flags(x, y) |= harness::kGridBlocked;
        }
    }
    for (int i = 0; i < width * height / 20; ++i) {
        const int32_t x = static_cast<int32_t>(random() % width);
        const int32_t y = static_cast<int32_t>(random() % height);
        const StepDirection& d = kStepDirections[random() % 8];
        map.AddWall(x, y, x + d.dx, y + d.dy);
    }
    return map;
}

// The tiles of the nearest ring around the goal that holds a reachable tile,
// and the least cost among them; -1 and unreachable when none within six.
std::pair<int32_t, int64_t> NearestReachedRing(const GridMap& map, const std::vector<int64_t>& cost, int32_t gx,
                                                int32_t gy) {
    const int32_t h = map.Height();
    for (int32_t r = 1; r <= PathFinder::kFallbackRings; ++r) {
        int64_t best = path_checks::kUnreachable;
        for (int32_t x = gx - r; x <= gx + r; ++x) {
            for (int32_t y = gy - r; y <= gy + r; ++y) {
                if (std::max(std::abs(x - gx), std::abs(y - gy)) != r) continue;
                if (x < 0 || y < 0 || x >= map.Width() || y >= h) continue;
                best = std::min(best, cost[static_cast<size_t>(x * h + y)]);
            }
        }
        if (best != path_checks::kUnreachable) return {r, best};
    }
    return {-1, path_checks::kUnreachable};
}

TEST(PathFinderPropertyTest, CheapestWalkableGaplessPathsAsDijkstraFinds) {
    std::mt19937 random(20240611);
    int reached = 0;
    int fell_back = 0;
    int nothing = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int32_t width = 8 + static_cast<int32_t>(random() % 40);
        const int32_t height = 8 + static_cast<int32_t>(random() % 40);
        GridMap map = RandomMap(random, width, height);
        Finder f(map);
        for (int pair = 0; pair < 10; ++pair) {
            const int32_t x0 = static_cast<int32_t>(random() % width), y0 = static_cast<int32_t>(random() % height);
            const int32_t x1 = static_cast<int32_t>(random() % width), y1 = static_cast<int32_t>(random() % height);
            if ((x0 == x1 && y0 == y1) || map.BlocksMove(nullptr, x1, y1) || map.BlocksMove(nullptr, x0, y0)) continue;
            SCOPED_TRACE(testing::Message() << "trial " << trial << ": (" << x0 << "," << y0 << ") to (" << x1 << ","
                                            << y1 << ")");
            const std::vector<int64_t> cost = path_checks::Dijkstra(map, x0, y0);
            PathResult result = f.finder.SearchPath(x0, y0, x1, y1, nullptr, false, false);
            if (result.path) {
                ASSERT_TRUE(Walkable(map, x0, y0, *result.path));
            }
            const int64_t best = cost[static_cast<size_t>(x1 * height + y1)];
            if (best != path_checks::kUnreachable) {
                ++reached;
                ASSERT_EQ(result.code, kPathFound);
                ASSERT_EQ(End(result), (PathStep{x1, y1}));
                EXPECT_EQ(PathCost(map, x0, y0, *result.path), best);
                continue;
            }
            const auto [ring, ring_best] = NearestReachedRing(map, cost, x1, y1);
            if (ring < 0) {
                ++nothing;
                EXPECT_EQ(result.code, kNoPath);
                continue;
            }
            ++fell_back;
            ASSERT_EQ(result.code, kPartialPath);
            const PathStep end = result.path ? End(result) : PathStep{x0, y0};
            EXPECT_EQ(std::max(std::abs(end.x - x1), std::abs(end.y - y1)), ring);
            EXPECT_EQ(result.path ? PathCost(map, x0, y0, *result.path) : 0, ring_best);
        }
    }
    EXPECT_GT(reached, 150);
    EXPECT_GT(fell_back, 10);
    EXPECT_GT(nothing, 10);
}

TEST(PathFinderPropertyTest, HeavierHeuristicsStillGiveWalkableGaplessPaths) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        GridMap map = RandomMap(random, 32, 32);
        map.SetWeight(1 + static_cast<int32_t>(random() % 40));
        Finder f(map);
        for (int pair = 0; pair < 10; ++pair) {
            const int32_t x0 = static_cast<int32_t>(random() % 32), y0 = static_cast<int32_t>(random() % 32);
            const int32_t x1 = static_cast<int32_t>(random() % 32), y1 = static_cast<int32_t>(random() % 32);
            if (map.BlocksMove(nullptr, x0, y0) || map.BlocksMove(nullptr, x1, y1)) continue;
            const std::vector<int64_t> cost = path_checks::Dijkstra(map, x0, y0);
            PathResult result = f.finder.SearchPath(x0, y0, x1, y1, nullptr, false, false);
            if (result.path) {
                EXPECT_TRUE(Walkable(map, x0, y0, *result.path));
            }
            const bool reachable = cost[static_cast<size_t>(x1 * 32 + y1)] != path_checks::kUnreachable;
            EXPECT_EQ(result.code == kPathFound, reachable);
            if (reachable && result.path) {
                EXPECT_GE(PathCost(map, x0, y0, *result.path), cost[static_cast<size_t>(x1 * 32 + y1)]);
            }
        }
    }
}


// The house, its path finding made.
struct House {
    House() : map(house_map::Make()), finder(map) {
        finder.InitPathFinding(house_map::kRegionCount, house_map::Links());
    }
    bool Passes(const PathResult& result, int32_t x, int32_t y) const {
        if (!result.path) return false;
        for (const PathStep& step : result.path->steps()) {
            if (step == PathStep{x, y}) return true;
        }
        return false;
    }
    GridMap map;
    PathFinder finder;
};

TEST(PathFinderRegionsTest, GoesFromRoomToRoomThroughTheirDoor) {
    House house;
    PathResult result = house.finder.FindPath(2, 2, 10, 2, nullptr, false);
    ASSERT_EQ(result.code, kPathFound);
    EXPECT_EQ(End(result), (PathStep{10, 2}));
    EXPECT_TRUE(house.Passes(result, 6, 2));
    EXPECT_TRUE(Walkable(house.map, 2, 2, *result.path));
}

TEST(PathFinderRegionsTest, AShutDoorIsNotUsedAndLeavesNoGap) {
    House house;
    // The cellar's only door is shut: no way, rather than a way that jumps.
    PathResult shut = house.finder.FindPath(2, 2, 7, 9, nullptr, false);
    EXPECT_EQ(shut.code, kNoPath);
    EXPECT_FALSE(shut.path);
    // Opened after the map was loaded.
    house.map.flags(7, 7) = 0;
    PathResult open = house.finder.FindPath(2, 2, 7, 9, nullptr, false);
    ASSERT_EQ(open.code, kPathFound);
    EXPECT_EQ(End(open), (PathStep{7, 9}));
    EXPECT_TRUE(house.Passes(open, 7, 7));
    EXPECT_TRUE(house.Passes(open, 3, 4));
    EXPECT_TRUE(Walkable(house.map, 2, 2, *open.path));
}

TEST(PathFinderRegionsTest, AWalledOffRegionIsAnsweredWithoutSearching) {
    House house;
    const uint64_t before = house.finder.expansions();
    PathResult result = house.finder.FindPath(2, 2, 8, 11, nullptr, false);
    EXPECT_EQ(result.code, kNoPath);
    EXPECT_FALSE(result.path);
    EXPECT_EQ(house.finder.expansions(), before);
}

TEST(PathFinderRegionsTest, AShutDoorWithTheBestEstimateIsPassedOverForAnOpenOne) {
    House house;
    // From room 1 into the hall door C is nearest; shut, the way goes
    // through doors A and B.
    house.map.flags(11, 4) |= harness::kGridBlocked;
    PathResult result = house.finder.FindPath(12, 2, 12, 6, nullptr, false);
    ASSERT_EQ(result.code, kPathFound);
    EXPECT_EQ(End(result), (PathStep{12, 6}));
    EXPECT_TRUE(house.Passes(result, 6, 2));
    EXPECT_TRUE(house.Passes(result, 3, 4));
    EXPECT_FALSE(house.Passes(result, 11, 4));
    EXPECT_TRUE(Walkable(house.map, 12, 2, *result.path));
}

TEST(PathFinderRegionsTest, AnOccupiedDoorIsPassedOnlyWhenOccupantsAreIgnored) {
    House house;
    house.map.Occupy(6, 2, FakeCharacter(1));
    PathResult around = house.finder.FindPath(2, 2, 10, 2, FakeCharacter(0), false);
    ASSERT_EQ(around.code, kPathFound);
    EXPECT_TRUE(house.Passes(around, 3, 4));
    EXPECT_TRUE(house.Passes(around, 11, 4));
    EXPECT_TRUE(Walkable(house.map, 2, 2, *around.path, FakeCharacter(0)));
    PathResult through = house.finder.FindPath(2, 2, 10, 2, FakeCharacter(0), true);
    ASSERT_EQ(through.code, kPathFound);
    EXPECT_TRUE(house.Passes(through, 6, 2));
}

TEST(PathFinderRegionsTest, AroundAGoalInAnotherRoom) {
    House house;
    PathResult result = house.finder.FindPathAround(2, 2, 12, 2, 1, 2, nullptr, false);
    ASSERT_EQ(result.code, kPathFound);
    const int64_t distance = StepDistance(End(result).x - 12, End(result).y - 2);
    EXPECT_GE(distance, 5);
    EXPECT_LE(distance, 10);
    EXPECT_TRUE(house.Passes(result, 6, 2));
    EXPECT_TRUE(Walkable(house.map, 2, 2, *result.path));
}

TEST(PathFinderRegionsTest, RoutedPathsReachEveryRoomWithoutGaps) {
    House house;
    house.map.flags(7, 7) = 0;
    std::mt19937 random(3);
    for (int32_t x = 0; x < house.map.Width(); ++x) {
        for (int32_t y = 0; y < 10; ++y) {
            if (house.map.region(x, y) >= 0 && random() % 3 == 0) house.map.cost(x, y) = 1 + random() % 5;
        }
    }
    house.finder.InitPathFinding(house_map::kRegionCount, house_map::Links());
    std::vector<PathStep> tiles;
    for (int32_t x = 0; x < house.map.Width(); ++x) {
        for (int32_t y = 0; y < 10; ++y) {
            if (house.map.region(x, y) >= 0) tiles.push_back({x, y});
        }
    }
    int routed = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const PathStep from = tiles[random() % tiles.size()];
        const PathStep to = tiles[random() % tiles.size()];
        if (from == to) continue;
        SCOPED_TRACE(testing::Message() << "(" << from.x << "," << from.y << ") to (" << to.x << "," << to.y << ")");
        routed += house.map.region(from.x, from.y) != house.map.region(to.x, to.y);
        PathResult result = house.finder.FindPath(from.x, from.y, to.x, to.y, nullptr, false);
        ASSERT_EQ(result.code, kPathFound);
        EXPECT_EQ(End(result), to);
        EXPECT_TRUE(Walkable(house.map, from.x, from.y, *result.path));
        const int64_t cheapest = path_checks::Dijkstra(house.map, from.x, from.y)[static_cast<size_t>(to.x * house.map.Height() + to.y)];
        EXPECT_GE(PathCost(house.map, from.x, from.y, *result.path), cheapest);
    }
    EXPECT_GT(routed, 200);
}

}  // namespace
