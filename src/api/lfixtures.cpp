// Map fixtures from scripts: where one stands, the fringe that pictures it
// and whether it is enabled. Its fringe is read and set on the current map,
// where it must stand; setting it changes nobody's sight.
#include <cstdint>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "map/dmi.h"
#include "map/isotile.h"
#include "map/worldmap.h"
#include "script/luaargs.h"

namespace {

int32_t DmiX(Dmi& fixture) { return fixture.position().x; }
int32_t DmiY(Dmi& fixture) { return fixture.position().y; }
void Enable(Dmi& fixture) { fixture.SetActive(true); }
void Disable(Dmi& fixture) { fixture.SetActive(false); }

// The fixture, which must stand on the current map with a picture layer.
Dmi& ArgShownDmi(lua_State* L, int index) {
    Dmi& fixture = *ArgDmi(L, index);
    WorldMap& world = CurrentMap(L);
    const Position& at = fixture.position();
    if (at.map != world.map_id() || !world.Contains(at.x, at.y))
        luaL_argerror(L, index, "map fixture not on the current map");
    if (fixture.layer() < 0 || fixture.layer() >= kFringeSlots) luaL_argerror(L, index, "map fixture has no layer");
    return fixture;
}

int GetFringe(lua_State* L) {
    const Dmi& fixture = ArgShownDmi(L, 1);
    const IsoTile& cell = CurrentMap(L).Cell(fixture.position().x, fixture.position().y);
    PushInt(L, cell.fringe[static_cast<size_t>(fixture.layer())]);
    return 1;
}

int SetFringe(lua_State* L) {
    const Dmi& fixture = ArgShownDmi(L, 1);
    if (!CurrentMap(L).SetFixtureFringe(fixture.position().x, fixture.position().y, fixture.layer(), ArgInt(L, 2)))
        luaL_argerror(L, 2, "no such fringe sprite");
    return 0;
}

}  // namespace

const luaL_Reg kMapFixtureFunctions[] = {
    {"GetDMIX", ScriptFunction<DmiX>},
    {"GetDMIY", ScriptFunction<DmiY>},
    {"GetFringe", GetFringe},
    {"SetFringe", SetFringe},
    {"EnableDMI", ScriptFunction<Enable>},
    {"DisableDMI", ScriptFunction<Disable>},
    {"IsDMIEnabled", ScriptFunction<&Dmi::active>},
    {nullptr, nullptr},
};
