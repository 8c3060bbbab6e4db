/*
 * Gives each scripted engine object a registry-held Lua table bound back to it, and runs the
 * script side of that object: class functions, hook lookups, table copies and the save hooks.
 * Calls into script code run under lua_pcall with ScriptTraceback as handler, inside a ScriptCall,
 * and failures go to ReportScriptError rather than raising. Field lookups use a plain lua_getfield
 * while the table is known to lack a metatable, and a protected lookup otherwise.
 */
#include "world/scripted.h"

#include <lua5.4/lua.hpp>

#include <cmath>

#include "script/luaargs.h"
#include "world/objectargs.h"
#include "script/luabind.h"
#include "script/luastate.h"
#include "support/slicer.h"

namespace {

// Runs inside lua_pcall with the table and name as arguments 1 and 2; lua_gettable replaces the
// name with t[name], which is returned.
int GetFieldBody(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Pushes t[name] for the table at `table` (a positive index) through its
// metatable, protected: an error is reported and gives nil. Answers the
// value's type.
int PushFieldProtected(lua_State* L, int table, const char* name) {
    lua_pushcfunction(L, ScriptTraceback);
    lua_pushcfunction(L, GetFieldBody);
    lua_pushvalue(L, table);
    lua_pushstring(L, name);
    int status;
    {
        ScriptCall call(L);
        // Stack before the call: handler, GetFieldBody, table, name; -4 is the handler's index.
        status = lua_pcall(L, 2, 1, -4);
    }
    // The error object is replaced by nil, so the caller still finds exactly one value above the
    // handler.
    if (status != LUA_OK) {
        ReportScriptError(FormatString("lscripts field %s: %s", name, ScriptFailureMessage(L, status).c_str()));
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    // Removes the traceback handler under the result, leaving only the value.
    lua_remove(L, -2);
    return lua_type(L, -1);
}

// Runs the class function `name` (argument 1) on the table (argument 2).
int SetClassBody(lua_State* L) {
    const char* name = lua_tostring(L, 1);
    // A global that is not a function raises inside the protected call, so it is reported like any
    // other class error.
    if (lua_getglobal(L, name) != LUA_TFUNCTION) return luaL_error(L, "unknown script class %s", name);
    lua_pushvalue(L, 2);
    lua_call(L, 1, 0);
    return 0;
}

// Pushes a copy of the value at `index`: a plain table (bound to no world
// object) is copied field by field, keeping its metatable; `copies` (a
// table at a positive index) maps each table already copied to its copy, so
// shared and cyclic tables stay so. Any other value is pushed as it is.
void PushCopy(lua_State* L, int index, int copies) {
    index = lua_absindex(L, index);
    // Checked at every level, as each nesting level keeps its copy, key and value on the stack
    // while it recurses.
    luaL_checkstack(L, 6, "copying a script table");
    if (lua_type(L, index) != LUA_TTABLE || BoundPointer(L, index)) {
        lua_pushvalue(L, index);
        return;
    }
    lua_pushvalue(L, index);
    // A table already in `copies` answers its existing copy, which keeps shared and cyclic
    // references: for t.a = t, the copy's a is the copy itself.
    if (lua_rawget(L, copies) != LUA_TNIL) return;
    lua_pop(L, 1);
    lua_newtable(L);
    const int copy = lua_gettop(L);
    lua_pushvalue(L, index);
    lua_pushvalue(L, copy);
    // The copy is recorded before its fields are walked, so a field that leads back to this table
    // finds it.
    lua_rawset(L, copies);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        // The key at -2 is copied first; after that push the original value sits at -2, so the
        // same call then copies it.
        PushCopy(L, -2, copies);
        PushCopy(L, -2, copies);
        lua_rawset(L, copy);
        lua_pop(L, 1);
    }
    if (lua_getmetatable(L, index)) SetMetatableWithoutFinaliser(L, copy);
}

int32_t TruncateNumber(lua_Number number) { return std::isfinite(number) ? WrapNumber(number) : 0; }

}  // namespace

void ScriptedObject::ReadHookResult(lua_State* L, int type, int index, HookResult* result) {
    switch (type) {
        case LUA_TNUMBER:
            result->value =
                lua_isinteger(L, index) ? WrapInt32(lua_tointeger(L, index)) : TruncateNumber(lua_tonumber(L, index));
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
            // A string that reads as a number gives that number, so "12" answers 12 and "abc"
            // answers 1.
            result->value = is_number ? TruncateNumber(number) : 1;
            break;
        }
        default:
            break;
    }
}

void ScriptedObject::ReportHookError(lua_State* L, int status, const char* hook_name) {
    ReportScriptError(FormatString("lscripts hook %s: %s", hook_name, ScriptFailureMessage(L, status).c_str()));
}

ScriptedObject::ScriptedObject(lua_State* L) : reference_(LUA_NOREF), state_(L) { CreateTable(nullptr); }

ScriptedObject::~ScriptedObject() {
    UnregisterHandle(this);
    ReleaseTable();
}

void ScriptedObject::ReleaseTable() {
    if (reference_ == LUA_NOREF) return;
    ScriptStackGuard guard(state_);
    lua_rawgeti(state_, LUA_REGISTRYINDEX, reference_);
    // Unbinding before the unref makes BoundScripted give null for a table a script kept, and
    // ArgScripted then raises "engine object no longer exists".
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
    has_metatable_ = false;
    // A fresh table has no metatable; recording the current epoch lets PushField use plain lookups
    // until a script sets some metatable.
    metatable_epoch_ = MetatableEpoch(state_);
    if (class_name && *class_name) SetClass(class_name);
}

void ScriptedObject::CopyTableFrom(const ScriptedObject& original) {
    {
        lua_State* L = state_;
        ScriptStackGuard guard(L);
        luaL_checkstack(L, 8, "copying a script table");
        PushTable(L);
        const int target = lua_gettop(L);
        original.PushTable(L);
        const int source = lua_gettop(L);
        lua_newtable(L);
        const int copies = lua_gettop(L);
        // The original's own table is this object's, wherever it names itself.
        lua_pushvalue(L, source);
        lua_pushvalue(L, target);
        lua_rawset(L, copies);
        lua_pushnil(L);
        while (lua_next(L, source)) {
            PushCopy(L, -2, copies);
            PushCopy(L, -2, copies);
            // rawset writes over fields the class already put into the target; fields only the
            // target has are kept.
            lua_rawset(L, target);
            lua_pop(L, 1);
        }
        if (lua_getmetatable(L, source)) SetMetatableWithoutFinaliser(L, target);
    }
    has_metatable_ = original.has_metatable_;
    metatable_epoch_ = original.metatable_epoch_;
    CacheLuaTriggers();
}

bool ScriptedObject::SetClass(const char* class_name) {
    // The early false skips the re-probe, as nothing of a deleted object may be touched.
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
    int status;
    {
        ScriptCall call(L);
        status = lua_pcall(L, 2, 0, -4);
    }
    if (status != LUA_OK)
        ReportScriptError(
            FormatString("lscripts class %s: %s", name.c_str(), ScriptFailureMessage(L, status).c_str()));
    // A deleted object has unbound its table.
    return BoundScripted(L, table) != nullptr;
}

int ScriptedObject::PushFieldWithMetatable(const char* name) const {
    lua_State* L = state_;
    const uintptr_t epoch = MetatableEpoch(L);
    if (epoch != metatable_epoch_) {
        has_metatable_ = lua_getmetatable(L, -1);
        if (has_metatable_) lua_pop(L, 1);
        metatable_epoch_ = epoch;
    }
    return has_metatable_ ? PushFieldProtected(L, lua_absindex(L, -1), name) : lua_getfield(L, -1, name);
}

bool ScriptedObject::CacheLuaTrigger(const char* hook_name, uint32_t bit) {
    ScriptStackGuard guard(state_);
    PushTable(state_);
    const bool defined = PushField(hook_name) != LUA_TNIL;
    // Example: with bits 0xFFFFFFFF and bit 4, a missing hook leaves 0xFFFFFFFB.
    trigger_bits_ = defined ? (trigger_bits_ | bit) : (trigger_bits_ & ~bit);
    return defined;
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
    // The bits are taken only when the read succeeded, so a truncated stream keeps the current
    // ones.
    if (stream.ok()) trigger_bits_ = bits;
}
