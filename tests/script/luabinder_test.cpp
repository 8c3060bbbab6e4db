/*
 * Tests the script binder. Free and member functions are bound with ScriptFunction, listed in a
 * luaL_Reg table, set as globals and called from Lua text. Arguments are read and results pushed
 * by the C++ parameter and result types, with Arg specialisations added here for an engine object
 * reached by handle and for a context that takes no argument. Handles are light userdata pointers
 * that ScopedHandle makes live with a kind for the length of a test; Run reports the global result
 * as text and ExpectCases checks many scripts at once.
 */
#include "script/luabinder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/luastate.h"

namespace {

// An engine-like object that scripts reach through a handle, and a context
// that the binder hands in without reading an argument.
struct Counter {
    int32_t total = 0;
    void Add(int32_t n) { total += n; }
    // noexcept is part of a function's type: the binder takes those too.
    int32_t value() const noexcept { return total; }
};

struct Context {
    std::vector<std::string> log;
};
Context g_context;

}  // namespace

// Reads the argument as a live engine-object handle and hands in the object it points to, so a
// Counter member runs on the handle's target.
template <>
struct Arg<Counter&> {
    static Counter& Get(lua_State* L, int index) {
        return *static_cast<Counter*>(Arg<LiveHandle<HandleKind::kEngineObject>>::Get(L, index).pointer);
    }
};
template <>
struct Arg<Context&> {
    // Width zero: Get reads no script argument, so Note's text is the script's first argument and
    // its number the second, as the errors below show.
    static constexpr int kWidth = 0;
    static Context& Get(lua_State*, int) { return g_context; }
};

namespace {

// Adds in 64 bits and wraps to 32, so 2147483647 + 1 answers -2147483648.
int32_t Sum(int32_t a, int32_t b) { return WrapInt32(static_cast<int64_t>(a) + b); }
// Read and pushed as 32 bits: -1 comes back as -1 and 2^32 + 7 as 7.
uint32_t Bits(uint32_t bits) { return bits; }
// As value(), a function type with noexcept.
bool Not(bool flag) noexcept { return !flag; }
std::string Greet(const char* name) { return std::string("hello ") + name; }
int32_t Length(std::string text) { return static_cast<int32_t>(text.size()); }
// A null result reaches the script as nil.
const char* NameOrNothing(int32_t n) { return n ? "named" : nullptr; }
uint32_t CodeOf(FourCharCode code) { return code.id; }
// Bound below with FourCharCode as its argument kind, so 'ab' is read as a code, 0x61620000,
// before Id sees it; the first character fills the high byte and missing ones leave zeros.
uint32_t Id(uint32_t id) { return id; }
void Note(Context& context, const char* text, int32_t n) { context.log.push_back(text + std::to_string(n)); }
LiveHandle<HandleKind::kPath> SameHandle(LiveHandle<HandleKind::kPath> handle) { return handle; }

// As a family's table lists its functions.
const luaL_Reg kBound[] = {
    {"Sum", ScriptFunction<Sum>},
    {"Bits", ScriptFunction<Bits>},
    {"Not", ScriptFunction<Not>},
    {"Greet", ScriptFunction<Greet>},
    {"Length", ScriptFunction<Length>},
    {"NameOrNothing", ScriptFunction<NameOrNothing>},
    {"CodeOf", ScriptFunction<CodeOf>},
    {"CodeAsId", ScriptFunction<Id, FourCharCode>},
    {"Note", ScriptFunction<Note>},
    {"SameHandle", ScriptFunction<SameHandle>},
    {"Add", ScriptFunction<&Counter::Add>},
    {"Value", ScriptFunction<&Counter::value>},
    {nullptr, nullptr},
};

class ScriptBinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = OpenScriptState();
        ASSERT_NE(L, nullptr);
        g_context.log.clear();
        lua_pushglobaltable(L);
        luaL_setfuncs(L, kBound, 0);
        lua_pop(L, 1);
        // Scripts reach counter_ and path_ as light userdata globals, which the binder accepts
        // only while a ScopedHandle has them live with the right kind.
        lua_pushlightuserdata(L, &counter_);
        lua_setglobal(L, "counter");
        lua_pushlightuserdata(L, &path_);
        lua_setglobal(L, "path");
    }
    void TearDown() override { CloseScriptState(L); }

    // Runs `text`; answers the global `result` as text ("nil", an integer, a
    // string in quotes, "handle", "table"), or "error: " and the message.
    std::string Run(const std::string& text) {
        std::string error;
        if (!RunScriptText(L, text, "=case", &error)) return "error: " + error;
        lua_getglobal(L, "result");
        std::string value;
        if (lua_isnil(L, -1))
            value = "nil";
        else if (lua_isinteger(L, -1))
            value = std::to_string(lua_tointeger(L, -1));
        else if (lua_type(L, -1) == LUA_TSTRING)
            value = "'" + std::string(lua_tostring(L, -1)) + "'";
        else if (lua_islightuserdata(L, -1))
            value = lua_touserdata(L, -1) == &path_ ? "path" : "other handle";
        else
            value = luaL_typename(L, -1);
        // Empties the stack so that each Run starts with nothing left by the last.
        lua_settop(L, 0);
        return value;
    }

    lua_State* L = nullptr;
    Counter counter_;
    // Only its address matters, as the kPath handle.
    int path_ = 0;
};

struct Case {
    std::string script;
    std::string expected;  // the result exactly, or "error: " and a part of the message
};

void ExpectCases(const std::vector<Case>& cases, const std::function<std::string(const std::string&)>& run) {
    for (const Case& c : cases) {
        const std::string got = run(c.script);
        const std::string& expected = c.expected;
        // An expected error is matched by its prefix and by containing the text after the seven
        // characters of "error: ".
        if (expected.rfind("error: ", 0) == 0) {
            EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.script << " -> " << got;
            EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << c.script << " -> " << got;
        } else {
            EXPECT_EQ(got, expected) << c.script;
        }
    }
}

// Numbers are read from strings too and fractions are dropped, so Sum('12', 2.9) is 14. A bool
// reads nil, false and 0 as false, and answers true as 1 and false as nil.
TEST_F(ScriptBinderTest, ArgumentsAreReadAndResultsPushedByKind) {
    // Makes &path_ live as a kPath handle until the test ends.
    ScopedHandle live(&path_, HandleKind::kPath);
    ExpectCases(
        {
            {"result = Sum(2, 3)", "5"},
            {"result = Sum('12', 2.9)", "14"},
            {"result = Sum(2147483647, 1)", "-2147483648"},
            {"result = Bits(-1)", "-1"},
            {"result = Bits(2^32 + 7)", "7"},
            {"result = Not(nil)", "1"},
            {"result = Not(0)", "1"},
            {"result = Not(false)", "1"},
            {"result = Not(3)", "nil"},
            {"result = Not(true)", "nil"},
            {"result = Greet('you')", "'hello you'"},
            {"result = Greet(42)", "'hello 42'"},
            {"result = Length('four')", "4"},
            {"result = NameOrNothing(1)", "'named'"},
            {"result = NameOrNothing(0)", "nil"},
            {"result = CodeOf('abcd')", std::to_string(0x61626364)},
            {"result = CodeOf('\\255')", std::to_string(static_cast<int32_t>(0xFF000000u))},
            {"result = CodeAsId('ab')", std::to_string(0x61620000)},
            {"result = SameHandle(path)", "path"},
        },
        [this](const std::string& text) { return Run(text); });
}

TEST_F(ScriptBinderTest, MembersTakeTheirObjectFirst) {
    ScopedHandle live(&counter_, HandleKind::kEngineObject);
    // Each member is bound with its object as the first argument, so Add(counter, '2') adds 2 to
    // counter_.
    EXPECT_EQ(Run("Add(counter, 5) Add(counter, '2') result = Value(counter)"), "7");
    EXPECT_EQ(counter_.total, 7);
    EXPECT_EQ(Run("result = select('#', Add(counter, 1))"), "0") << "a void function answers nothing";
}

// A kind that reads nothing leaves the script's first argument to the next.
TEST_F(ScriptBinderTest, AKindOfWidthZeroTakesNoArgument) {
    EXPECT_EQ(Run("Note('a', 1) Note('b', '2') result = select('#', Note('c', 3))"), "0");
    EXPECT_EQ(g_context.log, (std::vector<std::string>{"a1", "b2", "c3"}));
    ExpectCases(
        {
            {"Note(1)", "error: bad argument #2 to 'Note' (number expected, got no value)"},
            {"Note({}, 1)", "error: bad argument #1 to 'Note' (string expected, got table)"},
        },
        [this](const std::string& text) { return Run(text); });
    EXPECT_EQ(g_context.log.size(), 3u) << "a failed call changes nothing";
}

TEST_F(ScriptBinderTest, TheFirstBadArgumentIsReportedWithTheFunctionsName) {
    // counter_ is not made live in this test and path is not an engine object, so both handle
    // checks fail.
    ScopedHandle live(&path_, HandleKind::kPath);
    ExpectCases(
        {
            {"Sum('x', {})", "error: bad argument #1 to 'Sum' (number expected, got string)"},
            {"Sum(1)", "error: bad argument #2 to 'Sum' (number expected, got no value)"},
            {"Sum(1, 0/0)", "error: bad argument #2 to 'Sum' (number has no integer representation)"},
            {"Not('yes')", "error: bad argument #1 to 'Not' (number expected, got string)"},
            {"Greet(nil)", "error: bad argument #1 to 'Greet' (string expected, got nil)"},
            {"CodeOf({})", "error: bad argument #1 to 'CodeOf' (string expected, got table)"},
            {"SameHandle(1)", "error: bad argument #1 to 'SameHandle' (handle expected, got number)"},
            {"SameHandle(counter)", "error: bad argument #1 to 'SameHandle' (handle is not live or of another kind)"},
            {"Add(path, 1)", "error: bad argument #1 to 'Add' (handle is not live or of another kind)"},
        },
        [this](const std::string& text) { return Run(text); });
    // Add failed before it ran, so counter_ keeps its 0.
    EXPECT_EQ(counter_.total, 0);
}

}  // namespace
