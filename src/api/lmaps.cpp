// Switching the current map.
#include "api/lentity.h"
#include "api/luaexts.h"
#include "game/game.h"

// SetMap loads the map unless it is the current one, and shows its first
// entry point.
const luaL_Reg kMapFunctions[] = {
    {"SetMap", ScriptFunction<&Game::SetMap, Game&, MapCode>},
    {nullptr, nullptr},
};
