/*
 * Tests a calendar of six 19-day months with 86400 rounds a day, two moons, a 38-step day cycle, a
 * sky colour with light intensity, and a tagged save record. SetUp installs a headless 32-bit
 * screen and then builds the sky colour table, so every test starts from colours in that pixel
 * format. Tests that switch depth install the new screen first and rebuild the table after it.
 * Many checks compare whole saved records instead of single getters, so any field that differs
 * shows up. PutWord damages one field of a saved record to check that Load refuses it.
 */
#include "world/calendar.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "harness/memstream.h"
#include "harness/headless.h"
#include "harness/savebytes.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Channels = std::array<int, 3>;

// 56 bytes: the four tag bytes, then the thirteen 4-byte fields that PutWord indexes from 0.
constexpr size_t kRecordSize = 4 + 13 * 4;  // the tag and 13 words

// The save is expected to succeed every time; a failure is reported at the call site but the bytes
// are still returned so the comparison runs.
Bytes SaveBytes(Calendar& calendar) {
    bool ok = false;
    Bytes bytes = harness::SaveToBytes(calendar, &ok);
    EXPECT_TRUE(ok);
    return bytes;
}

// Returns the loader's own success flag, so callers can check that bad input is refused.
bool LoadBytes(Calendar* calendar, const Bytes& bytes) { return harness::LoadFromBytes(*calendar, bytes); }

// Writes a field big-endian, high byte first, after skipping the 4-byte tag; word 4 lands at bytes
// 20 to 23, and value 86400 (0x00015180) is written as 00 01 51 80.
void PutWord(Bytes* bytes, size_t word, uint32_t value) {
    const size_t at = 4 + 4 * word;
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// Splits a packed colour into red, green and blue through the installed pixel format, so results
// can be compared across depths.
Channels ChannelsOf(int colour) { return {getr(colour), getg(colour), getb(colour)}; }

class CalendarTest : public ::testing::Test {
protected:
    // The install must come before the build, because the table is packed in the screen format
    // installed at that moment.
    void SetUp() override {
        harness::InstallHeadless(32);
        Calendar::BuildSkyColourTable();
    }
};

// ---- the start date, ticks and day changes ----

TEST_F(CalendarTest, StartsOnTheFirstDayOfYearZero) {
    // On the first day the morning colour is step 37's, the last step of the cycle, not step 0's.
    Calendar c;
    EXPECT_EQ(c.GetTag(), MakeTag("CAL "));
    EXPECT_EQ(c.GetYear(), 0);
    EXPECT_EQ(c.GetMonth(), 0);
    EXPECT_EQ(c.GetDay(), 1);
    EXPECT_EQ(c.GetDayOfYear(), 1);
    EXPECT_EQ(c.GetRound(), 0);
    EXPECT_EQ(c.GetMoonPhase(0), 0);
    EXPECT_EQ(c.GetMoonPhase(1), 25);
    EXPECT_EQ(c.GetDayCycleStep(), 0);
    EXPECT_EQ(c.GetMorningColour(), Calendar::GetDayCycleColour(37));
    EXPECT_EQ(c.GetElapsedRounds(), 0);
    EXPECT_EQ(c.GetSunrise(), 26100);
    EXPECT_EQ(c.GetSunset(), 59400);
    EXPECT_EQ(c.GetStartOfToday(), 0);
}

// Each case sets a date, ticks a number of times, then compares the whole date and the count of
// day changes Tick reported.
struct TickCase {
    const char* name;
    std::array<int32_t, 6> start;  // day, month, year, hour, minute, second
    int ticks;
    std::array<int32_t, 5> expected;  // day, month, year, day of year, round
    int new_days;
};

// Day of year is month times 19 plus day: day 7 of month 3 is 64, and one tick past 23:59:59 moves
// it to day 8 and 65. After month 5 comes month 0 of the next year, so a year has 114 days.
TEST_F(CalendarTest, TicksAdvanceRoundsAndDays) {
    const TickCase cases[] = {
        {"one tick", {1, 0, 0, 0, 0, 0}, 1, {1, 0, 0, 1, 1}, 0},
        {"one round short of a day", {1, 0, 0, 0, 0, 0}, 86399, {1, 0, 0, 1, 86399}, 0},
        {"one day of ticks", {1, 0, 0, 0, 0, 0}, 86400, {2, 0, 0, 2, 0}, 1},
        {"last round of a day", {7, 3, 2, 23, 59, 59}, 1, {8, 3, 2, 65, 0}, 1},
        {"month roll-over", {19, 0, 0, 23, 59, 59}, 1, {1, 1, 0, 20, 0}, 1},
        {"last month roll-over within the year", {19, 4, 0, 23, 59, 59}, 1, {1, 5, 0, 96, 0}, 1},
        {"year roll-over", {19, 5, 0, 23, 59, 59}, 1, {1, 0, 1, 1, 0}, 1},
        {"year roll-over of a later year", {19, 5, 41, 23, 59, 59}, 2, {1, 0, 42, 1, 1}, 1},
    };
    for (const TickCase& t : cases) {
        SCOPED_TRACE(t.name);
        Calendar c;
        ASSERT_TRUE(c.SetDate(t.start[0], t.start[1], t.start[2], t.start[3], t.start[4], t.start[5]));
        // Rounds elapsed are read after SetDate, so only the ticks themselves must add to them,
        // one each.
        const int32_t elapsed_before = c.GetElapsedRounds();
        int new_days = 0;
        // Tick returns 1 on the tick that starts a new day and 0 otherwise, so the sum counts the
        // day changes.
        for (int i = 0; i < t.ticks; ++i) new_days += c.Tick();
        EXPECT_EQ(new_days, t.new_days);
        const std::array<int32_t, 5> now = {c.GetDay(), c.GetMonth(), c.GetYear(), c.GetDayOfYear(),
                                            c.GetRound()};
        EXPECT_EQ(now, t.expected);
        EXPECT_EQ(c.GetElapsedRounds(), elapsed_before + t.ticks);
    }
}

// The start of today moves to the elapsed count at the day change and then stays put while rounds
// go on.
TEST_F(CalendarTest, TickAtTheLastRoundStartsTheNextDayAndKeepsCounting) {
    Calendar c;
    ASSERT_TRUE(c.SetRound(86399));
    EXPECT_EQ(c.GetElapsedRounds(), 86399);
    EXPECT_EQ(c.Tick(), 1);
    EXPECT_EQ(c.GetRound(), 0);
    EXPECT_EQ(c.GetDay(), 2);
    EXPECT_EQ(c.GetElapsedRounds(), 86400);
    EXPECT_EQ(c.GetStartOfToday(), 86400);
    EXPECT_EQ(c.Tick(), 0);
    EXPECT_EQ(c.GetElapsedRounds(), 86401);
    EXPECT_EQ(c.GetStartOfToday(), 86400);
}

// Moon 0 has period 19 and starts at phase 0; moon 1 has period 38 and starts at 25, so after 13
// days it is at (25 + 13) % 38 = 0. The day cycle step counts days modulo 38.
TEST_F(CalendarTest, MoonsAndDayCycleRunThroughTheirPeriods) {
    struct Case {
        int days;
        int32_t moon0, moon1, step;
    };
    const Case cases[] = {{0, 0, 25, 0},   {1, 1, 26, 1},   {12, 12, 37, 12}, {13, 13, 0, 13},
                          {18, 18, 5, 18}, {19, 0, 6, 19},  {37, 18, 24, 37}, {38, 0, 25, 0},
                          {39, 1, 26, 1},  {114, 0, 25, 0}, {115, 1, 26, 1}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.days);
        Calendar c;
        for (int i = 0; i < t.days; ++i) c.NextDay();
        EXPECT_EQ(c.GetMoonPhase(0), t.moon0);
        EXPECT_EQ(c.GetMoonPhase(1), t.moon1);
        EXPECT_EQ(c.GetDayCycleStep(), t.step);
        // Day zero is skipped because the first morning's colour comes from step 37, as the start
        // test shows.
        if (t.days > 0) {
            EXPECT_EQ(c.GetMorningColour(), Calendar::GetDayCycleColour(t.step));
        }
    }
    // A moon index past the two moons gives period 0 and phase 0 rather than failing.
    EXPECT_EQ(Calendar::GetMoonPeriod(0), 19);
    EXPECT_EQ(Calendar::GetMoonPeriod(1), 38);
    EXPECT_EQ(Calendar::GetMoonPeriod(2), 0);
    EXPECT_EQ(Calendar{}.GetMoonPhase(2), 0);
}

// ---- names ----

TEST_F(CalendarTest, MonthAndDayNames) {
    // Each month has its own first and tenth day names; days 2 to 9 are shared by all months, and
    // days 11 to 18 repeat them with "in" added.
    struct Case {
        int32_t month;
        const char* month_name;
        std::array<const char*, 7> days;  // days 1, 2, 9, 10, 11, 18, 19
    };
    const Case cases[] = {
        {0, "Dernalth", {"Syrnah", "Leam", "Prath", "Alth", "Leamin", "Prathin", "Althin"}},
        {1, "Dernfelt", {"Armari", "Leam", "Prath", "Felt", "Leamin", "Prathin", "Feltin"}},
        {2, "Dernarih", {"Aganon", "Leam", "Prath", "Arih", "Leamin", "Prathin", "Arihn"}},
        {3, "Dernuil", {"Sejd\xc3\xa4r", "Leam", "Prath", "Uil", "Leamin", "Prathin", "Uilin"}},
        {4, "Dernfore", {"Elmr\xc3\xb6th", "Leam", "Prath", "Fore", "Leamin", "Prathin", "Forin"}},
        {5, "Dernarge", {"Thorn", "Leam", "Prath", "Arge", "Leamin", "Prathin", "Argin"}},
    };
    // Positions in each case's days array line up with these day numbers.
    const int32_t days[] = {1, 2, 9, 10, 11, 18, 19};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.month);
        EXPECT_STREQ(Calendar::GetMonthName(t.month), t.month_name);
        EXPECT_EQ(Calendar::GetMonthLength(t.month), 19);
        for (size_t i = 0; i < t.days.size(); ++i) EXPECT_STREQ(Calendar::GetDayName(days[i], t.month), t.days[i]);
    }
    // Shared names for days 2 to 9; day d + 9 takes the name of day d with "in" added, so day 11
    // is "Leamin".
    const char* middle_days[] = {"Leam", "Firth", "Gal", "Merv", "Rov", "Balf", "Dorth", "Prath"};
    for (int32_t day = 2; day <= 9; ++day) {
        EXPECT_STREQ(Calendar::GetDayName(day, 3), middle_days[day - 2]);
        EXPECT_EQ(Calendar::GetDayName(day + 9, 3), std::string(middle_days[day - 2]) + "in");
    }
}

TEST_F(CalendarTest, NamesOutsideTheTablesAreEmpty) {
    // Days outside 1 to 19 and months outside 0 to 5, including the smallest int, all give an
    // empty name.
    const std::pair<int32_t, int32_t> outside[] = {{0, 0}, {20, 0}, {-1, 2}, {1, 6}, {1, -1}, {10, INT32_MIN}};
    for (const auto& [day, month] : outside) EXPECT_STREQ(Calendar::GetDayName(day, month), "") << day << "/" << month;
    EXPECT_STREQ(Calendar::GetMonthName(6), "");
    EXPECT_STREQ(Calendar::GetMonthName(-1), "");
    EXPECT_EQ(Calendar::GetMonthLength(6), 0);
}

// ---- sunrise and sunset ----

TEST_F(CalendarTest, SunriseAndSunsetMoveAcrossEachMonth) {
    // Each month has its own sunrise and sunset on day 1. Day d blends it with the next month's,
    // weight 20 - d for this month and d - 1 for the next, divided by 19 and truncated.
    struct Case {
        int32_t day, month, sunrise, sunset;
    };
    const Case cases[] = {
        {1, 0, 26100, 59400}, {1, 1, 25200, 63000}, {1, 2, 19800, 67500},
        {1, 3, 16200, 70200}, {1, 4, 18900, 68400}, {1, 5, 22500, 62100},
        // (9 x 25200 + 10 x 26100) / 19 and (9 x 63000 + 10 x 59400) / 19
        {10, 0, 25673, 61105},
        {10, 3, 17478, 69347},
        // The last month moves towards the first: (18 x 26100 + 22500) / 19.
        {19, 5, 25910, 59542},
        {2, 0, 26052, 59589},
    };
    // Time of day is zero in every case, so sunrise and sunset depend only on the day and the
    // month.
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "day " << t.day << " month " << t.month);
        Calendar c;
        ASSERT_TRUE(c.SetDate(t.day, t.month, 0, 0, 0, 0));
        EXPECT_EQ(c.GetSunrise(), t.sunrise);
        EXPECT_EQ(c.GetSunset(), t.sunset);
    }
}

// ---- the ambient light ----

// Step s of the cycle from the moons' formula in floating point; the library's
// sine table is coarser, so a channel may differ by one.
Channels ExpectedDayCycleColour(int step) {
    // Colour and phase offset of each moon, blended in the same order the moons are numbered.
    const double periods[] = {19, 38}, phases[] = {0, 25};
    const int colours[2][3] = {{60, 60, 100}, {50, 50, 20}};
    Channels result = {0, 0, 0};
    for (int moon = 0; moon < 2; ++moon) {
        // The level runs from 0 to 1 over one period of the moon, offset by the moon's phase.
        const double level = (1.0 + std::sin(2 * M_PI * (step + phases[moon]) / periods[moon])) / 2;
        for (int ch = 0; ch < 3; ++ch) {
            const int light = static_cast<int>(std::lround(colours[moon][ch] * level));
            // Screen blend starting from black: each moon's light brightens the result and never
            // darkens it; dividing by 256 rather than 255 loses up to one step.
            result[ch] = 255 - (255 - result[ch]) * (255 - light) / 256;
        }
    }
    return result;
}

TEST_F(CalendarTest, DayCycleColoursFollowTheMoons) {
    // Worked by hand: moon 0 new at half light (30, 30, 50); moon 1 at 337/512
    // of a turn lights (4, 4, 2); blended over black: (36, 36, 54).
    EXPECT_EQ(ChannelsOf(Calendar::GetDayCycleColour(0)), (Channels{36, 36, 54}));
    // The closed formula is checked at every step, allowing one unit of rounding in each channel.
    for (int step = 0; step < Calendar::kDayCycleLength; ++step) {
        SCOPED_TRACE(step);
        const Channels actual = ChannelsOf(Calendar::GetDayCycleColour(step));
        const Channels expected = ExpectedDayCycleColour(step);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(actual[ch], expected[ch], 1) << "channel " << ch;
    }
    // Steps outside 0 to 37 give colour 0 rather than indexing past the table.
    EXPECT_EQ(Calendar::GetDayCycleColour(-1), 0);
    EXPECT_EQ(Calendar::GetDayCycleColour(38), 0);
}

// True-colour channels are recorded first under the 32-bit screen from SetUp, then each depth must
// pack exactly those channels.
TEST_F(CalendarTest, DayCycleColoursUseTheScreenPixelFormat) {
    std::vector<Channels> true_colour;
    for (int step = 0; step < Calendar::kDayCycleLength; ++step)
        true_colour.push_back(ChannelsOf(Calendar::GetDayCycleColour(step)));
    // Each depth reinstalls the screen and rebuilds the table, so a colour packed for an earlier
    // depth is never reused.
    for (int depth : {15, 16, 24}) {
        SCOPED_TRACE(depth);
        harness::InstallHeadless(depth);
        Calendar::BuildSkyColourTable();
        for (int step = 0; step < Calendar::kDayCycleLength; ++step) {
            const Channels& c = true_colour[step];
            EXPECT_EQ(Calendar::GetDayCycleColour(step), makecol_depth(depth, c[0], c[1], c[2])) << step;
        }
    }
}

// Dawn lasts 2040 rounds from sunrise, dusk the last 2040 rounds before sunset; outside the day
// only moonlight plus one is left. At dawn + 800 the daylight is (200, 100, 100): red 255 - 55 x
// 219 / 256 = 208.
TEST_F(CalendarTest, AmbientColourAtDawnDayDuskAndNight) {
    // 38 days on, the cycle is back at step 0, whose moonlight is (36, 36, 54)
    // both before and after noon; sunrise 19800, sunset 67500.
    Calendar c;
    ASSERT_TRUE(c.SetDate(1, 2, 0, 0, 0, 0));
    ASSERT_EQ(c.GetDayCycleStep(), 0);
    ASSERT_EQ(c.GetSunrise(), 19800);
    ASSERT_EQ(c.GetSunset(), 67500);
    struct Case {
        const char* name;
        int32_t round;
        Channels colour;
        int intensity;
    };
    // Screen blend of daylight D and moonlight M: 255 - (255 - D)(255 - M) / 256.
    const Case cases[] = {
        {"midnight", 0, {37, 37, 55}, 39},
        {"just before sunrise", 19799, {37, 37, 55}, 39},
        {"sunrise", 19800, {37, 37, 55}, 39},
        {"dawn, D = (200, 100, 100)", 19800 + 800, {208, 123, 134}, 149},
        {"red at full, D = (255, 137, 137)", 19800 + 1096, {255, 155, 163}, 185},
        {"last dawn round, D = (255, 254, 254)", 19800 + 2039, {255, 255, 255}, 255},
        {"day", 19800 + 2040, {255, 255, 255}, 255},
        {"noon", 43200, {255, 255, 255}, 255},
        {"last full-day round", 67500 - 2041, {255, 255, 255}, 255},
        {"dusk begins, D = 255", 67500 - 2040, {255, 255, 255}, 255},
        {"dusk, D = 100", 67500 - 800, {123, 123, 134}, 124},
        {"last dusk round, D = 0", 67499, {37, 37, 55}, 39},
        {"sunset", 67500, {37, 37, 55}, 39},
        {"last round of the day", 86399, {37, 37, 55}, 39},
    };
    // One calendar is reused, so each case changes only the time of day, and the step and sun
    // times stay as asserted above.
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(c.SetRound(t.round));
        EXPECT_EQ(ChannelsOf(c.GetSkyColour()), t.colour);
        EXPECT_EQ(c.GetLightIntensity(), t.intensity);
    }
}

// Both checks use moonlight below (254, 254, 254), so adding one never goes past 255 here.
TEST_F(CalendarTest, NightIsTheMoonlightPlusOne) {
    // On the first morning the moonlight is the colour of the cycle's last
    // day; after noon it is today's.
    Calendar c;
    ASSERT_TRUE(c.SetRound(100));
    // Adds one to each channel but keeps it at 255 or below, to match the night colour rule.
    const auto plus_one = [](int colour) {
        Channels m = ChannelsOf(colour);
        for (int& ch : m) ch = std::min(ch + 1, 255);
        return m;
    };
    EXPECT_EQ(ChannelsOf(c.GetSkyColour()), plus_one(Calendar::GetDayCycleColour(37)));
    ASSERT_TRUE(c.SetRound(80000));
    EXPECT_EQ(ChannelsOf(c.GetSkyColour()), plus_one(Calendar::GetDayCycleColour(0)));
}

// Noon on day 1 of month 0 falls in full daylight, so the sky is pure white packed for 16 bits.
TEST_F(CalendarTest, AmbientColourUsesTheScreenPixelFormat) {
    harness::InstallHeadless(16);
    Calendar::BuildSkyColourTable();
    Calendar c;
    ASSERT_TRUE(c.SetDate(1, 0, 0, 12, 0, 0));
    EXPECT_EQ(c.GetSkyColour(), makecol_depth(16, 255, 255, 255));
    // Sunrise for day 1 of month 0 is 26100, so this is 800 rounds into dawn with daylight (200,
    // 100, 100).
    ASSERT_TRUE(c.SetRound(26100 + 800));
    const Channels moon = ChannelsOf(c.GetMorningColour());
    const auto blend = [](int d, int m) { return 255 - (255 - d) * (255 - m) / 256; };
    EXPECT_EQ(c.GetSkyColour(),
              makecol_depth(16, blend(200, moon[0]), blend(100, moon[1]), blend(100, moon[2])));
}

// ---- setting the date and the time of day ----

TEST_F(CalendarTest, SetDateToTodayOnlyChangesTheTime) {
    // Ticking moves the time of day away from the value that is set next, so the check covers
    // moving the time back.
    Calendar c;
    ASSERT_TRUE(c.SetDate(4, 1, 0, 10, 0, 0));
    for (int i = 0; i < 500; ++i) c.Tick();
    // A copy taken before the change is moved by SetRound instead; both routes must then give
    // identical records.
    Calendar before = c;
    ASSERT_TRUE(c.SetDate(4, 1, 0, 8, 30, 15));
    EXPECT_EQ(c.GetRound(), 8 * 3600 + 30 * 60 + 15);
    // Only the change in time of day is added to the elapsed rounds; here it is negative.
    EXPECT_EQ(c.GetElapsedRounds(), before.GetElapsedRounds() + c.GetRound() - before.GetRound());
    ASSERT_TRUE(before.SetRound(c.GetRound()));
    EXPECT_EQ(SaveBytes(c), SaveBytes(before));
}

// The jump by SetDate is compared with stepping day by day with NextDay, and both must give the
// same record, moons and sun included.
TEST_F(CalendarTest, SetDatePassesEveryDayLikeTheDayChange) {
    Calendar jumped, stepped;
    for (int i = 0; i < 1000; ++i) jumped.Tick();
    stepped = jumped;
    ASSERT_TRUE(jumped.SetDate(11, 4, 8, 6, 5, 4));
    while (stepped.GetYear() != 8 || stepped.GetMonth() != 4 || stepped.GetDay() != 11) stepped.NextDay();
    ASSERT_TRUE(stepped.SetRound(6 * 3600 + 5 * 60 + 4));
    EXPECT_EQ(SaveBytes(jumped), SaveBytes(stepped));
    // Month 4, day 11 gives day of year 4 x 19 + 11 = 87.
    EXPECT_EQ(jumped.GetDayOfYear(), 4 * 19 + 11);
    // Skipped days add no rounds: only the time set today counts.
    EXPECT_EQ(jumped.GetStartOfToday(), 1000);
    EXPECT_EQ(jumped.GetElapsedRounds(), 1000 + jumped.GetRound());
}

// Moving from round 100 back to round 40 takes 60 off the elapsed rounds.
TEST_F(CalendarTest, SetRoundMovesTheElapsedRoundsByTheDifference) {
    Calendar c;
    ASSERT_TRUE(c.SetRound(100));
    const int32_t elapsed = c.GetElapsedRounds();
    ASSERT_TRUE(c.SetRound(40));
    EXPECT_EQ(c.GetRound(), 40);
    EXPECT_EQ(c.GetElapsedRounds(), elapsed - 60);
}

// A time of day of a whole day or more used to stop the days for good, and a
// date the day-by-day advance never reaches kept it going forever.
TEST_F(CalendarTest, RefusesTimesAndDatesItCouldNeverReach) {
    // Every refused call leaves the saved record byte for byte as it was, so a failed set changes
    // nothing.
    struct Case {
        const char* name;
        std::array<int32_t, 6> date;  // day, month, year, hour, minute, second
    };
    const Case refused[] = {
        {"hour 24", {5, 2, 3, 24, 0, 0}},
        {"a round past the day", {5, 2, 3, 23, 59, 60}},
        {"negative time", {5, 2, 3, 0, 0, -1}},
        {"time that overflows", {5, 2, 3, INT32_MAX, INT32_MAX, INT32_MAX}},
        {"day 0", {0, 2, 3, 0, 0, 0}},
        {"day 20", {20, 2, 3, 0, 0, 0}},
        {"month 6", {1, 6, 3, 0, 0, 0}},
        {"month -1", {1, -1, 4, 0, 0, 0}},
        {"earlier year", {5, 2, 2, 0, 0, 0}},
        {"earlier month", {19, 1, 3, 0, 0, 0}},
        {"earlier day", {4, 2, 3, 23, 0, 0}},
    };
    Calendar c;
    ASSERT_TRUE(c.SetDate(5, 2, 3, 12, 0, 0));
    const Bytes before = SaveBytes(c);
    for (const Case& t : refused) {
        SCOPED_TRACE(t.name);
        EXPECT_FALSE(c.SetDate(t.date[0], t.date[1], t.date[2], t.date[3], t.date[4], t.date[5]));
        EXPECT_EQ(SaveBytes(c), before);
    }
    // SetRound accepts only 0 to 86399 and is refused like SetDate outside that range.
    for (int32_t round : {86400, 100000, -1, INT32_MIN}) {
        EXPECT_FALSE(c.SetRound(round)) << round;
        EXPECT_EQ(SaveBytes(c), before);
    }
    // After all the refusals the calendar still changes day once in a full day of ticks.
    int new_days = 0;
    for (int i = 0; i < Calendar::kRoundsPerDay; ++i) new_days += c.Tick();
    EXPECT_EQ(new_days, 1);
    EXPECT_EQ(c.GetDay(), 6);
}

// Hour, minute and second are combined into one total before the check, so 90 minutes gives 5400
// and hour 1 with second -1 gives 3599.
TEST_F(CalendarTest, SetDateAcceptsATimeGivenInOtherUnits) {
    Calendar c;
    ASSERT_TRUE(c.SetDate(1, 0, 0, 0, 90, 0));
    EXPECT_EQ(c.GetRound(), 5400);
    ASSERT_TRUE(c.SetDate(1, 0, 0, 1, 0, -1));
    EXPECT_EQ(c.GetRound(), 3599);
}

// Moon phases and the cycle step are computed from the total day count, without stepping through
// each day.
TEST_F(CalendarTest, SetDateFarAheadArrivesAtOnce) {
    Calendar c;
    ASSERT_TRUE(c.SetDate(19, 5, INT32_MAX, 23, 59, 59));
    EXPECT_EQ(c.GetYear(), INT32_MAX);
    EXPECT_EQ(c.GetDayOfYear(), 114);
    // The number of days from the first day of year 0 to the last day of year INT32_MAX; 64-bit so
    // it cannot overflow.
    const int64_t days = int64_t{INT32_MAX} * 114 + 113;
    EXPECT_EQ(c.GetMoonPhase(0), days % 19);
    EXPECT_EQ(c.GetMoonPhase(1), (25 + days) % 38);
    EXPECT_EQ(c.GetDayCycleStep(), days % 38);
    EXPECT_EQ(c.GetSunrise(), 25910);
    // The year counter wraps rather than overflowing.
    EXPECT_EQ(c.Tick(), 1);
    EXPECT_EQ(c.GetYear(), INT32_MIN);
    EXPECT_EQ(c.GetDayOfYear(), 1);
}

// ---- save and load ----

TEST_F(CalendarTest, SaveLoadSaveGivesTheSameBytes) {
    // Ticking after SetDate makes the elapsed rounds and the start of today differ from the date,
    // so the record carries more than the date.
    Calendar original;
    ASSERT_TRUE(original.SetDate(7, 4, 12, 17, 3, 9));
    for (int i = 0; i < 3000; ++i) original.Tick();
    const Bytes saved = SaveBytes(original);
    // Field 0 is the year, 12, so its bytes are 0, 0, 0, 12.
    ASSERT_EQ(saved.size(), kRecordSize);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), (Bytes{'C', 'A', 'L', ' '}));
    // Field 1, the year, comes first as a big-endian word.
    EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 8), (Bytes{0, 0, 0, 12}));

    Calendar loaded;
    ASSERT_TRUE(LoadBytes(&loaded, saved));
    EXPECT_EQ(SaveBytes(loaded), saved);
    // It goes on exactly as the original would.
    for (int i = 0; i < Calendar::kRoundsPerDay; ++i) EXPECT_EQ(loaded.Tick(), original.Tick());
    EXPECT_EQ(SaveBytes(loaded), SaveBytes(original));
}

// The tag is peeked and left in the stream, and Load still reads the record from its first byte.
TEST_F(CalendarTest, LoadTakesAPendingTag) {
    Calendar original;
    ASSERT_TRUE(original.SetDate(2, 1, 0, 0, 0, 0));
    const Bytes saved = SaveBytes(original);
    PACKFILE* file = harness::OpenMemoryReader(saved);
    Calendar loaded;
    {
        LoadStream stream(file);
        EXPECT_EQ(stream.PeekTag(), MakeTag("CAL "));
        // Load is called directly here, and success is read from the stream's state.
        loaded.Load(stream);
        EXPECT_TRUE(stream.ok());
    }
    pack_fclose(file);
    EXPECT_EQ(SaveBytes(loaded), SaveBytes(original));
}

// Every shorter length, from empty to one byte short, must fail, and the target's record must stay
// the same as it was before the load.
TEST_F(CalendarTest, TruncatedRecordFailsAndChangesNothing) {
    Calendar original;
    ASSERT_TRUE(original.SetDate(3, 3, 3, 3, 3, 3));
    const Bytes saved = SaveBytes(original);
    for (size_t length = 0; length < saved.size(); ++length) {
        SCOPED_TRACE(length);
        Calendar target;
        const Bytes untouched = SaveBytes(target);
        EXPECT_FALSE(LoadBytes(&target, Bytes(saved.begin(), saved.begin() + static_cast<long>(length))));
        EXPECT_EQ(SaveBytes(target), untouched);
    }
}

// Fields are checked against their ranges and against each other: day of year 114 is refused when
// month and day say it is the first day of the year.
TEST_F(CalendarTest, LoadRefusesAWrongTagOrFieldsOutOfRange) {
    Calendar original;
    const Bytes saved = SaveBytes(original);
    Bytes wrong_tag = saved;
    wrong_tag[0] = 'X';
    Calendar target;
    EXPECT_FALSE(LoadBytes(&target, wrong_tag));

    struct Case {
        const char* name;
        size_t word;  // 0 = the year
        uint32_t value;
    };
    // Words 5 and 6 are the moon phases, with limits of 19 and 38; 7 is the cycle step, limit 38;
    // 10 and 11 are sunrise and sunset.
    const Case cases[] = {
        {"month 6", 1, 6},
        {"month -1", 1, 0xFFFFFFFFu},
        {"day 0", 2, 0},
        {"day 20", 2, 20},
        {"day of the year 0", 3, 0},
        {"day of the year 115", 3, 115},
        {"day of the year 114 on the year's first day", 3, 114},
        {"round 86400", 4, 86400},
        {"round -1", 4, 0xFFFFFFFFu},
        {"moon 0 phase 19", 5, 19},
        {"moon 1 phase 38", 6, 38},
        {"moon 1 phase -1", 6, 0xFFFFFFFFu},
        {"cycle step 38", 7, 38},
        {"cycle step -1", 7, 0xFFFFFFFFu},
        {"sunrise -1", 10, 0xFFFFFFFFu},
        {"sunrise beyond the day", 10, 86401},
        {"sunset at the largest word", 11, 0x7FFFFFFFu},
        {"sunset at the smallest word", 11, 0x80000000u},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Bytes damaged = saved;
        PutWord(&damaged, t.word, t.value);
        EXPECT_FALSE(LoadBytes(&target, damaged));
    }
    // The words every value is fine for: the year, the colour and the counters.
    Bytes odd = saved;
    // Words 0, 8, 9 and 12 take any value; the record must load and save back unchanged.
    for (size_t word : {0u, 8u, 9u, 12u}) PutWord(&odd, word, 0xFFFFFFF0u);
    EXPECT_TRUE(LoadBytes(&target, odd));
    EXPECT_EQ(SaveBytes(target), odd);
}

}  // namespace
