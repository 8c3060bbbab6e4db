// The references a game's scripts took on shared things by index (samples,
// fringe sprites), counted in the game's script state so that they go with
// it. A script gives back only what it took: the engine's own references
// are not its to drop, and giving back more than it took does nothing.
#pragma once

#include <lua5.4/lua.hpp>

#include <cstdint>

// `kind` is the address of a key of the calling family's own.
int32_t HeldByScript(lua_State* L, const void* kind, int32_t index);
void TakenByScript(lua_State* L, const void* kind, int32_t index);
// One reference less; false, counting nothing, when the script held none.
bool GivenBackByScript(lua_State* L, const void* kind, int32_t index);
