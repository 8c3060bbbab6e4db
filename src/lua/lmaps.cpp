// Switching the current map.
#include <cstdint>

#include "game.h"
#include "lua/lentity.h"
#include "lua/luaexts.h"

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
