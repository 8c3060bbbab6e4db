/*
 * Keeps the world's date, round of the day, moon phases and ambient light in one State record,
 * which Save and Load write and read field by field in kSaveOrder. Tick adds one round and, after
 * the day's last round, calls NextDay, which goes through AdvanceDays. AdvanceDays alone moves the
 * date, the moon phases and the cycle step, and it recomputes the sunrise, sunset and morning
 * colour for the new day. GetSkyColour screen-blends the current round's daylight with a moon
 * colour from the file-wide table that BuildSkyColourTable fills. That table must therefore be
 * built before a Calendar is constructed or the sky is asked for.
 */
#include "world/calendar.h"

#include <algorithm>

namespace {

// Six months of 19 days each make YearLength 114. IsValid, AdvanceDays, SetDate and GetDayName all
// take their bounds from this table.
constexpr int32_t kMonthLengths[Calendar::kMonthsPerYear] = {19, 19, 19, 19, 19, 19};
// Sunrise and sunset on day 1 of each month, in rounds of the day.
constexpr int32_t kSunrise[Calendar::kMonthsPerYear] = {26100, 25200, 19800, 16200, 18900, 22500};
constexpr int32_t kSunset[Calendar::kMonthsPerYear] = {59400, 63000, 67500, 70200, 68400, 62100};

constexpr const char* kMonthNames[Calendar::kMonthsPerYear] = {"Dernalth", "Dernfelt", "Dernarih",
                                                               "Dernuil",  "Dernfore", "Dernarge"};
// Days 1, 10 and 19 are named by their month; the others by their number.
constexpr const char* kFirstDayNames[] = {"Syrnah", "Armari", "Aganon", "Sejdär", "Elmröth", "Thorn"};
constexpr const char* kTenthDayNames[] = {"Alth", "Felt", "Arih", "Uil", "Fore", "Arge"};
constexpr const char* kLastDayNames[] = {"Althin", "Feltin", "Arihn", "Uilin", "Forin", "Argin"};
// Eight names each, for days 2 to 9 and days 11 to 18; GetDayName indexes them with day - 2 and
// day - 11.
constexpr const char* kEarlyDayNames[] = {"Leam", "Firth", "Gal", "Merv", "Rov", "Balf", "Dorth", "Prath"};
constexpr const char* kLateDayNames[] = {"Leamin", "Firthin", "Galin",  "Mervin",
                                         "Rovin",  "Balfin",  "Dorthin", "Prathin"};

struct Rgb {
    int r, g, b;
};

// A phase runs from 0 to period - 1. The 38-day cycle is the least common multiple of 19 and 38,
// which is why both phases return to their starts together.
constexpr int32_t kMoonPeriods[Calendar::kMoonCount] = {19, 38};
constexpr int32_t kMoonStartPhases[Calendar::kMoonCount] = {0, 25};
constexpr Rgb kMoonColours[Calendar::kMoonCount] = {{60, 60, 100}, {50, 50, 20}};

// Rounds 0 to 43199 take the stored morning colour in GetSkyColour; later rounds look up today's
// entry in the table.
constexpr int32_t kLastRoundBeforeNoon = 43199;
// Dawn brightens and dusk darkens over this many rounds.
constexpr int32_t kTwilightRounds = 2040;
// With 2040 twilight rounds and 8 rounds a level, the dawn ramp reaches level 254 and the dusk
// ramp starts at 255.
constexpr int32_t kTwilightRoundsPerLevel = 8;
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};

// BuildSkyColourTable fills this with one colour of the current pixel format per cycle step; until
// then every entry is 0.
int day_cycle_colours[Calendar::kDayCycleLength];

// Save and Load walk this one list of member pointers, so they cannot disagree on order. A State
// field left out of it is neither written nor read, and reordering it changes the saved record's
// layout.
constexpr int32_t Calendar::State::*kSaveOrder[] = {
    &Calendar::State::year,           &Calendar::State::month,          &Calendar::State::day,
    &Calendar::State::day_of_year,    &Calendar::State::round,          &Calendar::State::moon_phase0,
    &Calendar::State::moon_phase1,    &Calendar::State::cycle_step,     &Calendar::State::morning_colour,
    &Calendar::State::elapsed_rounds, &Calendar::State::sunrise,        &Calendar::State::sunset,
    &Calendar::State::start_of_today,
};

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

bool IsMonth(int32_t month) { return InRange(month, 0, Calendar::kMonthsPerYear - 1); }

// Counters that run for the whole game wrap instead of overflowing.
int32_t WrappingAdd(int32_t value, int64_t step) {
    // Adding as unsigned 32-bit wraps modulo 2^32 instead of overflowing a signed int. A negative
    // step wraps the other way, which SetRound relies on when it moves the round backwards.
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(step));
}

int32_t YearLength() {
    int32_t days = 0;
    for (int32_t length : kMonthLengths) days += length;
    return days;
}

int32_t DaysBeforeMonth(int32_t month) {
    int32_t days = 0;
    for (int32_t m = 0; m < month; ++m) days += kMonthLengths[m];
    return days;
}

// Days since day 1 of year 0.
int64_t DayNumber(int32_t year, int32_t month, int32_t day) {
    // Example: year 1, month 2, day 5 gives 114 + 38 + 4 = 156.
    return static_cast<int64_t>(year) * YearLength() + DaysBeforeMonth(month) + day - 1;
}

// Moves linearly from this month's day-1 value towards the next month's,
// which day L + 1 of a month of L days would reach.
int32_t InterpolateOverMonth(const int32_t (&day_one_values)[Calendar::kMonthsPerYear], int32_t day,
                             int32_t month) {
    const int32_t length = kMonthLengths[month];
    const int32_t next = day_one_values[(month + 1) % Calendar::kMonthsPerYear];
    // Example: sunrise on day 10 of month 0 is (9 * 25200 + 10 * 26100) / 19 = 25673. Day 1 yields
    // the month's own value exactly, and integer division truncates.
    return ((day - 1) * next + (length + 1 - day) * day_one_values[month]) / length;
}

// Screen blend per channel: the result is at least as bright as either input. A 255 in either
// input gives 255, and 128 with 128 gives 255 - 127 * 127 / 256 = 192.
int ScreenBlend(int a, int b) { return 255 - (255 - a) * (255 - b) / 256; }

Rgb ScreenBlend(const Rgb& a, const Rgb& b) {
    return {ScreenBlend(a.r, b.r), ScreenBlend(a.g, b.g), ScreenBlend(a.b, b.b)};
}

// Splits a packed colour of the current pixel format back into its channels with Allegro's getr,
// getg and getb.
Rgb ChannelsOf(int colour) { return {getr(colour), getg(colour), getb(colour)}; }

// A moon's light on one day of the cycle: its colour scaled by how full it is.
Rgb MoonLight(int moon, int step) {
    // Shifting by 24 expresses the sum in whole turns of Allegro's fixed angle, where a full
    // circle is 1 << 24. Dividing by the period then gives the fraction of a turn, so moon 1 at
    // step 0 sits at 25/38 of a turn.
    const int64_t turns_scaled = (static_cast<int64_t>(step) + kMoonStartPhases[moon]) << 24;
    const fixed angle = static_cast<fixed>(turns_scaled / kMoonPeriods[moon]);
    // Level runs from 0 (sine -1) to 1 (sine 1). Moon 0 at step 0 has sine 0, so its level is 0.5
    // and its colour {30, 30, 50}.
    const fixed level = (itofix(1) + fixsin(angle)) / 2;
    const auto scale = [level](int channel) { return fixtoi(fixmul(itofix(channel), level)); };
    const Rgb& colour = kMoonColours[moon];
    return {scale(colour.r), scale(colour.g), scale(colour.b)};
}

// Daylight at round t: a red dawn that turns white, full day, a grey dusk.
Rgb Daylight(int32_t t, int32_t sunrise, int32_t sunset) {
    if (t < sunrise) return kBlack;
    if (t < sunrise + kTwilightRounds) {
        // k climbs from 0 to 254 over the twilight. Red runs twice as fast and is capped at 255,
        // so dawn starts red and ends at {255, 254, 254}.
        const int k = (t - sunrise) / kTwilightRoundsPerLevel;
        return {std::min(2 * k, 255), k, k};
    }
    if (t < sunset - kTwilightRounds) return kWhite;
    if (t < sunset) {
        // k falls from 255 at the start of dusk towards 0 at sunset; the clamp keeps it inside a
        // channel's range.
        const int k = std::clamp((sunset - t) / kTwilightRoundsPerLevel, 0, 255);
        return {k, k, k};
    }
    return kBlack;
}

// What a loaded record must hold for the calendar to keep working. The day
// of the year must be the date's, or the days ahead would carry it past the
// year's end into a record that no longer loads.
bool IsValid(const Calendar::State& s) {
    // The order matters: IsMonth must pass before kMonthLengths[s.month] is indexed. Year, morning
    // colour, elapsed rounds and start of today may hold any value.
    return IsMonth(s.month) && InRange(s.day, 1, kMonthLengths[s.month]) &&
           s.day_of_year == DaysBeforeMonth(s.month) + s.day && InRange(s.round, 0, Calendar::kRoundsPerDay - 1) &&
           InRange(s.moon_phase0, 0, kMoonPeriods[0] - 1) && InRange(s.moon_phase1, 0, kMoonPeriods[1] - 1) &&
           InRange(s.cycle_step, 0, Calendar::kDayCycleLength - 1) && InRange(s.sunrise, 0, Calendar::kRoundsPerDay) &&
           InRange(s.sunset, 0, Calendar::kRoundsPerDay);
}

}  // namespace

// The values follow State's order: year 0, month 0, day 1, day of year 1, round 0, the start
// phases, cycle step 0, the cycle's last colour, elapsed 0, month 0's day-1 sunrise and sunset
// (26100 and 59400), start of today 0.
Calendar::Calendar()
    : state_{0, 0, 1, 1, 0, kMoonStartPhases[0], kMoonStartPhases[1], 0,
             day_cycle_colours[kDayCycleLength - 1], 0, InterpolateOverMonth(kSunrise, 1, 0),
             InterpolateOverMonth(kSunset, 1, 0), 0} {}

void Calendar::Save(SaveStream& stream) {
    Persistent::Save(stream);
    for (int32_t State::*field : kSaveOrder) stream.Save32Signed(state_.*field);
}

void Calendar::Load(LoadStream& stream) {
    Persistent::Load(stream);
    State loaded;
    // The fields go into a local State first, so that a short or invalid record leaves state_
    // untouched.
    for (int32_t State::*field : kSaveOrder) loaded.*field = stream.Load32Signed();
    // A short record has already failed the stream; only a complete one is checked against
    // IsValid.
    if (!stream.ok()) return;
    if (!IsValid(loaded)) {
        stream.Fail();
        return;
    }
    state_ = loaded;
}

int Calendar::Tick() {
    // Post-increment: the old round decides the day change. The round briefly reads 86400 until
    // NextDay resets it to 0.
    const int32_t round = state_.round++;
    state_.elapsed_rounds = WrappingAdd(state_.elapsed_rounds, 1);
    if (round < kRoundsPerDay - 1) return 0;
    NextDay();
    return 1;
}

void Calendar::NextDay() { AdvanceDays(1); }

// Does in one step what `days` day changes in a row would do.
void Calendar::AdvanceDays(int64_t days) {
    State& s = state_;
    // Works in a zero-based day of the year. Example: day 19 of month 5 is 95 + 18 = 113, and one
    // more day gives 114. That is the next year's day 0, which is month 0, day 1.
    int64_t day_in_year = DaysBeforeMonth(s.month) + s.day - 1 + days;
    const int64_t years = day_in_year / YearLength();
    day_in_year %= YearLength();
    s.year = WrappingAdd(s.year, years);
    s.day_of_year = static_cast<int32_t>(day_in_year + 1);
    s.month = 0;
    while (day_in_year >= kMonthLengths[s.month]) day_in_year -= kMonthLengths[s.month++];
    s.day = static_cast<int32_t>(day_in_year + 1);
    // NextDay passes 1 and SetDate passes only positive counts, so these remainders stay within
    // their periods.
    s.moon_phase0 = static_cast<int32_t>((s.moon_phase0 + days) % kMoonPeriods[0]);
    s.moon_phase1 = static_cast<int32_t>((s.moon_phase1 + days) % kMoonPeriods[1]);
    s.cycle_step = static_cast<int32_t>((s.cycle_step + days) % kDayCycleLength);
    // The morning colour is captured from the table as it stands at the day change.
    s.morning_colour = day_cycle_colours[s.cycle_step];
    s.sunrise = InterpolateOverMonth(kSunrise, s.day, s.month);
    s.sunset = InterpolateOverMonth(kSunset, s.day, s.month);
    // Marks in elapsed rounds where the new day began. Elapsed rounds themselves are moved only by
    // Tick and SetRound, not here.
    s.start_of_today = s.elapsed_rounds;
    s.round = 0;
}

bool Calendar::SetDate(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                       int32_t second) {
    if (!IsMonth(month) || !InRange(day, 1, kMonthLengths[month])) return false;
    // Example: 23:59:59 gives 86399, the last allowed round; 24:00:00 gives 86400 and is refused.
    const int64_t round = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    if (!InRange(round, 0, kRoundsPerDay - 1)) return false;
    // The day difference between the target and today. A difference of 0 keeps today and changes
    // only the round, so the time may go back within the same day.
    const int64_t days = DayNumber(year, month, day) - DayNumber(state_.year, state_.month, state_.day);
    if (days < 0) return false;
    if (days > 0) AdvanceDays(days);
    return SetRound(static_cast<int32_t>(round));
}

bool Calendar::SetRound(int32_t round) {
    if (!InRange(round, 0, kRoundsPerDay - 1)) return false;
    // Elapsed rounds move by the same difference, forwards or backwards, so the round of the day
    // and the elapsed rounds stay in step.
    state_.elapsed_rounds = WrappingAdd(state_.elapsed_rounds, static_cast<int64_t>(round) - state_.round);
    state_.round = round;
    return true;
}

int Calendar::GetSkyColour() const {
    const int moon_colour =
        state_.round > kLastRoundBeforeNoon ? day_cycle_colours[state_.cycle_step] : state_.morning_colour;
    // Screen-blending means moonlight only brightens: at night the sky is about the moonlight, and
    // in full day it is white.
    const Rgb light =
        ScreenBlend(Daylight(state_.round, state_.sunrise, state_.sunset), ChannelsOf(moon_colour));
    return makecol(light.r, light.g, light.b);
}

int Calendar::GetLightIntensity() const {
    const Rgb light = ChannelsOf(GetSkyColour());
    // Uses the well-known luma weights 0.299, 0.587 and 0.114; white gives (299 + 587 + 114) * 255
    // / 1000 = 255.
    return (299 * light.r + 587 * light.g + 114 * light.b) / 1000;
}

int32_t Calendar::GetMoonPhase(int moon) const {
    switch (moon) {
        case 0:
            return state_.moon_phase0;
        case 1:
            return state_.moon_phase1;
        default:
            return 0;
    }
}

int32_t Calendar::GetMonthLength(int32_t month) { return IsMonth(month) ? kMonthLengths[month] : 0; }

const char* Calendar::GetMonthName(int32_t month) { return IsMonth(month) ? kMonthNames[month] : ""; }

const char* Calendar::GetDayName(int32_t day, int32_t month) {
    if (!IsMonth(month) || !InRange(day, 1, kMonthLengths[month])) return "";
    // Example: day 2 maps to kEarlyDayNames[0] and day 11 to kLateDayNames[0].
    if (day == 1) return kFirstDayNames[month];
    if (day == 10) return kTenthDayNames[month];
    if (day == 19) return kLastDayNames[month];
    return day < 10 ? kEarlyDayNames[day - 2] : kLateDayNames[day - 11];
}

int32_t Calendar::GetMoonPeriod(int moon) { return InRange(moon, 0, kMoonCount - 1) ? kMoonPeriods[moon] : 0; }

void Calendar::BuildSkyColourTable() {
    for (int step = 0; step < kDayCycleLength; ++step) {
        Rgb colour = kBlack;
        // Starting from black, each moon's light is screen-blended in, so adding a moon can only
        // lighten the step's colour.
        for (int moon = 0; moon < kMoonCount; ++moon) colour = ScreenBlend(colour, MoonLight(moon, step));
        day_cycle_colours[step] = makecol(colour.r, colour.g, colour.b);
    }
}

int Calendar::GetDayCycleColour(int step) {
    return InRange(step, 0, kDayCycleLength - 1) ? day_cycle_colours[step] : 0;
}
