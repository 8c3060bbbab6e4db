// Switching the current map, and changing its tiles and placed lights.
#include <vector>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "game/game.h"
#include "map/worldmap.h"
#include "script/luaargs.h"

namespace {

// The map the running game shows; a script error when there is none.
WorldMap& ShownMap(lua_State* L) {
    WorldMap* map = RunningGame(L).Map();
    if (!map || !map->HasMap()) luaL_error(L, "no map is current");
    return *map;
}

// SetMapFringe(x, y, layer, fringe): a tile off the map, a layer outside
// 0-7 or a fringe the archive lacks is a script error.
int SetMapFringe(lua_State* L) {
    WorldMap& map = ShownMap(L);
    if (!map.SetFringe(ArgInt(L, 1), ArgInt(L, 2), ArgInt(L, 3), ArgInt(L, 4)))
        return luaL_error(L, "SetMapFringe: no such tile, layer or fringe");
    return 0;
}

// SetTileBlockedFlags(x, y, flags): the movement flags of a tile.
int SetTileBlockedFlags(lua_State* L) {
    WorldMap& map = ShownMap(L);
    if (!map.SetTileBlockedFlags(ArgInt(L, 1), ArgInt(L, 2), static_cast<uint32_t>(ArgInt(L, 3))))
        return luaL_error(L, "SetTileBlockedFlags: no such tile");
    return 0;
}

// FindLightsource(x, y): the light placed on that tile, as a handle, or nil.
int FindLightsource(lua_State* L) {
    LightSource* light = ShownMap(L).FindLightsource(ArgInt(L, 1), ArgInt(L, 2));
    if (light)
        PushHandle(L, light);
    else
        lua_pushnil(L);
    return 1;
}

// SwitchLightsource(light, on): on for a number other than 0, off for nil
// or 0. Only a light placed on the current map is a light: a handle kept
// from another map's, or anything else, is a script error.
int SwitchLightsource(lua_State* L) {
    const void* handle = lua_touserdata(L, 1);
    for (PlacedLight& placed : ShownMap(L).placed_lights()) {
        if (&placed.light != handle) continue;
        placed.light.Switch(ArgFlag(L, 2));
        return 0;
    }
    return luaL_argerror(L, 1, "a light of the current map expected");
}

}  // namespace

// SetMap loads the map unless it is the current one, and shows its first
// entry point.
const luaL_Reg kMapFunctions[] = {
    {"SetMap", ScriptFunction<&Game::SetMap, Game&, MapCode>},
    {"SetMapFringe", SetMapFringe},
    {"SetTileBlockedFlags", SetTileBlockedFlags},
    {"FindLightsource", FindLightsource},
    {"SwitchLightsource", SwitchLightsource},
    {nullptr, nullptr},
};
