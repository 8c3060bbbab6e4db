// The time of day: reading and setting the round of the day.
#include <cstdint>

#include "game/game.h"
#include "api/lentity.h"
#include "api/luaexts.h"
#include "script/luaargs.h"
#include "world/calendar.h"

namespace {

Calendar& RunningCalendar(lua_State* L) {
    Calendar* calendar = RunningGame(L).GetCalendar();
    if (!calendar) luaL_error(L, "no calendar");
    return *calendar;
}

int GetRound(lua_State* L) {
    PushInt(L, RunningCalendar(L).GetRound());
    return 1;
}

// A round outside the day is refused as an argument.
int SetRound(lua_State* L) {
    const int32_t round = ArgInt(L, 1);
    if (!RunningCalendar(L).SetRound(round)) return luaL_argerror(L, 1, "not a round of the day");
    return 0;
}

}  // namespace

const luaL_Reg kCalendarFunctions[] = {
    {"GetRound", GetRound},
    {"SetRound", SetRound},
    {nullptr, nullptr},
};
