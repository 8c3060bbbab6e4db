/*
 * Tests for Sky, a day-by-day weather model with precipitation windows, snow depth and a saved
 * record. Most cases build a Sky with a chosen yesterday through MakeSky, script the random draws
 * NextDay will take, advance one day to a Calendar date and check the kind, wind, temperature,
 * snow, window and overcast. The draws are consumed in a fixed order: the weather-roll gate, the
 * weather roll if the gate opens, wind, temperature deviation, then class, window and overcast
 * draws as the day needs them. The later tests query precipitation and snow depth at a round of
 * the day, and save, load and forge the record byte by byte.
 */
#include "map/sky.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "harness/savebytes.h"
#include "harness/scripteddraws.h"
#include "support/random.h"
#include "world/calendar.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The draw that makes rand() % 100 + 1 come up `value`.
int32_t D100(int32_t value) { return value - 1; }
// The draw for "no weather roll today".
constexpr int32_t kKeepWeather = 0;
// The draw for "roll the weather today".
constexpr int32_t kRollWeather = 50;
// A temperature deviation d100 that adds nothing: four thresholds below it.
constexpr int32_t kNoDeviation = 50;

// Fixture shared by every test here. The parameterised suites derive from it, so they get the same
// setup and teardown.
class SkyTest : public ::testing::Test {
protected:
    // Runs before each test, so each case sees a headless harness and a built sky colour table.
    void SetUp() override {
        harness::InstallHeadless(32);
        Calendar::BuildSkyColourTable();
    }
    // Drops any generator a test installed, so a script left over from a failed case cannot feed
    // the next test.
    void TearDown() override { RandomSource::Replace(nullptr); }

    // A calendar on day `day` of `month`, year 0.
    static Calendar On(int32_t day, int32_t month) {
        // SetDate's result is only expected, not asserted, so a rejected date is reported while
        // the calendar is still returned.
        Calendar calendar;
        EXPECT_TRUE(calendar.SetDate(day, month, 0, 0, 0, 0));
        return calendar;
    }

    // A sky of `climate` with yesterday's weather as given, built without
    // scripted draws.
    static Sky MakeSky(int32_t climate, Sky::State state) {
        // The constructor draws for many days (see the first test), so a constant-0 generator
        // keeps it deterministic and keeps it from using up a test's scripted draws.
        RandomSource::Replace([] { return 0; });
        Sky sky(climate, Calendar{});
        RandomSource::Replace(nullptr);
        // Keeps the state's climate in step with the one given to the constructor. set_state then
        // replaces everything the constructor rolled.
        state.climate = climate;
        sky.set_state(state);
        return sky;
    }

    // A dry, calm, overcast day at a fair 60 degrees without snow.
    static Sky::State Yesterday() {
        // Value-initialised, so every field not set below (wind, snow depths, window, flags)
        // starts at 0.
        Sky::State state{};
        state.weather_kind = Sky::kOvercast;
        state.temperature = 60;
        // Class 2 is "Fair" in the name table's order of temperature classes.
        state.temperature_class = 2;
        state.duration_in_hours = 1;
        // Overcast 3 is "Cloudy", the last of the four overcast names.
        state.overcast = 3;
        return state;
    }
};

// ---- construction and names ----

TEST_F(SkyTest, ANewSkyHasRolledAsManyDaysAsTheSummerMonthsHave) {
    // Every draw 0: no weather roll (the first kind, precipitation, stays),
    // then wind, temperature, a sprinkle, its length and start, and the
    // overcast: seven draws a day.
    int32_t draws = 0;
    RandomSource::Replace([&draws] {
        ++draws;
        return 0;
    });
    const Sky sky(1, Calendar{});
    // With every draw at 0 the constructor takes exactly seven draws per day for each day of
    // months 3, 4 and 5, which means one simulated day per summer day.
    const int32_t summer_days =
        Calendar::GetMonthLength(3) + Calendar::GetMonthLength(4) + Calendar::GetMonthLength(5);
    EXPECT_EQ(draws, 7 * summer_days);
    EXPECT_EQ(sky.climate(), 1);
    EXPECT_EQ(sky.GetTag(), MakeTag("SKY "));
    // A d100 of 1 falls in the lowest band of each roll: the first kind (precipitation), a
    // sprinkle, and the shortest sprinkle of 5 minutes.
    EXPECT_EQ(sky.weather_kind(), Sky::kPrecipitating);
    EXPECT_EQ(sky.precipitation_class(), Sky::kSprinkle);
    EXPECT_EQ(sky.duration(), 5);
    EXPECT_FALSE(sky.duration_in_hours());
}

// One flat table of 26 names. The kind, overcast, wind, temperature-class, precipitation-class and
// precipitation names sit one after another in that order.
TEST_F(SkyTest, TheTwentySixNamesInTheirOrderAndNothingOutside) {
    const std::vector<std::string> expected = {
        "Precipitation", "Overcast", "Typhoon", "Clear", "Heavy Fog", "Light Fog", "Mist",
        "Cloudy",        "Calm",     "Light",   "Brisk", "Blustery",  "Gale",      "Cold",
        "Chilly",        "Fair",     "Warm",    "Hot",   "None",      "Sprinkle",  "Shower",
        "Heavy",         "Steady",   "None",    "Rain",  "Snow"};
    // Asserted first, so the loop below can never index past the end of expected.
    ASSERT_EQ(expected.size(), static_cast<size_t>(WeatherNames::kCount));
    for (int32_t i = 0; i < WeatherNames::kCount; ++i) EXPECT_EQ(WeatherNames::At(i), expected[i]) << i;
    // Indices below and above the table, down to INT_MIN, all give an empty name.
    EXPECT_STREQ(WeatherNames::At(-1), "");
    EXPECT_STREQ(WeatherNames::At(WeatherNames::kCount), "");
    EXPECT_STREQ(WeatherNames::At(INT_MIN), "");
}

// Each getter offsets its field into its own slice of the flat table: overcast 1 lands on "Light
// Fog", wind 4 on "Gale", temperature class 0 on "Cold" and precipitation class 3 on "Heavy".
TEST_F(SkyTest, ClassNamesComeFromTheirOwnTables) {
    Sky::State state = Yesterday();
    state.weather_kind = Sky::kTyphoon;
    state.overcast = 1;
    state.wind = 4;
    state.temperature_class = 0;
    state.precipitation_class = 3;
    const Sky sky = MakeSky(0, state);
    EXPECT_STREQ(sky.GetWeatherName(), "Typhoon");
    EXPECT_STREQ(sky.GetOvercastName(), "Light Fog");
    EXPECT_STREQ(sky.GetWindName(), "Gale");
    EXPECT_STREQ(sky.GetTemperatureClassName(), "Cold");
    EXPECT_STREQ(sky.GetPrecipitationClassName(), "Heavy");
}

// ---- the weather kind ----

struct KindCase {
    // A climate, a month, the d100 weather roll, and the kind that roll must produce.
    int32_t climate, month, roll, kind;
};

class WeatherKindTest : public SkyTest, public ::testing::WithParamInterface<KindCase> {};

// Each climate's row, at and just past its thresholds; the roll is taken
// with wind, temperature and the rest drawn as 0.
TEST_P(WeatherKindTest, TheRollAgainstTheClimatesMonth) {
    const KindCase c = GetParam();
    Sky sky = MakeSky(c.climate, Yesterday());
    // The gate opens, the roll follows, and the trailing zeros cover wind, temperature and
    // whatever class, window and overcast draws the chosen kind takes.
    harness::ScriptedDraws draws({kRollWeather, D100(c.roll), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    sky.NextDay(On(1, c.month));
    EXPECT_EQ(sky.weather_kind(), c.kind);
    // No roll in this table is 100, so none of them may set the storm flag.
    EXPECT_FALSE(sky.storm());
    if (c.kind == Sky::kTyphoon) {
        // A typhoon forces gale wind whatever the wind draw, here 0.
        EXPECT_EQ(sky.wind(), Sky::kGale);
    }
}

// For example, in climate 0, month 0, rolls 1 to 30 give precipitation, 31 to 35 overcast, and 36
// or more clear.
INSTANTIATE_TEST_SUITE_P(
    Climates, WeatherKindTest,
    ::testing::Values(KindCase{0, 0, 30, Sky::kPrecipitating}, KindCase{0, 0, 31, Sky::kOvercast},
                      KindCase{0, 0, 35, Sky::kOvercast}, KindCase{0, 0, 36, Sky::kClear},
                      KindCase{1, 3, 10, Sky::kPrecipitating}, KindCase{1, 3, 11, Sky::kOvercast},
                      KindCase{1, 3, 16, Sky::kClear}, KindCase{2, 0, 40, Sky::kOvercast},
                      KindCase{2, 0, 41, Sky::kClear}, KindCase{2, 4, 30, Sky::kOvercast},
                      KindCase{3, 4, 25, Sky::kOvercast}, KindCase{3, 4, 26, Sky::kClear},
                      KindCase{4, 1, 50, Sky::kPrecipitating}, KindCase{4, 1, 70, Sky::kOvercast},
                      KindCase{4, 1, 71, Sky::kClear}, KindCase{4, 4, 45, Sky::kOvercast},
                      KindCase{4, 4, 46, Sky::kTyphoon}, KindCase{4, 4, 55, Sky::kTyphoon},
                      KindCase{4, 4, 56, Sky::kClear}, KindCase{4, 5, 99, Sky::kClear},
                      // Only climate 4 in month 4 has typhoons.
                      KindCase{0, 4, 50, Sky::kClear}, KindCase{4, 3, 50, Sky::kClear}));

TEST_F(SkyTest, WithoutTheHalfChanceYesterdaysKindStays) {
    Sky::State state = Yesterday();
    state.weather_kind = Sky::kTyphoon;
    Sky sky = MakeSky(4, state);
    // D100(50) is 49, which still keeps yesterday's kind. A 50 (kRollWeather) is needed to roll.
    harness::ScriptedDraws draws({D100(50), 0, 0});
    sky.NextDay(On(1, 0));
    EXPECT_EQ(sky.weather_kind(), Sky::kTyphoon);
    // Three draws: the gate, wind and temperature. A typhoon day takes no class draw and no
    // overcast draw.
    EXPECT_EQ(draws.taken(), 3u);
}

TEST_F(SkyTest, EveryHundredIsAStormAndIsDrawnAgain) {
    Sky sky = MakeSky(0, Yesterday());
    // Each 100 sets the storm flag and is drawn again. The third roll, 36, settles the kind as
    // clear in climate 0, month 0.
    harness::ScriptedDraws draws({kRollWeather, D100(100), D100(100), D100(36), 0, 0, 0});
    sky.NextDay(On(1, 0));
    EXPECT_TRUE(sky.storm());
    EXPECT_EQ(sky.weather_kind(), Sky::kClear);

    // The next day starts without one.
    harness::ScriptedDraws calm({kKeepWeather, 0, 0});
    sky.NextDay(On(1, 0));
    EXPECT_FALSE(sky.storm());
}

// After a shower, heavy or steady day, 10 comes off the roll; after a sprinkle it does not. A
// shower's 42 becomes 32 (overcast band 31 to 35), steady's 40 becomes 30 (precipitation), and a
// sprinkle's 36 stays clear.
TEST_F(SkyTest, AfterAShowerOrWorseTheRollComesTenLower) {
    struct Case {
        int32_t yesterdays_class, roll, kind;
    };
    for (const Case c : {Case{Sky::kSprinkle, 36, Sky::kClear}, Case{Sky::kShower, 42, Sky::kOvercast},
                         Case{Sky::kSteady, 40, Sky::kPrecipitating}, Case{Sky::kHeavy, 5, Sky::kPrecipitating}}) {
        Sky::State state = Yesterday();
        state.precipitation_class = c.yesterdays_class;
        Sky sky = MakeSky(0, state);
        harness::ScriptedDraws draws({kRollWeather, D100(c.roll), 0, 0, 0, 0, 0, 0, 0, 0, 0});
        sky.NextDay(On(1, 0));
        EXPECT_EQ(sky.weather_kind(), c.kind) << c.yesterdays_class << " " << c.roll;
    }
}

// ---- wind ----

struct WindCase {
    // yesterdays_wind feeds the bonus for blustery or worse; roll is the d100 wind roll before its
    // modifiers.
    int32_t climate, month, kind, yesterdays_wind, roll, wind;
};

class WindTest : public SkyTest, public ::testing::WithParamInterface<WindCase> {};

TEST_P(WindTest, TheRollWithItsModifiersAgainstTheClimatesMonth) {
    const WindCase c = GetParam();
    Sky::State state = Yesterday();
    state.weather_kind = c.kind;
    state.wind = c.yesterdays_wind;
    Sky sky = MakeSky(c.climate, state);
    // c.roll - 1 is the D100 draw for the wind roll, which comes right after the kept gate.
    harness::ScriptedDraws draws({kKeepWeather, c.roll - 1, 0, 0, 0, 0, 0, 0, 0, 0});
    sky.NextDay(On(1, c.month));
    EXPECT_EQ(sky.wind(), c.wind);
}

// Worked cases: precipitation 21 + 20 = 41 gives wind 1; clear 60 - 20 = 40 gives 0; clear 1 - 20
// is clamped to 1, giving 0; precipitation after a gale is 90 + 20 + 20 = 130, clamped to 100,
// giving wind 4.
INSTANTIATE_TEST_SUITE_P(
    Climates, WindTest,
    ::testing::Values(
        // Overcast: the roll as it comes.
        WindCase{0, 1, Sky::kOvercast, 0, 40, 0}, WindCase{0, 1, Sky::kOvercast, 0, 41, 1},
        WindCase{0, 1, Sky::kOvercast, 0, 99, 3}, WindCase{0, 1, Sky::kOvercast, 0, 100, 4},
        WindCase{1, 1, Sky::kOvercast, 0, 95, 3}, WindCase{1, 1, Sky::kOvercast, 0, 96, 4},
        WindCase{2, 3, Sky::kOvercast, 0, 81, 1}, WindCase{3, 5, Sky::kOvercast, 0, 96, 4},
        WindCase{4, 2, Sky::kOvercast, 0, 71, 2},
        // Precipitation adds 20, a clear sky takes 20, clamped to 1-100.
        WindCase{0, 1, Sky::kPrecipitating, 0, 21, 1}, WindCase{0, 1, Sky::kClear, 0, 60, 0},
        WindCase{0, 1, Sky::kClear, 0, 61, 1}, WindCase{0, 1, Sky::kClear, 0, 1, 0},
        // A blustery day or worse adds 20 more.
        WindCase{0, 1, Sky::kOvercast, 3, 21, 1}, WindCase{0, 1, Sky::kPrecipitating, 4, 90, 4},
        WindCase{0, 1, Sky::kOvercast, 2, 21, 0},
        // A typhoon is a gale whatever the roll.
        WindCase{4, 4, Sky::kTyphoon, 0, 1, Sky::kGale}));

// ---- temperature ----

TEST_F(SkyTest, TheTemperatureMovesHalfwayToTheDaysMeanAndDeviation) {
    struct Case {
        int32_t climate, day, month, yesterday, roll, temperature, temperature_class;
    };
    for (const Case c : {
             // Climate 1, month 0, day 1: the mean is the month's 20.
             Case{1, 1, 0, 60, kNoDeviation, 40, 2},
             // Day 10 slides towards month 1's 45: (20 x 10 + 45 x 9) / 19 = 31.
             Case{1, 10, 0, 31, kNoDeviation, 31, 1},
             // The last month slides towards the first: (70 x 1 + 65 x 18) / 19 = 65.
             Case{0, 19, 5, 65, kNoDeviation, 65, 3},
             // Deviations: a 1 is 20 below, a 100 is 20 above, 99 is 15 above.
             Case{1, 1, 0, 20, 1, 10, 0}, Case{1, 1, 0, 20, 100, 30, 1}, Case{1, 1, 0, 20, 99, 27, 1},
             // Halves towards zero below it.
             Case{1, 1, 0, -41, 1, -20, 0},
             // The class boundaries.
             Case{0, 1, 0, 15, kNoDeviation, 40, 2}, Case{0, 1, 0, 13, kNoDeviation, 39, 1},
             Case{0, 1, 0, 95, kNoDeviation, 80, 4}, Case{0, 1, 0, 93, kNoDeviation, 79, 3},
             Case{1, 1, 0, 29, kNoDeviation, 24, 0}, Case{1, 1, 0, 30, kNoDeviation, 25, 1}}) {
        // Today is (yesterday + mean + deviation) / 2, truncated toward zero: (60 + 20) / 2 = 40,
        // and (-41 + 20 - 20) / 2 = -20.5 becomes -20. The class cut-offs differ by climate: 40 is
        // class 2 in climate 0, yet 25 is already class 1 in climate 1.
        Sky::State state = Yesterday();
        state.temperature = c.yesterday;
        Sky sky = MakeSky(c.climate, state);
        // The draws are the gate kept, wind 0 and the deviation d100, with two spares for the
        // overcast day's remaining draws.
        harness::ScriptedDraws draws({kKeepWeather, 0, D100(c.roll), 0, 0});
        sky.NextDay(On(c.day, c.month));
        EXPECT_EQ(sky.temperature(), c.temperature) << c.climate << " " << c.day << "/" << c.month << " " << c.roll;
        EXPECT_EQ(sky.temperature_class(), c.temperature_class) << c.temperature;
    }
}

// With a fixed mean of 20 each day halves the gap: (100 + 20) / 2 = 60, then 40, 30 and 25.
TEST_F(SkyTest, TheTemperatureLagsBehindTheMean) {
    Sky::State state = Yesterday();
    state.temperature = 100;
    Sky sky = MakeSky(1, state);
    std::vector<int32_t> seen;
    for (int day = 0; day < 4; ++day) {
        harness::ScriptedDraws draws({kKeepWeather, 0, D100(kNoDeviation), 0, 0});
        sky.NextDay(On(1, 0));
        seen.push_back(sky.temperature());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{60, 40, 30, 25}));
}

// ---- melt ----

// Climate 0, month 0, day 1 has a mean of 65: with no deviation a
// temperature T follows yesterday's 2T - 65.
TEST_F(SkyTest, SnowMeltsByTheTemperatureClass) {
    struct Case {
        int32_t temperature;
        double depth, melted;
    };
    // Melt depends on today's temperature and class: 30 melts nothing, 33 melts 1, 50 melts 6, 70
    // melts 30, 85 melts 65. Depth never goes below 0 (5 at 85 ends at 0). A depth of 0.05 is
    // dropped to 0 even at 20, where nothing melts, while 0.1 stays.
    for (const Case c : {Case{20, 100, 100}, Case{30, 100, 100}, Case{33, 100, 99}, Case{50, 100, 94},
                         Case{70, 100, 70}, Case{85, 100, 35}, Case{85, 5, 0}, Case{20, 0.05, 0},
                         Case{20, 0.1, 0.1}}) {
        Sky::State state = Yesterday();
        state.weather_kind = Sky::kClear;
        state.temperature = 2 * c.temperature - 65;
        state.snow_depth = c.depth;
        Sky sky = MakeSky(0, state);
        // A clear day takes only the gate, wind and temperature, so three draws are enough.
        harness::ScriptedDraws draws({kKeepWeather, 0, D100(kNoDeviation)});
        sky.NextDay(On(1, 0));
        ASSERT_EQ(sky.temperature(), c.temperature);
        EXPECT_DOUBLE_EQ(sky.snow_depth(), c.melted) << c.temperature << " " << c.depth;
        // Yesterday's depth is kept as previous_snow_depth before today's melt is applied.
        EXPECT_DOUBLE_EQ(sky.previous_snow_depth(), c.depth);
    }
}

// ---- the precipitation class and window ----

TEST_F(SkyTest, ADayOfPrecipitationRollsItsClassOnAHundredSidedDie) {
    struct Case {
        int32_t roll, precipitation_class;
    };
    // Bands of the d100 class roll: 1 to 40 sprinkle, 41 to 70 shower, 71 to 90 heavy, 91 to 100
    // steady.
    for (const Case c : {Case{1, Sky::kSprinkle}, Case{40, Sky::kSprinkle}, Case{41, Sky::kShower},
                         Case{70, Sky::kShower}, Case{71, Sky::kHeavy}, Case{90, Sky::kHeavy},
                         Case{91, Sky::kSteady}, Case{100, Sky::kSteady}}) {
        Sky::State state = Yesterday();
        state.weather_kind = Sky::kPrecipitating;
        Sky sky = MakeSky(0, state);
        harness::ScriptedDraws draws({kKeepWeather, 0, D100(kNoDeviation), D100(c.roll), 0, 0, 0, 0, 0, 0});
        sky.NextDay(On(1, 0));
        EXPECT_EQ(sky.weather_kind(), Sky::kPrecipitating);
        EXPECT_EQ(sky.precipitation_class(), c.precipitation_class) << c.roll;
    }
}

// Yesterday's steady, all-day, heavy snow must not carry into a dry day.
TEST_F(SkyTest, ADryDayHasNoPrecipitationAndNoWindow) {
    Sky::State state = Yesterday();
    state.precipitation_class = Sky::kSteady;
    state.duration = 24;
    state.heavy = state.snow = state.continuing = 1;
    Sky sky = MakeSky(0, state);
    harness::ScriptedDraws draws({kKeepWeather, 0, D100(kNoDeviation), D100(50)});
    sky.NextDay(On(1, 0));
    EXPECT_EQ(sky.precipitation_class(), Sky::kNoPrecipitation);
    EXPECT_EQ(sky.WindowLength(), 0);
    EXPECT_FALSE(sky.heavy() || sky.snow() || sky.continuing());
    for (int32_t round : {0, 43200, 86399}) EXPECT_EQ(sky.GetPrecipitationAt(round), Precipitation::kNone);
    // Four draws: the gate, wind, temperature and the overcast roll. A dry day takes no class or
    // window draws.
    EXPECT_EQ(draws.taken(), 4u);
}

// Rolled on a day of precipitation in climate 0, month 0, day 1 (mean 65):
// the class's window, flags and what it does to 10 of snow.
struct WindowCase {
    const char* name;
    int32_t temperature;     // today's, with no deviation
    int32_t yesterdays_wind;  // >= 3 makes the wind roll come out >= 3 as well
    // Everything after these draws is scripted by the test itself.
    std::vector<int32_t> draws;  // from the class roll on: class, window, amount, overcast
    int32_t precipitation_class;
    int32_t duration;
    // True when duration counts hours rather than minutes.
    bool hours;
    int32_t window_start;
    bool snow, heavy, continuing;
    // The expected snow depth at day's end, starting from 10, after snowfall, wash-off by rain and
    // melt.
    double depth;
};

class WindowTest : public SkyTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowTest, TheClassGivesTheWindowAndTheSnow) {
    const WindowCase& c = GetParam();
    Sky::State state = Yesterday();
    state.weather_kind = Sky::kPrecipitating;
    state.temperature = 2 * c.temperature - 65;
    state.wind = c.yesterdays_wind;
    state.snow_depth = 10;
    Sky sky = MakeSky(0, state);
    // A wind draw of 98 (a roll of 99), plus the bonus after a blustery day, is the roll the
    // yesterdays_wind comment relies on.
    std::vector<int32_t> draws = {kKeepWeather, c.yesterdays_wind >= 3 ? 98 : 0, D100(kNoDeviation)};
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    draws.push_back(0);  // the overcast
    harness::ScriptedDraws scripted(draws);
    sky.NextDay(On(1, 0));
    // Matching the scripted length proves each class takes exactly its listed draws, with no extra
    // and none skipped.
    EXPECT_EQ(scripted.taken(), draws.size());
    ASSERT_EQ(sky.temperature(), c.temperature);
    EXPECT_EQ(sky.precipitation_class(), c.precipitation_class);
    EXPECT_EQ(sky.duration(), c.duration);
    EXPECT_EQ(sky.duration_in_hours(), c.hours);
    EXPECT_EQ(sky.window_start(), c.window_start);
    EXPECT_EQ(sky.snow(), c.snow);
    EXPECT_EQ(sky.heavy(), c.heavy);
    EXPECT_EQ(sky.continuing(), c.continuing);
    EXPECT_NEAR(sky.snow_depth(), c.depth, 1e-9);
}

// Each case names its class's duration formula, its window start and its effect on the snow; the
// comments inside give the arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Classes, WindowTest,
    ::testing::Values(
        // A sprinkle of (2 x 5 + 5) minutes starting at 1000 of (86400 - 90) / 2;
        // cold enough to snow 0.1.
        WindowCase{"sprinkle snow", 30, 0, {D100(10), 2, 1000}, 1, 15, false, 1000, true, false, false, 10.1},
        // Rain of a sprinkle washes nothing away; class 3 warmth melts 30. The
        // start is below (86400 - 180) / 2.
        WindowCase{"sprinkle rain warm", 70, 0, {D100(10), 5, 43109}, 1, 30, false, 43109, false, false, false, 0},
        // A shower of (3 + 5) x 10 = 80 minutes: 0 of snow (80 / 100).
        WindowCase{"shower snow", 30, 0, {D100(50), 2, 4, 700}, 2, 80, false, 700, true, false, false, 10},
        // 120 minutes: 1 of snow.
        WindowCase{"long shower snow", 30, 0, {D100(50), 5, 5, 7}, 2, 120, false, 7, true, false, false, 11},
        // A warm shower is heavy (lightning's weather) and washes away
        // duration / 60 = 2 of the snow, then class 2 melts 50 / 8 = 6.
        WindowCase{"warm shower", 50, 0, {D100(50), 5, 5, 0}, 2, 120, false, 0, false, false, false, 2},
        WindowCase{"hot shower", 70, 0, {D100(50), 0, 0, 0}, 2, 20, false, 0, false, true, false, 0},
        // Heavy snow of 2 + 3 = 5 hours: 0 x 5 + 2 + 1 = 3; the start is
        // below (86400 - 1800) / 2.
        WindowCase{"heavy snow", 30, 0, {D100(80), 3, 42299, 2}, 3, 5, true, 42299, true, false, false, 13},
        // In a wind of 3 or more heavy snow is heavy: (5 + 3) x 2 = 16.
        WindowCase{"blizzard", 30, 3, {D100(80), 3, 0, 2}, 3, 5, true, 0, true, true, false, 26},
        // Heavy rain of 7 hours washes 7 away; class 1 from 33 melts 1 more.
        WindowCase{"heavy rain", 36, 0, {D100(80), 5, 0, 0}, 3, 7, true, 0, false, false, false, 2},
        // Steady snow all day from round 0: two d6 (2 + 1 + 2) = 5.
        WindowCase{"steady snow", 30, 0, {D100(95), 1, 2}, 4, 24, true, 0, true, false, true, 15},
        // Steady, heavy (snow, wind): (two d6 + two d6) x 2 = (4 + 6) x 2.
        WindowCase{"steady blizzard", 30, 3, {D100(95), 1, 1, 2, 2}, 4, 24, true, 0, true, true, true, 30},
        // Steady rain washes 12 away.
        WindowCase{"steady rain", 36, 0, {D100(95), 0, 0}, 4, 24, true, 0, false, false, true, 0}),
    [](const ::testing::TestParamInfo<WindowCase>& info) {
        // gtest parameter names may hold only letters, digits and underscores, so the spaces in
        // each case name are replaced.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// ---- overcast ----

TEST_F(SkyTest, OvercastIsRolledOnDaysOfCloudAndPrecipitation) {
    struct Case {
        int32_t kind, roll, overcast;
    };
    // Rolls up to 10 give 0, 11 and 20 give 1, 70 gives 2 and 71 gives 3. Typhoon and clear days
    // take no overcast draw and are set to 3.
    for (const Case c : {Case{Sky::kOvercast, 10, 0}, Case{Sky::kOvercast, 11, 1}, Case{Sky::kOvercast, 20, 1},
                         Case{Sky::kOvercast, 70, 2}, Case{Sky::kOvercast, 71, 3}, Case{Sky::kTyphoon, 0, 3},
                         Case{Sky::kClear, 0, 3}}) {
        Sky::State state = Yesterday();
        state.weather_kind = c.kind;
        state.overcast = 0;
        Sky sky = MakeSky(0, state);
        std::vector<int32_t> draws = {kKeepWeather, 0, D100(kNoDeviation)};
        // A roll of 0 in the table marks the kinds that take no overcast draw, so no draw is
        // scripted for them.
        if (c.roll > 0) draws.push_back(D100(c.roll));
        harness::ScriptedDraws scripted(draws);
        sky.NextDay(On(1, 0));
        EXPECT_EQ(sky.overcast(), c.overcast) << c.kind << " " << c.roll;
        EXPECT_EQ(scripted.taken(), draws.size());
    }
}

// ---- precipitation and snow depth at a round ----

Sky::State Window(int32_t precipitation_class, int32_t start, int32_t duration, bool hours, bool snow) {
    Sky::State state{};
    state.weather_kind = Sky::kPrecipitating;
    state.precipitation_class = precipitation_class;
    state.window_start = start;
    // Narrowed to a byte, the same width the saved record gives duration.
    state.duration = static_cast<uint8_t>(duration);
    state.duration_in_hours = hours;
    state.snow = snow;
    state.previous_snow_depth = 4;
    state.snow_depth = 10;
    return state;
}

// A round is one second of an 86400-round day. The rain's 30 minutes cover rounds 1000 to 2799,
// and the snow's 2 hours cover rounds 1000 to 8199. The end is excluded, and negative rounds and
// INT_MAX fall outside.
TEST_F(SkyTest, PrecipitationFallsOnlyInsideTodaysWindow) {
    const Sky rain = MakeSky(0, Window(Sky::kShower, 1000, 30, false, false));
    const Sky snow = MakeSky(0, Window(Sky::kHeavy, 1000, 2, true, true));
    struct Case {
        int32_t round;
        Precipitation rain, snow;
    };
    for (const Case c : {Case{999, Precipitation::kNone, Precipitation::kNone},
                         Case{1000, Precipitation::kRain, Precipitation::kSnow},
                         Case{2799, Precipitation::kRain, Precipitation::kSnow},
                         Case{2800, Precipitation::kNone, Precipitation::kSnow},
                         Case{8199, Precipitation::kNone, Precipitation::kSnow},
                         Case{8200, Precipitation::kNone, Precipitation::kNone},
                         Case{-1, Precipitation::kNone, Precipitation::kNone},
                         Case{INT_MIN, Precipitation::kNone, Precipitation::kNone},
                         Case{INT_MAX, Precipitation::kNone, Precipitation::kNone}}) {
        EXPECT_EQ(rain.GetPrecipitationAt(c.round), c.rain) << c.round;
        EXPECT_EQ(snow.GetPrecipitationAt(c.round), c.snow) << c.round;
    }
    EXPECT_STREQ(rain.GetPrecipitationNameAt(1000), "Rain");
    EXPECT_STREQ(snow.GetPrecipitationNameAt(1000), "Snow");
    EXPECT_STREQ(snow.GetPrecipitationNameAt(INT_MAX), "None");
    // A window without a class is no precipitation.
    EXPECT_EQ(MakeSky(0, Window(Sky::kNoPrecipitation, 0, 24, true, false)).GetPrecipitationAt(5),
              Precipitation::kNone);
}

// Inside the window the depth moves linearly from yesterday's to today's: at round 1300 it is 4 +
// 6 x 300 / 600 = 7. Before the window it is yesterday's depth, and from its end on it is today's.
TEST_F(SkyTest, TheSnowDepthMixesYesterdaysAndTodaysInsideTheWindow) {
    // From 4 to 10 over the 600 rounds from 1000.
    const Sky sky = MakeSky(0, Window(Sky::kSprinkle, 1000, 10, false, true));
    struct Case {
        int32_t round;
        double depth;
    };
    for (const Case c : {Case{INT_MIN, 4}, Case{0, 4}, Case{999, 4}, Case{1000, 4}, Case{1300, 7}, Case{1500, 9},
                         Case{1600, 10}, Case{1601, 10}, Case{INT_MAX, 10}})
        EXPECT_DOUBLE_EQ(sky.GetSnowDepth(c.round), c.depth) << c.round;
}

// With no length the window's own start already gives today's depth, so no division over a zero
// span takes place.
TEST_F(SkyTest, AWindowOfNoLengthAnswersTodaysDepth) {
    const Sky sky = MakeSky(0, Window(Sky::kSprinkle, 1000, 0, false, true));
    EXPECT_DOUBLE_EQ(sky.GetSnowDepth(999), 4);
    EXPECT_DOUBLE_EQ(sky.GetSnowDepth(1000), 10);
    EXPECT_DOUBLE_EQ(sky.GetSnowDepth(1001), 10);
}

// ---- save and load ----

Bytes SaveBytes(Sky& sky) {
    bool ok = false;
    // Success comes back through ok; it is expected rather than asserted, so a failed save still
    // returns its bytes for the caller's checks.
    Bytes bytes = harness::SaveToBytes(sky, &ok);
    EXPECT_TRUE(ok);
    return bytes;
}

// Reads four bytes as one big-endian word, the byte order the record uses.
uint32_t WordAt(const Bytes& bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           bytes[at + 3];
}

// The big-endian inverse of WordAt, used to forge words in place.
void PutWord(Bytes* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The tag, seven words, six bytes, two depths and the window start.
constexpr size_t kRecordSize = 4 + 7 * 4 + 6 + 2 * 4 + 4;
// The words start after the 4-byte tag, and the record totals 4 + 28 + 6 + 8 + 4 = 50 bytes.
constexpr size_t kBytesAt = 4 + 7 * 4;
constexpr size_t kDepthAt = kBytesAt + 6;
constexpr size_t kStartAt = kDepthAt + 8;

// A negative temperature tests how the sign is saved, and 1.5 and 0.25 are exact in 16.16 fixed
// point.
Sky::State SavedDay() {
    Sky::State state{};
    state.climate = 3;
    state.wind = 2;
    state.temperature_class = 0;
    state.precipitation_class = Sky::kHeavy;
    state.weather_kind = Sky::kPrecipitating;
    state.overcast = 1;
    state.temperature = -7;
    state.duration = 5;
    state.duration_in_hours = 1;
    state.storm = 1;
    state.heavy = 1;
    state.continuing = 0;
    state.snow = 1;
    state.snow_depth = 1.5;
    state.previous_snow_depth = 0.25;
    state.window_start = 40000;
    return state;
}

TEST_F(SkyTest, SavesItsFieldsInOrder) {
    Sky sky = MakeSky(3, SavedDay());
    const Bytes bytes = SaveBytes(sky);
    ASSERT_EQ(bytes.size(), kRecordSize);
    EXPECT_EQ(WordAt(bytes, 0), MakeTag("SKY "));
    // The word order is climate, wind, temperature class, precipitation class, kind, overcast and
    // temperature. The -7 is stored as its two's-complement word.
    const std::vector<uint32_t> words = {3, 2, 0, 3, 0, 1, static_cast<uint32_t>(-7)};
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(WordAt(bytes, 4 + 4 * i), words[i]) << i;
    // The six bytes are duration, hours, storm, heavy, continuing and snow, in SavedDay's order.
    EXPECT_EQ(Bytes(bytes.begin() + kBytesAt, bytes.begin() + kDepthAt), (Bytes{5, 1, 1, 1, 0, 1}));
    // Each depth is multiplied by 65536: 1.5 gives 98304 and 0.25 gives 16384.
    EXPECT_EQ(WordAt(bytes, kDepthAt), 98304u);     // 1.5 in 16.16
    EXPECT_EQ(WordAt(bytes, kDepthAt + 4), 16384u);  // 0.25
    EXPECT_EQ(WordAt(bytes, kStartAt), 40000u);
}

TEST_F(SkyTest, LoadsWhatItSavedAndSavesTheSameBytes) {
    Sky sky = MakeSky(3, SavedDay());
    const Bytes saved = SaveBytes(sky);
    // A different climate and an empty state, so every field the load sets visibly changes.
    Sky other = MakeSky(0, Sky::State{});
    ASSERT_TRUE(harness::LoadFromBytes(other, saved));
    EXPECT_EQ(other.climate(), 3);
    EXPECT_EQ(other.temperature(), -7);
    EXPECT_TRUE(other.storm());
    EXPECT_DOUBLE_EQ(other.snow_depth(), 1.5);
    EXPECT_DOUBLE_EQ(other.previous_snow_depth(), 0.25);
    EXPECT_EQ(other.GetPrecipitationAt(40000), Precipitation::kSnow);
    // Resaving gives identical bytes, so no field is lost or changed in the round trip.
    EXPECT_EQ(SaveBytes(other), saved);
}

TEST_F(SkyTest, DepthsBeyondTheSavedFormSaturateAndLoadBack) {
    Sky::State state = SavedDay();
    state.snow_depth = 40000;
    Sky sky = MakeSky(3, state);
    const Bytes saved = SaveBytes(sky);
    // 40000 is beyond the largest signed 16.16 value, so it saves as the maximum word.
    EXPECT_EQ(WordAt(saved, kDepthAt), 0x7FFFFFFFu);
    Sky other = MakeSky(0, Sky::State{});
    ASSERT_TRUE(harness::LoadFromBytes(other, saved));
    EXPECT_EQ(SaveBytes(other), saved);
}

// Each range is bounded by the name tables: climates 0 to 4, wind and both class fields 0 to 4,
// kind and overcast 0 to 3, flags 0 or 1, and window start 0 to 86399.
TEST_F(SkyTest, RefusesRecordsOutsideItsTablesAndLeavesItselfAsItWas) {
    Sky sky = MakeSky(3, SavedDay());
    const Bytes good = SaveBytes(sky);
    struct Forgery {
        const char* what;
        size_t at;
        uint32_t value;
        bool word;
    };
    for (const Forgery f : {
             Forgery{"climate", 4, 5, true}, Forgery{"negative climate", 4, 0xFFFFFFFFu, true},
             Forgery{"wind", 8, 5, true}, Forgery{"temperature class", 12, 5, true},
             Forgery{"precipitation class", 16, 5, true}, Forgery{"weather kind", 20, 4, true},
             Forgery{"overcast", 24, 4, true}, Forgery{"hours flag", kBytesAt + 1, 2, false},
             Forgery{"storm flag", kBytesAt + 2, 2, false}, Forgery{"snow flag", kBytesAt + 5, 255, false},
             Forgery{"negative depth", kDepthAt, 0xFFFF0000u, true},
             Forgery{"depth that saves otherwise", kDepthAt, (32767u << 16) + 1, true},
             Forgery{"lowest depth", kDepthAt + 4, 0x80000000u, true},
             Forgery{"window before the day", kStartAt, 0xFFFFFFFFu, true},
             Forgery{"window after the day", kStartAt, 86400, true}}) {
        Bytes forged = good;
        if (f.word) PutWord(&forged, f.at, f.value);
        else forged[f.at] = static_cast<uint8_t>(f.value);
        // Its climate differs from the forged record's climate 3, so a partial load would show up
        // when the sky is saved again.
        Sky other = MakeSky(1, Sky::State{});
        const Bytes before = SaveBytes(other);
        EXPECT_FALSE(harness::LoadFromBytes(other, forged)) << f.what;
        // A refused load must leave every field as it was, so the resave matches the bytes saved
        // before the attempt.
        EXPECT_EQ(SaveBytes(other), before) << f.what;
    }
    // Every truncated length, including zero, is refused.
    for (size_t length = 0; length < good.size(); ++length) {
        Sky other = MakeSky(1, Sky::State{});
        EXPECT_FALSE(harness::LoadFromBytes(other, good.data(), length)) << length;
    }
    // The edges that do load.
    for (const uint32_t depth : {0u, 32767u << 16, 0x7FFFFFFFu}) {
        Bytes edge = good;
        PutWord(&edge, kDepthAt, depth);
        PutWord(&edge, kStartAt, 86399);
        Sky other = MakeSky(1, Sky::State{});
        EXPECT_TRUE(harness::LoadFromBytes(other, edge)) << depth;
        EXPECT_EQ(SaveBytes(other), edge) << depth;
    }
}

}  // namespace
