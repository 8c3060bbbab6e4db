// The calendar and the weather: the date, the time of day, the moons and
// daylight of the game's calendar, and the weather of the current map's sky,
// whose day a scene may stage.
// Indexes into the calendar's tables are checked, so a script never reads
// past them; setting the time refuses what the calendar cannot reach.
#include <allegro.h>

#include <cstdint>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "game/game.h"
#include "map/lightning.h"
#include "map/sky.h"
#include "map/worldmap.h"
#include "script/luaargs.h"
#include "script/luabinder.h"
#include "world/calendar.h"

namespace {

// Checked indexes of the calendar's tables and of the day's rounds.
struct MonthIndex {
    int32_t value;
    operator int32_t() const { return value; }
};
struct MoonIndex {
    int32_t value;
    operator int32_t() const { return value; }
};
struct RoundOfDay {
    int32_t value;
    operator int32_t() const { return value; }
};

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

int32_t ArgInRange(lua_State* L, int index, int32_t low, int32_t high, const char* what) {
    const int32_t value = ArgInt(L, index);
    if (!InRange(value, low, high)) luaL_argerror(L, index, what);
    return value;
}

}  // namespace

template <>
struct Arg<MonthIndex> {
    static MonthIndex Get(lua_State* L, int index) {
        return {ArgInRange(L, index, 0, Calendar::kMonthsPerYear - 1, "not a month")};
    }
};
template <>
struct Arg<MoonIndex> {
    static MoonIndex Get(lua_State* L, int index) {
        return {ArgInRange(L, index, 0, Calendar::kMoonCount - 1, "not a moon")};
    }
};
template <>
struct Arg<RoundOfDay> {
    static RoundOfDay Get(lua_State* L, int index) {
        return {ArgInRange(L, index, 0, Calendar::kRoundsPerDay - 1, "not a round of the day")};
    }
};

// The running game's calendar, taken from no argument.
template <>
struct Arg<Calendar&> {
    static constexpr int kWidth = 0;
    static Calendar& Get(lua_State* L, int) {
        Calendar* calendar = RunningGame(L).GetCalendar();
        if (!calendar) luaL_error(L, "no calendar");
        return *calendar;
    }
};

// The sky of the current map's climate, taken from no argument. It is the
// one the game's tick chooses, found without waiting for a tick, so that a
// start script can read the weather of the map it has just set.
template <>
struct Arg<Sky&> {
    static constexpr int kWidth = 0;
    static Sky& Get(lua_State* L, int) {
        Game& game = RunningGame(L);
        Sky* sky = game.Map()->HasMap() ? game.GetSky(game.Map()->environment()) : nullptr;
        if (!sky) luaL_error(L, "no current sky: no map is current");
        return *sky;
    }
};

namespace {

const char* DayNameOfToday(Calendar& calendar) { return Calendar::GetDayName(calendar.GetDay(), calendar.GetMonth()); }
const char* MonthNameOfToday(Calendar& calendar) { return Calendar::GetMonthName(calendar.GetMonth()); }
int32_t RoundsPerDay() { return Calendar::kRoundsPerDay; }

int GetDayNameOf(lua_State* L) {
    const int32_t day = ArgInt(L, 1);
    const int32_t month = Arg<MonthIndex>::Get(L, 2);
    if (!InRange(day, 1, Calendar::GetMonthLength(month))) return luaL_argerror(L, 1, "not a day of the month");
    lua_pushstring(L, Calendar::GetDayName(day, month));
    return 1;
}

int SetRound(lua_State* L) {
    const int32_t round = Arg<RoundOfDay>::Get(L, 1);
    Arg<Calendar&>::Get(L, 0).SetRound(round);
    return 0;
}

// Day, month, year, hour, minute and second, each checked in its own range,
// from today on: the calendar only moves forward.
int SetDate(lua_State* L) {
    const int32_t day = ArgInt(L, 1);
    const int32_t month = Arg<MonthIndex>::Get(L, 2);
    const int32_t year = ArgInt(L, 3);
    const int32_t hour = ArgInRange(L, 4, 0, 23, "not an hour");
    const int32_t minute = ArgInRange(L, 5, 0, 59, "not a minute");
    const int32_t second = ArgInRange(L, 6, 0, 59, "not a second");
    if (!InRange(day, 1, Calendar::GetMonthLength(month))) return luaL_argerror(L, 1, "not a day of the month");
    if (!Arg<Calendar&>::Get(L, 0).SetDate(day, month, year, hour, minute, second))
        return luaL_error(L, "'SetDate': the date lies before today");
    return 0;
}

int32_t PrecipitationAt(Sky& sky, RoundOfDay round) { return static_cast<int32_t>(sky.GetPrecipitationAt(round)); }

// The depth now, in the library's 16.16 fixed point.
int32_t SnowDepthNow(Sky& sky, Calendar& calendar) { return ftofix(sky.GetSnowDepth(calendar.GetRound())); }

// (what, class, start round, minutes, [storm]): today's precipitation of
// the current sky, as a scene wants it rather than as the day rolled it.
// What falls is 0 none, 1 rain or 2 snow, as GetPrecipitationAt answers;
// nothing falling needs no more arguments and makes the day clear.
int SetPrecipitation(lua_State* L) {
    const auto what = static_cast<Precipitation>(ArgInRange(L, 1, 0, 2, "not what falls"));
    Sky& sky = Arg<Sky&>::Get(L, 0);
    if (what == Precipitation::kNone) {
        sky.StageToday(what, Sky::kNoPrecipitation, 0, 0, false);
        return 0;
    }
    const int32_t precipitation_class = ArgInRange(L, 2, Sky::kSprinkle, Sky::kSteady, "not a precipitation class");
    const int32_t start = Arg<RoundOfDay>::Get(L, 3);
    const int32_t minutes = ArgInt(L, 4);
    if (!Sky::WindowFits(minutes)) return luaL_argerror(L, 4, "not a length of today's window");
    const bool storm = ArgFlag(L, 5);
    sky.StageToday(what, precipitation_class, start, minutes, storm);
    return 0;
}

// (flash): a flash of lightning over the view now, with its thunder, as a
// storm's own strikes come.
int StartLightning(lua_State* L) {
    const int32_t flash = ArgInRange(L, 1, 0, Lightning::kFlashCount - 1, "not a flash of lightning");
    TheLightning().Start(flash, RunningGame(L).Sounds());
    return 0;
}

}  // namespace

const luaL_Reg kCalendarFunctions[] = {
    {"GetYear", ScriptFunction<&Calendar::GetYear, Calendar&>},
    {"GetMonth", ScriptFunction<&Calendar::GetMonth, Calendar&>},
    {"GetDay", ScriptFunction<&Calendar::GetDay, Calendar&>},
    {"GetRound", ScriptFunction<&Calendar::GetRound, Calendar&>},
    {"GetElapsedRounds", ScriptFunction<&Calendar::GetElapsedRounds, Calendar&>},
    {"GetStartOfToday", ScriptFunction<&Calendar::GetStartOfToday, Calendar&>},
    {"GetRoundsPerDay", ScriptFunction<RoundsPerDay>},
    {"GetMonthName", ScriptFunction<MonthNameOfToday>},
    {"GetMonthNameOf", ScriptFunction<&Calendar::GetMonthName, MonthIndex>},
    {"GetDayName", ScriptFunction<DayNameOfToday>},
    {"GetDayNameOf", GetDayNameOf},
    {"GetNumDaysInMonth", ScriptFunction<&Calendar::GetMonthLength, MonthIndex>},
    {"GetMoon", ScriptFunction<&Calendar::GetMoonPhase, Calendar&, MoonIndex>},
    {"GetMoonPeriod", ScriptFunction<&Calendar::GetMoonPeriod, MoonIndex>},
    {"GetLightIntensity", ScriptFunction<&Calendar::GetLightIntensity, Calendar&>},
    {"GetSunRise", ScriptFunction<&Calendar::GetSunrise, Calendar&>},
    {"GetSunSet", ScriptFunction<&Calendar::GetSunset, Calendar&>},
    {"SetRound", SetRound},
    {"SetDate", SetDate},
    {"GetTemperature", ScriptFunction<&Sky::temperature, Sky&>},
    {"GetTempClass", ScriptFunction<&Sky::temperature_class, Sky&>},
    {"GetTempClassName", ScriptFunction<&Sky::GetTemperatureClassName, Sky&>},
    {"GetWind", ScriptFunction<&Sky::wind, Sky&>},
    {"GetWindName", ScriptFunction<&Sky::GetWindName, Sky&>},
    {"GetPrecipClass", ScriptFunction<&Sky::precipitation_class, Sky&>},
    {"GetPrecipClassName", ScriptFunction<&Sky::GetPrecipitationClassName, Sky&>},
    {"GetWeather", ScriptFunction<&Sky::weather_kind, Sky&>},
    {"GetWeatherName", ScriptFunction<&Sky::GetWeatherName, Sky&>},
    {"GetOvercast", ScriptFunction<&Sky::overcast, Sky&>},
    {"GetOvercastName", ScriptFunction<&Sky::GetOvercastName, Sky&>},
    {"GetPrecipitationAt", ScriptFunction<PrecipitationAt>},
    {"GetPrecipitationNameAt", ScriptFunction<&Sky::GetPrecipitationNameAt, Sky&, RoundOfDay>},
    {"GetSnowDepth", ScriptFunction<SnowDepthNow>},
    {"SetPrecipitation", SetPrecipitation},
    {"StartLightning", StartLightning},
    {nullptr, nullptr},
};
