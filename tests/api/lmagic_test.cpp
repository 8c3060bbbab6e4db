// Reading potions and spells from a script: their records' words, the
// ingredient mask by the low five bits of n, and the one name function and
// one description function that answer for either kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "items/potion.h"
#include "items/spell.h"
#include "magic_records.h"
#include "script_world.h"

namespace {

// Two spells and three potions are bound to script globals s0, s1 and p0 to p2 in record order,
// and an object in "thing" gives the tests a value of another kind.
class MagicFunctionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // The magic script chunk goes into index 21 of the fake chunk table before any spell or
        // potion object is made.
        world_fakes::Chunks()[21] = magic_records::kMagicChunk;
        SpellRecord bolt = magic_records::SpellOf("Bolt", kSpellCharacterTarget, 6, 12, 9);
        // Only Bolt is marked hostile, so IsSpellHostile answers 1 for s1 and nil for s0, whose
        // Calm keeps the default.
        bolt.fixed[kSpellHostile] = 1;
        WriteSpells({magic_records::SpellOf("Calm", kSpellNoTarget), bolt});
        // Tonic's mask 0x2 has only bit 1 set, Elixir's 0 has none, and Bane's INT32_MIN has only
        // bit 31: the bits the ingredient cases probe.
        PotionRecord tonic = magic_records::PotionOf("Tonic", 0x2);
        tonic.fixed[kPotionAddiction] = 7;
        WritePotions({magic_records::PotionOf("Elixir", 0), tonic, magic_records::PotionOf("Bane", INT32_MIN)});
        // Ids 0 and 1 are the positions WriteSpells gave the records, so s0 is Calm and s1 is
        // Bolt.
        for (int32_t id = 0; id < 2; ++id) {
            auto* spell = new Spell(L(), game_->Scripts(), id);
            Items().AddSpell(spell);
            SetGlobal(("s" + std::to_string(id)).c_str(), spell);
        }
        for (int32_t id = 0; id < 3; ++id) {
            auto* potion = new Potion(L(), game_->Scripts(), id);
            Items().AddPotion(potion);
            SetGlobal(("p" + std::to_string(id)).c_str(), potion);
        }
        SetGlobal("thing", NewObject(0));
    }
    void WriteSpells(const std::vector<SpellRecord>& spells) {
        RecordDatabaseWriter writer;
        // Each record is stored with the text "<name> described", which the description functions
        // return, e.g. "Tonic described" for p1.
        for (const SpellRecord& spell : spells)
            ASSERT_TRUE(writer.Add(SpellRecordBytes(spell), TextBytes(spell.name + " described")));
        Write(writer, "spells");
    }
    void WritePotions(const std::vector<PotionRecord>& potions) {
        RecordDatabaseWriter writer;
        for (const PotionRecord& potion : potions)
            ASSERT_TRUE(writer.Add(PotionRecordBytes(potion), TextBytes(potion.name + " described")));
        // Both file names go into written_ before WriteShared writes the index and the data file
        // side by side under directory_.
        for (const char* suffix : {".idx", ".dat"}) written_.push_back(std::string("potions") + suffix);
        ASSERT_TRUE(writer.WriteShared((directory_ + "potions.idx").c_str(), (directory_ + "potions.dat").c_str()));
    }
    // The value of `expression` as text, or "error: " and the message.
    std::string Eval(const std::string& expression) {
        std::string error;
        // The "result = " prefix makes the expression a statement; a failed argument check comes
        // back as the error text instead of a value.
        if (!RunScriptText(L(), "result = " + expression, "=case", &error)) return "error: " + error;
        lua_getglobal(L(), "result");
        // luaL_tolstring pushes a converted copy, so its text is copied into the std::string
        // before lua_settop(0) clears the stack; a number reads like "1", a missing value "nil".
        const std::string value = lua_isnil(L(), -1) ? "nil" : luaL_tolstring(L(), -1, nullptr);
        lua_settop(L(), 0);
        return value;
    }
};

struct Case {
    const char* expression;
    const char* expected;  // its value, or a part of the error message
};

TEST_F(MagicFunctionsTest, FunctionsAnswerTheRecordsWords) {
    // The ingredient number is taken by its low five bits: 33 & 31 = 1 hits Tonic's bit 1, 32 & 31
    // = 0 finds nothing, and -1 & 31 = 31 hits Bane's bit 31. Answers that hold read "1", the
    // others "nil".
    const Case cases[] = {
        {"GetPotionID(p1)", "1"},
        {"GetPotionAddiction(p1)", "7"},
        {"GetPotionAddiction(p0)", "0"},
        {"DoesPotionUseIngredient(p1, 1)", "1"},
        {"DoesPotionUseIngredient(p1, 33)", "1"},
        {"DoesPotionUseIngredient(p1, 0)", "nil"},
        {"DoesPotionUseIngredient(p1, 32)", "nil"},
        {"DoesPotionUseIngredient(p2, 31)", "1"},
        {"DoesPotionUseIngredient(p2, -1)", "1"},
        {"DoesPotionUseIngredient(p2, 30)", "nil"},
        {"GetSpellID(s1)", "1"},
        {"GetSpellEffort(s1)", "9"},
        {"GetSpellTime(s1)", "12"},
        {"GetSpellTarget(s1)", "1"},
        {"GetSpellTarget(s0)", "0"},
        {"IsSpellHostile(s1)", "1"},
        {"IsSpellHostile(s0)", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// Either kind's name and description come from the template itself.
TEST_F(MagicFunctionsTest, OneNameAndOneDescriptionFunctionServeBothKinds) {
    const Case cases[] = {
        {"GetPotionName(p0)", "Elixir"},       {"GetSpellName(s1)", "Bolt"},
        {"GetPotionName(s1)", "Bolt"},         {"GetSpellName(p0)", "Elixir"},
        {"GetPotionDesc(p1)", "Tonic described"}, {"GetSpellDesc(s0)", "Calm described"},
        {"GetPotionDesc(s0)", "Calm described"},  {"GetSpellDesc(p1)", "Tonic described"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // Beyond giving matching values, both global names must hold the same C function:
    // lua_tocfunction of GetSpellName at -1 equals that of GetPotionName at -2.
    lua_getglobal(L(), "GetPotionName");
    lua_getglobal(L(), "GetSpellName");
    EXPECT_EQ(lua_tocfunction(L(), -1), lua_tocfunction(L(), -2));
    lua_settop(L(), 0);
}

TEST_F(MagicFunctionsTest, OtherKindsAreScriptErrors) {
    // Potions, spells and other objects all reach scripts as tables, so a wrong kind reports "got
    // table". Only the name and description functions accept both kinds and name both in the
    // message.
    const Case cases[] = {
        {"GetPotionName(thing)", "bad argument #1 to 'GetPotionName' (potion or spell expected, got table)"},
        {"GetSpellDesc(nil)", "bad argument #1 to 'GetSpellDesc' (potion or spell expected, got nil)"},
        {"GetPotionAddiction(s0)", "bad argument #1 to 'GetPotionAddiction' (potion expected, got table)"},
        {"GetSpellEffort(p0)", "bad argument #1 to 'GetSpellEffort' (spell expected, got table)"},
        {"DoesPotionUseIngredient(p1, {})", "bad argument #2 to 'DoesPotionUseIngredient' (number expected"},
    };
    for (const Case& c : cases) {
        const std::string value = Eval(c.expression);
        // A partial match ignores the "error: " prefix and the chunk position, and lets the last
        // case stop before the type it got.
        EXPECT_NE(value.find(c.expected), std::string::npos) << c.expression << " gave " << value;
    }
}

TEST_F(MagicFunctionsTest, CachingTriggersReadsTheHooksTheTableHasNow) {
    // These are the engine objects the fixture added first, which s0 and p0 name.
    Spell& spell = *static_cast<Spell*>(Items().Spells().At(0));
    Potion& potion = *static_cast<Potion*>(Items().Potions().At(0));
    // Caching with both hooks cleared leaves both flags off. Assigning functions and caching again
    // turns them on, so each cache call reads the table's fields as they are at that moment.
    Run("s0.oncast = nil p0.ongulp = nil SpellCacheLuaTriggers(s0) PotionCacheLuaTriggers(p0)");
    EXPECT_FALSE(spell.HasTrigger(kSpellOnCast));
    EXPECT_FALSE(potion.HasTrigger(kPotionOnGulp));
    Run("s0.oncast = function() end p0.ongulp = function() end SpellCacheLuaTriggers(s0) PotionCacheLuaTriggers(p0)");
    EXPECT_TRUE(spell.HasTrigger(kSpellOnCast));
    EXPECT_TRUE(potion.HasTrigger(kPotionOnGulp));
}

}  // namespace
