// The current map's cells from scripts: ground and fringes read, fringes and
// tile flags set, the flags by square or by the map fixture standing there. A square off the map or a layer outside 0-7 is a script
// error, never an index.
#include <cstdint>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "map/dmi.h"
#include "map/isotile.h"
#include "map/worldmap.h"
#include "script/luaargs.h"

namespace {

int32_t ArgLayer(lua_State* L, int index) {
    const int32_t layer = ArgInt(L, index);
    if (layer < 0 || layer >= kFringeSlots) luaL_argerror(L, index, "layer outside 0-7");
    return layer;
}

int GetMapGround(lua_State* L) {
    int32_t x = 0, y = 0;
    ArgTile(L, 1, &x, &y);
    PushInt(L, CurrentMap(L).Cell(x, y).floor);
    return 1;
}

int GetMapFringe(lua_State* L) {
    int32_t x = 0, y = 0;
    ArgTile(L, 1, &x, &y);
    PushInt(L, CurrentMap(L).Cell(x, y).fringe[static_cast<size_t>(ArgLayer(L, 3))]);
    return 1;
}

int SetMapFringe(lua_State* L) {
    int32_t x = 0, y = 0;
    ArgTile(L, 1, &x, &y);
    const int32_t layer = ArgLayer(L, 3);
    if (!CurrentMap(L).SetFringe(x, y, layer, ArgInt(L, 4))) luaL_argerror(L, 4, "no such fringe sprite");
    return 0;
}

// (x, y, value) or (fixture, value): the square's setter, with the value
// read as `Value` reads it. A fixture names the square it stands on, which
// must be on the current map.
template <class Value, bool (WorldMap::*Set)(int32_t, int32_t, Value)>
int SetTileValue(lua_State* L) {
    int32_t x = 0, y = 0;
    int value_index = 3;
    if (lua_istable(L, 1) || lua_islightuserdata(L, 1)) {
        const Position& at = ArgDmi(L, 1)->position();
        if (at.map != CurrentMap(L).map_id()) luaL_argerror(L, 1, "map fixture not on the current map");
        x = at.x;
        y = at.y;
        value_index = 2;
    } else {
        ArgTile(L, 1, &x, &y);
    }
    (CurrentMap(L).*Set)(x, y, Arg<Value>::Get(L, value_index));
    return 0;
}

}  // namespace

const luaL_Reg kMapTileFunctions[] = {
    {"GetMapGround", GetMapGround},
    {"GetMapFringe", GetMapFringe},
    {"SetMapFringe", SetMapFringe},
    {nullptr, nullptr},
};

const luaL_Reg kTileFlagFunctions[] = {
    {"SetTileBlockedFlags", SetTileValue<uint32_t, &WorldMap::SetTileBlockedFlags>},
    {"SetTileOpaqueFlags", SetTileValue<uint32_t, &WorldMap::SetTileOpaqueFlags>},
    {"SetTileMissileBarrier", SetTileValue<bool, &WorldMap::SetTileMissileBarrier>},
    {"SetTileExit", SetTileValue<bool, &WorldMap::SetTileExit>},
    {nullptr, nullptr},
};
