// Engine objects that scripts see: each owns one script table, bound to it,
// in which scripts keep their data and define the object's hooks.
#pragma once

#include <lua5.4/lua.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "script/luastate.h"
#include "support/persistent.h"
#include "world/worldobj.h"

class ScriptedObject;

// A hook argument that is nil ("n").
struct Nil {};

// An engine pointer that a hook gets as a light userdata handle ("u"); the
// script API accepts it while it is registered (script/luabind.h).
struct Handle {
    const void* pointer;
};

// What a hook answered: a number truncated to 32 bits, a boolean as 1 or 0,
// a string copied out (value 1, or its number when it reads as one); nil,
// tables, nothing and errors give 0. `called` is false when the table does
// not define the hook.
struct HookResult {
    bool called = false;
    int32_t value = 0;
    bool has_text = false;
    std::string text;
};

// What a hook answered, value by value: the first value's `called` says
// whether the table defines the hook, a later value's whether the hook
// answered it (not nil).
template <int kValues>
using HookAnswers = std::array<HookResult, kValues>;

// The table of a scripted object, or nil for null.
inline void PushObject(lua_State* L, const ScriptedObject* object);

// A hook argument's kind comes from its type: int32_t a number ("i"), a
// pointer to a scripted object its table or nil ("l"), Nil ("n"), a C string
// or std::string a string ("s"; a null C string is ""), a Handle a light
// userdata ("u"). Any other type does not compile.
template <class T>
inline constexpr bool IsHookArgument =
    std::is_same_v<T, int32_t> || std::is_same_v<T, Nil> || std::is_same_v<T, Handle> ||
    std::is_same_v<T, std::string> || std::is_same_v<std::decay_t<T>, const char*> ||
    std::is_same_v<std::decay_t<T>, char*> ||
    (std::is_pointer_v<T> && std::is_base_of_v<ScriptedObject, std::remove_cv_t<std::remove_pointer_t<T>>>);

template <class T>
void PushHookArg(lua_State* L, const T& value) {
    static_assert(IsHookArgument<T>,
                  "a hook argument is an int32_t, a scripted object pointer, Nil, a string or a Handle");
    if constexpr (std::is_same_v<T, int32_t>) {
        lua_pushinteger(L, value);
    } else if constexpr (std::is_same_v<T, Nil>) {
        lua_pushnil(L);
    } else if constexpr (std::is_same_v<T, Handle>) {
        lua_pushlightuserdata(L, const_cast<void*>(value.pointer));
    } else if constexpr (std::is_same_v<T, std::string>) {
        lua_pushlstring(L, value.data(), value.size());
    } else if constexpr (std::is_array_v<T>) {
        lua_pushstring(L, value);
    } else if constexpr (std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>) {
        lua_pushstring(L, value ? value : "");
    } else {
        PushObject(L, value);
    }
}

class ScriptedObject : public WorldObject {
public:
    // Creates the object's table, bound to it, in the script state `L`.
    explicit ScriptedObject(lua_State* L);
    ~ScriptedObject() override;

    // Tag, then the trigger bits. The table's contents are the scripts' to
    // save through "onsave".
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;

    // Probes the class's hooks into the trigger bits (CacheLuaTrigger per hook).
    virtual void CacheLuaTriggers() = 0;

    // Runs the global class function of that name on the table, then always
    // re-probes the hooks. An empty name only re-probes. Answers false when
    // the class function deleted the object (nothing of it is touched then).
    bool SetClass(const char* class_name);

    // Sets `bit` when the table defines `hook_name`, else clears it.
    bool CacheLuaTrigger(const char* hook_name, uint32_t bit);

    // Calls the table's hook `hook_name` with self and the arguments, each of
    // the kind its type says (PushHookArg), protected, and reads the first
    // kValues values it answers: an error is reported and answers 0. The hook
    // may delete this object. The hook is looked up at every call, so a hook
    // that a script replaces is the one called next time.
    template <int kValues, class... Args>
    HookAnswers<kValues> CallHookFor(const char* hook_name, const Args&... args) {
        HookAnswers<kValues> answers;
        CallInto<kValues>(answers.data(), hook_name, args...);
        return answers;
    }
    // The first value only.
    template <class... Args>
    HookResult CallHook(const char* hook_name, const Args&... args) {
        HookResult answer;
        CallInto<1>(&answer, hook_name, args...);
        return answer;
    }

    void FireOnCreate();
    // Hands the hook a stream over a sub-chunk of the stream, as a "u" handle
    // of kind kSaveStream (a PersistentStream) that lives for the call.
    void FireOnSave(SaveStream& stream);
    void FireOnLoad(LoadStream& stream);

    uint32_t trigger_bits() const { return trigger_bits_; }
    bool HasTrigger(uint32_t bit) const { return (trigger_bits_ & bit) != 0; }
    int script_reference() const { return reference_; }
    lua_State* script_state() const { return state_; }

    // Pushes the object's table.
    void PushTable(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, reference_); }

    // Gives this object's table the fields of `original`'s, over what its
    // class put there, and the same metatable; then re-probes the hooks.
    // Plain tables among the values are copied too, so that the two objects
    // change their data apart; tables of world objects and anything else
    // (functions, userdata) are shared, being references.
    void CopyTableFrom(const ScriptedObject& original);

protected:
    // Replaces the table by a new empty one, then sets the class when given.
    void CreateTable(const char* class_name);

private:
    // The call of CallHookFor, into answers[0] to answers[kValues - 1].
    //
    // Hooks run on every tick for every character, so the call is kept to
    // the script API calls it needs: the traceback handler, the table, the
    // lookup by name (the state keeps the script strings of names it has
    // seen at the same address), self, the call, the results' types and the
    // stack's restoration.
    template <int kValues, class... Args>
    void CallInto(HookResult* answers, const char* hook_name, const Args&... args) {
        static_assert(kValues >= 1, "a hook answers at least one value");
        // Only locals from here on: the hook may delete this object.
        lua_State* const L = state_;
        constexpr int kCount = static_cast<int>(sizeof...(Args));
        lua_pushcfunction(L, ScriptTraceback);
        PushTable(L);
        if (PushField(hook_name) == LUA_TNIL) {
            lua_settop(L, -4);
            return;
        }
        lua_pushvalue(L, -2);  // self
        (PushHookArg(L, args), ...);
        answers[0].called = true;
        // Below the function, self and the arguments lie the table and the
        // traceback handler.
        int status;
        {
            ScriptCall call(L);
            status = lua_pcall(L, kCount + 1, kValues, -(kCount + 4));
        }
        if (status != LUA_OK) {
            ReportHookError(L, status, hook_name);
            lua_settop(L, -4);
            return;
        }
        for (int k = 0; k < kValues; ++k) {
            const int index = k - kValues;
            const int type = lua_type(L, index);
            if (type == LUA_TNIL) continue;
            if (k > 0) answers[k].called = true;
            ReadHookResult(L, type, index, &answers[k]);
        }
        lua_settop(L, -(kValues + 3));
    }

    // Pushes the field `name` of the table on top of the stack; answers its
    // type. A table with a metatable may run script code on a lookup, so that
    // lookup runs protected; whether it has one is asked again only after a
    // script has set some metatable.
    int PushField(const char* name) const {
        if (metatable_epoch_ == MetatableEpoch(state_) && !has_metatable_) return lua_getfield(state_, -1, name);
        return PushFieldWithMetatable(name);
    }
    int PushFieldWithMetatable(const char* name) const;
    // The value of the hook's result at `index` of the stack, of `type`.
    static void ReadHookResult(lua_State* L, int type, int index, HookResult* result);
    // The error at the top of the stack, of a call that ended with `status`,
    // with the hook's name.
    static void ReportHookError(lua_State* L, int status, const char* hook_name);
    // Answers whether the object outlived its class function.
    bool RunClassFunction(const char* class_name);
    void ReleaseTable();
    void FireWithChunk(PersistentStream& chunk, const char* hook_name);

    uint32_t trigger_bits_ = 0xFFFFFFFFu;  // all set until the class has probed
    int reference_;
    lua_State* state_;
    // Whether the table had a metatable when the state's metatable count
    // last stood at metatable_epoch_.
    mutable bool has_metatable_ = false;
    mutable uintptr_t metatable_epoch_ = 0;
};

inline void PushObject(lua_State* L, const ScriptedObject* object) {
    if (object)
        object->PushTable(L);
    else
        lua_pushnil(L);
}
