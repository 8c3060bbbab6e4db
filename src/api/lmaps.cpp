// Switching the current map.
#include "api/lentity.h"
#include "api/luaexts.h"
#include "game/game.h"
#include "map/worldmap.h"

namespace {

// Sets the map up without making it current, as a map is readied before
// the party arrives.
void EnsureMapIsLoaded(Game& game, MapCode map) { game.Map()->LoadMap(map, true); }

}  // namespace

// SetMap loads the map unless it is the current one, and shows its first
// entry point.
const luaL_Reg kMapFunctions[] = {
    {"EnsureMapIsLoaded", ScriptFunction<EnsureMapIsLoaded>},
    {"SetMap", ScriptFunction<&Game::SetMap, Game&, MapCode>},
    {nullptr, nullptr},
};
