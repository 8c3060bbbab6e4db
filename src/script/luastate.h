// The game's script state: opening it, running chunks of text, reporting
// script errors, and the stack guard every engine-to-script call uses.
#pragma once

#include <lua5.4/lua.hpp>

#include <cstdint>
#include <cstring>
#include <string>

#include "script/luabounds.h"

// A new state with the base library, errors outside protected calls routed
// to Fatal, and the table that binds script tables to engine objects, whose
// scripts keep to `limits` (script/luabounds.h). The engine's functions are
// registered by whoever owns the state. Null when memory is exhausted.
lua_State* OpenScriptState(const ScriptLimits& limits = ScriptLimits());
// Closes it and frees its bounds, after FlushScriptErrorReports.
void CloseScriptState(lua_State* L);

// Pops a metatable and sets it on the value at `index` (a table), which is
// never marked for finalising, whatever the metatable holds. Engine code
// that copies a script's metatable sets it so: scripts may not finalise.
void SetMetatableWithoutFinaliser(lua_State* L, int index);

// Loads `text` as source text (never precompiled code) and runs it protected,
// as one call from the engine (ScriptCall).
// On failure answers false with the message and traceback in *error, and
// whether the memory bound was what stopped it in *out_of_memory.
bool RunScriptText(lua_State* L, const std::string& text, const char* chunk_name, std::string* error,
                   bool* out_of_memory = nullptr);

// Reports a script error on standard error, and shows it where start-up
// said (the game's console) in the host. A message that comes again and
// again is reported once in full, then as how many times it repeated
// (script/errorrepeat.h).
void ReportScriptError(const std::string& message);
// Writes the count of repeats not reported yet to standard error only, and
// forgets the last message. Closing a state does this: its game, whose
// console would show it, is going.
void FlushScriptErrorReports();

// Message handler for lua_pcall: appends the traceback to the error (but
// for a memory error, which stays as the interpreter gives it).
int ScriptTraceback(lua_State* L);

// Counts the metatables set in the state: scripts set them only through the
// base library's setmetatable, which counts each call. While the count stands
// still, a table made without a metatable still has none, so reading its
// fields runs no script code and cannot fail. Engine code that sets a
// metatable on a table it made counts it with NoteMetatableSet.
inline uintptr_t MetatableEpoch(lua_State* L) {
    uintptr_t epoch;
    std::memcpy(&epoch, lua_getextraspace(L), sizeof epoch);
    return epoch;
}
void NoteMetatableSet(lua_State* L);

// Restores the stack height on scope exit, so temporaries never pile up.
class ScriptStackGuard {
public:
    explicit ScriptStackGuard(lua_State* L);
    ~ScriptStackGuard();
    ScriptStackGuard(const ScriptStackGuard&) = delete;
    ScriptStackGuard& operator=(const ScriptStackGuard&) = delete;

private:
    lua_State* state_;
    int top_;
};
