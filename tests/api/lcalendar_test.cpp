// The calendar and the weather from scripts: every function with good
// arguments against a known date and a known sky, the time set forward, and
// the arguments refused with their exact messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "map/lightning.h"
#include "map/sky.h"
#include "map/worldmap.h"
#include "script/luastate.h"
#include "script_world.h"
#include "sound/sndmngr.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"
#include "world_fakes.h"
#include "world/calendar.h"

namespace {

class CalendarFunctionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // Day 3 of month 1, year 0, 10:00.
        ASSERT_TRUE(Calendar().SetDate(3, 1, 0, 10, 0, 0));
        // The sky is the one for the current map's environment. Its state is copied, edited and
        // written back whole, so the fields not set here keep their values.
        Sky& sky = *game_->GetSky(game_->Map()->environment());
        Sky::State state = sky.state();
        state.weather_kind = Sky::kPrecipitating;
        state.overcast = 3;
        state.wind = 2;
        state.temperature_class = 1;
        state.temperature = 7;
        state.precipitation_class = Sky::kShower;
        state.snow = 1;
        // Rounds are seconds of an 86400-round day, so 11 * 3600 = 39600 is 11:00.
        state.window_start = 11 * 3600;
        state.duration = 2;
        state.duration_in_hours = 1;
        // GetSnowDepth answers this depth as 98304, which is 1.5 × 65536.
        state.snow_depth = state.previous_snow_depth = 1.5;
        sky.set_state(state);
    }
    ::Calendar& Calendar() { return *game_->GetCalendar(); }

    // The value of the expression: an integer, a string in quotes, or nil.
    std::string Value(const std::string& expression) {
        // The expression goes through a global and back. Integers come out as digits and strings
        // in quotes. A non-integer number passes lua_isstring and so comes out quoted; anything
        // else comes out as its type name, e.g. "nil".
        Run("value = " + expression);
        lua_getglobal(L(), "value");
        std::string text = lua_isinteger(L(), -1)  ? std::to_string(lua_tointeger(L(), -1))
                           : lua_isstring(L(), -1) ? "'" + std::string(lua_tostring(L(), -1)) + "'"
                                                   : luaL_typename(L(), -1);
        lua_pop(L(), 1);
        return text;
    }
};

// Fixed values follow from the fixture, e.g. GetRound is 10 * 3600 = 36000. Values the fixture
// does not pin, such as the moons or sunrise, are taken from the calendar itself, so the test
// checks the binding rather than the arithmetic.
TEST_F(CalendarFunctionsTest, EveryGetterAnswersTheCalendarAndTheSky) {
    const ::Calendar& c = Calendar();
    const struct {
        const char* call;
        std::string expected;
    } cases[] = {
        {"GetYear()", "0"},
        {"GetMonth()", "1"},
        {"GetDay()", "3"},
        {"GetRound()", "36000"},
        {"GetElapsedRounds()", std::to_string(c.GetElapsedRounds())},
        {"GetStartOfToday()", std::to_string(c.GetStartOfToday())},
        {"GetRoundsPerDay()", "86400"},
        {"GetMonthName()", "'Dernfelt'"},
        {"GetMonthNameOf(0)", "'Dernalth'"},
        {"GetMonthNameOf(5)", "'" + std::string(::Calendar::GetMonthName(5)) + "'"},
        {"GetDayName()", "'" + std::string(::Calendar::GetDayName(3, 1)) + "'"},
        {"GetDayNameOf(1, 0)", "'Syrnah'"},
        {"GetDayNameOf(19, 5)", "'Argin'"},
        {"GetNumDaysInMonth(4)", "19"},
        {"GetMoon(0)", std::to_string(c.GetMoonPhase(0))},
        {"GetMoon(1)", std::to_string(c.GetMoonPhase(1))},
        {"GetMoonPeriod(0)", "19"},
        {"GetMoonPeriod(1)", "38"},
        {"GetLightIntensity()", std::to_string(c.GetLightIntensity())},
        {"GetSunRise()", std::to_string(c.GetSunrise())},
        {"GetSunSet()", std::to_string(c.GetSunset())},
        {"GetTemperature()", "7"},
        {"GetTempClass()", "1"},
        {"GetTempClassName()", "'Chilly'"},
        {"GetWind()", "2"},
        {"GetWindName()", "'Brisk'"},
        {"GetPrecipClass()", "2"},
        {"GetPrecipClassName()", "'Shower'"},
        {"GetWeather()", "0"},
        {"GetWeatherName()", "'Precipitation'"},
        {"GetOvercast()", "3"},
        {"GetOvercastName()", "'Cloudy'"},
        {"GetPrecipitationAt(11 * 3600 - 1)", "0"},
        {"GetPrecipitationAt(11 * 3600)", "2"},
        {"GetPrecipitationNameAt(12 * 3600)", "'Snow'"},
        {"GetPrecipitationNameAt(0)", "'None'"},
        {"GetSnowDepth()", "98304"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.call), c.expected) << c.call;
}

TEST_F(CalendarFunctionsTest, SettingTheRoundMovesTheRunningCountByTheSameDifference) {
    // From round 100 to round 40 is 60 rounds back, and the elapsed count must fall by those same
    // 60.
    ASSERT_TRUE(Calendar().SetRound(100));
    const int32_t elapsed = Calendar().GetElapsedRounds();
    Run("SetRound(40)");
    EXPECT_EQ(Calendar().GetRound(), 40);
    EXPECT_EQ(Calendar().GetElapsedRounds(), elapsed - 60);
    EXPECT_EQ(Value("GetRoundsPerDay()"), "86400");
}

TEST_F(CalendarFunctionsTest, SettingTheDateMovesForwardToIt) {
    const int32_t elapsed = Calendar().GetElapsedRounds();
    // 13:30:15 is 13 * 3600 + 30 * 60 + 15 = 48615. The later SetDate to day 4 lies before the new
    // day 5, so it is refused.
    Run("SetDate(5, 1, 0, 13, 30, 15)");
    EXPECT_EQ(Calendar().GetDay(), 5);
    EXPECT_EQ(Calendar().GetMonth(), 1);
    EXPECT_EQ(Calendar().GetRound(), 13 * 3600 + 30 * 60 + 15);
    EXPECT_GT(Calendar().GetElapsedRounds(), elapsed);
    EXPECT_NE(RunFailing("SetDate(4, 1, 0, 0, 0, 0)").find("'SetDate': the date lies before today"),
              std::string::npos);
}

// The fixture's day: a shower of snow from 11:00 for two hours, on a chilly
// day of a brisk wind. A staged day replaces the window and what falls.
TEST_F(CalendarFunctionsTest, AStagedDayFallsInItsWindowAndKeepsTheRollsRules) {
    // Each case gives the window's first and last round, what falls in it, and the flags the sky
    // should then hold. The fourth argument is minutes: 180 makes 43260 + 3 * 3600 - 1 = 54059 the
    // last round, and 1440 makes 86399 the last, the day's final round.
    const struct {
        const char* call;
        int32_t first_round, last_round;  // of the window
        const char* falls;
        int32_t weather, precipitation_class;
        bool storm, heavy, continuing;
    } cases[] = {
        {"SetPrecipitation(1, 3, 43260, 180, 1)", 43260, 43260 + 3 * 3600 - 1, "'Rain'", 0, 3, true, false, false},
        {"SetPrecipitation(2, 1, 0, 30)", 0, 30 * 60 - 1, "'Snow'", 0, 1, false, false, false},
        {"SetPrecipitation(1, 4, 600, 255, 0)", 600, 600 + 255 * 60 - 1, "'Rain'", 0, 4, false, false, true},
        // The length runs to the end of the day and no further.
        {"SetPrecipitation(2, 3, 0, 1440, true)", 0, 86399, "'Snow'", 0, 3, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Run(c.call);
        const Sky& sky = *game_->GetSky(game_->Map()->environment());
        EXPECT_EQ(Value("GetPrecipitationNameAt(" + std::to_string(c.first_round) + ")"), c.falls);
        EXPECT_EQ(Value("GetPrecipitationNameAt(" + std::to_string(c.last_round) + ")"), c.falls);
        // The rounds just outside the window must be dry. A side is skipped when the window
        // touches the day's edge, since round -1 and round 86400 are refused.
        if (c.first_round > 0) {
            EXPECT_EQ(Value("GetPrecipitationAt(" + std::to_string(c.first_round - 1) + ")"), "0");
        }
        if (c.last_round < 86399) {
            EXPECT_EQ(Value("GetPrecipitationAt(" + std::to_string(c.last_round + 1) + ")"), "0");
        }
        EXPECT_EQ(Value("GetWeather()"), std::to_string(c.weather));
        EXPECT_EQ(Value("GetPrecipClass()"), std::to_string(c.precipitation_class));
        EXPECT_EQ(sky.storm(), c.storm);
        EXPECT_EQ(sky.heavy(), c.heavy);
        EXPECT_EQ(sky.continuing(), c.continuing);
        EXPECT_EQ(Value("GetSnowDepth()"), "98304") << "the depths stay as rolled";
    }
    // The roll's rule for heavy rain: a warm day of showers.
    Sky& sky = *game_->GetSky(game_->Map()->environment());
    // Only the temperature class changes, to 3; with rain of class 2 the sky is expected to turn
    // heavy.
    Sky::State warm = sky.state();
    warm.temperature_class = 3;
    sky.set_state(warm);
    Run("SetPrecipitation(1, 2, 0, 60)");
    EXPECT_TRUE(sky.heavy());
    // A single 0 clears the day: weather Clear, no class, no storm or heavy flag, and nothing
    // falling at its first, middle or last round.
    Run("SetPrecipitation(0)");
    EXPECT_EQ(Value("GetWeatherName()"), "'Clear'");
    EXPECT_EQ(Value("GetPrecipClassName()"), "'None'");
    EXPECT_FALSE(sky.storm());
    EXPECT_FALSE(sky.heavy());
    for (int32_t round : {0, 43200, 86399}) EXPECT_EQ(sky.GetPrecipitationAt(round), Precipitation::kNone);
}

// 255 minutes is accepted above, but 256 is refused here, as are 0 and 1500. A missing fourth
// argument gets the stock number message instead.
TEST_F(CalendarFunctionsTest, AStagedDayTheWindowCannotHoldIsRefusedAndChangesNothing) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"SetPrecipitation(3, 1, 0, 10)", "bad argument #1 to 'SetPrecipitation' (not what falls)"},
        {"SetPrecipitation(-1)", "bad argument #1 to 'SetPrecipitation' (not what falls)"},
        {"SetPrecipitation(1, 0, 0, 10)", "bad argument #2 to 'SetPrecipitation' (not a precipitation class)"},
        {"SetPrecipitation(1, 5, 0, 10)", "bad argument #2 to 'SetPrecipitation' (not a precipitation class)"},
        {"SetPrecipitation(1, 1, 86400, 10)", "bad argument #3 to 'SetPrecipitation' (not a round of the day)"},
        {"SetPrecipitation(1, 1, -1, 10)", "bad argument #3 to 'SetPrecipitation' (not a round of the day)"},
        {"SetPrecipitation(1, 1, 0, 0)", "bad argument #4 to 'SetPrecipitation' (not a length of today's window)"},
        {"SetPrecipitation(1, 1, 0, 256)", "bad argument #4 to 'SetPrecipitation' (not a length of today's window)"},
        {"SetPrecipitation(1, 1, 0, 1500)", "bad argument #4 to 'SetPrecipitation' (not a length of today's window)"},
        {"SetPrecipitation(1, 1, 0)", "bad argument #4 to 'SetPrecipitation' (number expected, got no value)"},
    };
    const Sky& sky = *game_->GetSky(game_->Map()->environment());
    // The staged fields are gathered into one vector, with the bool flags promoted to int, so a
    // single comparison shows that nothing moved.
    const auto today = [&sky] {
        const Sky::State& s = sky.state();
        return std::vector<int32_t>{s.weather_kind, s.precipitation_class, s.window_start, s.duration,
                                    s.duration_in_hours, s.storm, s.heavy, s.continuing, s.snow};
    };
    const std::vector<int32_t> before = today();
    for (const auto& c : cases)
        EXPECT_NE(RunFailing(c.call).find(c.message), std::string::npos) << c.call << " gave " << RunFailing(c.call);
    EXPECT_EQ(today(), before) << "a refused call changes nothing";
}

// A scene's flash runs its whole course from the first tick, whatever the
// weather, and one outside the table is refused.
class LightningFunctionTest : public CalendarFunctionsTest {
protected:
    // The sound archive holds one tone for each entry up to and including kThunderSample, so the
    // thunder sample exists. Each entry contributes only its first object.
    void SetUp() override {
        CalendarFunctionsTest::SetUp();
        // Entry 6 is the thunder.
        std::vector<DatafileObject> sounds;
        for (const auto& entry : sound_fakes::ToneEntries(Lightning::kThunderSample + 1))
            sounds.push_back(entry.front());
        WriteArchive("sfx.tpk", sounds);
        TheLightning().Reset();
    }
    // The lightning is reset before the base teardown, and the sound manager is shut down only
    // after it.
    void TearDown() override {
        TheLightning().Reset();
        CalendarFunctionsTest::TearDown();
        SoundManager::Shutdown();
    }
};

TEST_F(LightningFunctionTest, AScriptStartsAFlashWithItsThunder) {
    Run("StartLightning(1)");
    // A flash starts at tick 0 at level 200 and schedules exactly one sound, the thunder.
    EXPECT_EQ(TheLightning().running(), 1);
    EXPECT_EQ(TheLightning().ticks(), 0);
    EXPECT_EQ(TheLightning().Level(), 200);
    ASSERT_EQ(game_->Sounds()->Count(), 1);
    EXPECT_EQ(game_->Sounds()->At(0)->sample(), Lightning::kThunderSample);
    // Flashes 2 and -1 are refused while flash 1 is running.
    for (const char* call : {"StartLightning(2)", "StartLightning(-1)"})
        EXPECT_NE(RunFailing(call).find("bad argument #1 to 'StartLightning' (not a flash of lightning)"),
                  std::string::npos)
            << call;
    // After the reset, flash 2 is refused again. Running stays at -1 and the sound count at 1, so
    // a refusal neither starts a flash nor thunders.
    TheLightning().Reset();
    EXPECT_NE(RunFailing("StartLightning(2)").find("not a flash"), std::string::npos);
    EXPECT_EQ(TheLightning().running(), -1) << "a refused flash does not start";
    EXPECT_EQ(game_->Sounds()->Count(), 1) << "nor thunders";
}

// Months run 0 to 5 and days from 1; day 20 is refused while day 19 of month 5 was named above.
// Day 2 lies before the fixture's day 3. A missing sixth argument gets the stock message.
TEST_F(CalendarFunctionsTest, BadArgumentsAreRefusedWithTheirMessages) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"GetMonthNameOf(6)", "bad argument #1 to 'GetMonthNameOf' (not a month)"},
        {"GetMonthNameOf(-1)", "bad argument #1 to 'GetMonthNameOf' (not a month)"},
        {"GetMonthNameOf('x')", "bad argument #1 to 'GetMonthNameOf' (number expected, got string)"},
        {"GetNumDaysInMonth(6)", "bad argument #1 to 'GetNumDaysInMonth' (not a month)"},
        {"GetDayNameOf(0, 1)", "bad argument #1 to 'GetDayNameOf' (not a day of the month)"},
        {"GetDayNameOf(20, 1)", "bad argument #1 to 'GetDayNameOf' (not a day of the month)"},
        {"GetDayNameOf(1, 9)", "bad argument #2 to 'GetDayNameOf' (not a month)"},
        {"GetMoon(2)", "bad argument #1 to 'GetMoon' (not a moon)"},
        {"GetMoonPeriod(-1)", "bad argument #1 to 'GetMoonPeriod' (not a moon)"},
        {"GetPrecipitationAt(86400)", "bad argument #1 to 'GetPrecipitationAt' (not a round of the day)"},
        {"GetPrecipitationNameAt(-1)", "bad argument #1 to 'GetPrecipitationNameAt' (not a round of the day)"},
        {"SetRound(86400)", "bad argument #1 to 'SetRound' (not a round of the day)"},
        {"SetRound(-1)", "bad argument #1 to 'SetRound' (not a round of the day)"},
        {"SetRound()", "bad argument #1 to 'SetRound' (number expected, got no value)"},
        {"SetDate(20, 1, 0, 0, 0, 0)", "bad argument #1 to 'SetDate' (not a day of the month)"},
        {"SetDate(1, 6, 0, 0, 0, 0)", "bad argument #2 to 'SetDate' (not a month)"},
        {"SetDate(1, 1, 0, 24, 0, 0)", "bad argument #4 to 'SetDate' (not an hour)"},
        {"SetDate(1, 1, 0, 0, 60, 0)", "bad argument #5 to 'SetDate' (not a minute)"},
        {"SetDate(1, 1, 0, 0, 0, -1)", "bad argument #6 to 'SetDate' (not a second)"},
        {"SetDate(2, 1, 0, 0, 0, 0)", "'SetDate': the date lies before today"},
        {"SetDate(1, 1, 0, 0, 0)", "bad argument #6 to 'SetDate' (number expected, got no value)"},
    };
    // Every case is refused, so the elapsed count must end where it began.
    const int32_t elapsed = Calendar().GetElapsedRounds();
    for (const auto& c : cases)
        EXPECT_NE(RunFailing(c.call).find(c.message), std::string::npos) << c.call << " gave " << RunFailing(c.call);
    EXPECT_EQ(Calendar().GetElapsedRounds(), elapsed) << "a refused call changes nothing";
}

// Without a current map there is no sky to read; the calendar still answers.
TEST_F(CalendarFunctionsTest, TheWeatherNeedsACurrentMap) {
    // A second game with no map, made current only for this scope. Its weather call fails on the
    // missing sky, yet its fresh calendar still answers day 1.
    std::unique_ptr<Game> mapless = world_fakes::StartGame();
    CurrentGameScope current(mapless.get());
    std::string error;
    EXPECT_FALSE(RunScriptText(mapless->ScriptState(), "GetWindName()", "=test", &error));
    EXPECT_NE(error.find("no current sky: no map is current"), std::string::npos) << error;
    EXPECT_TRUE(RunScriptText(mapless->ScriptState(), "assert(GetDay() == 1)", "=test", &error)) << error;
}

}  // namespace
