// The time of day from scripts: reading the round and setting it, with a
// round outside the day refused as a script error.
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "script_world.h"
#include "world/calendar.h"

namespace {

using CalendarFunctionsTest = script_world::ScriptWorldTest;

TEST_F(CalendarFunctionsTest, SettingTheRoundMovesTheTimeOfDayAndTheRunningCount) {
    Calendar& calendar = *game_->GetCalendar();
    ASSERT_TRUE(calendar.SetRound(43200));
    const int32_t elapsed = calendar.GetElapsedRounds();
    Run("noon = GetRound() SetRound(600) early = GetRound()");
    EXPECT_EQ(Global("noon"), "43200");
    EXPECT_EQ(Global("early"), "600");
    EXPECT_EQ(calendar.GetRound(), 600);
    EXPECT_EQ(calendar.GetElapsedRounds(), elapsed + 600 - 43200);
}

TEST_F(CalendarFunctionsTest, ARoundOutsideTheDayIsRefused) {
    const int32_t before = game_->GetCalendar()->GetRound();
    for (const char* call : {"SetRound(86400)", "SetRound(-1)", "SetRound()"}) {
        EXPECT_NE(RunFailing(call).find("bad argument #1"), std::string::npos) << call;
        EXPECT_EQ(game_->GetCalendar()->GetRound(), before) << call;
    }
}

}  // namespace
