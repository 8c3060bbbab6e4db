#include "api/luaexts.h"

#include <algorithm>
#include <cstdlib>

#include "script/luaargs.h"
#include "support/random.h"

namespace {

// Families in registration order; later families take their place here.
const luaL_Reg* const kLuaFamilies[] = {
    kMessageFunctions,
    kDistanceRandomFunctions,
    kCalendarFunctions,
    kPartyCharacterFunctions,
    kMapFunctions,
    kCreationFunctions,
    kIntegerBitFunctions,
};

uint32_t ArgBits(lua_State* L, int index) { return static_cast<uint32_t>(ArgInt(L, index)); }

int PushBits(lua_State* L, uint32_t bits) {
    PushInt(L, static_cast<int32_t>(bits));
    return 1;
}

int Imod(lua_State* L) {
    const uint32_t a = ArgBits(L, 1);
    const uint32_t b = ArgBits(L, 2);
    if (b == 0) return luaL_argerror(L, 2, "division by zero");
    return PushBits(L, a % b);
}

int Band(lua_State* L) { return PushBits(L, ArgBits(L, 1) & ArgBits(L, 2)); }
int Bor(lua_State* L) { return PushBits(L, ArgBits(L, 1) | ArgBits(L, 2)); }
int Bxor(lua_State* L) { return PushBits(L, ArgBits(L, 1) ^ ArgBits(L, 2)); }
int Bnot(lua_State* L) { return PushBits(L, ~ArgBits(L, 1)); }
int Shiftl(lua_State* L) { return PushBits(L, ArgBits(L, 1) << (ArgBits(L, 2) & 31)); }
int Shiftr(lua_State* L) { return PushBits(L, ArgBits(L, 1) >> (ArgBits(L, 2) & 31)); }

// The 5/7 map metric: 5 per straight step, 7 per diagonal one.
int GetDistance(lua_State* L) {
    const int64_t dx = std::llabs(static_cast<int64_t>(ArgInt(L, 3)) - ArgInt(L, 1));
    const int64_t dy = std::llabs(static_cast<int64_t>(ArgInt(L, 4)) - ArgInt(L, 2));
    const int64_t lo = std::min(dx, dy);
    const int64_t hi = std::max(dx, dy);
    PushInt(L, WrapInt32((7 * lo + 5 * (hi - lo)) / 5));
    return 1;
}

// 1 to |n|; 1 when n is 0. The remainder takes the sign of the draw, which
// is never negative.
int Random(lua_State* L) {
    const int64_t n = ArgInt(L, 1);
    PushInt(L, n == 0 ? 1 : WrapInt32(static_cast<int64_t>(RandomSource::Draw()) % n + 1));
    return 1;
}

}  // namespace

const luaL_Reg kDistanceRandomFunctions[] = {
    {"GetDistance", GetDistance},
    {"Random", Random},
    {nullptr, nullptr},
};

const luaL_Reg kIntegerBitFunctions[] = {
    {"imod", Imod},     {"band", Band},     {"bor", Bor},       {"bxor", Bxor},
    {"bnot", Bnot},     {"shiftl", Shiftl}, {"shiftr", Shiftr}, {nullptr, nullptr},
};

void RegisterLuaExtensions(lua_State* L) {
    lua_pushglobaltable(L);
    for (const luaL_Reg* family : kLuaFamilies) luaL_setfuncs(L, family, 0);
    lua_pop(L, 1);
}
