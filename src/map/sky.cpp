/*
 * Simulates weather one day at a time for a climate and answers what falls at any round of the
 * current day. Each NextDay rolls the weather kind, wind, temperature, precipitation class, the
 * day's precipitation window and snow, then melt and cloud cover. Each step reads values set by
 * the steps before it, so the order of the steps matters. The rolls use month-indexed threshold
 * tables chosen by climate, and all names come from one flat table indexed through the
 * WeatherNames offsets. StageToday sets a day's precipitation directly, and Save and Load carry
 * the whole state, storing snow depths as 16.16 fixed-point words that are checked on load.
 */
#include "map/sky.h"

#include <algorithm>
#include <cstdlib>

#include "support/dice.h"
#include "support/random.h"
#include "world/calendar.h"

namespace {

// NameIn reads a group as its first index plus an index below the group's count, so each group's
// position and size here must agree with the WeatherNames offsets and the counts passed with them.
constexpr const char* kNames[WeatherNames::kCount] = {
    "Precipitation", "Overcast", "Typhoon", "Clear",                  // weather kinds
    "Heavy Fog",     "Light Fog", "Mist",   "Cloudy",                 // overcast
    "Calm",          "Light",     "Brisk",  "Blustery", "Gale",       // wind
    "Cold",          "Chilly",    "Fair",   "Warm",     "Hot",        // temperature
    "None",          "Sprinkle",  "Shower", "Heavy",    "Steady",     // precipitation class
    "None",          "Rain",      "Snow",                             // what falls
};

constexpr int32_t kWeatherKindCount = 4;
constexpr int32_t kOvercastCount = 4;
constexpr int32_t kClassCount = 5;
constexpr int32_t kMonths = Calendar::kMonthsPerYear;
constexpr int32_t kRoundsPerDay = Calendar::kRoundsPerDay;
constexpr int32_t kRoundsPerMinute = 60;
constexpr int32_t kRoundsPerHour = 3600;

// One row per climate and one mean per month. RollTemperature blends a month's value with the next
// month's, and the last month blends with the first.
constexpr int32_t kMeanTemperature[kClimateCount][kMonths] = {
    {65, 75, 85, 95, 85, 70}, {20, 45, 65, 85, 65, 35}, {10, 25, 55, 85, 60, 20},
    {50, 65, 75, 85, 75, 55}, {40, 60, 70, 74, 65, 40},
};

// A d100 at or below threshold k gives weather kind k; above all three, Clear.
using KindThresholds = int32_t[kMonths][3];
// A trailing 0 never matches because a d100 is at least 1, so these rows give no typhoons.
// Example: in month 0 a roll of 32 gives kind 1, Overcast, and a roll of 36 gives Clear.
constexpr KindThresholds kTemperateKinds = {{30, 35, 0}, {20, 30, 0}, {25, 40, 0},
                                            {10, 15, 0}, {15, 25, 0}, {25, 40, 0}};
constexpr KindThresholds kHighlandKinds = {{30, 40, 0}, {20, 30, 0}, {25, 40, 0},
                                           {10, 15, 0}, {15, 30, 0}, {25, 40, 0}};
// Only the fifth month of this table has a third threshold, so typhoons happen only then; a roll
// of 50 in that month gives kind 2, Typhoon.
constexpr KindThresholds kStormyKinds = {{10, 15, 0}, {50, 70, 0}, {50, 60, 0},
                                         {35, 40, 0}, {40, 45, 55}, {10, 15, 0}};
// Indexed by climate; the first, second and fourth climates share the temperate table.
constexpr const KindThresholds* kKindThresholds[kClimateCount] = {&kTemperateKinds, &kTemperateKinds,
                                                                   &kHighlandKinds, &kTemperateKinds,
                                                                   &kStormyKinds};

// A roll at or below threshold k gives wind class k; above all four, Gale.
using WindThresholds = int32_t[kMonths][4];
// Zeros cut off the higher classes: with {80, 100, 0, 0}, a roll capped at 100 reaches only class
// 1, Light. A gale needs a roll above every threshold, for example 100 against {40, 60, 75, 99}.
constexpr WindThresholds kMildWinds = {{60, 80, 90, 100}, {40, 60, 75, 99}, {70, 90, 100, 0},
                                       {80, 100, 0, 0},   {60, 80, 95, 100}, {40, 60, 80, 95}};
constexpr WindThresholds kColdWinds = {{60, 80, 90, 100}, {40, 60, 75, 95}, {70, 90, 100, 0},
                                       {80, 100, 0, 0},   {60, 80, 95, 100}, {40, 60, 80, 90}};
constexpr WindThresholds kStormyWinds = {{40, 70, 90, 100}, {40, 70, 90, 100}, {40, 70, 90, 100},
                                         {40, 70, 90, 100}, {40, 70, 90, 100}, {40, 70, 90, 100}};
constexpr const WindThresholds* kWindThresholds[kClimateCount] = {&kMildWinds, &kColdWinds, &kColdWinds,
                                                                   &kMildWinds, &kStormyWinds};

// A roll up to 10 gives class 0, up to 20 class 1, up to 70 class 2, and anything higher class 3.
// For example, 50 gives Mist.
constexpr int32_t kOvercastThresholds[3] = {10, 20, 70};
// The day's deviation from the month's mean: 5 degrees for each of these a
// d100 lies above, less 20.
constexpr int32_t kDeviationThresholds[8] = {1, 5, 13, 25, 75, 87, 95, 99};

// Snow falls at or below this temperature.
constexpr int32_t kSnowTemperature = 34;
// Depths below this are gone.
constexpr double kLeastSnow = 0.1;

// The largest depth the saved 16.16 word holds exactly, and the word that
// stands for any depth beyond it.
constexpr int32_t kLargestExactDepthWord = 32767 << 16;
constexpr int32_t kSaturatedDepthWord = 0x7FFFFFFF;

int32_t RollD100() { return RandomSource::Draw() % 100 + 1; }
// 0 to n - 1; 0 when n is not positive.
int32_t RollBelow(int32_t n) { return n > 0 ? RandomSource::Draw() % n : 0; }

// The first k whose threshold the roll does not exceed, else the count.
template <size_t N>
int32_t FirstAtOrAbove(const int32_t (&thresholds)[N], int32_t roll) {
    for (size_t k = 0; k < N; ++k)
        if (roll <= thresholds[k]) return static_cast<int32_t>(k);
    return static_cast<int32_t>(N);
}

// Bands: below 25 is class 0, 25 to 39 class 1, 40 to 64 class 2, 65 to 79 class 3, and 80 or more
// class 4.
int32_t TemperatureClass(int32_t temperature) {
    if (temperature < 25) return 0;
    if (temperature < 40) return 1;
    if (temperature < 65) return 2;
    if (temperature < 80) return 3;
    return 4;
}

// An out-of-range index reads no entry, so a bad state value cannot pick up a neighbouring group's
// name.
const char* NameIn(int32_t first, int32_t count, int32_t index) {
    return index >= 0 && index < count ? kNames[first + index] : "";
}

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// Accepts words in the exact range or the one saturated word; any negative word, or any word
// between the two, is refused.
bool DepthWordFits(int32_t word) { return InRange(word, 0, kLargestExactDepthWord) || word == kSaturatedDepthWord; }

}  // namespace

const char* WeatherNames::At(int32_t index) { return NameIn(0, kCount, index); }

// Clamping the climate keeps every table row index valid. NextDay then runs once for each day from
// month 3 to the year's end, always with the same calendar, so the first real day follows
// simulated days rather than the zeroed state.
Sky::Sky(int32_t climate, const Calendar& calendar) : state_{} {
    state_.climate = std::clamp(climate, 0, kClimateCount - 1);
    state_.temperature_class = 1;
    state_.duration_in_hours = 1;
    int32_t days = 0;
    for (int32_t month = 3; month < kMonths; ++month) days += Calendar::GetMonthLength(month);
    for (int32_t day = 0; day < days; ++day) NextDay(calendar);
}

void Sky::NextDay(const Calendar& calendar) {
    const int32_t month = std::clamp(calendar.GetMonth(), 0, kMonths - 1);
    // Only a weather reroll sets storm, so a day that keeps yesterday's kind is never stormy.
    state_.storm = 0;
    // On 50 of the 100 outcomes, the weather kind is kept from yesterday.
    if (RollD100() > 50) RollWeatherKind(month);
    // Yesterday's wind is passed by value before RollWind overwrites it.
    RollWind(month, state_.wind);
    RollTemperature(calendar);
    // The class follows the weather kind. The window follows both the class and the temperature,
    // which decides snow. Melt then reads today's temperature class.
    RollPrecipitationClass();
    RollWindowAndSnow();
    Melt();
    // Cloud cover comes last because it reads the final weather kind.
    RollOvercast();
}

// Every 100 drawn is a storm and is drawn again; after a day of showers or
// worse, precipitation comes likelier.
void Sky::RollWeatherKind(int32_t month) {
    int32_t roll = RollD100();
    // Each 100 marks the day stormy and is drawn again, so the roll that picks the kind is 1 to
    // 99.
    while (roll == 100) {
        state_.storm = 1;
        roll = RollD100();
    }
    // precipitation_class still holds yesterday's class here, because NextDay rolls today's later.
    // Example: after a shower, 38 becomes 28, which in the temperate first month gives
    // Precipitation. The floor of 1 keeps the roll in range.
    if (state_.precipitation_class > kSprinkle) roll = std::max(1, roll - 10);
    state_.weather_kind = FirstAtOrAbove((*kKindThresholds[state_.climate])[month], roll);
}

// Precipitation brings wind and clear skies calm it; a windy day makes the
// next windier. A typhoon is always a gale.
void Sky::RollWind(int32_t month, int32_t yesterdays_wind) {
    int32_t roll = RandomSource::Draw() % 100 + 1;
    if (state_.weather_kind == kPrecipitating) roll += 20;
    if (state_.weather_kind == kClear) roll -= 20;
    // Index 3 or 4 is blustery or gale. The clamp caps a roll such as 95 + 40 at 100.
    if (yesterdays_wind >= 3) roll += 20;
    roll = std::clamp(roll, 1, 100);
    state_.wind = FirstAtOrAbove((*kWindThresholds[state_.climate])[month], roll);
    if (state_.weather_kind == kTyphoon) state_.wind = kGale;
}

// The day's mean slides from this month's towards the next month's; the
// temperature moves halfway from yesterday's to that mean plus a deviation.
void Sky::RollTemperature(const Calendar& calendar) {
    const int32_t month = std::clamp(calendar.GetMonth(), 0, kMonths - 1);
    const int32_t length = std::max(1, Calendar::GetMonthLength(month));
    const int32_t day = std::clamp(calendar.GetDay(), 1, length);
    const int32_t* mean = kMeanTemperature[state_.climate];
    // Example for a 30-day month: day 1 gives mean[month]·30/30, the month's own mean; day 30
    // gives (mean[month] + 29·mean[next])/30. Clamping the day to 1 through length keeps both
    // weights non-negative.
    const int32_t base = (mean[month] * (length + 1 - day) + mean[(month + 1) % kMonths] * (day - 1)) / length;
    const int32_t roll = RollD100();
    int32_t above = 0;
    for (int32_t threshold : kDeviationThresholds) above += roll > threshold ? 1 : 0;
    // Example: base 65, deviation 0 and yesterday's 55 give 120 / 2 = 60; the division truncates
    // toward zero. The 64-bit sum keeps an extreme loaded temperature from overflowing.
    const int64_t sum = int64_t{base} + 5 * above - 20 + state_.temperature;
    state_.temperature = static_cast<int32_t>(sum / 2);
    // HeavyToday and Melt later read this class.
    state_.temperature_class = TemperatureClass(state_.temperature);
}

// A day of precipitation rolls how it falls: d100 up to 40 a sprinkle, up to
// 70 a shower, up to 90 heavy, else steady all day. Any other day is dry. A
// steady day does not carry itself over: the next day's weather roll
// decides, made likelier by it.
void Sky::RollPrecipitationClass() {
    if (state_.weather_kind != kPrecipitating) {
        state_.precipitation_class = kNoPrecipitation;
        return;
    }
    const int32_t roll = RollD100();
    // Example: a roll of 55 gives a shower.
    state_.precipitation_class = roll <= 40 ? kSprinkle : roll <= 70 ? kShower : roll <= 90 ? kHeavy : kSteady;
}

// Today's window: a sprinkle of 5 to 30 minutes, a shower of 20 to 120
// minutes, both starting in the first half of the day; heavy precipitation of
// 2 to 7 hours, likewise; steady precipitation all day. Snow adds to the
// depth (twice over on a heavy day) and rain washes it away.
void Sky::RollWindowAndSnow() {
    // The depth before today's change is kept for GetSnowDepth's interpolation across the window.
    // The resets that follow run on every call, so a dry day keeps nothing of yesterday's window.
    state_.previous_snow_depth = state_.snow_depth;
    state_.continuing = 0;
    state_.snow = 0;
    state_.heavy = 0;
    state_.duration = 0;
    state_.duration_in_hours = 1;
    state_.window_start = 0;
    const int32_t precipitation = state_.precipitation_class;
    if (state_.weather_kind != kPrecipitating || precipitation == kNoPrecipitation) return;
    state_.continuing = precipitation == kSteady;
    // snow must be set before HeavyToday, which reads it.
    state_.snow = state_.temperature <= kSnowTemperature;
    state_.heavy = HeavyToday();
    double amount = 0;
    double rain_melt = 0;
    switch (precipitation) {
        case kSprinkle:
            // Gives 5, 10, and so on up to 30 minutes.
            state_.duration = static_cast<uint8_t>(RollBelow(6) * 5 + 5);
            state_.duration_in_hours = 0;
            state_.window_start = RollBelow((kRoundsPerDay - 6 * state_.duration) / 2);
            amount = 0.1;
            break;
        case kShower:
            state_.duration = static_cast<uint8_t>(RollDice(2, 6) * 10);
            state_.duration_in_hours = 0;
            state_.window_start = RollBelow((kRoundsPerDay - 6 * state_.duration) / 2);
            amount = state_.duration / 100;
            rain_melt = state_.duration / 60.0;
            break;
        case kHeavy:
            state_.duration = static_cast<uint8_t>(RollBelow(6) + 2);
            state_.window_start = RollBelow((kRoundsPerDay - 360 * state_.duration) / 2);
            // Heavy hours plus 1 to 4, doubled again below on a heavy day. Example: 5 heavy hours
            // give 6 to 9, then 12 to 18.
            amount = state_.heavy * state_.duration + RollBelow(4) + 1;
            rain_melt = state_.duration;
            break;
        default:
            // The window stays at round 0 and lasts 24 hours, since duration_in_hours was left at
            // 1.
            state_.duration = 24;
            amount = RollDice(2, 6);
            if (state_.heavy) amount += RollDice(2, 6);
            rain_melt = 12;
            break;
    }
    if (state_.heavy) amount *= 2;
    // Rain subtracts rain_melt, which can push the depth below zero here; Melt, which runs next,
    // zeroes anything under kLeastSnow. A sprinkle of rain takes nothing away.
    state_.snow_depth += state_.snow ? amount : -rain_melt;
}

bool Sky::HeavyToday() const {
    const int32_t precipitation = state_.precipitation_class;
    // Heavy when the day is warm or hot (class 3 or 4) with a shower or heavy fall, or when snow
    // falls heavy or steady with a blustery wind or stronger.
    return (state_.temperature_class > 2 && (precipitation == kShower || precipitation == kHeavy)) ||
           (state_.snow && precipitation >= kHeavy && state_.wind >= 3);
}

bool Sky::WindowFits(int32_t minutes) {
    constexpr int32_t kMinutesPerHour = kRoundsPerHour / kRoundsPerMinute;
    // Up to 255 minutes fit the byte as minutes. Longer windows must be whole hours no longer than
    // a day and are stored as hours. Example: 90 fits as minutes, 300 as 5 hours, and 270 not at
    // all.
    if (minutes > 0 && minutes <= UINT8_MAX) return true;
    return minutes > 0 && minutes % kMinutesPerHour == 0 && minutes <= kRoundsPerDay / kRoundsPerMinute;
}

bool Sky::StageToday(Precipitation what, int32_t precipitation_class, int32_t start, int32_t minutes, bool storm) {
    // No precipitation turns the day Clear with no window; the snow depth is left alone.
    if (what == Precipitation::kNone) {
        state_.weather_kind = kClear;
        state_.precipitation_class = kNoPrecipitation;
        state_.storm = state_.heavy = state_.continuing = state_.snow = 0;
        state_.duration = 0;
        state_.duration_in_hours = 1;
        state_.window_start = 0;
        return true;
    }
    const bool fits = InRange(precipitation_class, kSprinkle, kSteady) && InRange(start, 0, kRoundsPerDay - 1) &&
                      WindowFits(minutes);
    if (!fits) return false;
    state_.weather_kind = kPrecipitating;
    state_.precipitation_class = precipitation_class;
    state_.window_start = start;
    // The split matches the cases WindowFits accepted.
    const bool in_hours = minutes > UINT8_MAX;
    state_.duration = static_cast<uint8_t>(in_hours ? minutes / (kRoundsPerHour / kRoundsPerMinute) : minutes);
    state_.duration_in_hours = in_hours;
    state_.storm = storm;
    state_.snow = what == Precipitation::kSnow;
    state_.continuing = precipitation_class == kSteady;
    // Runs after snow and the class are set; wind and temperature class keep the values rolled for
    // today.
    state_.heavy = HeavyToday();
    return true;
}

void Sky::Melt() {
    const double temperature = state_.temperature;
    // Example: at 70 (class 3), 30 comes off; at 50 (class 2), 50/8 gives 6 in integer division.
    // Class 1 melts 1 only at 33 or above, and class 0 melts nothing.
    switch (state_.temperature_class) {
        case 1:
            if (state_.temperature >= 33) state_.snow_depth -= 1;
            break;
        case 2: state_.snow_depth -= state_.temperature / 8; break;
        case 3: state_.snow_depth -= temperature - 40; break;
        case 4: state_.snow_depth -= temperature - 20; break;
        default: break;
    }
    if (state_.snow_depth < kLeastSnow) state_.snow_depth = 0;
}

void Sky::RollOvercast() {
    const bool clouded = state_.weather_kind == kPrecipitating || state_.weather_kind == kOvercast;
    // Only precipitating or overcast days roll; every other day gets index 3.
    state_.overcast = clouded ? FirstAtOrAbove(kOvercastThresholds, RollD100()) : 3;
}

int32_t Sky::WindowLength() const {
    // Minutes are 60 rounds each and hours 3600, so 30 minutes is 1800 rounds.
    return state_.duration * (state_.duration_in_hours ? kRoundsPerHour : kRoundsPerMinute);
}

Precipitation Sky::GetPrecipitationAt(int32_t round) const {
    if (state_.precipitation_class == kNoPrecipitation) return Precipitation::kNone;
    const int64_t start = state_.window_start;
    // The window covers rounds from start up to, but not including, start + length; 64-bit
    // arithmetic keeps that sum from overflowing.
    if (round < start || round >= start + WindowLength()) return Precipitation::kNone;
    return state_.snow ? Precipitation::kSnow : Precipitation::kRain;
}

const char* Sky::GetPrecipitationNameAt(int32_t round) const {
    // The Precipitation value is the index into the three names of the group.
    return NameIn(WeatherNames::kPrecipitationTypes, 3, static_cast<int32_t>(GetPrecipitationAt(round)));
}

double Sky::GetSnowDepth(int32_t round) const {
    const int64_t start = state_.window_start;
    const int64_t length = WindowLength();
    const int64_t end = start + length;
    // Before the window the day's starting depth is shown, after it the new depth, and between
    // them a straight blend. Example: start 1000, length 600, depths 2 then 5; round 1300 gives
    // (300·5 + 300·2)/600 = 3.5.
    if (round < start) return state_.previous_snow_depth;
    // A window of no length has already passed.
    if (round > end || length == 0) return state_.snow_depth;
    return (static_cast<double>(round - start) * state_.snow_depth +
            static_cast<double>(end - round) * state_.previous_snow_depth) /
           static_cast<double>(length);
}

const char* Sky::GetWeatherName() const {
    return NameIn(WeatherNames::kWeatherKinds, kWeatherKindCount, state_.weather_kind);
}
const char* Sky::GetOvercastName() const {
    return NameIn(WeatherNames::kOvercastClasses, kOvercastCount, state_.overcast);
}
const char* Sky::GetWindName() const { return NameIn(WeatherNames::kWindClasses, kClassCount, state_.wind); }
const char* Sky::GetTemperatureClassName() const {
    return NameIn(WeatherNames::kTemperatureClasses, kClassCount, state_.temperature_class);
}
const char* Sky::GetPrecipitationClassName() const {
    return NameIn(WeatherNames::kPrecipitationClasses, kClassCount, state_.precipitation_class);
}

void Sky::Save(SaveStream& stream) {
    Persistent::Save(stream);
    // This field order is the saved format, and Load reads the fields in the same order.
    for (int32_t word : {state_.climate, state_.wind, state_.temperature_class, state_.precipitation_class,
                         state_.weather_kind, state_.overcast, state_.temperature})
        stream.Save32Signed(word);
    for (uint8_t byte : {state_.duration, state_.duration_in_hours, state_.storm, state_.heavy, state_.continuing,
                         state_.snow})
        stream.Save8(byte);
    // Depths go out as 16.16 fixed-point words, which Load divides by 65536.
    stream.Save32Signed(ftofix(state_.snow_depth));
    stream.Save32Signed(ftofix(state_.previous_snow_depth));
    stream.Save32Signed(state_.window_start);
}

void Sky::Load(LoadStream& stream) {
    Persistent::Load(stream);
    // Fields are read into a local copy and assigned only after every check passes, so a failed or
    // damaged stream leaves the sky unchanged.
    State loaded{};
    for (int32_t* word : {&loaded.climate, &loaded.wind, &loaded.temperature_class, &loaded.precipitation_class,
                          &loaded.weather_kind, &loaded.overcast, &loaded.temperature})
        *word = stream.Load32Signed();
    for (uint8_t* byte : {&loaded.duration, &loaded.duration_in_hours, &loaded.storm, &loaded.heavy,
                          &loaded.continuing, &loaded.snow})
        *byte = stream.Load8();
    const int32_t depth = stream.Load32Signed();
    const int32_t previous_depth = stream.Load32Signed();
    loaded.window_start = stream.Load32Signed();
    if (!stream.ok()) return;
    // Each flag must be 0 or 1.
    const bool flags_fit = loaded.duration_in_hours <= 1 && loaded.storm <= 1 && loaded.heavy <= 1 &&
                           loaded.continuing <= 1 && loaded.snow <= 1;
    const bool fits = InRange(loaded.climate, 0, kClimateCount - 1) && InRange(loaded.wind, 0, kClassCount - 1) &&
                      InRange(loaded.temperature_class, 0, kClassCount - 1) &&
                      InRange(loaded.precipitation_class, 0, kClassCount - 1) &&
                      InRange(loaded.weather_kind, 0, kWeatherKindCount - 1) &&
                      InRange(loaded.overcast, 0, kOvercastCount - 1) && flags_fit &&
                      InRange(loaded.window_start, 0, kRoundsPerDay - 1) && DepthWordFits(depth) &&
                      DepthWordFits(previous_depth);
    if (!fits) {
        stream.Fail();
        return;
    }
    // Example: the word 3 << 16 loads as 3.0, and the saturated word loads as just under 32768.
    loaded.snow_depth = depth / 65536.0;
    loaded.previous_snow_depth = previous_depth / 65536.0;
    state_ = loaded;
}
