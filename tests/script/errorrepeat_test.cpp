/*
 * Checks the filter that shows each script error once and then reports its repeats by count. It is
 * tested first with a fake clock set by hand, then through a real script state whose reports reach
 * a recording host hook and standard error.
 */
#include "script/errorrepeat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "script/luastate.h"
#include "support/host.h"

namespace {

using Reports = std::vector<std::string>;
using std::chrono::seconds;

// Shared by all tests here, so SetUp puts it back to the clock's zero.
RepeatedErrorFilter::Clock::time_point fake_now{};
RepeatedErrorFilter::Clock::time_point FakeNow() { return fake_now; }

class RepeatedErrorFilterTest : public ::testing::Test {
protected:
    void SetUp() override { fake_now = {}; }
    // Counts are due ten seconds after a message was shown. At 10 s boom has 59 repeats before 1 s
    // and 8 more, 67 in all, and other, shown at 1 s, is due at 11 s with 9.
    RepeatedErrorFilter filter_{FakeNow, seconds(10)};
};

TEST_F(RepeatedErrorFilterTest, EachMessageIsShownOnceThenItsRepeatsAreCountedAtIntervals) {
    const std::string boom = "hook think: boom\nstack traceback:";
    EXPECT_EQ(filter_.Take(boom), Reports{boom});
    for (int tick = 1; tick < 60; ++tick) {
        fake_now += std::chrono::milliseconds(16);
        EXPECT_EQ(filter_.Take(boom), Reports{}) << tick;
    }
    fake_now = RepeatedErrorFilter::Clock::time_point(seconds(1));
    EXPECT_EQ(filter_.Take("hook use: other"), Reports{"hook use: other"});
    // Two hooks that fail in turns are counted apart.
    for (int second = 2; second < 10; ++second) {
        fake_now = RepeatedErrorFilter::Clock::time_point(seconds(second));
        EXPECT_EQ(filter_.Take(boom), Reports{}) << second;
        EXPECT_EQ(filter_.Take("hook use: other"), Reports{}) << second;
    }
    fake_now = RepeatedErrorFilter::Clock::time_point(seconds(10));
    // A due count comes out of the Take of another message and names only the message's first
    // line; other's own repeat here is counted, not shown.
    EXPECT_EQ(filter_.Take("hook use: other"), Reports{"Script error repeated 67 more times: hook think: boom"});
    fake_now = RepeatedErrorFilter::Clock::time_point(seconds(11));
    EXPECT_EQ(filter_.Take(boom), Reports{"Script error repeated 9 more times: hook use: other"});
    // Flush reports pending counts without waiting for their time, here boom's one repeat at 11 s.
    EXPECT_EQ(filter_.Flush(), Reports{"Script error repeated 1 more time: hook think: boom"});
    EXPECT_EQ(filter_.Flush(), Reports{});
    // After a flush every message is new again.
    EXPECT_EQ(filter_.Take(boom), Reports{boom});
}

TEST_F(RepeatedErrorFilterTest, TheMessageSeenLeastLatelyMakesRoomWithItsCount) {
    EXPECT_EQ(filter_.Take("m0"), Reports{"m0"});
    EXPECT_EQ(filter_.Take("m0"), Reports{});
    for (size_t i = 1; i < RepeatedErrorFilter::kRemembered; ++i) {
        const std::string message = "m" + std::to_string(i);
        EXPECT_EQ(filter_.Take(message), Reports{message});
    }
    EXPECT_EQ(filter_.Take("m1"), Reports{});  // now seen later than m0
    // Making room forgets m0, whose count is reported before new is shown.
    EXPECT_EQ(filter_.Take("new"), (Reports{"Script error repeated 1 more time: m0", "new"}));
    // m2 makes room next, and has no repeats to report.
    EXPECT_EQ(filter_.Take("newer"), Reports{"newer"});
    EXPECT_EQ(filter_.Take("m0"), Reports{"m0"});
    EXPECT_EQ(filter_.Take("m2"), Reports{"m2"});
}

std::vector<std::string> shown;
void RecordShown(const std::string& message) { shown.push_back(message); }

// A hook that fails on every tick, as the player sees it.
TEST(ScriptErrorReportTest, AnErrorEveryTickIsShownOnceThenCounted) {
    lua_State* L = OpenScriptState();
    ASSERT_NE(L, nullptr);
    shown.clear();
    // Sends shown errors to RecordShown while shower lives.
    HostScope shower(HostWith(&Host::show_script_error, RecordShown));
    ::testing::internal::CaptureStderr();
    for (int tick = 0; tick < 120; ++tick) {
        std::string error;
        ASSERT_FALSE(RunScriptText(L, "local x = nil; return x.field", "=think", &error));
        ReportScriptError(error);
    }
    ReportScriptError("another error");
    ReportScriptError("another error");
    CloseScriptState(L);
    const std::string written = ::testing::internal::GetCapturedStderr();
    // Only the first of each message is shown; the 119 repeats of the tick's error and the 1 of
    // another error are written to standard error when CloseScriptState flushes the counts.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("think:1: attempt to index a nil value"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("stack traceback"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], "another error");
    // Standard error has the same, and the counts when the state closes.
    EXPECT_EQ(written, shown[0] + "\n" + shown[1] + "\n" +
                           "Script error repeated 119 more times: think:1: attempt to index a nil value (local 'x')\n"
                           "Script error repeated 1 more time: another error\n");
}

}  // namespace
