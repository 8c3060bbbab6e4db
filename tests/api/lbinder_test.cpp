// The engine's kinds of bound script functions: characters and objects read
// from their tables and pushed back as them, locations of the current map,
// and the running game, which a script without a game does not have.
#include <gtest/gtest.h>

#include <string>

#include "api/lentity.h"
#include "chars/char.h"
#include "items/object.h"
#include "map/location.h"
#include "script/luastate.h"
#include "script_world.h"

namespace {

using script_world::kWellX;
using script_world::kWellY;

// Four plain functions for binding: each hands back what it was given, or null. With them the
// tests can see whether the binder pushes a pointer back as the very table it came from, and a
// null pointer as nil.
Character* Itself(Character& character) { return &character; }
Object* SameObject(Object* object) { return object; }
Object* NoObject() { return nullptr; }
Character* NoCharacter() { return nullptr; }

// The seven entries end with the null pair that luaL_setfuncs stops at. Template, PartyFlag and
// DistanceTo bind members of Object, Character and Location straight, so their first script
// argument is checked as that kind.
const luaL_Reg kEngineKindFunctions[] = {
    {"Itself", ScriptFunction<Itself>},
    {"SameObject", ScriptFunction<SameObject>},
    {"NoObject", ScriptFunction<NoObject>},
    {"NoCharacter", ScriptFunction<NoCharacter>},
    {"Template", ScriptFunction<&Object::template_id>},
    {"PartyFlag", ScriptFunction<&Character::party_flag, Character*>},
    {"DistanceTo", ScriptFunction<&Location::GetDistance>},
    {nullptr, nullptr},
};

class EngineKindsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // Pushes the global table, adds each entry to it with no upvalues, and pops it, leaving
        // the stack as it was.
        lua_pushglobaltable(L());
        luaL_setfuncs(L(), kEngineKindFunctions, 0);
        lua_pop(L(), 1);
        // The character and the object of template 4 become the globals person and thing, the
        // arguments every test below passes.
        character_ = NewCharacter(0);
        SetGlobal("person", character_);
        object_ = new Object(L(), Items(), 4);
        SetGlobal("thing", object_);
    }

    Character* character_ = nullptr;
    Object* object_ = nullptr;
};

TEST_F(EngineKindsTest, EngineObjectsGoBackAsTheirOwnTables) {
    // rawequal compares the tables without metamethods, and `and 1 or 0` turns the booleans into
    // numbers, which Global reads as text.
    Run("same_person = rawequal(Itself(person), person) and 1 or 0\n"
        "same_thing = rawequal(SameObject(thing), thing) and 1 or 0\n"
        "no_thing = NoObject() no_person = NoCharacter()\n"
        "template = Template(thing) in_party = PartyFlag(person)");
    EXPECT_EQ(Global("same_person"), "1");
    EXPECT_EQ(Global("same_thing"), "1");
    EXPECT_EQ(Global("no_thing"), "nil");
    EXPECT_EQ(Global("no_person"), "nil");
    EXPECT_EQ(Global("template"), "4");
    EXPECT_EQ(Global("in_party"), "nil");
}

TEST_F(EngineKindsTest, LocationsAreThoseOfTheCurrentMap) {
    Run("here = DistanceTo('WELL', " + std::to_string(kWellX) + ", " + std::to_string(kWellY) + ")");
    // DistanceTo gives 0 on the location's own square of the current map.
    EXPECT_EQ(Global("here"), "0");
    Run("away = DistanceTo('WELL', " + std::to_string(kWellX + 3) + ", " + std::to_string(kWellY) + ")");
    // Three squares east of the well: 3 × 5 = 15.
    EXPECT_EQ(Global("away"), "15") << "three straight steps of 5";
}

TEST_F(EngineKindsTest, ArgumentsOfAnotherKindAreScriptErrors) {
    struct Case {
        const char* call;
        const char* message;
    };
    // Each message is searched for anywhere in the error, so the text around it does not matter.
    const Case cases[] = {
        {"Itself(thing)", "bad argument #1 to 'Itself' (character expected, got table)"},
        {"Itself()", "bad argument #1 to 'Itself' (character expected, got no value)"},
        {"PartyFlag(thing)", "bad argument #1 to 'PartyFlag' (character expected, got table)"},
        {"SameObject(person)", "bad argument #1 to 'SameObject' (object expected, got table)"},
        {"Template(nil)", "bad argument #1 to 'Template' (object expected, got nil)"},
        {"DistanceTo('GATE', 1, 1)", "bad argument #1 to 'DistanceTo' (no such location on the current map)"},
        {"DistanceTo('WELL', 1)", "bad argument #3 to 'DistanceTo' (number expected, got no value)"},
    };
    for (const Case& c : cases) {
        const std::string error = RunFailing(c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << "\n" << error;
    }
}

// A state opened outside a game: the functions that need the running game
// fail as script errors before they read anything.
TEST(EngineKindsWithoutAGame, TheRunningGameIsAScriptErrorWhenNoneRuns) {
    // A bare state with the extensions registered but no game current, so the functions that need
    // one can only fail.
    lua_State* L = OpenScriptState();
    ASSERT_NE(L, nullptr);
    RegisterLuaExtensions(L);
    for (const char* call : {"GetNumInParty()", "SetMap('TOWN')"}) {
        std::string error;
        EXPECT_FALSE(RunScriptText(L, call, "=case", &error)) << call;
        EXPECT_NE(error.find("no game is running"), std::string::npos) << call << "\n" << error;
    }
    CloseScriptState(L);
}

// The error names the function as the script called it, written out or
// bound, and under another name too.
TEST(EngineKindsWithoutAGame, TheErrorNamesTheFunctionThatNeededTheGame) {
    lua_State* L = OpenScriptState();
    ASSERT_NE(L, nullptr);
    RegisterLuaExtensions(L);
    struct Case {
        const char* call;
        const char* message;
    };
    // The third case calls GetNumInParty through a local; the error carries 'count', the name used
    // at the call.
    const Case cases[] = {
        {"GetNumInParty()", "'GetNumInParty': no game is running"},
        {"SetMap('TOWN')", "'SetMap': no game is running"},
        {"local count = GetNumInParty; count()", "'count': no game is running"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(RunScriptText(L, c.call, "=case", &error)) << c.call;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << "\n" << error;
    }
    CloseScriptState(L);
}

}  // namespace
