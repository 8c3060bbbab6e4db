// What the character functions share: index arguments checked against what
// they index, and the paths that scripts hold.
#pragma once

#include <lua5.4/lua.hpp>

#include <cstdint>
#include <memory>

class Path;
struct PathResult;

// An index argument from 0 to count - 1; anything else is the argument
// error "no such <what>".
int32_t ArgIndex(lua_State* L, int index, int32_t count, const char* what);

// Paths that scripts hold. A path a function answers belongs to the script
// state until a character is given it to follow; the state frees the ones
// never followed when it closes with its game. Handles are light userdata
// that name a path only while the state still owns it.

// Takes the path into the state's keeping and pushes its handle.
void PushScriptPath(lua_State* L, std::unique_ptr<Path> path);
// A path search's answer: nil for no path, 0 for an empty one (the character
// stands where it was to go; the path is freed), else the path's handle.
void PushPathResult(lua_State* L, PathResult result);
// A one-step path, or nil for none.
void PushStepPath(lua_State* L, std::unique_ptr<Path> step);
// Hands the path at `index` over to the caller: the state no longer owns it
// and its handle names nothing from now on. Anything but a path the state
// owns (a path already handed over, one of another state, another handle)
// is a script error.
std::unique_ptr<Path> TakeScriptPath(lua_State* L, int index);
// How many paths the state keeps.
int32_t ScriptPathCount(lua_State* L);
