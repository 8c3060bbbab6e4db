#include "script/luabounds.h"

#include <lua5.4/lua.hpp>

#include <algorithm>
#include <cstdlib>

#include "support/slicer.h"

namespace {

struct Bounds {
    ScriptLimits limits;
    size_t bytes = 0;
    size_t peak_bytes = 0;
    // Calls from the engine now running, innermost last.
    int calls = 0;
    // Steps the innermost call has run.
    int64_t steps = 0;
    int64_t longest_steps = 0;
    // Whether the innermost call is past its bound: the hook then fires at
    // every instruction, so that a script catching the error with pcall is
    // stopped again at the next instruction outside it.
    bool stopped = false;
};

Bounds& BoundsOf(lua_State* L) {
    void* bounds = nullptr;
    lua_getallocf(L, &bounds);
    return *static_cast<Bounds*>(bounds);
}

// The state's allocator. A block Lua frees or shrinks is always given back;
// growth beyond the bound is refused only while a script call runs.
void* Allocate(void* ud, void* block, size_t old_size, size_t new_size) {
    Bounds& bounds = *static_cast<Bounds*>(ud);
    // Without a block, Lua passes the kind of object in old_size.
    const size_t held = block ? old_size : 0;
    if (new_size == 0) {
        std::free(block);
        bounds.bytes -= held;
        return nullptr;
    }
    const bool grows = new_size > held;
    if (grows && bounds.calls > 0 && bounds.bytes - held + new_size > bounds.limits.memory_bytes) return nullptr;
    void* moved = std::realloc(block, new_size);
    if (!moved) return nullptr;
    bounds.bytes = bounds.bytes - held + new_size;
    bounds.peak_bytes = std::max(bounds.peak_bytes, bounds.bytes);
    return moved;
}

std::string ByteCount(size_t bytes) {
    constexpr size_t kMiB = size_t{1} << 20;
    if (bytes % kMiB == 0) return FormatString("%zu MiB", bytes / kMiB);
    return FormatString("%zu bytes", bytes);
}

int64_t StepLimit(const Bounds& bounds) {
    return std::max<int64_t>(1, bounds.limits.instructions / kScriptInstructionStep);
}

void OnInstructionStep(lua_State* L, lua_Debug*);

void SetStepHook(lua_State* L, bool every_instruction) {
    lua_sethook(L, OnInstructionStep, LUA_MASKCOUNT, every_instruction ? 1 : kScriptInstructionStep);
}

// Raised from the hook, where level 0 is the script function it stopped.
[[noreturn]] void RaiseRanTooLong(lua_State* L, const Bounds& bounds) {
    luaL_where(L, 0);
    lua_pushfstring(L, "%sscript ran too long: over %I instructions in one call", lua_tostring(L, -1),
                    static_cast<lua_Integer>(bounds.limits.instructions));
    lua_error(L);
    std::abort();  // lua_error does not return
}

void OnInstructionStep(lua_State* L, lua_Debug*) {
    Bounds& bounds = BoundsOf(L);
    if (bounds.stopped) RaiseRanTooLong(L, bounds);
    // Outside the engine's calls no script code runs but the state's own
    // (finalisers run with hooks off), so nothing is counted there.
    if (bounds.calls == 0) return;
    bounds.longest_steps = std::max(bounds.longest_steps, ++bounds.steps);
    if (bounds.steps < StepLimit(bounds)) return;
    bounds.stopped = true;
    SetStepHook(L, true);
    RaiseRanTooLong(L, bounds);
}

}  // namespace

lua_State* NewBoundedState(const ScriptLimits& limits) {
    auto* bounds = new Bounds;
    bounds->limits = limits;
    lua_State* L = lua_newstate(Allocate, bounds);
    if (!L) {
        delete bounds;
        return nullptr;
    }
    SetStepHook(L, false);
    return L;
}

void CloseBoundedState(lua_State* L) {
    Bounds* bounds = &BoundsOf(L);
    lua_close(L);
    delete bounds;
}

ScriptCall::ScriptCall(lua_State* L) : state_(L) {
    Bounds& bounds = BoundsOf(L);
    outer_steps_ = bounds.steps;
    outer_stopped_ = bounds.stopped;
    if (bounds.stopped) SetStepHook(L, false);
    bounds.stopped = false;
    bounds.steps = 0;
    ++bounds.calls;
}

ScriptCall::~ScriptCall() {
    Bounds& bounds = BoundsOf(state_);
    --bounds.calls;
    bounds.steps = outer_steps_;
    if (bounds.stopped != outer_stopped_) SetStepHook(state_, outer_stopped_);
    bounds.stopped = outer_stopped_;
}

std::string ScriptFailureMessage(lua_State* L, int status) {
    if (status == LUA_ERRMEM) return "not enough memory: scripts may hold " + ByteCount(BoundsOf(L).limits.memory_bytes);
    const char* message = lua_tostring(L, -1);
    return message ? message : "script error";
}

ScriptUsage ScriptUsageOf(lua_State* L) {
    const Bounds& bounds = BoundsOf(L);
    return {bounds.bytes, bounds.peak_bytes, bounds.longest_steps * kScriptInstructionStep};
}
