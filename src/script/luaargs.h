// The conventions every script API function follows: how arguments are read
// and results pushed. Numbers are signed 32-bit; flags push 1 or nil; engine
// objects travel as their bound tables, handles as light userdata; map,
// location, scope and stop-watch names as four characters packed big-endian.
#pragma once

#include <lua5.4/lua.hpp>

#include <cstdint>

#include "script/luabind.h"

// A number: an integer, a numeric string or a float (truncated toward zero),
// wrapped to 32 bits. NaN, infinities and other types raise the standard
// argument error.
int32_t ArgInt(lua_State* L, int index);
// The same, or `fallback` when the argument is absent or nil.
int32_t OptInt(lua_State* L, int index, int32_t fallback);

// Present and not nil: what "given" means for optional arguments.
bool ArgGiven(lua_State* L, int index);

// A flag: nil and false are false, true is true, a number is true unless 0.
bool ArgFlag(lua_State* L, int index);

// A string (numbers are converted); other types raise the argument error.
const char* ArgString(lua_State* L, int index);

// Four characters packed big-endian; a shorter string is padded with zeros.
uint32_t ArgCode(lua_State* L, int index);

// The fill-in table at `index` (an argument error otherwise).
void ArgTable(lua_State* L, int index);

// A handle of the given kind that the engine still knows; anything else is a
// script error.
void* ArgHandle(lua_State* L, int index, HandleKind kind);

void PushInt(lua_State* L, int32_t value);
void PushFlag(lua_State* L, bool value);  // 1 or nil, never 0
void PushHandle(lua_State* L, void* pointer);

// Fields of a fill-in table at `table` (a positive index).
void SetIntField(lua_State* L, int table, const char* key, int32_t value);
void SetStringField(lua_State* L, int table, const char* key, const char* value);

// A finite number truncated toward zero and wrapped to the script's 32 bits.
int32_t WrapNumber(double value);

// Wraps any integer to the script's signed 32 bits.
constexpr int32_t WrapInt32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
