#include "script/luastate.h"

#include <lua5.4/lua.hpp>

#include <cstdio>

#include "script/luabind.h"
#include "support/host.h"
#include "support/slicer.h"

namespace {

// An error outside any protected call cannot be recovered from.
int OnPanic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    ReportScriptError(message ? message : "script error");
    Fatal("%s (%d): Unexpected error", "src/lua/luastate", __LINE__);
}

// Scripts may build code from text, but never load precompiled chunks (which
// can break the interpreter's memory safety) nor read files of their own.
// The environment passes on only when given: load treats a nil one as given.
constexpr char kRestrictBaseLibrary[] =
    "local load = load\n"
    "_G.load = function(chunk, name, _, ...) return load(chunk, name, 't', ...) end\n"
    "_G.dofile = nil\n"
    "_G.loadfile = nil\n";

void SetMetatableEpoch(lua_State* L, uintptr_t epoch) { std::memcpy(lua_getextraspace(L), &epoch, sizeof epoch); }

// The base library's setmetatable with its checks and messages, which also
// counts what it sets. (Calling the library's own from a wrapper would make
// its argument errors name no function.)
int CountedSetMetatable(lua_State* L) {
    const int type = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argexpected(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table");
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
        return luaL_error(L, "cannot change a protected metatable");
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    NoteMetatableSet(L);
    return 1;
}

void CountMetatables(lua_State* L) {
    SetMetatableEpoch(L, 0);
    lua_register(L, "setmetatable", CountedSetMetatable);
}

}  // namespace

void NoteMetatableSet(lua_State* L) { SetMetatableEpoch(L, MetatableEpoch(L) + 1); }

lua_State* OpenScriptState() {
    lua_State* L = luaL_newstate();
    if (!L) return nullptr;
    lua_atpanic(L, OnPanic);
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    lua_pop(L, 1);
    CountMetatables(L);
    if (!RunScriptText(L, kRestrictBaseLibrary, "=base", nullptr))
        Fatal("%s (%d): Unexpected error", "src/lua/luastate", __LINE__);
    InstallBindingTable(L);
    return L;
}

int ScriptTraceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (!message) message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    luaL_traceback(L, L, message, 1);
    return 1;
}

bool RunScriptText(lua_State* L, const std::string& text, const char* chunk_name,
                   std::string* error) {
    ScriptStackGuard guard(L);
    lua_pushcfunction(L, ScriptTraceback);
    const int handler = lua_gettop(L);
    int status = luaL_loadbufferx(L, text.data(), text.size(), chunk_name, "t");
    if (status == LUA_OK) status = lua_pcall(L, 0, 0, handler);
    if (status == LUA_OK) return true;
    const char* message = lua_tostring(L, -1);
    if (error) *error = message ? message : "script error";
    return false;
}

void ReportScriptError(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (const ScriptErrorShower show = TheHost().show_script_error) show(message);
}

ScriptStackGuard::ScriptStackGuard(lua_State* L) : state_(L), top_(lua_gettop(L)) {}
ScriptStackGuard::~ScriptStackGuard() { lua_settop(state_, top_); }
