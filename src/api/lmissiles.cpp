// Missiles under their scripts' control: reading and steering one, its
// light, its default flight, and new missiles.
//
// Scripts turn missiles by the script angle, 0 to 255 for a whole turn; the
// missile itself keeps a 16.16 fixed-point angle, the script angle times
// 65536, which scripts read as the pixel angle.
#include <allegro.h>

#include <cstdint>
#include <cstdlib>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/missile.h"
#include "map/lightsrc.h"
#include "map/location.h"
#include "map/worldmap.h"
#include "script/luaargs.h"
#include "script/luabinder.h"
#include "support/isometric.h"

namespace {

// The pixel angle of a script angle; any number wraps to the 32 bits of
// the missile's angle.
fixed PixelAngleOf(int32_t script_angle) { return WrapInt32(int64_t{script_angle} * 65536); }

// Rounded to the nearest whole script angle, a half upward.
int32_t ScriptAngle(const Missile& missile) {
    const uint32_t angle = static_cast<uint32_t>(missile.angle());
    return static_cast<int32_t>(((angle >> 16) + ((angle & 0x8000u) >> 15)) & 255u);
}

int32_t SquareX(const Missile& missile) { return missile.position().x; }
int32_t SquareY(const Missile& missile) { return missile.position().y; }

Character* Owner(const Missile& missile) { return missile.shooter(); }

void SetAngle(Missile& missile, int32_t script_angle) { missile.SetAngle(PixelAngleOf(script_angle)); }

// One tick of the default flight; whether it flies on is the hook's answer
// to give, so the script gets no result.
void RunCourse(Missile& missile) { missile.RunStandardCourse(); }

int SetMissilePosition(lua_State* L) {
    Missile& missile = *ArgMissile(L, 1);
    int32_t x = 0, y = 0;
    ArgTile(L, 2, &x, &y);
    missile.SetPosition(x, y);
    return 0;
}

// Anywhere on or around the map's picture; farther out lies beyond every map.
int32_t ArgPixel(lua_State* L, int index) {
    const int32_t pixel = ArgInt(L, index);
    if (std::abs(int64_t{pixel}) > kMissileFarthestPixel) luaL_argerror(L, index, "beyond every map");
    return pixel;
}

int SetMissilePixelPosition(lua_State* L) {
    Missile& missile = *ArgMissile(L, 1);
    const int32_t pixel_x = ArgPixel(L, 2);
    const int32_t pixel_y = ArgPixel(L, 3);
    missile.SetPixelPosition(pixel_x, pixel_y);
    return 0;
}

// The library's own fixed-point sine and cosine, from its cosine table.
int GetMissileSinCos(lua_State* L) {
    const fixed angle = PixelAngleOf(ArgInt(L, 1));
    PushInt(L, fixsin(angle));
    PushInt(L, fixcos(angle));
    return 2;
}

int SetMissileLightsource(lua_State* L) {
    Missile& missile = *ArgMissile(L, 1);
    missile.light() = ArgCarriedLight(L, 2);
    return 0;
}

void CacheTriggers(Missile& missile) { missile.CacheLuaTriggers(); }

// Squares farther out than this lie beyond every map's picture.
constexpr int32_t kFarthestSquare = kMissileFarthestPixel / kTileWidth;

int32_t ArgFarSquare(lua_State* L, int index) {
    const int32_t square = ArgInt(L, index);
    if (std::abs(int64_t{square}) > kFarthestSquare) luaL_argerror(L, index, "beyond every map");
    return square;
}

// What SpawnMissile aims at: a character's square, or a square.
struct Aim {
    Character* target = nullptr;
    int32_t x = 0, y = 0;
    Character* owner = nullptr;
};

Character* OptCharacter(lua_State* L, int index) { return ArgGiven(L, index) ? ArgCharacter(L, index) : nullptr; }

Aim ArgAim(lua_State* L) {
    Aim aim;
    if (lua_istable(L, 4) || lua_islightuserdata(L, 4)) {
        aim.target = ArgCharacter(L, 4);
        aim.x = aim.target->position().x;
        aim.y = aim.target->position().y;
        aim.owner = OptCharacter(L, 5);
    } else {
        aim.x = ArgFarSquare(L, 4);
        aim.y = ArgFarSquare(L, 5);
        aim.owner = OptCharacter(L, 6);
    }
    return aim;
}

// The missile made last, if its class function left it in flight: one that
// put the world out of its map has ended already.
Missile* StillFlying(const ItemManager& items, const Missile* made) {
    const auto& missiles = items.Missiles();
    const int32_t index = missiles.IndexOf(made);
    Missile* missile = missiles.At(index);
    return missile && !missile->dead() ? missile : nullptr;
}

// Kind, x, y, then a target character and the owner, or the target square
// and the owner. The flight is exhausted one square beyond the target and
// ends a square after that.
int SpawnMissile(lua_State* L) {
    Game& game = RunningGame(L);
    const int32_t kind = ArgInt(L, 1);
    if (!IsMissileRecord(kind)) return luaL_argerror(L, 1, "no such missile");
    int32_t x = 0, y = 0;
    ArgTile(L, 2, &x, &y);
    const Aim aim = ArgAim(L);
    const WorldMap& world = CurrentMap(L);
    CheckRoomToMake(L);
    Missile* made = nullptr;
    if (aim.target) {
        made = new Missile(L, *game.Items(), kind, x, y, aim.target, aim.owner);
    } else {
        int32_t start_x = 0, start_y = 0, target_x = 0, target_y = 0;
        MapToScreen(x, y, world.height(), &start_x, &start_y);
        MapToScreen(aim.x, aim.y, world.height(), &target_x, &target_y);
        made = new Missile(L, *game.Items(), kind, target_x, target_y, start_x, start_y, aim.owner);
    }
    Missile* missile = StillFlying(*game.Items(), made);
    if (!missile) {
        lua_pushnil(L);
        return 1;
    }
    // The map's distance: 5 a straight step, 7 a diagonal one, in squares.
    const auto distance = static_cast<int32_t>(StepDistance(int64_t{aim.x} - x, int64_t{aim.y} - y) / 5);
    missile->SetRanges(distance + 1, distance + 2);
    missile->PushTable(L);
    return 1;
}

}  // namespace

const luaL_Reg kMissileFunctions[] = {
    {"GetMissileID", ScriptFunction<&Missile::definition>},
    {"GetMissileX", ScriptFunction<SquareX>},
    {"GetMissileY", ScriptFunction<SquareY>},
    {"GetMissilePixelX", ScriptFunction<&Missile::pixel_x>},
    {"GetMissilePixelY", ScriptFunction<&Missile::pixel_y>},
    {"GetMissileAngle", ScriptFunction<ScriptAngle>},
    {"GetMissilePixelAngle", ScriptFunction<&Missile::angle>},
    {"GetMissileSpeed", ScriptFunction<&Missile::speed>},
    {"GetMissileHeight", ScriptFunction<&Missile::height>},
    {"GetMissileOwner", ScriptFunction<Owner>},
    {"SetMissileAngle", ScriptFunction<SetAngle>},
    {"SetMissilePosition", SetMissilePosition},
    {"SetMissilePixelPosition", SetMissilePixelPosition},
    {"SetMissileSpeed", ScriptFunction<&Missile::set_speed>},
    {"GetMissileSinCos", GetMissileSinCos},
    {"SetMissileLightsource", SetMissileLightsource},
    {"RunStandardCourse", ScriptFunction<RunCourse>},
    {"MissileCacheLuaTriggers", ScriptFunction<CacheTriggers>},
    {"SpawnMissile", SpawnMissile},
    {nullptr, nullptr},
};
