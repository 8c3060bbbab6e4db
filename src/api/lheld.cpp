/*
 * Counts per index how often scripts took a shared thing. Each kind has its own registry table,
 * keyed by the address passed as kind. PushCounts creates that table on first use and leaves it on
 * the stack. Zero counts are stored as nil, so an index that was never taken, or was given back in
 * full, holds no entry.
 */
#include "api/lheld.h"

namespace {

// Pushes the counts of `kind`, made empty on the first use.
void PushCounts(lua_State* L, const void* kind) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, kind) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_rawsetp pops the value, so this copy is what stays on the stack for the caller.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, kind);
}

void SetCount(lua_State* L, const void* kind, int32_t index, int32_t count) {
    PushCounts(L, kind);
    if (count > 0)
        lua_pushinteger(L, count);
    else
        lua_pushnil(L);
    lua_rawseti(L, -2, index);
    lua_pop(L, 1);
}

}  // namespace

int32_t HeldByScript(lua_State* L, const void* kind, int32_t index) {
    PushCounts(L, kind);
    lua_rawgeti(L, -1, index);
    // A missing entry is nil, which lua_tointeger reads as 0.
    const auto count = static_cast<int32_t>(lua_tointeger(L, -1));
    lua_pop(L, 2);
    return count;
}

void TakenByScript(lua_State* L, const void* kind, int32_t index) {
    SetCount(L, kind, index, HeldByScript(L, kind, index) + 1);
}

bool GivenBackByScript(lua_State* L, const void* kind, int32_t index) {
    const int32_t held = HeldByScript(L, kind, index);
    if (held <= 0) return false;
    SetCount(L, kind, index, held - 1);
    return true;
}
