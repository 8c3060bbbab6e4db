// The current map's placed lights from scripts. FindLightsource hands out a
// light as a handle that stays live while its map is the current one; a
// handle kept past a change of map is a script error.
#include <cstdint>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "map/lightsrc.h"
#include "map/worldmap.h"
#include "script/luaargs.h"
#include "script/luabind.h"

namespace {

int FindLightsource(lua_State* L) {
    int32_t x = 0, y = 0;
    ArgTile(L, 1, &x, &y);
    LightSource* light = CurrentMap(L).FindLightsource(x, y);
    if (!light) {
        lua_pushnil(L);
        return 1;
    }
    RegisterHandle(light, HandleKind::kLightSource);
    PushHandle(L, light);
    return 1;
}

int32_t ArgChannel(lua_State* L, int index) {
    const int32_t value = ArgInt(L, index);
    if (value < 0 || value > 255) luaL_argerror(L, index, "colour outside 0-255");
    return value;
}

int SetLightsourceColor(lua_State* L) {
    LightSource& light = Arg<LightSource&>::Get(L, 1);
    const int32_t red = ArgChannel(L, 2), green = ArgChannel(L, 3), blue = ArgChannel(L, 4);
    light.SetColor(red, green, blue);
    return 0;
}

int SetLightsourceRadius(lua_State* L) {
    LightSource& light = Arg<LightSource&>::Get(L, 1);
    if (!light.SetRadiusIndex(ArgInt(L, 2))) luaL_argerror(L, 2, "radius index outside 0-4");
    return 0;
}

int32_t Red(const LightSource& light) { return static_cast<int32_t>((light.colour() >> 16) & 0xFF); }
int32_t Green(const LightSource& light) { return static_cast<int32_t>((light.colour() >> 8) & 0xFF); }
int32_t Blue(const LightSource& light) { return static_cast<int32_t>(light.colour() & 0xFF); }

}  // namespace

// SwitchLightsource takes nil or 0 as off, any other number as on.
const luaL_Reg kLightFunctions[] = {
    {"FindLightsource", FindLightsource},
    {"IsLightsourceOn", ScriptFunction<&LightSource::IsOn>},
    {"SwitchLightsource", ScriptFunction<&LightSource::Switch>},
    {"SetLightsourceColor", SetLightsourceColor},
    {"SetLightsourceFlicker", ScriptFunction<&LightSource::SetFlicker>},
    {"SetLightsourceRadius", SetLightsourceRadius},
    {"GetLightsourceRed", ScriptFunction<Red, LightSource&>},
    {"GetLightsourceGreen", ScriptFunction<Green, LightSource&>},
    {"GetLightsourceBlue", ScriptFunction<Blue, LightSource&>},
    {"GetLightsourceFlicker", ScriptFunction<&LightSource::flicker>},
    {"GetLightsourceRadius", ScriptFunction<&LightSource::radius_index>},
    {nullptr, nullptr},
};
