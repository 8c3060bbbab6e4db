// The game world's date and time of day, and what follows from them: the
// sunrise and sunset of each day, the light of the two moons and the ambient
// light colour laid over the map.
//
// One round is one game second; the game advances the calendar one round a
// game tick. A day has 86400 rounds, a month 19 days, a year 6 months.
#pragma once

#include <cstdint>

#include "support/persistent.h"

class Calendar : public Persistent {
public:
    static constexpr int32_t kRoundsPerDay = 86400;
    static constexpr int32_t kMonthsPerYear = 6;
    static constexpr int kMoonCount = 2;
    // Both moons are back at their starting phases after this many days.
    static constexpr int kDayCycleLength = 38;

    // Day 1 of month 0, year 0, at midnight. Its first morning takes the
    // moonlight of the cycle's last day, so build the sky colour table first.
    Calendar();
    ~Calendar() override = default;

    uint32_t GetTag() const override { return MakeTag("CAL "); }
    void Save(SaveStream& stream) override;
    // Fails the stream, leaving the calendar as it was, on a short or damaged
    // record.
    void Load(LoadStream& stream) override;

    // One round; answers 1 when it began a new day, else 0.
    int Tick();
    void NextDay();

    // Moves forward to that date and time of day, passing every day between
    // through the day change. Refuses (answering false, changing nothing) a
    // month outside the year, a day outside its month, a date before today
    // or a time of day outside 0 to 86399 rounds.
    bool SetDate(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute, int32_t second);
    // Sets the round of the day and moves the elapsed rounds by the same
    // difference; refuses a round outside 0 to 86399.
    bool SetRound(int32_t round);

    // The ambient light now, as a colour of the current pixel format.
    int GetSkyColour() const;
    // The luminance of the ambient light, 0 to 255.
    int GetLightIntensity() const;

    int32_t GetYear() const { return state_.year; }
    int32_t GetMonth() const { return state_.month; }
    int32_t GetDay() const { return state_.day; }
    int32_t GetDayOfYear() const { return state_.day_of_year; }
    int32_t GetRound() const { return state_.round; }
    int32_t GetElapsedRounds() const { return state_.elapsed_rounds; }
    int32_t GetStartOfToday() const { return state_.start_of_today; }
    int32_t GetSunrise() const { return state_.sunrise; }
    int32_t GetSunset() const { return state_.sunset; }
    int32_t GetMoonPhase(int moon) const;  // 0 for a moon that does not exist
    int32_t GetDayCycleStep() const { return state_.cycle_step; }
    int GetMorningColour() const { return state_.morning_colour; }

    // The world's tables. Outside them: length and period 0, names "".
    static int32_t GetMonthLength(int32_t month);
    static const char* GetMonthName(int32_t month);
    static const char* GetDayName(int32_t day, int32_t month);
    static int32_t GetMoonPeriod(int moon);

    // Builds the moonlight colour of each day of the moons' cycle in the
    // current pixel format; call again whenever the format changes.
    static void BuildSkyColourTable();
    static int GetDayCycleColour(int step);  // 0 outside the cycle

    // The saved fields, in save order.
    struct State {
        int32_t year;
        int32_t month;
        int32_t day;
        int32_t day_of_year;
        int32_t round;
        int32_t moon_phase0;
        int32_t moon_phase1;
        int32_t cycle_step;
        int32_t morning_colour;  // the moonlight before noon
        int32_t elapsed_rounds;
        int32_t sunrise;
        int32_t sunset;
        int32_t start_of_today;
    };

private:
    void AdvanceDays(int64_t days);

    State state_;
};
