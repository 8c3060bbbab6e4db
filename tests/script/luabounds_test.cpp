#include "script/luabounds.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <string>

#include "script/luastate.h"

namespace {

constexpr int64_t kInstructions = 200'000;
constexpr size_t kMemory = size_t{4} << 20;

// A state with small bounds, so that meeting them is quick.
class ScriptBoundsTest : public ::testing::Test {
protected:
    void SetUp() override { Open(kInstructions); }
    void TearDown() override { CloseScriptState(L); }

    void Open(int64_t instructions) {
        if (L) CloseScriptState(L);
        ScriptLimits limits;
        limits.instructions = instructions;
        limits.memory_bytes = kMemory;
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
        EXPECT_LE(ScriptUsageOf(L).peak_bytes, kMemory);
    }
    // The engine's own use of the state between calls is never refused,
    // though `kept` still holds much of it.
    lua_createtable(L, 0, 1 << 17);
    EXPECT_GT(ScriptUsageOf(L).bytes_now, kMemory);
    lua_pop(L, 1);
    ASSERT_TRUE(Run("kept = nil; collectgarbage()"));
    EXPECT_TRUE(Run("local t = {}; for i = 1, 1000 do t[i] = {} end"));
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
