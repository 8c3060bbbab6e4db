/*
 * Keeps the binding table in the registry under the address of a file-local byte, and keeps one
 * map of live handles shared by every state. Raw access keeps metatables out of lookups.
 */
#include "script/luabind.h"

#include <lua5.4/lua.hpp>

#include <unordered_map>

namespace {

// Its address is the registry key of the binding table.
const char kBindingKey = 0;

std::unordered_map<const void*, HandleKind>& LiveHandles() {
    static std::unordered_map<const void*, HandleKind> handles;
    return handles;
}

void PushBindingTable(lua_State* L) { lua_rawgetp(L, LUA_REGISTRYINDEX, &kBindingKey); }

}  // namespace

void InstallBindingTable(lua_State* L) {
    lua_newtable(L);
    lua_newtable(L);
    // Weak keys let a script table be collected once nothing else holds it, and its binding goes
    // with it.
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kBindingKey);
}

void BindTable(lua_State* L, int index, void* object) {
    index = lua_absindex(L, index);
    PushBindingTable(L);
    lua_pushvalue(L, index);
    if (object)
        lua_pushlightuserdata(L, object);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void* BoundPointer(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return nullptr;
    index = lua_absindex(L, index);
    PushBindingTable(L);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    // A table with no binding gives nil here, which lua_touserdata turns into null.
    void* object = lua_touserdata(L, -1);
    lua_pop(L, 2);
    return object;
}

void RegisterHandle(const void* pointer, HandleKind kind) { LiveHandles()[pointer] = kind; }
void UnregisterHandle(const void* pointer) { LiveHandles().erase(pointer); }

bool IsLiveHandle(const void* pointer, HandleKind kind) {
    const auto found = LiveHandles().find(pointer);
    // A pointer registered under another kind is refused, just like one never registered.
    return found != LiveHandles().end() && found->second == kind;
}
