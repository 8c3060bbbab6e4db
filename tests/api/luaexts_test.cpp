/*
 * Checks the functions that RegisterLuaExtensions gives a script state, the argument helpers
 * through three test-only functions, and the limits of the state itself. Each fixture test opens a
 * fresh state, registers the extensions plus Code, Flag and Opt, and reads answers through Eval,
 * which runs "result = expression" and reports an integer, "nil", or the error prefixed with
 * "error: ". Random is checked against scripted draws, loading against a binary chunk made in a
 * separate plain Lua state, and an unprotected error against the process exit. The name tables are
 * checked without a state.
 */
#include "api/luaexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "harness/scripteddraws.h"
#include "script/luaargs.h"
#include "script/luanames.h"
#include "script/luastate.h"

namespace {

// Test functions over the argument helpers.
int Code(lua_State* L) {
    lua_pushinteger(L, ArgCode(L, 1));
    return 1;
}
int Flag(lua_State* L) {
    // Falsy flags push nil and true ones push 1; the table below has the number 0 counting as off
    // and 5 as on.
    PushFlag(L, ArgFlag(L, 1));
    return 1;
}
int Opt(lua_State* L) {
    // -7 is used when the argument is absent or nil, and a numeric string is converted.
    PushInt(L, OptInt(L, 1, -7));
    return 1;
}

class ScriptFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = OpenScriptState();
        ASSERT_NE(L, nullptr);
        RegisterLuaExtensions(L);
        lua_register(L, "Code", Code);
        lua_register(L, "Flag", Flag);
        lua_register(L, "Opt", Opt);
    }
    void TearDown() override { CloseScriptState(L); }

    // Evaluates `expression`; answers its value, or the error message.
    std::string Eval(const std::string& expression) {
        std::string error;
        if (!RunScriptText(L, "result = " + expression, "=case", &error)) return "error: " + error;
        lua_getglobal(L, "result");
        std::string value;
        // Only Lua integers pass as values, so a function answering a float such as 7.0 shows up
        // as "not an integer".
        if (lua_isinteger(L, -1))
            value = std::to_string(lua_tointeger(L, -1));
        else
            value = lua_isnil(L, -1) ? "nil" : std::string("not an integer: ") + luaL_tolstring(L, -1, nullptr);
        lua_settop(L, 0);
        return value;
    }

    lua_State* L = nullptr;
};

struct FrameCase {
    const char* expression;
    const char* expected;  // the integer, "nil", or a part of the error message
};

TEST_F(ScriptFrameTest, FunctionsAnswerAsTheTableSays) {
    // Shifts work on 32-bit values with counts taken modulo 32: shiftr(-1, 28) keeps the top four
    // set bits, giving 15, and shiftl(1, 33) gives 2.
    const FrameCase cases[] = {
        {"Random(0)", "1"},
        {"GetDistance(0, 0, 3, 4)", "5"},
        {"GetDistance(0, 0, 0, 4)", "4"},
        {"GetDistance(0, 0, 1, 1)", "1"},
        {"GetDistance(3, 4, 0, 0)", "5"},
        {"GetDistance(-10, 0, 10, 0)", "20"},
        {"shiftr(-1, 28)", "15"},
        {"shiftl(1, 33)", "2"},
        {"shiftl(1, 31)", "-2147483648"},
        {"shiftr(-2147483648, 31)", "1"},
        {"imod(-1, 10)", "5"},
        {"imod(17, 5)", "2"},
        {"band(12, 10)", "8"},
        {"bor(12, 10)", "14"},
        {"bxor(12, 10)", "6"},
        {"bnot(0)", "-1"},
        {"bnot(-1)", "0"},
        // Numbers: numeric strings, floats truncated toward zero, 32-bit wrap.
        {"band('12', -1)", "12"},
        {"band(' 0x10 ', -1)", "16"},
        {"band('7.9', -1)", "7"},
        {"band(7.9, -1)", "7"},
        {"band(-7.9, -1)", "-7"},
        {"band(2^32 + 5, -1)", "5"},
        {"bor(2147483647 + 1, 0)", "-2147483648"},
        {"bor(0x100000003, 0)", "3"},
        // The standard argument errors.
        {"band('twelve', 1)", "bad argument #1 to 'band' (number expected, got string)"},
        {"band(1, {})", "bad argument #2 to 'band' (number expected, got table)"},
        {"band(1)", "bad argument #2 to 'band' (number expected, got no value)"},
        {"band(0/0, 1)", "number has no integer representation"},
        {"band(1/0, 1)", "number has no integer representation"},
        {"imod(5, 0)", "division by zero"},
        // Four-character codes, packed big-endian.
        {"Code('abcd')", "1633837924"},
        {"Code('abcdef')", "1633837924"},
        {"Code('ab')", "1633812480"},
        {"Code('\\255\\128cd')", "4286604132"},
        // Flags and optional arguments.
        {"Flag(nil)", "nil"},
        {"Flag(false)", "nil"},
        {"Flag(true)", "1"},
        {"Flag(0)", "nil"},
        {"Flag(5)", "1"},
        {"Opt()", "-7"},
        {"Opt(nil)", "-7"},
        {"Opt('3')", "3"},
    };
    for (const FrameCase& c : cases) {
        const std::string got = Eval(c.expression);
        const std::string expected = c.expected;
        // A value must come back exactly; an error message only has to hold the expected part.
        if (expected == "nil" || expected.find_first_not_of("-0123456789") == std::string::npos) {
            EXPECT_EQ(got, expected) << c.expression;
        } else {
            // rfind at position 0 tests that the answer starts with the prefix.
            EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.expression << " -> " << got;
            EXPECT_NE(got.find(expected), std::string::npos) << c.expression << " -> " << got;
        }
    }
}

// The expected value is written in hex so that the four bytes show in order.
TEST_F(ScriptFrameTest, CodeOfAbcdIsItsBytesBigEndian) { EXPECT_EQ(Eval("Code('abcd')"), std::to_string(0x61626364)); }

// Random draws from the program's one random source: the draw modulo n, plus 1.
TEST_F(ScriptFrameTest, RandomIsTheDrawModuloNPlusOne) {
    // Random(6) with the draw 13 gives 13 % 6 + 1 = 2, and a negative n uses its magnitude. The
    // largest n still fits: 2147483646 + 1.
    const struct {
        const char* call;
        int32_t draw;
        const char* expected;
    } cases[] = {
        {"Random(6)", 13, "2"},  {"Random(-6)", 13, "2"}, {"Random(6)", 0, "1"},
        {"Random(6)", 5, "6"},   {"Random(1)", 77, "1"},  {"Random(2147483647)", 2147483646, "2147483647"},
    };
    for (const auto& c : cases) {
        // Each case gets its own scripted draw, and taken counts the draws that Random used.
        harness::ScriptedDraws draws({c.draw});
        EXPECT_EQ(Eval(c.call), c.expected) << c.call << " with the draw " << c.draw;
        EXPECT_EQ(draws.taken(), 1u) << c.call;
    }
    // Random(0) answers 1 without drawing at all.
    harness::ScriptedDraws none({});
    EXPECT_EQ(Eval("Random(0)"), "1");
    EXPECT_EQ(none.taken(), 0u);
}

TEST_F(ScriptFrameTest, RandomStaysWithinOneToMagnitude) {
    for (const int n : {6, -6}) {
        std::set<int64_t> seen;
        // 600 draws over six values: the chance of missing one is under 6 × (5/6)^600, far too
        // small to make the test flaky.
        for (int i = 0; i < 600; ++i) seen.insert(std::stoll(Eval("Random(" + std::to_string(n) + ")")));
        EXPECT_EQ(seen, (std::set<int64_t>{1, 2, 3, 4, 5, 6})) << n;
    }
}

TEST_F(ScriptFrameTest, StateHasTheBaseLibraryOnly) {
    EXPECT_EQ(Eval("type(print) == 'function' and 1 or 0"), "1");
    // string and math are absent too, not only the libraries that reach files or the system.
    for (const char* library : {"io", "os", "package", "debug", "require", "string", "math"})
        EXPECT_EQ(Eval(std::string(library) + " == nil and 1 or 0"), "1") << library;
}

TEST_F(ScriptFrameTest, PrecompiledChunksAreRefused) {
    std::string error;
    // Five bytes suffice, because the expected message is the refusal of the binary mode itself.
    EXPECT_FALSE(RunScriptText(L, std::string("\x1bLua\x54", 5), "=binary", &error));
    EXPECT_NE(error.find("attempt to load a binary chunk"), std::string::npos) << error;
}

// A lua_Writer: returning 0 tells lua_dump that the bytes were taken.
int AppendDump(lua_State*, const void* bytes, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return 0;
}

// A valid precompiled chunk that answers 42, made in a separate state.
std::string PrecompiledChunk() {
    // A plain state, outside the restrictions under test, so the chunk is valid binary code. An
    // empty string comes back if compiling fails.
    lua_State* other = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(other, "return 42") == LUA_OK) lua_dump(other, AppendDump, &bytes, 0);
    lua_close(other);
    return bytes;
}

TEST_F(ScriptFrameTest, ScriptsCannotLoadPrecompiledCodeOrFiles) {
    // Text chunks still load.
    EXPECT_EQ(Eval("load('return 6 * 7')()"), "42");
    const std::string chunk = PrecompiledChunk();
    ASSERT_FALSE(chunk.empty());
    lua_pushlstring(L, chunk.data(), chunk.size());
    lua_setglobal(L, "precompiled");
    EXPECT_EQ(Eval("load(precompiled, 'x', 'b') == nil and 1 or 0"), "1");
    // Even without naming a mode, load answers nil rather than raising an error.
    EXPECT_EQ(Eval("load(precompiled) == nil and 1 or 0"), "1");
    EXPECT_EQ(Eval("(dofile == nil and loadfile == nil) and 1 or 0"), "1");
}

// Code built from text sees the globals unless the script hands it an
// environment of its own.
TEST_F(ScriptFrameTest, LoadedCodeSeesTheGlobalsUnlessGivenAnEnvironment) {
    EXPECT_EQ(Eval("load('return Random(0)')()"), "1");
    EXPECT_EQ(Eval("load('return x', 'env', 't', {x = 5})()"), "5");
    // An empty environment hides the registered functions.
    EXPECT_EQ(Eval("load('return Random', 'env', 't', {})() == nil and 1 or 0"), "1");
}

TEST_F(ScriptFrameTest, ErrorsCarryATraceback) {
    std::string error;
    EXPECT_FALSE(RunScriptText(L, "local function f() error('deep') end f()", "=tb", &error));
    EXPECT_NE(error.find("deep"), std::string::npos);
    EXPECT_NE(error.find("stack traceback"), std::string::npos);
}

TEST_F(ScriptFrameTest, ErrorOutsideAProtectedCallIsFatal) {
    // The death test runs the block in a child process. lua_error with no protected call goes to
    // the state's panic handling, which must print the message and the fatal line and exit with
    // code 1.
    EXPECT_EXIT(
        {
            lua_pushliteral(L, "unprotected");
            lua_error(L);
        },
        ::testing::ExitedWithCode(1), "unprotected(.|\n)*Error: src/lua/luastate \\([0-9]+\\): Unexpected error");
}

TEST(ScriptNames, TablesAndReverseLookups) {
    // Lookups by name ignore case, as "wis", "LockPick" and "DRUNK" show. An index out of range
    // gives nullptr, and an unknown or null name gives -1.
    EXPECT_STREQ(GetStatName(0), "STR");
    EXPECT_STREQ(GetStatName(kStatCount - 1), "CHA");
    EXPECT_STREQ(GetSkillName(kSkillCount - 1), "convince");
    EXPECT_STREQ(GetResistanceName(4), "disease");
    EXPECT_STREQ(GetAffectName(0), "poisonned");
    EXPECT_STREQ(GetAffectName(kAffectCount - 1), "slowreflexes");
    EXPECT_STREQ(GetModifierName(8), "tohit");
    EXPECT_STREQ(GetTargetKindName(3), "obj");
    EXPECT_EQ(GetSkillName(kSkillCount), nullptr);
    EXPECT_EQ(GetStatName(-1), nullptr);
    EXPECT_EQ(FindStatIndex("wis"), 4);
    EXPECT_EQ(FindSkillIndex("LockPick"), 10);
    EXPECT_EQ(FindResistanceIndex("Cold"), 2);
    EXPECT_EQ(FindAffectIndex("DRUNK"), 5);
    EXPECT_EQ(FindModifierIndex("Moves"), 7);
    EXPECT_EQ(FindTargetKindIndex("LOC"), 2);
    EXPECT_EQ(FindSkillIndex("flying"), -1);
    EXPECT_EQ(FindStatIndex(nullptr), -1);
}

}  // namespace
