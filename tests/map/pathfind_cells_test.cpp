// The path finder over real map cells: the cells' flags, their line-of-sight
// grid's movement bits and their occupants answer the finder's questions as
// the map view answers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "harness/cellmap.h"
#include "path_checks.h"
#include "map/pathfind.h"

namespace {

using harness::CellMap;

// A room of 10 x 8 cells: a wall along the x-edges of column 5 for rows 0-5
// (with a post at its foot), a blocked cell, mud of cost 3 and a cell taken
// by somebody.
class PathFinderCellsTest : public ::testing::Test {
protected:
    PathFinderCellsTest() : map(10, 8) {
        for (int32_t y = 0; y <= 5; ++y) map.cell(5, y).flags |= kTileMoveWallX;
        map.cell(5, 6).flags |= kTileMovePost;
        map.cell(2, 6).flags |= kTileBlocked;
        for (int32_t x = 6; x <= 8; ++x) map.cell(x, 6).cost = 3;
        map.cell(3, 7).AddOccupant(reinterpret_cast<Entity*>(&someone));
        map.ComputeGrid();
    }
    int someone = 0;
    CellMap map;
};

TEST_F(PathFinderCellsTest, WallsBetweenCellsAreGoneAroundAtTheCheapestCost) {
    PathFinder finder(map);
    finder.InitPathFinding(0, {});
    for (auto [x0, y0, x1, y1] : {std::array{2, 2, 8, 2}, std::array{8, 0, 0, 0}, std::array{4, 5, 5, 5},
                                  std::array{0, 7, 9, 7}, std::array{9, 3, 1, 6}}) {
        SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " to " << x1 << "," << y1);
        PathResult result = finder.SearchPath(x0, y0, x1, y1, nullptr, false, false);
        ASSERT_EQ(result.code, kPathFound);
        EXPECT_EQ(result.path->step(0), (PathStep{x1, y1}));
        EXPECT_TRUE(path_checks::Walkable(map, x0, y0, *result.path));
        EXPECT_EQ(path_checks::PathCost(map, x0, y0, *result.path),
                  path_checks::Dijkstra(map, x0, y0)[static_cast<size_t>(x1 * map.Height() + y1)]);
        // Across the wall only below its end.
        PathStep previous{x0, y0};
        for (const PathStep& step : path_checks::WalkingOrder(*result.path)) {
            if ((previous.x < 5) != (step.x < 5)) {
                EXPECT_GE(std::min(previous.y, step.y), 6);
            }
            previous = step;
        }
    }
}

TEST_F(PathFinderCellsTest, ATakenCellIsPassedOnlyWhenOccupantsAreIgnored) {
    PathFinder finder(map);
    finder.InitPathFinding(0, {});
    // Around (3, 7) over (3, 6), or straight through it.
    PathResult around = finder.SearchPath(2, 7, 4, 7, nullptr, false, false);
    ASSERT_EQ(around.code, kPathFound);
    EXPECT_EQ(path_checks::PathCost(map, 2, 7, *around.path), 14);
    PathResult through = finder.SearchPath(2, 7, 4, 7, nullptr, true, false);
    ASSERT_EQ(through.code, kPathFound);
    EXPECT_EQ(path_checks::PathCost(map, 2, 7, *through.path), 10);
}

}  // namespace
