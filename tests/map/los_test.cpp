#include "map/los.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sight_fixtures.h"
#include "map/tileflags.h"

namespace {

using sight::FlagMap;
using Cell = std::pair<int32_t, int32_t>;
using Step = std::pair<Cell, Cell>;  // from, to

// The steps between every cell of a 3 x 3 map and itself or a neighbour.
std::vector<Step> AllSteps() {
    std::vector<Step> steps;
    for (int32_t ax = 0; ax < 3; ++ax)
        for (int32_t ay = 0; ay < 3; ++ay)
            for (int32_t dx = -1; dx <= 1; ++dx)
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    const int32_t bx = ax + dx, by = ay + dy;
                    if (bx >= 0 && by >= 0 && bx < 3 && by < 3) steps.push_back({{ax, ay}, {bx, by}});
                }
    return steps;
}

// One flag on the centre cell (1, 1) of a 3 x 3 map, and every step it blocks.
struct WallCase {
    const char* name;
    uint32_t sight_flag;
    uint32_t move_flag;
    std::set<Step> blocked;
};

std::set<Step> BothWays(std::initializer_list<std::pair<Cell, Cell>> pairs) {
    std::set<Step> steps;
    for (const auto& [a, b] : pairs) {
        steps.insert({a, b});
        steps.insert({b, a});
    }
    return steps;
}

std::set<Step> Into(Cell cell) {
    std::set<Step> steps;
    for (const Step& step : AllSteps())
        if (step.second == cell) steps.insert(step);
    return steps;
}

const std::vector<WallCase>& WallCases() {
    // The x-edge of (1, 1) runs between its corners (1, 1) and (1, 2) (the
    // corners of cell (x, y) being (x .. x+1, y .. y+1)); its y-edge between
    // (1, 1) and (2, 1); the post stands on (1, 1). A straight step is
    // blocked by the wall it crosses; the diagonal through (0, 0) and (1, 1)
    // by any wall or post at the corner it passes; the other diagonals by
    // the post or a wall on the side of the smaller x and y.
    static const std::vector<WallCase> cases = {
        {"x-edge wall", kTileSightWallX, kTileMoveWallX,
         BothWays({{{0, 1}, {1, 1}}, {{0, 0}, {1, 1}}, {{0, 1}, {1, 2}}, {{0, 2}, {1, 1}}})},
        {"y-edge wall", kTileSightWallY, kTileMoveWallY,
         BothWays({{{1, 0}, {1, 1}}, {{0, 0}, {1, 1}}, {{1, 0}, {2, 1}}, {{2, 0}, {1, 1}}})},
        {"corner post", kTileSightPost, kTileMovePost, BothWays({{{0, 0}, {1, 1}}, {{1, 0}, {0, 1}}})},
        {"whole cell", kTileOpaque, kTileBlocked, Into({1, 1})},
    };
    return cases;
}

TEST(LosWallMaskTest, EachWallAndPostAgainstEveryDirection) {
    for (const WallCase& c : WallCases()) {
        for (const bool sight_kind : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (sight_kind ? " (sight)" : " (movement)"));
            FlagMap map(3, 3);
            map.At(1, 1) = sight_kind ? c.sight_flag : c.move_flag;
            LosGrid grid(map);
            grid.Init(3, 3);
            grid.ComputeAll();
            for (const Step& step : AllSteps()) {
                const auto [a, b] = step;
                SCOPED_TRACE(testing::Message() << "(" << a.first << "," << a.second << ") -> (" << b.first
                                                << "," << b.second << ")");
                const bool expected = c.blocked.count(step) > 0;
                const int32_t sx = b.first - a.first, sy = b.second - a.second;
                const uint32_t word = grid.Word(b.first, b.second);
                const uint32_t own_bit = sight_kind ? LosSightBit(sx, sy) : LosMoveBit(sx, sy);
                const uint32_t other_bit = sight_kind ? LosMoveBit(sx, sy) : LosSightBit(sx, sy);
                const bool tested = sight_kind ? IsSightBlocked(map, a.first, a.second, b.first, b.second)
                                               : IsStepBlocked(map, a.first, a.second, b.first, b.second);
                const bool other = sight_kind ? IsStepBlocked(map, a.first, a.second, b.first, b.second)
                                              : IsSightBlocked(map, a.first, a.second, b.first, b.second);
                EXPECT_EQ(tested, expected);
                EXPECT_EQ((word & own_bit) != 0, expected);
                EXPECT_FALSE(other);
                EXPECT_EQ(word & other_bit, 0u);
            }
        }
    }
}

TEST(LosWallMaskTest, WholeCellFlagsSetAllNineBitsOfTheirKind) {
    FlagMap map(3, 3);
    LosGrid grid(map);
    grid.Init(3, 3);
    map.At(1, 1) = kTileBlocked;
    grid.ComputeWallMask(1, 1);
    EXPECT_EQ(grid.Word(1, 1), 0x3BB800u);  // bits 11-13, 15-17, 19-21
    map.At(1, 1) = kTileOpaque;
    grid.ComputeWallMask(1, 1);
    EXPECT_EQ(grid.Word(1, 1), 0x777u);  // bits 0-2, 4-6, 8-10
}

TEST(LosWallMaskTest, RecomputingKeepsOnlyTheExploredMark) {
    FlagMap map(4, 4);
    LosGrid grid(map);
    grid.Init(4, 4);
    grid.Column(2)[2] = kLosVisible | kLosSeen | kLosExplored | kLosOpaque;
    grid.Column(0)[0] = kLosVisible | kLosSeen;
    grid.ComputeAll();
    EXPECT_EQ(grid.Word(2, 2), kLosExplored);
    EXPECT_EQ(grid.Word(0, 0), 0u);
}

TEST(LosWallMaskTest, RecomputeAroundUpdatesTheBlockAndSkipsCellsOffTheMap) {
    FlagMap map(3, 3);
    LosGrid grid(map);
    grid.Init(3, 3);
    grid.ComputeAll();
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y) grid.Column(x)[y] |= kLosExplored | kLosSeen;

    map.At(0, 0) = kTileSightPost | kTileMoveWallX;  // both stand on the edge of the map
    map.At(1, 1) = kTileSightWallY;
    grid.RecomputeAround(0, 0);  // (1, 1) is in the block; (2, 2) is not
    EXPECT_NE(grid.Word(1, 1) & LosSightBit(0, 1), 0u);
    EXPECT_EQ(grid.Word(1, 1) & kLosUnveiled, kLosExplored);
    EXPECT_EQ(grid.Word(2, 2) & kLosUnveiled, kLosUnveiled);
    EXPECT_EQ(grid.Word(0, 1), kLosExplored);  // walls on the map's edge block nothing inside it
}

// A corridor map: open, with whatever the case puts on it.
class RayTest : public ::testing::Test {
protected:
    RayTest() : map_(8, 5), grid_(map_) {}
    void Compute() {
        grid_.Init(map_.width(), map_.height());
        grid_.ComputeAll();
    }
    bool Marked(int32_t x, int32_t y, uint32_t mark = kLosVisible) const {
        return (grid_.Word(x, y) & mark) != 0;
    }
    FlagMap map_;
    LosGrid grid_;
};

TEST_F(RayTest, ARayIntoAnOpaqueCellMarksItAndStops) {
    map_.At(3, 2) = kTileOpaque;
    Compute();
    EXPECT_EQ(grid_.CastRay(0, 2, 7, 2, 1000, kLosVisible), 0);
    for (int32_t x = 0; x <= 3; ++x) EXPECT_TRUE(Marked(x, 2)) << x;
    for (int32_t x = 4; x < 8; ++x) EXPECT_FALSE(Marked(x, 2)) << x;
}

TEST_F(RayTest, ARayStoppedByAWallDoesNotMarkTheCellBehindIt) {
    map_.At(3, 2) = kTileSightWallX;  // between (2, 2) and (3, 2)
    Compute();
    EXPECT_EQ(grid_.CastRay(0, 2, 7, 2, 1000, kLosVisible), 0);
    EXPECT_TRUE(Marked(2, 2));
    EXPECT_FALSE(Marked(3, 2));
    // The same wall seen from the other side.
    EXPECT_EQ(grid_.CastRay(7, 2, 0, 2, 1000, kLosSeen), 0);
    EXPECT_TRUE(Marked(3, 2, kLosSeen));
    EXPECT_FALSE(Marked(2, 2, kLosSeen));
}

TEST_F(RayTest, ARayLeavingTheMapAnswersZeroAtTheFirstCellOutside) {
    Compute();
    EXPECT_EQ(grid_.CastRay(5, 2, 12, 2, 1000, kLosVisible), 0);
    EXPECT_TRUE(Marked(7, 2));
    EXPECT_EQ(grid_.CastRay(5, 2, 7, 2, 1000, kLosVisible), 1);  // ends on the last cell inside
}

TEST_F(RayTest, TheBudgetReachesCellsCostingAtMostItLessOne) {
    Compute();
    struct BudgetCase {
        int32_t budget;
        int32_t last_x;  // the last cell reached along the row; -1 for none
    };
    for (const BudgetCase& c : {BudgetCase{0, -1}, {1, 0}, {5, 0}, {6, 1}, {11, 2}, {15, 2}, {16, 3}}) {
        SCOPED_TRACE(c.budget);
        sight::ClearMarks(grid_, kLosVisible);
        EXPECT_EQ(grid_.CastRay(0, 2, 7, 2, c.budget, kLosVisible), 1);
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Marked(x, 2), x <= c.last_x) << x;
    }
}

TEST_F(RayTest, RaysLeanOneStepTowardTheMinorAxis) {
    // The decision starts at 2a - b: toward (2, 1) the first two steps are
    // both diagonal, so the ray passes (2, 2), not its target.
    Compute();
    EXPECT_EQ(grid_.CastRay(0, 0, 2, 1, 1000, kLosVisible), 1);
    std::vector<Cell> marked;
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = 0; y < 5; ++y)
            if (Marked(x, y)) marked.push_back({x, y});
    EXPECT_EQ(marked, (std::vector<Cell>{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(LosReachTest, UnveilOfThreeReachesTwoCellsAlongAxesAndDiagonals) {
    FlagMap map(9, 9);
    LosGrid grid(map);
    grid.Init(9, 9);
    grid.ComputeAll();
    grid.Unveil(4, 4, 3);
    auto unveiled = [&grid](int32_t dx, int32_t dy) { return grid.Word(4 + dx, 4 + dy) & kLosUnveiled; };
    EXPECT_EQ(unveiled(0, 0), kLosUnveiled);
    for (int32_t n : {1, 2}) {
        for (auto [ux, uy] : {Cell{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
            EXPECT_EQ(unveiled(n * ux, n * uy), kLosUnveiled) << n * ux << "," << n * uy;
            // A third straight step leaves 0 of the budget, a third diagonal -6.
            EXPECT_EQ(unveiled(3 * ux, 3 * uy), 0u) << 3 * ux << "," << 3 * uy;
        }
    }
    for (int32_t x = 0; x < 9; ++x)
        for (int32_t y = 0; y < 9; ++y) EXPECT_EQ(grid.Word(x, y) & kLosVisible, 0u);
}

TEST(LosReachTest, FieldOfViewMarksOnlyVisibleNowAndStopsAtWalls) {
    FlagMap map(9, 9);
    for (int32_t y = 0; y < 9; ++y) map.At(6, y) = kTileOpaque;  // a wall of opaque cells
    LosGrid grid(map);
    grid.Init(9, 9);
    grid.ComputeAll();
    grid.FieldOfView(4, 4, 4);
    EXPECT_EQ(grid.Word(5, 4), kLosVisible);
    EXPECT_EQ(grid.Word(6, 4), kLosVisible | 0x777u);  // the wall itself is seen
    EXPECT_EQ(grid.Word(7, 4), 0u);                     // what lies behind it is not
    for (int32_t x = 0; x < 9; ++x)
        for (int32_t y = 0; y < 9; ++y) EXPECT_EQ(grid.Word(x, y) & kLosUnveiled, 0u);
}

TEST(LosReachTest, AReachFromOffTheMapOrOfNothingMarksNothing) {
    FlagMap map(5, 5);
    LosGrid grid(map);
    grid.Init(5, 5);
    grid.ComputeAll();
    grid.FieldOfView(-1, 2, 4);
    grid.Unveil(2, 2, 0);
    grid.Unveil(2, 2, -3);
    grid.FieldOfView(INT32_MAX, INT32_MIN, 70);
    EXPECT_EQ(sight::Words(grid), std::vector<uint32_t>(25, 0));
}

// The field of view and unveiling against every ray cast one by one, on
// random maps of walls, posts and opaque cells, from every kind of start
// (middle, near an edge, on an opaque cell) and reaches up to past the point
// where the rays are cast without the shared fan.
TEST(LosPropertyTest, ReachesMatchTheRayOracleOnRandomMaps) {
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 60; ++trial) {
        const int32_t width = 3 + random() % 12, height = 3 + random() % 12;
        FlagMap map(width, height);
        sight::ScatterSightFlags(map, random, 12, 15);
        LosGrid grid(map);
        grid.Init(width, height);
        grid.ComputeAll();
        for (int shot = 0; shot < 10; ++shot) {
            const int32_t x = random() % width, y = random() % height;
            const int32_t r = shot == 0 ? 65 + random() % 3 : 1 + random() % 9;
            const uint32_t marks = shot % 2 ? kLosVisible : kLosUnveiled;
            SCOPED_TRACE(testing::Message() << "trial " << trial << " map " << width << "x" << height << " at ("
                                            << x << "," << y << ") r " << r);
            sight::RayOracle oracle(width, height, sight::Words(grid));
            oracle.Reach(x, y, r, marks);
            if (marks == kLosVisible)
                grid.FieldOfView(x, y, r);
            else
                grid.Unveil(x, y, r);
            ASSERT_EQ(sight::Words(grid), oracle.words());
        }
    }
}

TEST(LosPropertyTest, CastRayMatchesTheRayOracleOnRandomMaps) {
    std::mt19937 random(77);
    for (int trial = 0; trial < 40; ++trial) {
        const int32_t width = 2 + random() % 10, height = 2 + random() % 10;
        FlagMap map(width, height);
        sight::ScatterSightFlags(map, random, 10, 20);
        LosGrid grid(map);
        grid.Init(width, height);
        grid.ComputeAll();
        for (int shot = 0; shot < 50; ++shot) {
            const int32_t x0 = random() % width, y0 = random() % height;
            const int32_t x1 = static_cast<int32_t>(random() % (width + 6)) - 3;
            const int32_t y1 = static_cast<int32_t>(random() % (height + 6)) - 3;
            const int32_t budget = shot % 5 == 0 ? 0x7FFFFFFF : static_cast<int32_t>(random() % 60);
            SCOPED_TRACE(testing::Message() << "(" << x0 << "," << y0 << ") -> (" << x1 << "," << y1
                                            << ") budget " << budget);
            sight::RayOracle oracle(width, height, sight::Words(grid));
            const int32_t expected = oracle.Cast(x0, y0, x1, y1, budget, kLosSeen);
            ASSERT_EQ(grid.CastRay(x0, y0, x1, y1, budget, kLosSeen), expected);
            ASSERT_EQ(sight::Words(grid), oracle.words());
        }
    }
}

// The line between two cells runs centre to centre: it is blocked by exactly
// the cells and walls on that line, the two end cells included, and it is
// the same line both ways.
TEST(LosPropertyTest, LineOfSightMatchesTheCentreLineOnRandomMaps) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 40; ++trial) {
        const int32_t width = 2 + random() % 10, height = 2 + random() % 10;
        FlagMap map(width, height);
        sight::ScatterSightFlags(map, random, 10, 20);
        LosGrid grid(map);
        grid.Init(width, height);
        grid.ComputeAll();
        const std::vector<uint32_t> before = sight::Words(grid);
        for (int shot = 0; shot < 50; ++shot) {
            int32_t x0 = random() % width, y0 = random() % height;
            int32_t x1 = random() % width, y1 = random() % height;
            const int32_t answer = grid.HasLineOfSight(x0, y0, x1, y1);
            if (x1 != x0) {
                EXPECT_EQ(grid.HasLineOfSight(x1, y1, x0, y0), answer);
            }
            if (x1 < x0) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            sight::RayOracle oracle(width, height, before);
            EXPECT_EQ(answer, oracle.Cast(x0, y0, x1, y1, 0x7FFFFFFF, 0, 0))
                << "(" << x0 << "," << y0 << ") -> (" << x1 << "," << y1 << ")";
        }
        EXPECT_EQ(sight::Words(grid), before);  // asking marks nothing
    }
}

TEST(LosLineTest, TheLineEndsOnItsSecondCell) {
    // The rays of the field of view lean: one toward (2, 1) passes (1, 1) and
    // (2, 2). The line between two cells must test the cells themselves.
    FlagMap map(4, 4);
    LosGrid grid(map);
    grid.Init(4, 4);
    map.At(2, 1) = kTileOpaque;
    grid.ComputeAll();
    EXPECT_EQ(grid.HasLineOfSight(0, 0, 2, 1), 0);
    EXPECT_EQ(grid.HasLineOfSight(2, 1, 0, 0), 0);

    map.At(2, 1) = 0;
    map.At(2, 2) = kTileOpaque;
    grid.ComputeAll();
    EXPECT_EQ(grid.HasLineOfSight(0, 0, 2, 1), 1);
    EXPECT_EQ(grid.HasLineOfSight(0, 0, 2, 2), 0);

    map.At(2, 2) = 0;
    map.At(2, 1) = kTileSightWallY;  // between (2, 0) and (2, 1): not on the line
    map.At(3, 1) = kTileSightWallX;  // between (2, 1) and (3, 1): beyond its end
    grid.ComputeAll();
    EXPECT_EQ(grid.HasLineOfSight(0, 0, 2, 1), 1);
    map.At(2, 1) = kTileSightWallX;  // between (1, 1) and (2, 1): on it
    grid.ComputeAll();
    EXPECT_EQ(grid.HasLineOfSight(0, 0, 2, 1), 0);
}

TEST(LosGridTest, InitReplacesTheCellsWithZeroWords) {
    FlagMap map(3, 2);
    LosGrid grid(map);
    grid.Init(3, 2);
    grid.Column(2)[1] = kLosExplored;
    grid.Init(3, 2);
    EXPECT_EQ(grid.Word(2, 1), 0u);
    EXPECT_EQ(grid.Column(1), grid.Column(0) + 2);
    grid.Init(0, 5);
    EXPECT_EQ(grid.width(), 0);
    EXPECT_FALSE(grid.Contains(0, 0));
}

}  // namespace
