// Switching the current map.
#include <cstdint>

#include "game/game.h"
#include "api/lentity.h"
#include "api/luaexts.h"

namespace {

// Loads the map unless it is the current one, and shows its first entry
// point.
int SetMap(lua_State* L) {
    const uint32_t map = ArgMap(L, 1);
    RunningGame(L).SetMap(map);
    return 0;
}

}  // namespace

const luaL_Reg kMapFunctions[] = {
    {"SetMap", SetMap},
    {nullptr, nullptr},
};
