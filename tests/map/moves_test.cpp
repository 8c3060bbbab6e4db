/*
 * Checks the builders of one-step paths on small grid maps: towards a tile, away from a tile, and
 * in a randomly drawn direction. Each returns either null or a path of one step, which StepOf
 * unpacks. Blocked, occupied and off-map tiles are never stepped on, and only the towards and away
 * builders fall back to neighbouring directions.
 */
#include "map/moves.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/gridmap.h"
#include "path_checks.h"
#include "support/random.h"

namespace {

using harness::FakeCharacter;
using harness::GridMap;

// The one step of a single-step path, or (-99, -99) for none.
PathStep StepOf(const std::unique_ptr<Path>& path) {
    // Null maps to the same value as kNone, so a missing step compares equal to kNone. A real path
    // must hold exactly one step, with current on it.
    if (!path) return {-99, -99};
    EXPECT_EQ(path->count(), 1);
    EXPECT_EQ(path->current(), 0);
    return path->step(0);
}

constexpr PathStep kNone{-99, -99};

// A 5 x 5 field with the mover in the middle, (2, 2), and the given
// neighbours blocked.
GridMap FieldBlocking(const std::vector<PathStep>& blocked) {
    GridMap map(5, 5);
    for (const PathStep& tile : blocked) map.flags(tile.x, tile.y) |= harness::kGridBlocked;
    return map;
}

// Codes run 0 east, 1 (+1, -1), 2 north, and on round to 7 (+1, +1). When the direction's tile is
// blocked, the codes one back, one on, two back and two on are tried in that order, and no more.
// Towards (9, 2): code 0 gives (3, 2), then 7 gives (3, 3), 1 gives (3, 1), 6 gives (2, 3) and 2
// gives (2, 1).
TEST(MovesTest, TowardsTriesTheDirectionThenItsNeighboursNearestFirst) {
    const struct {
        const char* name;
        int32_t to_x, to_y;
        std::vector<PathStep> blocked;
        PathStep expected;
    } cases[] = {
        {"straight east", 9, 2, {}, {3, 2}},
        {"diagonal", 0, 4, {}, {1, 3}},
        {"north when far north and a little east", 3, -20, {}, {3, 1}},
        // East is code 0: one turn back is code 7 (+1, +1), one on is code 1.
        {"east blocked: code 7 first", 9, 2, {{3, 2}}, {3, 3}},
        {"east and 7 blocked: code 1", 9, 2, {{3, 2}, {3, 3}}, {3, 1}},
        {"then code 6", 9, 2, {{3, 2}, {3, 3}, {3, 1}}, {2, 3}},
        {"then code 2", 9, 2, {{3, 2}, {3, 3}, {3, 1}, {2, 3}}, {2, 1}},
        {"never backwards", 9, 2, {{3, 2}, {3, 3}, {3, 1}, {2, 3}, {2, 1}}, kNone},
        // South-east is code 7: one turn on wraps to code 0.
        {"south-east blocked: code 6 then 0", 4, 4, {{3, 3}}, {2, 3}},
        {"then code 0", 4, 4, {{3, 3}, {2, 3}}, {3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridMap map = FieldBlocking(c.blocked);
        EXPECT_EQ(StepOf(MakeStepTowards(map, nullptr, 2, 2, c.to_x, c.to_y)), c.expected);
    }
}

// The direction runs from the other tile through the mover's. From (3, 3) it is code 3, (-1, -1),
// whose first fallback is code 2, so blocking (1, 1) gives (2, 1).
TEST(MovesTest, AwayFromStepsFromTheOtherTileThroughTheOwn) {
    GridMap map(5, 5);
    EXPECT_EQ(StepOf(MakeStepAwayFrom(map, nullptr, 2, 2, 0, 2)), (PathStep{3, 2}));
    EXPECT_EQ(StepOf(MakeStepAwayFrom(map, nullptr, 2, 2, 3, 3)), (PathStep{1, 1}));
    map.flags(1, 1) |= harness::kGridBlocked;
    EXPECT_EQ(StepOf(MakeStepAwayFrom(map, nullptr, 2, 2, 3, 3)), (PathStep{2, 1}));
}

TEST(MovesTest, TowardsOrAwayFromTheOwnTileIsNoStep) {
    GridMap map(5, 5);
    EXPECT_FALSE(MakeStepTowards(map, nullptr, 2, 2, 2, 2));
    EXPECT_FALSE(MakeStepAwayFrom(map, nullptr, 2, 2, 2, 2));
}

TEST(MovesTest, StepsOffTheMapOrOntoOccupiedTilesAreNotTaken) {
    GridMap map(5, 5);
    // In the corner going out of it: every turn leads off the map too.
    EXPECT_FALSE(MakeStepTowards(map, nullptr, 0, 0, -5, -5));
    EXPECT_EQ(StepOf(MakeStepTowards(map, nullptr, 0, 2, -5, 2)), (PathStep{0, 1}));
    map.Occupy(3, 2, FakeCharacter(1));
    EXPECT_EQ(StepOf(MakeStepTowards(map, FakeCharacter(0), 2, 2, 4, 2)), (PathStep{3, 3}));
    // The mover's own presence does not block it.
    map.Occupy(3, 2, FakeCharacter(0));
    EXPECT_EQ(StepOf(MakeStepTowards(map, FakeCharacter(0), 2, 2, 4, 2)), (PathStep{3, 2}));
}

TEST(MovesTest, BoxedInGetsNoStepFromAnyBuilder) {
    GridMap map = GridMap::FromRows({
        "#####",
        "#####",
        "##.##",
        "#####",
        "#####",
    });
    RandomSource::Replace([] { return 5; });
    EXPECT_FALSE(MakeRandomStep(map, nullptr, 2, 2));
    RandomSource::Replace(nullptr);
    for (PathStep other : {PathStep{4, 4}, PathStep{0, 2}, PathStep{2, 0}}) {
        EXPECT_FALSE(MakeStepTowards(map, nullptr, 2, 2, other.x, other.y));
        EXPECT_FALSE(MakeStepAwayFrom(map, nullptr, 2, 2, other.x, other.y));
    }
}

TEST(MovesTest, RandomStepTakesTheDrawnDirectionOnceOnly) {
    GridMap map(5, 5);
    // (1, 3) is code 5 from (2, 2), the only draw below that meets a blocked tile.
    map.flags(1, 3) |= harness::kGridBlocked;
    const struct {
        int32_t draw;
        int32_t x, y;
        PathStep expected;
    } cases[] = {
        {0, 2, 2, {3, 2}},  {3, 2, 2, {1, 1}},   {8 + 2, 2, 2, {2, 1}}, {7, 2, 2, {3, 3}},
        {5, 2, 2, kNone},  // blocked: no second draw
        {4, 0, 0, kNone},  // off the map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        // Counting draws shows that a failed direction is not redrawn. Draw 10 lands on code 2, so
        // draws wrap modulo 8.
        int draws = 0;
        RandomSource::Replace([&] {
            ++draws;
            return c.draw;
        });
        EXPECT_EQ(StepOf(MakeRandomStep(map, nullptr, c.x, c.y)), c.expected);
        EXPECT_EQ(draws, 1);
    }
    RandomSource::Replace(nullptr);
}

}  // namespace
