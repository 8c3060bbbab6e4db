/*
 * Gathers the script API's function families into one list and registers them as globals of a
 * script state, and defines two of those families itself: map distance with random numbers, and
 * 32-bit integer and bit operations. RegisterLuaExtensions pushes the global table once and lets
 * luaL_setfuncs copy every family's entries into it in list order, so a later entry with the same
 * name replaces an earlier one. Most entries are ScriptFunction wrappers around plain C++
 * functions; Imod is written out because a zero divisor must raise a script error.
 */
#include "api/luaexts.h"

#include <algorithm>
#include <cstdlib>

#include "script/luaargs.h"
#include "script/luabinder.h"
#include "support/random.h"

namespace {

// Families in registration order; later families take their place here.
const luaL_Reg* const kLuaFamilies[] = {
    kMessageFunctions,
    kDistanceRandomFunctions,
    kSoundFunctions,
    kControlFunctions,
    kFringeFunctions,
    kCalendarFunctions,
    kPartyCharacterFunctions,
    kCharacterRecordFunctions,
    kCharacterChangeFunctions,
    kCharacterActionFunctions,
    kCharacterMovementFunctions,
    kFightGroupFunctions,
    kObjectFunctions,
    kPotionFunctions,
    kSpellFunctions,
    kNearestFunctions,
    kMissileFunctions,
    kMapTileFunctions,
    kLocationFunctions,
    kScopeFunctions,
    kStopWatchFunctions,
    kMapFixtureFunctions,
    kTileFlagFunctions,
    kLightFunctions,
    kMapFunctions,
    kSavedDataFunctions,
    kCreationFunctions,
    kSoundHandleFunctions,
    kIntegerBitFunctions,
};

// Numbers as their 32 bits.
uint32_t BitAnd(uint32_t a, uint32_t b) { return a & b; }
uint32_t BitOr(uint32_t a, uint32_t b) { return a | b; }
uint32_t BitXor(uint32_t a, uint32_t b) { return a ^ b; }
uint32_t BitNot(uint32_t a) { return ~a; }
// Only the low five bits of the count are used, so a shift by 33 shifts by 1 and no shift reaches
// 32, which C++ leaves undefined for a 32-bit value.
uint32_t ShiftLeft(uint32_t a, uint32_t n) { return a << (n & 31); }
uint32_t ShiftRight(uint32_t a, uint32_t n) { return a >> (n & 31); }

int Imod(lua_State* L) {
    const uint32_t a = Arg<uint32_t>::Get(L, 1);
    const uint32_t b = Arg<uint32_t>::Get(L, 2);
    // luaL_argerror raises a Lua error and does not come back; the return only fits the signature.
    if (b == 0) return luaL_argerror(L, 2, "division by zero");
    Push<uint32_t>::Put(L, a % b);
    return 1;
}

// The 5/7 map metric: 5 per straight step, 7 per diagonal one.
int32_t MapDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Differences are taken in 64 bits so that coordinates at the ends of the int32_t range cannot
    // overflow before the absolute value.
    const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
    const int64_t dy = std::llabs(static_cast<int64_t>(y2) - y1);
    const int64_t lo = std::min(dx, dy);
    const int64_t hi = std::max(dx, dy);
    // Dividing by 5 turns the metric back into squares, truncated: dx 3 and dy 1 give lo 1, hi 3
    // and (7 + 10) / 5 = 3.
    return WrapInt32((7 * lo + 5 * (hi - lo)) / 5);
}

// 1 to |n|; 1 when n is 0. The remainder takes the sign of the draw, which
// is never negative.
int32_t RandomOneTo(int32_t n) {
    // With n = -3 a non-negative draw leaves a remainder of 0 to 2, so the answer is 1 to 3.
    return n == 0 ? 1 : WrapInt32(static_cast<int64_t>(RandomSource::Draw()) % n + 1);
}

}  // namespace

const luaL_Reg kDistanceRandomFunctions[] = {
    {"GetDistance", ScriptFunction<MapDistance>},
    {"Random", ScriptFunction<RandomOneTo>},
    {nullptr, nullptr},
};

const luaL_Reg kIntegerBitFunctions[] = {
    {"imod", Imod},
    {"band", ScriptFunction<BitAnd>},
    {"bor", ScriptFunction<BitOr>},
    {"bxor", ScriptFunction<BitXor>},
    {"bnot", ScriptFunction<BitNot>},
    {"shiftl", ScriptFunction<ShiftLeft>},
    {"shiftr", ScriptFunction<ShiftRight>},
    {nullptr, nullptr},
};

void RegisterLuaExtensions(lua_State* L) {
    lua_pushglobaltable(L);
    // Each array must end with its {nullptr, nullptr} entry, where luaL_setfuncs stops; no
    // upvalues are shared.
    for (const luaL_Reg* family : kLuaFamilies) luaL_setfuncs(L, family, 0);
    lua_pop(L, 1);
}
