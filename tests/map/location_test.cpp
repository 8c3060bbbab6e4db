/*
 * Checks the location shapes and the table that holds them. Point, circle and rectangle locations
 * are probed for membership, for the step distance to them and, where a shape has one, for its
 * centre and reach. Random points come from a harness::ScriptedDraws built with the exact numbers
 * the call should consume, and its taken() count shows how many were used. The LocationTable tests
 * insert owned locations out of order and read them back by index and by id.
 */
#include "map/location.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/scripteddraws.h"

namespace {

constexpr uint32_t kMap = 0x544F574E;  // "TOWN"

// One square to probe and whether Contains should accept it; name labels the probe in the failure
// trace.
struct ContainsCase {
    const char* name;
    int32_t x, y;
    bool inside;
};

// Runs every probe under its own trace so a failure names the case and prints its coordinates.
void ExpectContains(const Location& location, const std::vector<ContainsCase>& cases) {
    for (const ContainsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(location.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

// The expected values fit min(|dx|, |dy|) diagonal steps of 7 plus the rest as straight steps of
// 5, with signs ignored: (3, -1) is one diagonal and then two straight steps, 7 + 10.
TEST(LocationTest, StepDistanceCountsFivePerStraightAndSevenPerDiagonalStep) {
    EXPECT_EQ(StepDistance(0, 0), 0);
    EXPECT_EQ(StepDistance(2, 0), 10);
    EXPECT_EQ(StepDistance(-2, 2), 14);
    EXPECT_EQ(StepDistance(3, -1), 7 + 10);
}

TEST(LocationTest, PointHoldsOnlyItsOwnSquareAndMeasuresPlainDistance) {
    const PointLocation point(1, kMap, 5, 6);
    ExpectContains(point, {{"itself", 5, 6, true}, {"east", 6, 6, false}, {"north", 5, 5, false}});
    EXPECT_EQ(point.GetDistance(5, 6), 0);
    EXPECT_EQ(point.GetDistance(7, 6), 10);
    EXPECT_EQ(point.GetDistance(6, 7), 7);
    EXPECT_EQ(point.size(), 1);
    EXPECT_EQ(point.reach(), 5);
}

// Radius 2 gives a reach of 10, and a square is inside when its step distance to the centre is at
// most that: (12, 11) costs 7 + 5 = 12 and falls outside, while (11, 11) costs 7 and is in.
TEST(LocationTest, CircleOfRadiusTwoHoldsTwoStraightStepsButNotTwoDiagonal) {
    const CircleLocation circle(1, kMap, 10, 10, 2);
    ExpectContains(circle, {{"centre", 10, 10, true},
                            {"two east", 12, 10, true},
                            {"two south", 10, 12, true},
                            {"one diagonal", 11, 11, true},
                            {"one diagonal and one straight: 12", 12, 11, false},
                            {"two diagonal", 12, 12, false},
                            {"three west", 7, 10, false}});
    EXPECT_EQ(circle.reach(), 10);
    // The distance beyond the reach is floored at zero: (10, 11) is 5 from the centre, less 10, so
    // 0.
    EXPECT_EQ(circle.GetDistance(10, 11), 0);
    EXPECT_EQ(circle.GetDistance(14, 10), 10);  // 20 to the centre less the reach
}

TEST(LocationTest, RectangleHoldsItsHalfOpenSpanAndCentresOnHalfItsSize) {
    // Origin (2, 3), width 4, height 2: the span is x 2..5 and y 3..4, and the centre is the
    // origin plus half of each side.
    const RectLocation rect(1, kMap, 2, 3, 4, 2);
    ExpectContains(rect, {{"first corner", 2, 3, true},
                          {"last corner", 5, 4, true},
                          {"left of it", 1, 3, false},
                          {"past the width", 6, 3, false},
                          {"past the height", 2, 5, false},
                          {"above it", 2, 2, false}});
    EXPECT_EQ(rect.position().x, 4);
    EXPECT_EQ(rect.position().y, 4);
    EXPECT_EQ(rect.position().map, kMap);
    // The reach is the squared half diagonal: (16 + 4 + 3) / 4 * 5.
    EXPECT_EQ(rect.reach(), 25);
    EXPECT_EQ(rect.GetDistance(4, 4), 0);
    // (4, 10) is six straight steps, 30, from the centre, less the reach of 25.
    EXPECT_EQ(rect.GetDistance(4, 10), 5);
}

TEST(LocationTest, RectangleOfNoSizeHoldsNothingAndDrawsNothing) {
    // A zero width and a negative height leave the span empty; the random point is then the origin
    // and no number is drawn.
    const RectLocation rect(1, kMap, 2, 3, 0, -4);
    EXPECT_FALSE(rect.Contains(2, 3));
    harness::ScriptedDraws draws({});
    int32_t x = 0, y = 0;
    rect.GetRandomPoint(&x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(draws.taken(), 0u);
}

TEST(LocationTest, RandomPointInRectangleIsItsOriginPlusDrawsModuloItsSides) {
    const RectLocation rect(1, kMap, 2, 3, 4, 2);
    harness::ScriptedDraws draws({7, 5});
    int32_t x = 0, y = 0;
    rect.GetRandomPoint(&x, &y);
    // The first draw sets x and the second sets y: 2 + 3 and 3 + 1 give the last corner, (5, 4).
    EXPECT_EQ(x, 2 + 7 % 4);
    EXPECT_EQ(y, 3 + 5 % 2);
    EXPECT_TRUE(rect.Contains(x, y));
}

TEST(LocationTest, RandomPointOfPointIsThePointWithoutDrawing) {
    const PointLocation point(1, kMap, 5, 6);
    harness::ScriptedDraws draws({});
    int32_t x = 0, y = 0;
    point.GetRandomPoint(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
}

struct CirclePointCase {
    const char* name;
    int32_t radius_draw, angle_draw;
    int32_t dx, dy;
};

// The radius draw is taken modulo the radius (7 % 4 = 3, 4 % 4 = 0), and the angle draw counts 256
// to a turn from east toward growing y, so 384 lands on the half turn. Each offset is floored
// rather than truncated, which is why -2.12 becomes -3.
TEST(LocationTest, RandomPointInCircleTurnsTheDrawnRadiusByTheDrawnAngleFlooringEachOffset) {
    const CircleLocation circle(1, kMap, 20, 30, 4);
    const CirclePointCase cases[] = {
        {"east", 3, 0, 3, 0},
        {"a quarter turn", 7, 64, 0, 3},  // 7 % 4 = 3
        {"a half turn", 3, 128 + 256, -3, 0},
        {"an eighth turn: 2.12 floors to 2", 3, 32, 2, 2},
        {"five eighths: -2.12 floors to -3", 3, 160, -3, -3},
        {"radius draw 0", 4, 77, 0, 0},
    };
    for (const CirclePointCase& c : cases) {
        SCOPED_TRACE(c.name);
        harness::ScriptedDraws draws({c.radius_draw, c.angle_draw});
        int32_t x = 0, y = 0;
        circle.GetRandomPoint(&x, &y);
        EXPECT_EQ(x - 20, c.dx);
        EXPECT_EQ(y - 30, c.dy);
        // Both the radius and the angle are drawn in every case, even when the radius comes out 0.
        EXPECT_EQ(draws.taken(), 2u);
    }
}

// With radius 0 the radius draw is skipped, one number is still taken for the angle, and the reach
// of 0 admits only the centre.
TEST(LocationTest, CircleOfRadiusZeroDrawsOnlyTheAngle) {
    const CircleLocation circle(1, kMap, 20, 30, 0);
    harness::ScriptedDraws draws({99});
    int32_t x = 0, y = 0;
    circle.GetRandomPoint(&x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(draws.taken(), 1u);
    EXPECT_TRUE(circle.Contains(20, 30));
    EXPECT_FALSE(circle.Contains(21, 30));
}

// Positions record the insertion order: the two id 5 entries come back as x 0 then x 2, so Insert
// keeps equal ids in insertion order while sorting by id.
TEST(LocationTableTest, InsertKeepsIdsAscendingAndEqualIdsInInsertionOrder) {
    LocationTable table;
    table.Insert(std::make_unique<PointLocation>(5, kMap, 0, 0));
    table.Insert(std::make_unique<PointLocation>(3, kMap, 1, 0));
    table.Insert(std::make_unique<PointLocation>(5, kMap, 2, 0));
    table.Insert(std::make_unique<PointLocation>(1, kMap, 3, 0));
    ASSERT_EQ(table.Count(), 4);
    std::vector<std::pair<uint32_t, int32_t>> order;
    for (int32_t i = 0; i < table.Count(); ++i) order.emplace_back(table.At(i)->id(), table.At(i)->position().x);
    const std::vector<std::pair<uint32_t, int32_t>> expected = {{1, 3}, {3, 1}, {5, 0}, {5, 2}};
    EXPECT_EQ(order, expected);
}

// Probes the empty table, the largest uint32_t id at the end of the order, and absent ids below,
// between and above the stored ones.
TEST(LocationTableTest, FindAnswersEveryPresentIdAndNullForAbsentOnes) {
    LocationTable empty;
    EXPECT_EQ(empty.Find(1), nullptr);
    LocationTable table;
    for (uint32_t id : {40u, 10u, 30u, 20u, 0xFFFFFFFFu}) table.Insert(std::make_unique<PointLocation>(id, kMap, 0, 0));
    for (uint32_t id : {10u, 20u, 30u, 40u, 0xFFFFFFFFu}) {
        ASSERT_NE(table.Find(id), nullptr) << id;
        EXPECT_EQ(table.Find(id)->id(), id);
    }
    for (uint32_t id : {0u, 15u, 41u}) EXPECT_EQ(table.Find(id), nullptr) << id;
}

}  // namespace
