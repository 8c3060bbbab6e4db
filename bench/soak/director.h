// What the soak does to the demonstration's world besides the game's own
// ticks (wolves sent onto the meadow, the party rested and kept in light
// and in view, the weather and the hour changed), and what it counts of
// what happened.
#pragma once

#include <cstdint>
#include <map>

class Game;

// A weather change waits for the day to turn, a few ticks after its jump:
// changes come at most this often.
constexpr int32_t kShortestWeatherPeriod = 20;

// What the run did, counted tick by tick.
struct Activity {
    int64_t missile_ticks = 0;                         // the sum over ticks of the missiles in flight
    std::map<int32_t, int64_t> missile_ticks_by_kind;  // the same by missile record
    int32_t most_missiles = 0;
    int32_t wolves_sent = 0;
    int32_t wolves_killed = 0;
    int32_t weather_changes = 0;
    int32_t rain_ticks = 0, snow_ticks = 0, storm_ticks = 0;
};

// Wolves on the town at most, unless asked for more: they come one at a
// time onto the meadow by the party.
constexpr int32_t kMeadowWolves = 4;

class SoakDirector {
public:
    // The weather changes every `weather_every` ticks (at least
    // kShortestWeatherPeriod). Up to `wolves` wolves are kept on the town:
    // up to kMeadowWolves come one at a time onto the meadow; a larger pack
    // is spread over the whole town at once, most of it far from the party,
    // and filled up again now and then.
    explicit SoakDirector(int32_t weather_every, int32_t wolves = kMeadowWolves)
        : weather_every_(weather_every), wolves_(wolves) {}

    // Once, after New game: the mage learns the spells the soak's script
    // casts, and a large pack of wolves comes.
    void Prepare(Game& game);
    // Before the game's tick number `tick`.
    void BeforeTick(Game& game, int32_t tick);
    // After it, in the game that runs then (a load may have replaced it).
    void AfterTick(const Game& game);

    const Activity& activity() const { return activity_; }

private:
    void SendWolves(Game& game, int32_t tick);
    void FillTheTownWithWolves(Game& game);
    void ChangeWeather(Game& game, int32_t tick);

    int32_t weather_every_;
    int32_t wolves_;
    Activity activity_;
    int32_t wolves_before_tick_ = 0;
    bool waiting_for_new_day_ = false;
    int32_t jumped_to_day_ = 0;  // its start in the calendar's running count
};
