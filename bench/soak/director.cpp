#include "bench/soak/director.h"

#include <algorithm>
#include <vector>

#include "chars/char.h"
#include "chars/inventory.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/missile.h"
#include "items/object.h"
#include "map/mapfile.h"
#include "map/sky.h"
#include "map/worldmap.h"
#include "support/random.h"
#include "world/calendar.h"

namespace {

constexpr int32_t kWolfRecord = 5;
constexpr int32_t kMageRecord = 2;
constexpr int32_t kTorchRecord = 9;
// The spells the mage casts by their places among the spells he knows:
// Light, Fire bolt and Fireball, the first three spell records.
constexpr int32_t kMageSpells = 3;
constexpr int32_t kRestEvery = 400;
constexpr int32_t kFollowEvery = 1000;
constexpr int32_t kWolfEvery = 100;
// Random squares tried for each wolf of a large pack before it stands
// wherever the last one fell (on a crowded town, beside another wolf).
constexpr int32_t kTriesForRoom = 50;
// The meadow south of the town's road, where wolves come from: its open part
// west of the walled building, from which every square of the road is
// reached (a wolf made on the building's wall would stand there for good).
constexpr int32_t kMeadowX = 2, kMeadowY = 21, kMeadowWidth = 6, kMeadowHeight = 5;
// Rounds before midnight that a weather change jumps to.
constexpr int32_t kBeforeMidnight = 10;
static_assert(kBeforeMidnight < kShortestWeatherPeriod);
constexpr int32_t kMostDaysAhead = 40;

uint32_t Town() { return FourCharacterId("TOWN"); }

int32_t RandomBelow(int32_t bound) { return RandomSource::Draw() % bound; }

// A random square of the town on which a wolf may stand and that leads
// nowhere else.
void RoomOnTheTown(const WorldMap& town, int32_t* x, int32_t* y) {
    for (int32_t tries = 0; tries < kTriesForRoom; ++tries) {
        *x = RandomBelow(town.width());
        *y = RandomBelow(town.height());
        if (town.BlocksMove(nullptr, *x, *y) == IsoTile::kFree && !town.IsExit(*x, *y)) return;
    }
}

int32_t WolvesOnTheTown(const Game& game) {
    const auto& characters = game.Items()->Characters();
    int32_t wolves = 0;
    for (int32_t i = 0; i < characters.Count(); ++i) {
        const Character* c = characters.At(i);
        wolves += c->database_index() == kWolfRecord && c->position().map == Town() && c->GetHP() > 0;
    }
    return wolves;
}

// The mage's record gives him one of his spells by chance; the soak's
// script casts them all, by their places among the known spells.
void TeachTheMage(Game& game) {
    const auto& party = game.Items()->Party();
    for (int32_t i = 0; i < party.Count(); ++i) {
        Character* hero = party.At(i);
        if (hero->database_index() != kMageRecord) continue;
        for (const int32_t known : std::vector<int32_t>(hero->known_spells()))
            hero->ForgetSpell(known);
        for (int32_t spell = 0; spell < kMageSpells; ++spell) hero->LearnSpell(spell);
    }
}

// A burnt-down torch is thrown away, and the hero lights another (one it
// carries, or a new one) unless one burns in its hand.
void KeepTorchLit(Game& game, Character& hero) {
    std::vector<Object*> burnt;
    Object* spare = nullptr;
    bool lit = false;
    for (Object* object : hero.carried()) {
        if (object->template_id() != kTorchRecord) continue;
        if (object->charges() == 0) burnt.push_back(object);
        else if (object->active()) lit = true;
        else spare = object;
    }
    for (Object* torch : burnt) hero.inventory().Discard(torch, -1);
    if (!lit) hero.PerformEquip(spare ? spare : CreateObjectCarried(game, kTorchRecord, hero));
}

// Casting tires the mage for good (nothing lets him rest yet) and torches
// burn down: now and then the soak rests the party, as a night's sleep
// would, and sees that each hero has a light.
void RefreshTheParty(Game& game, int32_t tick) {
    if (tick % kRestEvery != 0) return;
    const auto& party = game.Items()->Party();
    for (int32_t i = 0; i < party.Count(); ++i) {
        party.At(i)->SetWord(kCharExhaustion, 0);
        KeepTorchLit(game, *party.At(i));
    }
}

// The view follows the party's leader, as a player keeps the fight in view
// (asked again now and then: the opening scene gives the view back free).
void FollowTheLeader(Game& game, int32_t tick) {
    const auto& party = game.Items()->Party();
    if (tick % kFollowEvery == 0 && party.Count() > 0) game.Follow(party.At(0));
}

struct Date {
    int32_t day, month, year;
};

// Days after the calendar's date (days count from 1, months from 0).
Date DaysLater(const Calendar& calendar, int32_t days) {
    Date date{calendar.GetDay() + days, calendar.GetMonth(), calendar.GetYear()};
    while (date.day > Calendar::GetMonthLength(date.month)) {
        date.day -= Calendar::GetMonthLength(date.month);
        if (++date.month == Calendar::kMonthsPerYear) {
            date.month = 0;
            ++date.year;
        }
    }
    return date;
}

void CountWeather(const Game& game, Activity* activity) {
    const Sky* sky = game.CurrentSky();
    if (!sky) return;
    const Precipitation now = sky->GetPrecipitationAt(game.GetCalendar()->GetRound());
    activity->rain_ticks += now == Precipitation::kRain;
    activity->snow_ticks += now == Precipitation::kSnow;
    activity->storm_ticks += now == Precipitation::kRain && sky->storm();
}

void CountMissiles(const Game& game, Activity* activity) {
    const auto& flying = game.Items()->Missiles();
    const int32_t missiles = flying.Count();
    for (int32_t i = 0; i < missiles; ++i) ++activity->missile_ticks_by_kind[flying.At(i)->definition()];
    activity->missile_ticks += missiles;
    activity->most_missiles = std::max(activity->most_missiles, missiles);
}

}  // namespace

void SoakDirector::Prepare(Game& game) {
    TeachTheMage(game);
    FillTheTownWithWolves(game);
}

void SoakDirector::BeforeTick(Game& game, int32_t tick) {
    SendWolves(game, tick);
    RefreshTheParty(game, tick);
    FollowTheLeader(game, tick);
    ChangeWeather(game, tick);
    wolves_before_tick_ = WolvesOnTheTown(game);
}

void SoakDirector::AfterTick(const Game& game) {
    activity_.wolves_killed += std::max(0, wolves_before_tick_ - WolvesOnTheTown(game));
    CountMissiles(game, &activity_);
    CountWeather(game, &activity_);
}

// New wolves come onto the meadow, one at a time, while fewer than a few
// roam the town; a large pack is filled up again.
void SoakDirector::SendWolves(Game& game, int32_t tick) {
    if (tick % kWolfEvery != 0) return;
    if (wolves_ > kMeadowWolves) return FillTheTownWithWolves(game);
    if (WolvesOnTheTown(game) >= wolves_) return;
    MakeCharacter(game, kWolfRecord, Town(), kMeadowX + RandomBelow(kMeadowWidth),
                  kMeadowY + RandomBelow(kMeadowHeight));
    ++activity_.wolves_sent;
}

// Only while the town is the map in view: its squares say where a wolf
// may stand.
void SoakDirector::FillTheTownWithWolves(Game& game) {
    const WorldMap* town = game.Map();
    if (wolves_ <= kMeadowWolves || !town || town->map_id() != Town()) return;
    for (int32_t n = WolvesOnTheTown(game); n < wolves_; ++n) {
        int32_t x = 0, y = 0;
        RoomOnTheTown(*town, &x, &y);
        MakeCharacter(game, kWolfRecord, Town(), x, y);
        ++activity_.wolves_sent;
    }
}

// Every so often the clock jumps ahead to just before midnight of a day up
// to a season away, so that the next day's weather is rolled in another
// time of the year; once the day has turned, the clock goes to the hour
// today's rain or snow begins, or else to any hour, for day and night.
void SoakDirector::ChangeWeather(Game& game, int32_t tick) {
    Calendar& calendar = *game.GetCalendar();
    if (tick % weather_every_ == 0 && calendar.GetRound() < Calendar::kRoundsPerDay - kBeforeMidnight) {
        const Date date = DaysLater(calendar, RandomBelow(kMostDaysAhead));
        calendar.SetDate(date.day, date.month, date.year, 23, 59, 60 - kBeforeMidnight);
        jumped_to_day_ = calendar.GetStartOfToday();
        waiting_for_new_day_ = true;
    }
    if (!waiting_for_new_day_ || calendar.GetStartOfToday() == jumped_to_day_) return;
    waiting_for_new_day_ = false;
    ++activity_.weather_changes;
    const Sky* sky = game.CurrentSky();
    const bool falls = sky && sky->GetPrecipitationAt(sky->window_start()) != Precipitation::kNone;
    calendar.SetRound(falls ? sky->window_start() : RandomBelow(Calendar::kRoundsPerDay));
}
