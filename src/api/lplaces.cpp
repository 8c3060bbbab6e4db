// Locations of the current map, the scopes that report who enters them, and
// the stop watches that call a character back later. A location code the
// map lacks is a script error; so is a scope or a stop watch for anything
// but a character.
#include <cstdint>
#include <memory>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "game/game.h"
#include "map/location.h"
#include "map/scope.h"
#include "map/worldmap.h"
#include "script/luaargs.h"
#include "world/calendar.h"
#include "world/swatch.h"

namespace {

// On the location's map, and inside it.
bool IsCharAtLocation(Character& character, Location& location) {
    const Position& at = character.position();
    return at.map == location.position().map && location.Contains(at.x, at.y);
}

int GetLocationCenter(lua_State* L) {
    const Position& centre = ArgLocation(L, 1)->position();
    PushInt(L, centre.x);
    PushInt(L, centre.y);
    return 2;
}

int GetRandomPointInLocation(lua_State* L) {
    int32_t x = 0, y = 0;
    ArgLocation(L, 1)->GetRandomPoint(&x, &y);
    PushInt(L, x);
    PushInt(L, y);
    return 2;
}

ScopeManager& CurrentScopes(lua_State* L) {
    ScopeManager* scopes = CurrentMap(L).scopes();
    if (!scopes) luaL_error(L, "the current map has no scopes");
    return *scopes;
}

// The watchers of scopes are characters: only they are kept in a saved game.
int CreateScope(lua_State* L) {
    Character& watcher = *ArgCharacter(L, 1);
    const Location* location = ArgLocation(L, 2);
    ScopeManager& scopes = CurrentScopes(L);
    CheckRoomToMake(L);
    scopes.AddListener(location, &watcher);
    return 0;
}

int DestroyScope(lua_State* L) {
    Character& watcher = *ArgCharacter(L, 1);
    const Location* location = ArgLocation(L, 2);
    CurrentScopes(L).RemoveListener(location, &watcher);
    return 0;
}

void AddStopWatch(Game& game, Character& owner, uint32_t id, uint32_t due) {
    auto watch = std::make_unique<StopWatch>();
    watch->Init(id, due, &owner);
    game.Watches()->Add(std::move(watch));
}

// (character, code, time): due at that count of elapsed rounds.
void SetStopWatchAt(Character& owner, FourCharCode id, int32_t time, GameWithRoom making) {
    AddStopWatch(making.game, owner, id, static_cast<uint32_t>(time));
}

// (character, code, delay): due that many rounds from now.
void SetStopWatchIn(Character& owner, FourCharCode id, int32_t delay, GameWithRoom making) {
    const int64_t due = static_cast<int64_t>(making.game.GetCalendar()->GetElapsedRounds()) + delay;
    AddStopWatch(making.game, owner, id, static_cast<uint32_t>(due));
}

// (character, code): that character's watches of the code; (code): every
// watch of the code.
int CancelStopWatch(lua_State* L) {
    Game& game = RunningGame(L);
    if (lua_istable(L, 1)) {
        Character& owner = *ArgCharacter(L, 1);
        game.Watches()->Cancel(&owner, ArgCode(L, 2));
        return 0;
    }
    if (!lua_isstring(L, 1)) luaL_typeerror(L, 1, "character or stop watch code");
    game.Watches()->CancelId(ArgCode(L, 1));
    return 0;
}

}  // namespace

const luaL_Reg kLocationFunctions[] = {
    {"IsCharAtLocation", ScriptFunction<IsCharAtLocation>},
    {"GetLocationCenter", GetLocationCenter},
    {"GetRandomPointInLocation", GetRandomPointInLocation},
    {nullptr, nullptr},
};

const luaL_Reg kScopeFunctions[] = {
    {"CreateScope", CreateScope},
    {"DestroyScope", DestroyScope},
    {nullptr, nullptr},
};

const luaL_Reg kStopWatchFunctions[] = {
    {"SetStopWatchAt", ScriptFunction<SetStopWatchAt>},
    {"SetStopWatchIn", ScriptFunction<SetStopWatchIn>},
    {"CancelStopWatch", CancelStopWatch},
    {nullptr, nullptr},
};
