/*
 * Tests the dice rollers: sums of a number of dice of a given number of sides plus a bonus, and an
 * open-ended percentile roll. Seeded runs check ranges and repeatability. ScriptedDraws feeds
 * fixed draws to pin down how each draw becomes a die, and counts how many draws were taken.
 */
#include "support/dice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "harness/scripteddraws.h"

namespace {

using harness::ScriptedDraws;

struct RangeCase {
    const char* name;
    DiceRecord dice;
    int32_t low;
    int32_t high;
};

TEST(DiceTest, RollsStayWithinTheirBoundsAndReachThem) {
    const RangeCase cases[] = {
        {"3d6", {3, 6, 0}, 3, 18},
        {"2d4+5", {2, 4, 5}, 7, 13},
        {"1d20-3", {1, 20, -3}, -2, 17},
        {"1d1", {1, 1, 0}, 1, 1},
    };
    RandomSource::Seed(12345);
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both extremes start outside the range, so the first roll sets them; 20000 rolls must
        // then reach each end.
        int32_t lowest = c.high + 1;
        int32_t highest = c.low - 1;
        for (int i = 0; i < 20000; ++i) {
            // Cases without a bonus go through the count-and-sides overload and the rest through
            // DiceRecord, so both overloads are covered.
            const int32_t roll = c.dice.bonus == 0 ? RollDice(c.dice.count, c.dice.sides) : RollDice(c.dice);
            lowest = std::min(lowest, roll);
            highest = std::max(highest, roll);
        }
        EXPECT_EQ(lowest, c.low);
        EXPECT_EQ(highest, c.high);
    }
}

TEST(DiceTest, EachDieIsItsDrawModuloSidesPlusOne) {
    ScriptedDraws draws({0, 5, 6, 13});
    // Draws 0 and 5 give 1 and 6. Then draws 6 and 13 give 6 % 6 + 1 = 1 and 13 % 6 + 1 = 2, plus
    // the bonus of 10.
    EXPECT_EQ(RollDice(2, 6), 1 + 6);
    EXPECT_EQ(RollDice(DiceRecord{2, 6, 10}), 1 + 2 + 10);
    EXPECT_EQ(draws.taken(), 4u);
}

TEST(DiceTest, NoDiceOrNoSidesDrawNothing) {
    ScriptedDraws draws({});
    EXPECT_EQ(RollDice(0, 6), 0);
    // A die with zero sides counts 1 without a draw: four such dice give 4, and three plus a bonus
    // of 2 give 5.
    EXPECT_EQ(RollDice(4, 0), 4);
    EXPECT_EQ(RollDice(DiceRecord{3, 0, 2}), 5);
    EXPECT_EQ(draws.taken(), 0u);
}

struct PercentCase {
    const char* name;
    std::vector<int32_t> draws;
    int32_t expected;
};

TEST(DiceTest, OpenEndedPercentRollsAgainOn96To100) {
    // Each draw gives draw % 100 + 1, and a result of 96 to 100 adds another roll. So 100, 100 and
    // 5 make 205, and draw 199 counts as 100 and rolls again.
    const PercentCase cases[] = {
        {"1", {0}, 1},
        {"95 stops", {94}, 95},
        {"96 then 1", {95, 0}, 97},
        {"100, 100, 5", {99, 99, 4}, 205},
        {"draws count modulo 100", {199, 0}, 100 + 1},
    };
    for (const PercentCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDraws scripted(c.draws);
        EXPECT_EQ(RollOpenEndedPercent(), c.expected);
        EXPECT_EQ(scripted.taken(), c.draws.size());
    }
}

// A first roll of 96 or more always adds another, so 96 itself never comes out.
TEST(DiceTest, OpenEndedPercentNeverStopsOnAHighRoll) {
    RandomSource::Seed(777);
    bool went_over_100 = false;
    for (int i = 0; i < 20000; ++i) {
        const int32_t roll = RollOpenEndedPercent();
        EXPECT_GE(roll, 1);
        EXPECT_NE(roll, 96);
        went_over_100 |= roll > 100;
    }
    // At least one of the 20000 rolls must pass 100, which shows the re-roll happens.
    EXPECT_TRUE(went_over_100);
}

TEST(DiceTest, SameSeedSameRolls) {
    std::vector<int32_t> first, second;
    RandomSource::Seed(42);
    for (int i = 0; i < 50; ++i) first.push_back(RollDice(3, 6));
    RandomSource::Seed(42);
    for (int i = 0; i < 50; ++i) second.push_back(RollDice(3, 6));
    EXPECT_EQ(first, second);
}

}  // namespace
