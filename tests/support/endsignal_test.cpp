/*
 * Tests that SIGTERM, SIGINT and SIGHUP, once caught, are only recorded and the program keeps
 * running, while a second such signal ends it. SetUp clears the record before catching, and
 * TearDown restores default handlers and clears it again, so no test inherits a caught signal.
 */
#include "support/endsignal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

class EndingSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetCaughtEndingSignal();
        CatchEndingSignals();
    }
    void TearDown() override {
        for (int number : kEndingSignals) std::signal(number, SIG_DFL);
        ForgetCaughtEndingSignal();
    }
};

TEST_F(EndingSignalTest, EachEndingSignalIsNotedAndTheProgramGoesOn) {
    EXPECT_EQ(CaughtEndingSignal(), 0);
    for (int number : kEndingSignals) {
        // Cleared before each raise, so each expected number comes from that raise alone.
        ForgetCaughtEndingSignal();
        ASSERT_EQ(std::raise(number), 0);
        EXPECT_EQ(CaughtEndingSignal(), number);
    }
}

// A player who presses Ctrl+C again while the program is slow to end ends
// it at once.
TEST_F(EndingSignalTest, ASecondSignalEndsTheProgramAtOnce) {
    EXPECT_EXIT(
        {
            std::raise(SIGINT);
            std::raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
