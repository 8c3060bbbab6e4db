#include "script/luabounds.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <chrono>
#include <string>

#include "script/luastate.h"

namespace {

constexpr int64_t kInstructions = 200'000;
constexpr size_t kMemory = size_t{4} << 20;
constexpr char kFull[] = "not enough memory: scripts may hold 4 MiB";

using Clock = ScriptLimits::Clock;

// A clock that moves on a millisecond each time it is read.
Clock::time_point ticking_time;
Clock::time_point TickingClock() { return ticking_time += std::chrono::milliseconds(1); }

// A state with small bounds, so that meeting them is quick.
class ScriptBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ticking_time = Clock::time_point();
        Open(kInstructions);
    }
    void TearDown() override { CloseScriptState(L); }

    void Open(int64_t instructions, size_t memory = kMemory, Clock::time_point (*now)() = Clock::now) {
        if (L) CloseScriptState(L);
        ScriptLimits limits;
        limits.instructions = instructions;
        limits.memory_bytes = memory;
        limits.now = now;
        L = OpenScriptState(limits);
        ASSERT_NE(L, nullptr);
        lua_register(L, "Nested", RunNested);
    }

    // Runs its argument as a chunk from inside the running one, as an engine
    // function that calls a hook does; answers 1 when it ran, else 0.
    static int RunNested(lua_State* L) {
        std::string error;
        lua_pushinteger(L, RunScriptText(L, luaL_checkstring(L, 1), "=nested", &error) ? 1 : 0);
        return 1;
    }

    // Calls the global function `name` as the engine calls a hook, without
    // compiling anything; answers the failure's message, empty when it ran.
    std::string Call(const char* name) {
        ScriptStackGuard guard(L);
        lua_pushcfunction(L, ScriptTraceback);
        lua_getglobal(L, name);
        int status;
        {
            ScriptCall call(L);
            status = lua_pcall(L, 0, 0, -2);
        }
        return status == LUA_OK ? "" : ScriptFailureMessage(L, status);
    }

    // The state filled to the bound with tables that stay, and functions
    // that ask for more, give it all up, and ask for nothing.
    void FillToTheBound() {
        ASSERT_TRUE(Run("function More() Hoard[#Hoard + 1] = {} end\n"
                        "function Release() Hoard = nil end\n"
                        "function Nothing() end\n"
                        "function Deep(n) if n > 0 then return 1 + Deep(n - 1) end return 0 end\n"
                        "function Deeply() Deep(20) end\n"
                        "function Take() Taken = {} end"));
        ASSERT_EQ(RunFailing("Hoard = {}; while true do Hoard[#Hoard + 1] = {} end"), kFull);
    }
    int64_t Collections() { return ScriptUsageOf(L).collections_at_bound; }

    bool Run(const std::string& text, std::string* error = nullptr) {
        std::string ignored;
        return RunScriptText(L, text, "=test", error ? error : &ignored);
    }
    std::string RunFailing(const std::string& text) {
        std::string error;
        EXPECT_FALSE(Run(text, &error)) << text;
        return error;
    }
    int64_t GlobalInt(const char* name) {
        lua_getglobal(L, name);
        const int64_t value = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return value;
    }

    lua_State* L = nullptr;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A loop that runs about `instructions` instructions: two a round.
std::string Loop(int64_t instructions) {
    return "for i = 1, " + std::to_string(instructions / 2) + " do local x = i end";
}

TEST_F(ScriptBoundsTest, ScriptsThatNeverEndAreStoppedWithAScriptError) {
    const char* const endless[] = {
        "while true do end",
        // Catching the error does not keep it running.
        "while true do pcall(function() while true do end end) end",
        "local function f() while true do end end; while true do xpcall(f, function() while true do end end) end",
        "local function again() return again() end; again()",
    };
    for (const char* text : endless) {
        const std::string error = RunFailing(text);
        EXPECT_TRUE(Contains(error, "script ran too long: over 200000 instructions in one call")) << error;
        EXPECT_TRUE(Contains(error, "stack traceback")) << error;
        // The state goes on working, with the whole count for the next call.
        EXPECT_TRUE(Run(Loop(kInstructions / 8))) << text;
    }
    EXPECT_TRUE(Contains(RunFailing("local n = 0\nwhile true do n = n + 1 end"), "test:2: script ran too long"));
}

// xpcall calls its handler once the failed call has unwound, which a
// script cannot tell from the library's own.
TEST_F(ScriptBoundsTest, XpcallAnswersAsTheLibrarysOwn) {
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"xpcall(function(a, b) return a + b, 'two' end, error, 1, 2)", "true 3 two"},
        {"xpcall(function() error('boom') end, function(m) return 'handled ' .. m end)",
         "false handled test:1: boom"},
        {"xpcall(function() error({}) end, function(m) return type(m) end)", "false table"},
        {"xpcall(function() error('boom') end, function(m) error('again') end)", "false error in error handling"},
    };
    ASSERT_TRUE(Run("function join(...) local s = '' for i = 1, select('#', ...) do "
                    "s = s .. (i > 1 and ' ' or '') .. tostring((select(i, ...))) end return s end"));
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(std::string("answer = join(") + c.call + ")")) << c.call;
        lua_getglobal(L, "answer");
        EXPECT_STREQ(lua_tostring(L, -1), c.answer) << c.call;
        lua_pop(L, 1);
    }
    EXPECT_TRUE(Contains(RunFailing("xpcall(print)"), "bad argument #2 to 'xpcall' (function expected, got no value)"));
}

TEST_F(ScriptBoundsTest, EachCallFromTheEngineHasItsOwnCount) {
    // Two thirds of the bound each, run one after the other.
    const std::string most = Loop(kInstructions * 2 / 3);
    ASSERT_TRUE(Run(most));
    ASSERT_TRUE(Run(most));
    // A call made from inside another counts apart, and the outer call's
    // count goes on where it was.
    lua_pushstring(L, most.c_str());
    lua_setglobal(L, "most");
    const std::string half = Loop(kInstructions / 2), quarter = Loop(kInstructions / 4);
    EXPECT_TRUE(Run(half + "; inner = Nested(most); " + quarter));
    EXPECT_EQ(GlobalInt("inner"), 1);
    std::string error;
    EXPECT_FALSE(Run(half + "; Nested(most); " + half, &error));
    EXPECT_TRUE(Contains(error, "ran too long")) << error;
    // An inner call that never ends is stopped alone.
    ASSERT_TRUE(Run("inner = Nested('while true do end'); after = 1"));
    EXPECT_EQ(GlobalInt("inner"), 0);
    EXPECT_EQ(GlobalInt("after"), 1);
}

TEST_F(ScriptBoundsTest, ScriptsThatGrowWithoutEndGetAMemoryError) {
    // Room enough to fill the memory first.
    Open(kInstructions * 1000);
    const char* const growing[] = {
        "local t = {}; while true do t[#t + 1] = {} end",
        "local s = 'x'; while true do s = s .. s end",
        "kept = {}; for i = 1, 1e12 do kept[i] = i end",
    };
    for (const char* text : growing) {
        const std::string error = RunFailing(text);
        EXPECT_EQ(error, "not enough memory: scripts may hold 4 MiB") << text;
        // A call may be given up to an eighth past the bound before it ends.
        EXPECT_LE(ScriptUsageOf(L).peak_bytes, kMemory + kMemory / 8);
    }
    // The engine's own use of the state between calls is never refused,
    // though `kept` still holds much of it.
    lua_createtable(L, 0, 1 << 17);
    EXPECT_GT(ScriptUsageOf(L).bytes_now, kMemory);
    lua_pop(L, 1);
    ASSERT_TRUE(Run("kept = nil; collectgarbage()"));
    EXPECT_TRUE(Run("local t = {}; for i = 1, 1000 do t[i] = {} end"));
}

// A script that holds all it may and goes on asking for more, as a hook
// does on every tick: each of its calls fails, and the failures must stay
// cheap. A full collection of a state that big takes milliseconds; one for
// each failed call would take the calls seconds.
TEST_F(ScriptBoundsTest, CallsFailingAtTheBoundOverAndOverStayCheap) {
    Open(kInstructions * 1000, size_t{32} << 20);
    ASSERT_EQ(RunFailing("Hoard = {}; while true do Hoard[#Hoard + 1] = {} end"),
              "not enough memory: scripts may hold 32 MiB");
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < 200; ++call)
        ASSERT_EQ(RunFailing("Hoard[#Hoard + 1] = {}"), "not enough memory: scripts may hold 32 MiB") << call;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    EXPECT_LT(spent.count(), 0.5);
}

// The clock moves a millisecond at each reading, and a call that fails
// without a collection reads it once.
TEST_F(ScriptBoundsTest, AtTheBoundCollectionsTakeAboutATenthOfTheTime) {
    Open(kInstructions * 1000, kMemory, TickingClock);
    FillToTheBound();
    const int64_t before = Collections();
    for (int call = 0; call < 200; ++call) Call("More");
    EXPECT_LE(Collections() - before, 25);
    // They come again all the same.
    EXPECT_GE(Collections() - before, 10);
}

// A failed call's frames are partly freed as it ends; the calls that ask
// for no memory of their own run all the same.
TEST_F(ScriptBoundsTest, AtTheBoundCallsThatAskForNoMemoryStillRun) {
    Open(kInstructions * 1000, kMemory, TickingClock);
    FillToTheBound();
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(Call("More"), kFull) << round;
        EXPECT_EQ(Call("Deeply"), "") << round;
        EXPECT_EQ(Call("Nothing"), "") << round;
    }
}

// Until the collections resume, an allocation past the bound fails though
// the scripts gave up what they held; then memory is theirs again.
TEST_F(ScriptBoundsTest, WhatScriptsGiveUpAtTheBoundIsTheirsAgainOnceCollectionsResume) {
    Open(kInstructions * 1000, kMemory, TickingClock);
    FillToTheBound();
    ASSERT_EQ(Call("Release"), "");
    EXPECT_EQ(Call("Take"), kFull);
    ticking_time += std::chrono::seconds(1);
    EXPECT_EQ(Call("Take"), "");
    EXPECT_LT(ScriptUsageOf(L).bytes_now, kMemory / 2);
}

// A call that wants far past the bound while collections wait gets one
// more, and no call runs until they resume: so that a script asking for it
// on every call cannot make one collection follow another.
TEST_F(ScriptBoundsTest, FarPastTheBoundWhileCollectionsWaitNoCallRunsUntilTheyResume) {
    Open(kInstructions * 1000, kMemory, TickingClock);
    ASSERT_TRUE(Run("Big = 'x'; for i = 1, 19 do Big = Big .. Big end\n"  // half a MiB
                    "function Double() Big = Big .. Big .. Big end"));
    FillToTheBound();
    const int64_t before = Collections();
    // Each call reads the clock once: the collections wait nine readings.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(Call("Double"), kFull) << call;
        EXPECT_EQ(Call("Nothing"), kFull) << call;
    }
    EXPECT_EQ(Collections() - before, 1);
    ticking_time += std::chrono::seconds(1);
    EXPECT_EQ(Call("Nothing"), "");
}

TEST_F(ScriptBoundsTest, UsageKeepsTheMostMemoryAndTheLongestCall) {
    ASSERT_TRUE(Run(Loop(kInstructions / 2)));
    ASSERT_TRUE(Run(Loop(kInstructions / 10) +
                    "; local t = {}; for i = 1, 10000 do t[i] = {} end; t = nil; collectgarbage()"));
    const ScriptUsage usage = ScriptUsageOf(L);
    EXPECT_GE(usage.longest_call_instructions, kInstructions / 2 - kScriptInstructionStep);
    EXPECT_LE(usage.longest_call_instructions, kInstructions / 2 + kScriptInstructionStep);
    EXPECT_GT(usage.peak_bytes, usage.bytes_now);
    EXPECT_GT(usage.peak_bytes, size_t{10000} * 32);
}

// The state runs finalisers with hooks off, where no bound could stop them.
TEST_F(ScriptBoundsTest, ScriptsCannotSetFinalisers) {
    EXPECT_TRUE(Contains(RunFailing("setmetatable({}, {__gc = function() end})"),
                         "finalisers (__gc) are not allowed in scripts"));
    // Nor by a field added after the metatable was set, once the engine
    // copies the metatable onto another table.
    ASSERT_TRUE(Run("mt = {}; setmetatable({}, mt); function mt.__gc() finalised = 1 end"));
    lua_newtable(L);
    lua_getglobal(L, "mt");
    SetMetatableWithoutFinaliser(L, -2);
    ASSERT_EQ(lua_gettop(L), 1);
    lua_getmetatable(L, 1);
    lua_getglobal(L, "mt");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT);
    EXPECT_EQ(GlobalInt("finalised"), 0);
    ASSERT_TRUE(Run("has = type(mt.__gc) == 'function' and 1 or 0"));
    EXPECT_EQ(GlobalInt("has"), 1);
}

}  // namespace
