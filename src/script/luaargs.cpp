/*
 * Implements the argument readers and result pushers on the Lua C API. Readers raise errors
 * through luaL_ calls, which do not return. Push functions leave one value, and the Set*Field
 * functions leave the stack as it was.
 */
#include "script/luaargs.h"

#include <cmath>

int32_t WrapNumber(double value) {
    constexpr double kTwoTo32 = 4294967296.0;
    // fmod keeps the value's sign, so a negative remainder is shifted up: -1.5 truncates to -1,
    // and adding 2^32 gives 4294967295, which casts to -1.
    double wrapped = std::fmod(std::trunc(value), kTwoTo32);
    if (wrapped < 0) wrapped += kTwoTo32;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

int32_t ArgInt(lua_State* L, int index) {
    int is_integer = 0;
    // An integer, or a float or numeric string with an exact integer value, is wrapped directly:
    // 2^32 + 5 becomes 5.
    const lua_Integer integer = lua_tointegerx(L, index, &is_integer);
    if (is_integer) return WrapInt32(integer);
    int is_number = 0;
    const lua_Number number = lua_tonumberx(L, index, &is_number);
    if (!is_number) luaL_typeerror(L, index, "number");
    // NaN and infinities have no integer to wrap to, so they are refused before WrapNumber.
    if (!std::isfinite(number)) luaL_argerror(L, index, "number has no integer representation");
    return WrapNumber(number);
}

int32_t OptInt(lua_State* L, int index, int32_t fallback) {
    return ArgGiven(L, index) ? ArgInt(L, index) : fallback;
}

bool ArgGiven(lua_State* L, int index) { return !lua_isnoneornil(L, index); }

bool ArgFlag(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return false;
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) != 0;
        // Other types go through ArgInt, so the string "0" is false and a table raises the number
        // error.
        default:
            return ArgInt(L, index) != 0;
    }
}

const char* ArgString(lua_State* L, int index) { return luaL_checkstring(L, index); }

uint32_t ArgCode(lua_State* L, int index) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Bytes past the string's end count as zero, and bytes past the fourth are ignored: "ab"
        // gives 0x61620000.
        const uint32_t byte = i < length ? static_cast<unsigned char>(text[i]) : 0;
        code = (code << 8) | byte;
    }
    return code;
}

void ArgTable(lua_State* L, int index) { luaL_checktype(L, index, LUA_TTABLE); }

void* ArgHandle(lua_State* L, int index, HandleKind kind) {
    if (!lua_islightuserdata(L, index)) luaL_typeerror(L, index, "handle");
    void* pointer = lua_touserdata(L, index);
    if (!IsLiveHandle(pointer, kind)) luaL_argerror(L, index, "handle is not live or of another kind");
    return pointer;
}

void PushInt(lua_State* L, int32_t value) { lua_pushinteger(L, value); }

void PushFlag(lua_State* L, bool value) {
    if (value)
        lua_pushinteger(L, 1);
    else
        lua_pushnil(L);
}

void PushHandle(lua_State* L, void* pointer) { lua_pushlightuserdata(L, pointer); }

void SetIntField(lua_State* L, int table, const char* key, int32_t value) {
    lua_pushinteger(L, value);
    lua_setfield(L, table, key);
}

void SetStringField(lua_State* L, int table, const char* key, const char* value) {
    lua_pushstring(L, value);
    lua_setfield(L, table, key);
}
