// Engine objects that scripts see: each owns one script table, bound to it,
// in which scripts keep their data and define the object's hooks.
#pragma once

#include <cstdint>
#include <string>

#include "support/persistent.h"

struct lua_State;
class ScriptedObject;

// One argument of a hook call. The format letters say what the hook gets:
// "i" a number, "l" a scripted object's table (nil for null), "n" nil (no
// argument), "s" a string, "u" a pointer as a light userdata handle.
struct HookArg {
    enum class Kind : char { kNone = 0, kInt = 'i', kObject = 'l', kString = 's', kPointer = 'u' };

    HookArg() = default;
    HookArg(int32_t value) : kind(Kind::kInt), number(value) {}
    HookArg(const ScriptedObject* value) : kind(Kind::kObject), object(value) {}
    HookArg(const char* value) : kind(Kind::kString), text(value) {}
    HookArg(const std::string& value) : kind(Kind::kString), text(value.c_str()) {}
    HookArg(const void* value) : kind(Kind::kPointer), pointer(value) {}

    Kind kind = Kind::kNone;
    int32_t number = 0;
    const ScriptedObject* object = nullptr;
    const char* text = nullptr;
    const void* pointer = nullptr;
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

class ScriptedObject : public Persistent {
public:
    // Creates the object's table, bound to it, in the current game's state.
    ScriptedObject();
    ~ScriptedObject() override;
    ScriptedObject(const ScriptedObject&) = delete;
    ScriptedObject& operator=(const ScriptedObject&) = delete;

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

    // Calls the table's hook `hook_name` with self and the arguments that
    // `format` names; letters other than i, l, n, s and u are skipped. The
    // arguments must match the letters (a mismatch is a program error).
    template <class... Args>
    HookResult CallHook(const char* hook_name, const char* format, const Args&... args) {
        const HookArg list[] = {HookArg(args)..., HookArg()};
        return CallHookWith(hook_name, format, list, sizeof...(Args));
    }
    HookResult CallHook(const char* hook_name) { return CallHookWith(hook_name, "", nullptr, 0); }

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
    HookResult CallHookWith(const char* hook_name, const char* format, const HookArg* args, size_t count);
    // Answers whether the object outlived its class function.
    bool RunClassFunction(const char* class_name);
    void ReleaseTable();
    void FireWithChunk(PersistentStream& chunk, const char* hook_name);

    uint32_t trigger_bits_ = 0xFFFFFFFFu;  // all set until the class has probed
    int reference_;
    lua_State* state_;
};
