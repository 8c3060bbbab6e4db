/*
 * Checks how SearchColourDepth picks a colour depth through a probe callback, and that display
 * switch-out and switch-in keep the game timer's suspend count at zero or one. The probe records
 * each depth asked for and accepts only those in the case's set, so each case fixes both the order
 * of tries and the result.
 */
#include "tamrel2/init.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/gametimer.h"

namespace {

struct DepthCase {
    const char* name;
    int option;
    int forced;
    std::set<int> accepted;
    std::vector<int> tried;
    int result;
};

TEST(SearchColourDepthTest, Cases) {
    // With no option the list 16, 15, 32, 24 is walked until the probe accepts. A forced depth
    // replaces each entry, so a refused 24 with no option is tried four times. A result of 0 means
    // nothing was accepted.
    const DepthCase cases[] = {
        {"automatic, 16 works", 0, 0, {16, 15, 32, 24}, {16}, 16},
        {"automatic falls through the list", 0, 0, {24}, {16, 15, 32, 24}, 24},
        {"automatic, nothing works", 0, 0, {}, {16, 15, 32, 24}, 0},
        {"option is tried once", 32, 0, {16}, {32}, 0},
        {"option works", 15, 0, {15}, {15}, 15},
        {"forced overrides the option", 32, 24, {24}, {24}, 24},
        {"forced refused, automatic list: four tries", 0, 24, {16}, {24, 24, 24, 24}, 0},
        {"forced refused with an option: one try", 16, 24, {16}, {24}, 0},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> tried;
        const int result = SearchColourDepth(c.option, c.forced, [&](int depth) {
            tried.push_back(depth);
            return c.accepted.count(depth) > 0;
        });
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(result, c.result);
    }
}

TEST(SearchColourDepthTest, EightBitsIsFatal) {
    // Depth 8 exits with code 1 as option or as forced depth, even though the probe would accept
    // it.
    for (auto [option, forced] : {std::pair{0, 8}, std::pair{8, 0}}) {
        EXPECT_EXIT(SearchColourDepth(option, forced, [](int) { return true; }), ::testing::ExitedWithCode(1),
                    "^Error: 8 bit modes supported only as fallback modes\n");
    }
}

TEST(DisplaySwitchTest, SuspendCountStaysPaired) {
    GameTimer::ResetCounters();
    GameTimer::Resume();  // a game runs
    OnDisplaySwitchOut();
    EXPECT_EQ(GameTimer::suspend_count, 1);
    OnDisplaySwitchOut();  // a repeated switch-out must not stack
    EXPECT_EQ(GameTimer::suspend_count, 1);
    OnDisplaySwitchIn();
    EXPECT_EQ(GameTimer::suspend_count, 0);
    OnDisplaySwitchIn();  // nor may an unmatched switch-in go below zero
    EXPECT_EQ(GameTimer::suspend_count, 0);
    GameTimer::ResetCounters();
}

}  // namespace
