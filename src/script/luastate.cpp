#include "script/luastate.h"

#include <lua5.4/lua.hpp>

#include <cstdio>

#include "script/luabind.h"
#include "script/errorrepeat.h"
#include "script/luabounds.h"
#include "support/host.h"
#include "support/slicer.h"

namespace {

RepeatedErrorFilter& ReportedErrors() {
    static RepeatedErrorFilter filter;
    return filter;
}

void WriteToStandardError(const std::string& report) {
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
}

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

// Read raw, as the state reads it when it marks a value for finalising.
bool HasFinaliser(lua_State* L, int metatable) {
    lua_pushliteral(L, "__gc");
    const bool has = lua_rawget(L, metatable) != LUA_TNIL;
    lua_pop(L, 1);
    return has;
}

// The base library's setmetatable with its checks and messages, which also
// counts what it sets. (Calling the library's own from a wrapper would make
// its argument errors name no function.) Finalisers are refused: the state
// runs them with debug hooks off, so no instruction bound could stop one
// that never ends.
int CountedSetMetatable(lua_State* L) {
    const int type = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argexpected(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table");
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
        return luaL_error(L, "cannot change a protected metatable");
    if (type == LUA_TTABLE && HasFinaliser(L, 2))
        return luaL_error(L, "finalisers (__gc) are not allowed in scripts");
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    NoteMetatableSet(L);
    return 1;
}

void CountMetatables(lua_State* L) {
    SetMetatableEpoch(L, 0);
    lua_register(L, "setmetatable", CountedSetMetatable);
}

// The base library's xpcall, but with the message handler called once the
// failed call has unwound. The state calls a handler where the error was
// raised, and the instruction bound raises its error inside the state's
// hook, where hooks are off: a handler that never ended could not be
// stopped there. Scripts have no debug library, so a handler sees nothing
// of the stack it would have run on, and answers the same afterwards.
int XpcallWithHandlerAfterwards(lua_State* L) {
    const int count = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 1);
    for (int i = 3; i <= count; ++i) lua_pushvalue(L, i);
    const int status = lua_pcall(L, count - 2, LUA_MULTRET, 0);
    if (status == LUA_OK) {
        lua_pushboolean(L, 1);
        lua_insert(L, count + 1);
        return lua_gettop(L) - count;
    }
    // As the library does, a memory error goes to no handler.
    if (status != LUA_ERRMEM && !IsOutOfScriptMemory(L, -1)) {
        lua_pushvalue(L, 2);
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
            lua_pop(L, 1);
            lua_pushliteral(L, "error in error handling");
        }
    }
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

}  // namespace

void NoteMetatableSet(lua_State* L) { SetMetatableEpoch(L, MetatableEpoch(L) + 1); }

lua_State* OpenScriptState(const ScriptLimits& limits) {
    lua_State* L = NewBoundedState(limits);
    if (!L) return nullptr;
    lua_atpanic(L, OnPanic);
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    lua_pop(L, 1);
    CountMetatables(L);
    lua_register(L, "xpcall", XpcallWithHandlerAfterwards);
    if (!RunScriptText(L, kRestrictBaseLibrary, "=base", nullptr))
        Fatal("%s (%d): Unexpected error", "src/lua/luastate", __LINE__);
    InstallBindingTable(L);
    return L;
}

void CloseScriptState(lua_State* L) {
    FlushScriptErrorReports();
    CloseBoundedState(L);
}

void SetMetatableWithoutFinaliser(lua_State* L, int index) {
    index = lua_absindex(L, index);
    const int metatable = lua_gettop(L);
    // The state marks a value for finalising only when its metatable has
    // the field as it is set.
    lua_pushliteral(L, "__gc");
    const bool had_finaliser = lua_rawget(L, metatable) != LUA_TNIL;
    if (had_finaliser) {
        lua_pushliteral(L, "__gc");
        lua_pushnil(L);
        lua_rawset(L, metatable);
    }
    lua_pushvalue(L, metatable);
    lua_setmetatable(L, index);
    if (had_finaliser) {
        lua_pushliteral(L, "__gc");
        lua_insert(L, -2);
        lua_rawset(L, metatable);
    }
    lua_settop(L, metatable - 1);
}

int ScriptTraceback(lua_State* L) {
    // As the interpreter's own memory error, which comes to no handler.
    if (IsOutOfScriptMemory(L, 1)) return 1;
    const char* message = lua_tostring(L, 1);
    if (!message) message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    luaL_traceback(L, L, message, 1);
    return 1;
}

bool RunScriptText(lua_State* L, const std::string& text, const char* chunk_name, std::string* error,
                   bool* out_of_memory) {
    ScriptStackGuard guard(L);
    lua_pushcfunction(L, ScriptTraceback);
    const int handler = lua_gettop(L);
    ScriptCall call(L);
    int status = luaL_loadbufferx(L, text.data(), text.size(), chunk_name, "t");
    if (status == LUA_OK) status = lua_pcall(L, 0, 0, handler);
    if (status == LUA_OK) return true;
    if (error) *error = ScriptFailureMessage(L, status);
    if (out_of_memory) *out_of_memory = status == LUA_ERRMEM || IsOutOfScriptMemory(L, -1);
    return false;
}

void ReportScriptError(const std::string& message) {
    for (const std::string& report : ReportedErrors().Take(message)) {
        WriteToStandardError(report);
        if (const ScriptErrorShower show = TheHost().show_script_error) show(report);
    }
}

void FlushScriptErrorReports() {
    for (const std::string& report : ReportedErrors().Flush()) WriteToStandardError(report);
}

ScriptStackGuard::ScriptStackGuard(lua_State* L) : state_(L), top_(lua_gettop(L)) {}
ScriptStackGuard::~ScriptStackGuard() { lua_settop(state_, top_); }
