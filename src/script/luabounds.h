// Bounds on the scripts: how long one call from the engine into script code
// may run, and how much memory the script state may hold while scripts run.
// A script that meets either gets a script error, which its caller reports;
// the game goes on.
//
// The defaults are far above what the demonstration's scripts use (their
// longest call, the start script, runs under 100 instructions of its own,
// and the state never holds more than about 24 KiB), leaving room for far
// larger games' scripts; and low enough that a script that never ends is
// stopped within about a tenth of a second, and one that grows without end
// long before the machine runs short.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;

struct ScriptLimits {
    using Clock = std::chrono::steady_clock;

    // Instructions one call from the engine may run: a hook, a chunk, a
    // class function, a protected field lookup. Counted in steps of
    // kScriptInstructionStep, so a call is stopped within one step past it.
    int64_t instructions = 10'000'000;
    // Bytes the state may hold while script code runs. The engine's own use
    // of the state between script calls is never refused, so that a script
    // that filled it cannot make the engine fail.
    size_t memory_bytes = size_t{64} << 20;
    // What the full collections made for scripts at the memory bound are
    // timed by (see NewBoundedState).
    Clock::time_point (*now)() = Clock::now;
};

inline constexpr int kScriptInstructionStep = 1000;

// A state whose allocator keeps to limits.memory_bytes and whose count hook
// keeps each call to limits.instructions; null when memory is exhausted.
// Close it with CloseBoundedState, which also frees the bounds.
//
// An allocation past the memory bound first gets a full collection, as the
// interpreter makes for any refused allocation, and fails only when that
// leaves no room. A collection of a full state takes milliseconds, though,
// and a script that holds all it may fails on every call, each failure
// paying for one: so once a collection leaves less than a sixteenth of the
// bound free, the next waits until nine times as long as that one took has
// passed, and collections take about a tenth of the time. Meanwhile an
// allocation past the bound is not refused (which would make the
// interpreter collect) but given, and the call that asked for it ends at its
// next instruction with the same error. One that would take the state more
// than a sixteenth past the bound is refused all the same, and then every
// call ends at its first instruction until the collections resume.
lua_State* NewBoundedState(const ScriptLimits& limits);
void CloseBoundedState(lua_State* L);
// The bounds of an open state, changed from the next allocation and the
// next call on; what the state holds already stays.
void SetScriptLimits(lua_State* L, const ScriptLimits& limits);

// One call from the engine into script code, for the scope's lifetime. The
// instruction count starts afresh for it; a call made from inside another
// gets its own count, and the outer one's goes on when it returns. Memory is
// bounded only while some call runs.
class ScriptCall {
public:
    explicit ScriptCall(lua_State* L);
    ~ScriptCall();
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

private:
    lua_State* state_;
    int64_t outer_steps_;
    uint8_t outer_stop_;
};

// Whether the value at `index` is the error of a refused allocation, as a
// script catching it with pcall sees it: the interpreter's own message.
bool IsOutOfScriptMemory(lua_State* L, int index);

// The message of a protected call that failed with `status`, whose error
// object is on the top of the stack. A refused allocation carries no message
// of its own beyond "not enough memory", so it says what the bound is.
std::string ScriptFailureMessage(lua_State* L, int status);

// What the state has used so far: the most bytes it held at once, the most
// instructions one call ran (in whole steps), and the full collections made
// because scripts met the memory bound.
struct ScriptUsage {
    size_t bytes_now = 0;
    size_t peak_bytes = 0;
    int64_t longest_call_instructions = 0;
    int64_t collections_at_bound = 0;
};
ScriptUsage ScriptUsageOf(lua_State* L);
