// The game's script state: opening it, running chunks of text, reporting
// script errors, and the stack guard every engine-to-script call uses.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

// A new state with the base library, errors outside protected calls routed
// to Fatal, and the table that binds script tables to engine objects. The
// engine's functions are registered by whoever owns the state. Null when
// memory is exhausted.
lua_State* OpenScriptState();

// Loads `text` as source text (never precompiled code) and runs it protected.
// On failure answers false with the message and traceback in *error.
bool RunScriptText(lua_State* L, const std::string& text, const char* chunk_name,
                   std::string* error);

// Where script errors go: standard error (and the console once a game shows one).
void ReportScriptError(const std::string& message);

// Message handler for lua_pcall: appends the traceback to the error.
int ScriptTraceback(lua_State* L);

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
