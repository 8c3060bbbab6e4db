#include "harness/headless.h"

#include <gtest/gtest.h>

namespace {

int second_calls = 0;

void CountSecond() { ++second_calls; }
void RemoveSecond() { remove_int(CountSecond); }

// As with the library's own timer, a callback that another removes within
// the same period is not called any more.
TEST(HeadlessTimerTest, CallbackRemovedDuringAStepIsNotCalled) {
    harness::InstallHeadless();
    install_timer();
    second_calls = 0;
    install_int_ex(RemoveSecond, BPS_TO_TIMER(20));
    install_int_ex(CountSecond, BPS_TO_TIMER(20));
    harness::StepTimers(1);
    EXPECT_EQ(second_calls, 0);
    EXPECT_FALSE(harness::IsTimerInstalled(CountSecond));
    remove_int(RemoveSecond);
}

}  // namespace
