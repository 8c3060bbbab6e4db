/*
 * Ties an engine object to a script table, which the registry holds by reference and which is
 * bound back to the object, and runs script code on that table. Setting a class calls the global
 * function of that name on the table, then records in trigger bits which hooks the table defines.
 * PushHook leaves the traceback handler, hook function and table on the stack for the caller's
 * arguments, and RunHook calls that protected and reads its first result. Script errors are
 * reported and answered with nil or no effect.
 */
#include "scripted.h"

#include <lua5.4/lua.hpp>

#include <cmath>

#include "lua/luaargs.h"
#include "objectargs.h"
#include "lua/luabind.h"
#include "lua/luastate.h"
#include "support/slicer.h"

namespace {

// Runs under lua_pcall with table and key as arguments 1 and 2, so an __index that raises is
// caught.
int GetFieldBody(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Pushes t[name] for the table at `table`. Without a metatable nothing can
// raise an error, so the plain lookup serves; with one, the lookup runs
// protected and an error is reported and gives nil. Answers the value's type.
int PushFieldSafely(lua_State* L, int table, const char* name) {
    // With no metatable nothing is pushed, so only the field remains; otherwise the pushed
    // metatable is popped next.
    if (!lua_getmetatable(L, table)) return lua_getfield(L, table, name);
    lua_pop(L, 1);
    table = lua_absindex(L, table);
    lua_pushcfunction(L, ScriptTraceback);
    lua_pushcfunction(L, GetFieldBody);
    lua_pushvalue(L, table);
    lua_pushstring(L, name);
    // The stack is handler, body, table, name, hence -4. Either way one value lands above the
    // handler, which lua_remove then drops.
    if (lua_pcall(L, 2, 1, -4) != LUA_OK) {
        ReportScriptError(FormatString("lscripts field %s: %s", name, lua_tostring(L, -1)));
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_remove(L, -2);
    return lua_type(L, -1);
}

// Runs the class function `name` (argument 1) on the table (argument 2).
int SetClassBody(lua_State* L) {
    const char* name = lua_tostring(L, 1);
    // A name not bound to a function raises here, inside the protected call, and is reported as
    // that class's error.
    if (lua_getglobal(L, name) != LUA_TFUNCTION) return luaL_error(L, "unknown script class %s", name);
    lua_pushvalue(L, 2);
    lua_call(L, 1, 0);
    return 0;
}

// NaN and infinities give 0 without reaching WrapNumber.
int32_t TruncateNumber(lua_Number number) { return std::isfinite(number) ? WrapNumber(number) : 0; }

void ReadHookResult(lua_State* L, int index, HookResult* result) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER:
            result->value = lua_isinteger(L, index) ? WrapInt32(lua_tointeger(L, index))
                                                    : TruncateNumber(lua_tonumber(L, index));
            break;
        case LUA_TBOOLEAN:
            result->value = lua_toboolean(L, index) ? 1 : 0;
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            result->has_text = true;
            result->text.assign(text, length);
            int is_number = 0;
            const lua_Number number = lua_tonumberx(L, index, &is_number);
            // Text also gives a number: "12" gives 12, while text that is no numeral gives 1, as
            // true does.
            result->value = is_number ? TruncateNumber(number) : 1;
            break;
        }
        // Nil, tables and functions leave the result as it was.
        default:
            break;
    }
}

}  // namespace

ScriptedObject::ScriptedObject(lua_State* L) : reference_(LUA_NOREF), state_(L) { CreateTable(nullptr); }

ScriptedObject::~ScriptedObject() {
    UnregisterHandle(this);
    ReleaseTable();
}

// Unbinding first means script code still holding the table finds no object behind it.
void ScriptedObject::ReleaseTable() {
    if (reference_ == LUA_NOREF) return;
    ScriptStackGuard guard(state_);
    lua_rawgeti(state_, LUA_REGISTRYINDEX, reference_);
    BindTable(state_, -1, nullptr);
    luaL_unref(state_, LUA_REGISTRYINDEX, reference_);
    reference_ = LUA_NOREF;
}

void ScriptedObject::CreateTable(const char* class_name) {
    ReleaseTable();
    {
        ScriptStackGuard guard(state_);
        lua_newtable(state_);
        BindTable(state_, -1, this);
        reference_ = luaL_ref(state_, LUA_REGISTRYINDEX);
    }
    // With no class name the trigger bits are left as they were.
    if (class_name && *class_name) SetClass(class_name);
}

void ScriptedObject::PushTable(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, reference_); }

bool ScriptedObject::SetClass(const char* class_name) {
    // An empty name skips the class function but still refreshes the bits. False means the object
    // was deleted, so nothing more may touch it.
    if (class_name && *class_name && !RunClassFunction(class_name)) return false;
    CacheLuaTriggers();
    return true;
}

bool ScriptedObject::RunClassFunction(const char* class_name) {
    // Only locals from here on: the class function may delete this object,
    // and the name may be its own.
    lua_State* L = state_;
    const std::string name = class_name;
    ScriptStackGuard guard(L);
    PushTable(L);
    const int table = lua_gettop(L);
    lua_pushcfunction(L, ScriptTraceback);
    lua_pushcfunction(L, SetClassBody);
    lua_pushstring(L, name.c_str());
    lua_pushvalue(L, table);
    if (lua_pcall(L, 2, 0, -4) != LUA_OK)
        ReportScriptError(FormatString("lscripts class %s: %s", name.c_str(), lua_tostring(L, -1)));
    // A deleted object has unbound its table.
    return BoundScripted(L, table) != nullptr;
}

bool ScriptedObject::CacheLuaTrigger(const char* hook_name, uint32_t bit) {
    ScriptStackGuard guard(state_);
    PushTable(state_);
    const bool defined = PushFieldSafely(state_, -1, hook_name) != LUA_TNIL;
    // Each call sets or clears only its own bit, so a hook since removed stops being flagged.
    trigger_bits_ = defined ? (trigger_bits_ | bit) : (trigger_bits_ & ~bit);
    return defined;
}

int ScriptedObject::PushHook(const char* hook_name) const {
    lua_State* L = state_;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, ScriptTraceback);
    PushTable(L);
    // On nil the stack returns to its height and -1 means there is no hook.
    if (PushFieldSafely(L, top + 2, hook_name) == LUA_TNIL) {
        lua_settop(L, top);
        return -1;
    }
    // The table goes again as the hook's first argument, after the function at top+3. Callers push
    // further arguments and pass top to RunHook.
    lua_pushvalue(L, top + 2);
    return top;
}

void ScriptedObject::RunHook(lua_State* L, const char* hook_name, int top, int count, HookResult* result) {
    result->called = true;
    // count+1 includes the table, and top+1 is the handler. Only one result is kept.
    if (lua_pcall(L, count + 1, 1, top + 1) == LUA_OK)
        ReadHookResult(L, -1, result);
    else
        ReportScriptError(FormatString("lscripts hook %s: %s", hook_name, lua_tostring(L, -1)));
    // Drops the handler, function and result or error, restoring the height from before PushHook.
    lua_settop(L, top);
}

void ScriptedObject::FireOnCreate() { CallHook("oncreate"); }

void ScriptedObject::FireWithChunk(PersistentStream& chunk, const char* hook_name) {
    ScopedHandle handle(&chunk, HandleKind::kSaveStream);
    CallHook(hook_name, Handle{&chunk});
}

void ScriptedObject::FireOnSave(SaveStream& stream) {
    SaveChunk(stream, [this](SaveStream& chunk) { FireWithChunk(chunk, "onsave"); });
}

void ScriptedObject::FireOnLoad(LoadStream& stream) {
    LoadChunk(stream, [this](LoadStream& chunk) { FireWithChunk(chunk, "onload"); });
}

void ScriptedObject::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32(trigger_bits_);
}

void ScriptedObject::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const uint32_t bits = stream.Load32();
    // A failed read leaves the bits as they were.
    if (stream.ok()) trigger_bits_ = bits;
}
