#include "script/luabounds.h"

#include <lua5.4/lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/slicer.h"

namespace {

using Clock = ScriptLimits::Clock;

// Why the innermost call must end. The hook then fires at every
// instruction and raises the error again, so that a script catching it with
// pcall is stopped again at the next instruction outside it.
enum class Stop : uint8_t { kNone, kRanTooLong, kOutOfMemory };

// The interpreter's message for a refused allocation, which is what a call
// stopped for memory raises too.
constexpr char kOutOfMemory[] = "not enough memory";

// After a collection that leaves less than 1/kMarginShare of the bound free,
// the next waits kWaitPerCollected times as long as it took.
constexpr size_t kMarginShare = 16;
constexpr int kWaitPerCollected = 9;

// An allocation the state refused while a call ran, which the interpreter
// asks for again, unchanged, once it has collected in full.
struct Refusal {
    bool pending = false;
    void* block = nullptr;
    size_t old_size = 0;
    size_t new_size = 0;
    Clock::time_point at;

    bool IsAskedAgain(void* b, size_t o, size_t n) const {
        return pending && block == b && old_size == o && new_size == n;
    }
};

struct Bounds {
    ScriptLimits limits;
    // The state's only thread (scripts cannot make others), whose hook the
    // allocator sets.
    lua_State* state = nullptr;
    size_t bytes = 0;
    size_t peak_bytes = 0;
    // Calls from the engine now running, innermost last.
    int calls = 0;
    // Steps the innermost call has run.
    int64_t steps = 0;
    int64_t longest_steps = 0;
    Stop stop = Stop::kNone;
    // Bytes given past the bound since the last collection for scripts: at
    // most the margin. Mostly garbage (each was given to a call that then
    // ended), they do not count against the bound until the next
    // collection finds out, so that what the calls that end free and then
    // ask for again (their frames) still fits.
    size_t given_past = 0;
    // Bytes allocated since the last collection for scripts, whatever has
    // been freed since: once they reach the margin, the next collection
    // need not wait, being paid for.
    size_t grown_since_collection = 0;
    // Collections for scripts at the bound wait until then.
    Clock::time_point collections_resume;
    // Whether the last collection for scripts left less than the margin.
    bool exhausted = false;
    // Whether a refusal beyond the margin came while collections waited:
    // every call then ends at its first instruction until they resume.
    bool starved = false;
    Refusal refused;
    int64_t collections_at_bound = 0;
};

Bounds& BoundsOf(lua_State* L) {
    void* bounds = nullptr;
    lua_getallocf(L, &bounds);
    return *static_cast<Bounds*>(bounds);
}

void OnInstructionStep(lua_State* L, lua_Debug*);

void SetStepHook(lua_State* L, bool every_instruction) {
    lua_sethook(L, OnInstructionStep, LUA_MASKCOUNT, every_instruction ? 1 : kScriptInstructionStep);
}

// Changes the innermost call's stop, and the hook's pace with it.
void SetStop(Bounds& bounds, Stop stop) {
    if ((bounds.stop != Stop::kNone) != (stop != Stop::kNone)) SetStepHook(bounds.state, stop != Stop::kNone);
    bounds.stop = stop;
}

size_t Margin(const Bounds& bounds) { return bounds.limits.memory_bytes / kMarginShare; }

void* Resize(Bounds& bounds, void* block, size_t held, size_t new_size) {
    void* moved = std::realloc(block, new_size);
    if (!moved) return nullptr;
    if (new_size > held) bounds.grown_since_collection += new_size - held;
    bounds.bytes = bounds.bytes - held + new_size;
    bounds.peak_bytes = std::max(bounds.peak_bytes, bounds.bytes);
    return moved;
}

// Refuses the allocation, knowing the interpreter collects in full and asks
// again.
void* Refuse(Bounds& bounds, void* block, size_t old_size, size_t new_size, Clock::time_point now) {
    bounds.refused = {true, block, old_size, new_size, now};
    return nullptr;
}

// The interpreter has collected for the refusal. When that leaves less
// than the margin free, with `wanted` bytes held, memory is as good as
// exhausted: the next collection waits, by the time this one took, and
// answers true.
bool NoteCollection(Bounds& bounds, Clock::time_point now, size_t wanted) {
    ++bounds.collections_at_bound;
    bounds.refused.pending = false;
    bounds.given_past = 0;
    bounds.grown_since_collection = 0;
    bounds.exhausted = wanted + Margin(bounds) > bounds.limits.memory_bytes;
    if (!bounds.exhausted) {
        bounds.collections_resume = now;
        bounds.starved = false;
        return false;
    }
    bounds.collections_resume = now + (now - bounds.refused.at) * kWaitPerCollected;
    return true;
}

// Gives the call what it asked for, and ends it at its next instruction.
void* GiveAndStop(Bounds& bounds, void* block, size_t held, size_t new_size) {
    SetStop(bounds, Stop::kOutOfMemory);
    return Resize(bounds, block, held, new_size);
}

// An allocation that takes a call past the bound, or the interpreter asking
// again after a refusal.
void* AllocateAtBound(Bounds& bounds, void* block, size_t old_size, size_t new_size) {
    const size_t held = block ? old_size : 0;
    const size_t bound = bounds.limits.memory_bytes;
    const Clock::time_point now = bounds.limits.now();
    if (bounds.refused.IsAskedAgain(block, old_size, new_size)) {
        const size_t wanted = bounds.bytes - held + new_size;
        const bool exhausted = NoteCollection(bounds, now, wanted);
        if (wanted > bound) return nullptr;
        return exhausted ? GiveAndStop(bounds, block, held, new_size) : Resize(bounds, block, held, new_size);
    }
    bounds.refused.pending = false;
    if (bounds.bytes - held + new_size <= bound + bounds.given_past) return Resize(bounds, block, held, new_size);
    if (now >= bounds.collections_resume || bounds.grown_since_collection >= Margin(bounds))
        return Refuse(bounds, block, old_size, new_size, now);
    if (bounds.given_past + (new_size - held) <= Margin(bounds)) {
        bounds.given_past += new_size - held;
        return GiveAndStop(bounds, block, held, new_size);
    }
    bounds.starved = true;
    return Refuse(bounds, block, old_size, new_size, now);
}

// The state's allocator. A block Lua frees or shrinks is always given back;
// growth beyond the bound is judged only while a script call runs.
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
    if (grows && bounds.calls > 0 &&
        (bounds.refused.pending || bounds.bytes - held + new_size > bounds.limits.memory_bytes + bounds.given_past))
        return AllocateAtBound(bounds, block, old_size, new_size);
    return Resize(bounds, block, held, new_size);
}

// Each call takes frames (call records, stack) that the interpreter keeps
// for the next, but frees in part after an error. With memory exhausted,
// making them again would end every call that comes after one that failed,
// even one that asks for no memory of its own: so, while it is, they are
// made ready before each call from the engine, as the engine's own use.
constexpr int kReadyFrames = 32;
constexpr int kReadyStackSlots = 256;

int Deepen(lua_State* L) {
    const lua_Integer depth = lua_tointeger(L, 1);
    if (depth <= 1) return 0;
    lua_pushcfunction(L, Deepen);
    lua_pushinteger(L, depth - 1);
    lua_call(L, 1, 0);
    return 0;
}

void ReadyFrames(lua_State* L) {
    lua_checkstack(L, kReadyStackSlots);
    lua_pushcfunction(L, Deepen);
    lua_pushinteger(L, kReadyFrames);
    lua_call(L, 1, 0);
}

// Whether calls end at once, for a refusal beyond the margin, until the
// collections resume.
bool Starved(Bounds& bounds) {
    if (!bounds.starved) return false;
    if (bounds.limits.now() < bounds.collections_resume) return true;
    bounds.starved = false;
    return false;
}

std::string ByteCount(size_t bytes) {
    constexpr size_t kMiB = size_t{1} << 20;
    if (bytes % kMiB == 0) return FormatString("%zu MiB", bytes / kMiB);
    return FormatString("%zu bytes", bytes);
}

int64_t StepLimit(const Bounds& bounds) {
    return std::max<int64_t>(1, bounds.limits.instructions / kScriptInstructionStep);
}

// Raised from the hook, where level 0 is the script function it stopped.
[[noreturn]] void RaiseStop(lua_State* L, const Bounds& bounds) {
    if (bounds.stop == Stop::kOutOfMemory) {
        lua_pushstring(L, kOutOfMemory);
    } else {
        luaL_where(L, 0);
        lua_pushfstring(L, "%sscript ran too long: over %I instructions in one call", lua_tostring(L, -1),
                        static_cast<lua_Integer>(bounds.limits.instructions));
    }
    lua_error(L);
    std::abort();  // lua_error does not return
}

void OnInstructionStep(lua_State* L, lua_Debug*) {
    Bounds& bounds = BoundsOf(L);
    if (bounds.stop != Stop::kNone) RaiseStop(L, bounds);
    // Outside the engine's calls no script code runs but the state's own
    // (finalisers run with hooks off), so nothing is counted there.
    if (bounds.calls == 0) return;
    bounds.longest_steps = std::max(bounds.longest_steps, ++bounds.steps);
    if (bounds.steps < StepLimit(bounds)) return;
    SetStop(bounds, Stop::kRanTooLong);
    RaiseStop(L, bounds);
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
    bounds->state = L;
    SetStepHook(L, false);
    return L;
}

void CloseBoundedState(lua_State* L) {
    Bounds* bounds = &BoundsOf(L);
    lua_close(L);
    delete bounds;
}

void SetScriptLimits(lua_State* L, const ScriptLimits& limits) { BoundsOf(L).limits = limits; }

ScriptCall::ScriptCall(lua_State* L) : state_(L) {
    Bounds& bounds = BoundsOf(L);
    if (bounds.exhausted && bounds.calls == 0) ReadyFrames(L);
    outer_steps_ = bounds.steps;
    outer_stop_ = static_cast<uint8_t>(bounds.stop);
    SetStop(bounds, Starved(bounds) ? Stop::kOutOfMemory : Stop::kNone);
    bounds.steps = 0;
    ++bounds.calls;
}

ScriptCall::~ScriptCall() {
    Bounds& bounds = BoundsOf(state_);
    --bounds.calls;
    bounds.steps = outer_steps_;
    SetStop(bounds, static_cast<Stop>(outer_stop_));
}

bool IsOutOfScriptMemory(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TSTRING && std::strcmp(lua_tostring(L, index), kOutOfMemory) == 0;
}

std::string ScriptFailureMessage(lua_State* L, int status) {
    if (status == LUA_ERRMEM || IsOutOfScriptMemory(L, -1))
        return "not enough memory: scripts may hold " + ByteCount(BoundsOf(L).limits.memory_bytes);
    const char* message = lua_tostring(L, -1);
    return message ? message : "script error";
}

ScriptUsage ScriptUsageOf(lua_State* L) {
    const Bounds& bounds = BoundsOf(L);
    return {bounds.bytes, bounds.peak_bytes, bounds.longest_steps * kScriptInstructionStep,
            bounds.collections_at_bound};
}
