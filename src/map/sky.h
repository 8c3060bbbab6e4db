// The weather of one climate for the current day: the weather kind, wind,
// temperature, overcast, when today's precipitation falls and how deep the
// snow lies. The game keeps one sky per climate and rolls each once a game
// day; the sky of the current map's climate drives the drops over the view
// and the lightning.
#pragma once

#include <cstdint>

#include "support/persistent.h"

class Calendar;

// The climates the skies serve; a map names one of them.
constexpr int32_t kClimateCount = 5;

// Every weather name, in this order: the weather kinds, the overcast
// classes, the wind classes, the temperature classes, the precipitation
// classes and the precipitation types.
namespace WeatherNames {
constexpr int32_t kWeatherKinds = 0;
constexpr int32_t kOvercastClasses = 4;
constexpr int32_t kWindClasses = 8;
constexpr int32_t kTemperatureClasses = 13;
constexpr int32_t kPrecipitationClasses = 18;
constexpr int32_t kPrecipitationTypes = 23;
constexpr int32_t kCount = 26;
// The name at `index`, "" outside the table.
const char* At(int32_t index);
}  // namespace WeatherNames

// What falls at a round of the day.
enum class Precipitation : int32_t { kNone = 0, kRain = 1, kSnow = 2 };

class Sky : public Persistent {
public:
    // The weather kinds.
    static constexpr int32_t kPrecipitating = 0;
    static constexpr int32_t kOvercast = 1;
    static constexpr int32_t kTyphoon = 2;
    static constexpr int32_t kClear = 3;
    // The precipitation classes.
    static constexpr int32_t kNoPrecipitation = 0;
    static constexpr int32_t kSprinkle = 1;
    static constexpr int32_t kShower = 2;
    static constexpr int32_t kHeavy = 3;
    static constexpr int32_t kSteady = 4;
    // The wind class of a typhoon.
    static constexpr int32_t kGale = 4;

    // A new sky's weather has already evolved over as many days as the three
    // summer months have, each rolled against the calendar's current date.
    Sky(int32_t climate, const Calendar& calendar);
    ~Sky() override = default;

    uint32_t GetTag() const override { return MakeTag("SKY "); }
    void Save(SaveStream& stream) override;
    // Refuses (failing the stream) classes outside their tables, flags other
    // than 0 and 1, a window that starts outside the day and depths the
    // saved form cannot hold; the sky is then left as it was.
    void Load(LoadStream& stream) override;

    // The new day's weather, rolled from yesterday's with the calendar's
    // month and day.
    void NextDay(const Calendar& calendar);

    // Today's precipitation as a script stages it, in place of the roll's:
    // `what` falls as `precipitation_class` from round `start` of the day for
    // `minutes`, on a storm day when `storm`; nothing falling makes a clear
    // day. The heavy and continuing flags follow the roll's own rules, and
    // the snow depths stay as rolled. False, changing nothing, for a class,
    // round or length the day's window cannot hold.
    bool StageToday(Precipitation what, int32_t precipitation_class, int32_t start, int32_t minutes, bool storm);
    // Whether a window of `minutes` fits the saved window: up to 255
    // minutes, or whole hours up to a day.
    static bool WindowFits(int32_t minutes);

    // What falls at that round of today: only inside today's window.
    Precipitation GetPrecipitationAt(int32_t round) const;
    // "None", "Rain" or "Snow".
    const char* GetPrecipitationNameAt(int32_t round) const;
    // Yesterday's depth before today's window, today's after it, and a
    // linear mix of the two inside it.
    double GetSnowDepth(int32_t round) const;

    int32_t climate() const { return state_.climate; }
    int32_t wind() const { return state_.wind; }
    int32_t temperature_class() const { return state_.temperature_class; }
    int32_t precipitation_class() const { return state_.precipitation_class; }
    int32_t weather_kind() const { return state_.weather_kind; }
    int32_t overcast() const { return state_.overcast; }
    int32_t temperature() const { return state_.temperature; }
    int32_t duration() const { return state_.duration; }
    bool duration_in_hours() const { return state_.duration_in_hours != 0; }
    bool storm() const { return state_.storm != 0; }
    bool heavy() const { return state_.heavy != 0; }
    bool continuing() const { return state_.continuing != 0; }
    bool snow() const { return state_.snow != 0; }
    double snow_depth() const { return state_.snow_depth; }
    double previous_snow_depth() const { return state_.previous_snow_depth; }
    int32_t window_start() const { return state_.window_start; }
    // Today's window in rounds.
    int32_t WindowLength() const;

    const char* GetWeatherName() const;
    const char* GetOvercastName() const;
    const char* GetWindName() const;
    const char* GetTemperatureClassName() const;
    const char* GetPrecipitationClassName() const;

    // The saved fields, in save order.
    struct State {
        int32_t climate;
        int32_t wind;
        int32_t temperature_class;
        int32_t precipitation_class;
        int32_t weather_kind;
        int32_t overcast;
        int32_t temperature;
        uint8_t duration;
        uint8_t duration_in_hours;
        uint8_t storm;
        uint8_t heavy;
        uint8_t continuing;
        uint8_t snow;
        // Double, so that every saved 16.16 depth comes back exactly.
        double snow_depth;
        double previous_snow_depth;
        int32_t window_start;
    };
    // For tests that need a given day's weather.
    const State& state() const { return state_; }
    void set_state(const State& state) { state_ = state; }

private:
    void RollWeatherKind(int32_t month);
    void RollWind(int32_t month, int32_t yesterdays_wind);
    void RollTemperature(const Calendar& calendar);
    void RollPrecipitationClass();
    void RollWindowAndSnow();
    // Heavy rain on a warm day of showers or heavier, or heavy snow in a
    // strong wind.
    bool HeavyToday() const;
    void Melt();
    void RollOvercast();

    State state_;
};
