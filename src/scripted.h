// Engine objects that scripts see: each owns one script table, bound to it,
// in which scripts keep their data and define the object's hooks.
#pragma once

#include <lua5.4/lua.hpp>

#include <cstdint>
#include <string>
#include <type_traits>

#include "support/persistent.h"
#include "worldobj.h"

class ScriptedObject;

// A hook argument that is nil ("n").
struct Nil {};

// An engine pointer that a hook gets as a light userdata handle ("u"); the
// script API accepts it while it is registered (lua/luabind.h).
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

// The table of a scripted object, or nil for null.
void PushObject(lua_State* L, const ScriptedObject* object);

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
    // the kind its type says (PushHookArg), protected: an error is reported
    // and answers 0. The hook may delete this object.
    template <class... Args>
    HookResult CallHook(const char* hook_name, const Args&... args) {
        // Only locals from here on: the hook may delete this object.
        lua_State* L = state_;
        HookResult result;
        const int top = PushHook(hook_name);
        if (top < 0) return result;
        (PushHookArg(L, args), ...);
        RunHook(L, hook_name, top, static_cast<int>(sizeof...(Args)), &result);
        return result;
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
    void PushTable(lua_State* L) const;

protected:
    // Replaces the table by a new empty one, then sets the class when given.
    void CreateTable(const char* class_name);

private:
    // Pushes the traceback handler, the hook function and self, and answers
    // the stack height to restore; -1 (the stack untouched) when the table
    // does not define the hook.
    int PushHook(const char* hook_name) const;
    // Calls the hook pushed with its `count` arguments, reads its result and
    // restores the stack to `top`.
    static void RunHook(lua_State* L, const char* hook_name, int top, int count, HookResult* result);
    // Answers whether the object outlived its class function.
    bool RunClassFunction(const char* class_name);
    void ReleaseTable();
    void FireWithChunk(PersistentStream& chunk, const char* hook_name);

    uint32_t trigger_bits_ = 0xFFFFFFFFu;  // all set until the class has probed
    int reference_;
    lua_State* state_;
};
