// Reading and changing a character from a script: the getters against the
// engine's own values, the fill-in tables keyed by the name tables, the
// index arguments and their errors, experience, hands, money, affects and
// visual effects, and the handles GetPartyMember, GetCharItemByID and
// CreateCharacter answer, accepted back while their objects live.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/derived.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "items/objrec.h"
#include "maf/maf.h"
#include "script/luanames.h"
#include "script_world.h"

namespace {

using script_world::kMiscClassForTests;

// Statistic i rolls 30 + 7i, skill i is 3i + 1 and resistance k is 10 + k:
// no two of a kind alike, so a value read under the wrong name shows.
CharacterRecord Distinct(const std::string& name) {
    // Each statistic, skill and resistance gets its own value so that a getter reading the wrong
    // slot gives a wrong number; the fixed words below are the literals that
    // GettersAnswerTheEnginesValues expects.
    CharacterRecord record = world_records::Person(name);
    for (int32_t i = 0; i < kCharStatCount; ++i) record.stats[static_cast<size_t>(i)] = {0, 0, 30 + 7 * i};
    for (int32_t i = 0; i < kCharSkillCount; ++i) record.skills[static_cast<size_t>(i)] = {0, 0, 3 * i + 1};
    for (int32_t k = 0; k < kCharResistanceCount; ++k) record.fixed[kCharResistance0 + k] = 10 + k;
    record.fixed[kCharSex] = 1;
    record.fixed[kCharAge] = 33;
    record.fixed[kCharGuild] = 4;
    record.fixed[kCharRace] = 2;
    record.fixed[kCharExhaustion] = 5;
    record.fixed[kCharMaxExhaustion] = 50;
    // Experience starts at 4, so the later CharSubXP(ada, 10) has more to take than there is and
    // lands on 0.
    record.fixed[kCharExperience] = 4;
    // Hit points start at 17, below the maximum of 20 that GetCharMaxHP answers, which leaves room
    // for the wound and heal steps of the experience test.
    record.fixed[kCharHitPoints] = 17;
    record.names.gender = "she";
    return record;
}

// Ada is built from the distinct record 0 and stands on (3, 4). Bo is built from plain record 1
// and stands on (6, 4). Both are published to scripts as the globals ada and bo.
class CharacterStateTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // The order of the records sets the ids: GetCharID answers 0 for Ada and 1 for Bo.
        WriteCharacters({Distinct("Ada"), world_records::Person("Bo")});
        // The same templates as the world's, and the coins.
        std::vector<ObjectRecord> objects;
        for (int32_t i = 0; i < 10; ++i)
            objects.push_back(world_records::Template(kMiscClassForTests, "thing" + std::to_string(i)));
        // Only template 8 is equippable, so CreateObject(8, ...) gives a thing that can be put on
        // and template 3 gives one that cannot.
        objects[8].fixed[kObjFlags] = kObjEquippable;
        WriteObjects(objects);
        ada_ = NewCharacter(0);
        // GetCharX and GetCharY are expected to answer exactly these coordinates.
        ada_->BeamTo(3, 4);
        bo_ = NewCharacter(1);
        bo_->BeamTo(6, 4);
        SetGlobal("ada", ada_);
        SetGlobal("bo", bo_);
    }
    // A global number of the script, read back.
    int64_t Number(const std::string& expression) {
        // Assigning to a global lets any expression, including a call with side effects, be read
        // back by name.
        Run("value = " + expression);
        lua_getglobal(L(), "value");
        // A non-integer is recorded as a failure but not stopped on; lua_tointeger then yields 0,
        // so the caller's comparison fails as well.
        EXPECT_TRUE(lua_isinteger(L(), -1)) << expression;
        const int64_t value = lua_tointeger(L(), -1);
        // Popping keeps the Lua stack level across the many calls made in loops.
        lua_pop(L(), 1);
        return value;
    }
    // Field `key` of the global table `name`.
    int64_t Field(const char* name, const char* key) {
        lua_getglobal(L(), name);
        lua_getfield(L(), -1, key);
        EXPECT_TRUE(lua_isinteger(L(), -1)) << name << "." << key;
        const int64_t value = lua_tointeger(L(), -1);
        // Both the table and the field were pushed, so both are popped.
        lua_pop(L(), 2);
        return value;
    }

    Character* ada_ = nullptr;
    Character* bo_ = nullptr;
};

// Stored fields are compared with the literals of Distinct. Derived values such as weight
// allowance, bonuses and armour class are compared with the engine's own functions on the same
// character, so the test does not depend on their formulas.
TEST_F(CharacterStateTest, GettersAnswerTheEnginesValues) {
    const Character& c = *ada_;
    struct Case {
        const char* expression;
        int64_t expected;
    };
    const Case cases[] = {
        {"GetCharID(ada)", 0},
        {"GetCharID(bo)", 1},
        {"GetCharSex(ada)", 1},
        {"GetCharAge(ada)", 33},
        {"GetCharGuild(ada)", 4},
        {"GetCharRace(ada)", 2},
        {"GetCharHands(ada)", 2},
        {"GetCharXP(ada)", 4},
        {"GetCharHP(ada)", 17},
        {"GetCharMaxHP(ada)", 20},
        {"GetCharExhaustion(ada)", 5},
        {"GetCharMaxExhaustion(ada)", 50},
        {"GetCharWeightAllowance(ada)", c.GetWeightAllowance()},
        {"GetCharCarriedWeight(ada)", c.GetCarriedWeight()},
        {"GetCharExhaustionMod(ada)", c.GetExhaustionMod()},
        {"GetCharEncumbranceMod(ada)", c.GetEncumbranceMod()},
        {"GetCharOB(ada)", OffensiveBonus(c)},
        {"GetCharDB(ada)", DefensiveBonus(c)},
        {"GetCharAC(ada)", ArmourClass(c)},
        {"GetCharSB(ada, bo)", SpellBonus(c, 1)},
        {"GetCharSB(ada)", SpellBonus(c, 0)},
        {"GetCharSpeed(ada)", c.speed()},
        {"GetCharMap(ada)", static_cast<int32_t>(Town())},
        {"GetCharX(ada)", 3},
        {"GetCharY(ada)", 4},
        {"GetCharNumItems(ada)", 0},
        {"GetCharNumSpells(ada)", 0},
        {"GetCharNumAffects(ada)", 0},
        {"GetCharNumForeEffects(ada)", 0},
        {"GetCharNumBackEffects(ada)", 0},
    };
    // Every expression runs as a separate chunk through Number, and the message names the
    // expression that failed.
    for (const Case& each : cases) EXPECT_EQ(Number(each.expression), each.expected) << each.expression;
    // Names are strings, which Number rejects, so they are read straight off the stack.
    Run("name, gender = GetCharName(ada), GetCharGender(ada)");
    lua_getglobal(L(), "name");
    lua_getglobal(L(), "gender");
    EXPECT_STREQ(lua_tostring(L(), -2), "Ada");
    EXPECT_STREQ(lua_tostring(L(), -1), "she");
    lua_pop(L(), 2);
    // On a fresh character these three calls give nil, and Global reports nil as the text "nil".
    Run("attacker, moves, busy = GetCharLastAttacker(ada), GetCharScheduledMoves(ada), HasCharScheduledActions(ada)");
    EXPECT_EQ(Global("attacker"), "nil");
    EXPECT_EQ(Global("moves"), "nil");
    EXPECT_EQ(Global("busy"), "nil");
}

// Each fill-in table holds every name of its name table, with the value the
// single getter answers for that index, which is the engine's.
TEST_F(CharacterStateTest, FillInTablesAreKeyedByTheNameTables) {
    // The script hands each fill-in function an empty table, which the function fills in place.
    Run("stats, bonuses, skills, resistances = {}, {}, {}, {}\n"
        "GetCharStats(ada, stats) GetCharStatBonuses(ada, bonuses)\n"
        "GetCharSkills(ada, skills) GetCharResistances(ada, resistances)");
    struct Table {
        const char* global;
        const char* getter;
        int32_t count;
        // The lambdas below capture nothing, so they convert to these plain function pointers.
        const char* (*name)(int32_t);
        int32_t (*engine)(const Character&, int32_t);
    };
    const Table tables[] = {
        {"stats", "GetCharStat", kStatCount, GetStatName,
         [](const Character& c, int32_t i) { return c.GetStat(i); }},
        {"bonuses", "GetCharStatBonus", kStatCount, GetStatName,
         [](const Character& c, int32_t i) { return c.GetStatBonus(i); }},
        {"skills", "GetCharSkill", kSkillCount, GetSkillName,
         [](const Character& c, int32_t i) { return c.skill(i); }},
        {"resistances", "GetCharResistance", kResistanceCount, GetResistanceName,
         [](const Character& c, int32_t i) { return c.resistance(i); }},
    };
    // Each index is checked twice: by the field named after it in the filled table and by the
    // single getter. Both must equal the engine's value.
    for (const Table& table : tables) {
        for (int32_t i = 0; i < table.count; ++i) {
            const std::string single = std::string(table.getter) + "(ada, " + std::to_string(i) + ")";
            EXPECT_EQ(Field(table.global, table.name(i)), table.engine(*ada_, i)) << table.global << " " << i;
            EXPECT_EQ(Number(single), table.engine(*ada_, i)) << single;
        }
    }
    // These are worked values from Distinct. STR at index 0 is 30 + 0 = 30. CHA is 65 = 30 + 7·5,
    // so it sits at index 5. Unarmed is 3·0 + 1 = 1. Convince is 70 = 3·23 + 1. Physical is 10 +
    // 0. Disease is 10 + 4 = 14.
    EXPECT_EQ(Field("stats", "STR"), 30);
    EXPECT_EQ(Field("stats", "CHA"), 65);
    EXPECT_EQ(Field("skills", "unarmed"), 1);
    EXPECT_EQ(Field("skills", "convince"), 70);
    EXPECT_EQ(Field("resistances", "physical"), 10);
    EXPECT_EQ(Field("resistances", "disease"), 14);
}

TEST_F(CharacterStateTest, IndexArgumentsAreChecked) {
    // One affect exists, so index 0 is valid and index 1 is the first out of range. The table t
    // lets GetCharAffect(ada, 1, t) fail on the index alone.
    Run("CharAddAffect(ada, 5, 10, 1, 0) t = {}");
    struct Case {
        const char* call;
        const char* message;
    };
    // The upward cases use the first value past each range: statistic 6, skill 24, resistance 5
    // and coin kind 3. The downward cases use -1 or -2, because -1 is accepted by GetCharMoney,
    // CharWound and CharAddEffect.
    const Case cases[] = {
        {"GetCharStat(ada, 6)", "bad argument #2 to 'GetCharStat' (no such statistic)"},
        {"GetCharStat(ada, -1)", "(no such statistic)"},
        {"GetCharStatBonus(ada, 6)", "bad argument #2 to 'GetCharStatBonus' (no such statistic)"},
        {"GetCharSkill(ada, 24)", "bad argument #2 to 'GetCharSkill' (no such skill)"},
        {"GetCharResistance(ada, 5)", "bad argument #2 to 'GetCharResistance' (no such resistance)"},
        {"GetCharMoney(ada, 3)", "bad argument #2 to 'GetCharMoney' (no such coin kind)"},
        {"GetCharMoney(ada, -2)", "(no such coin kind)"},
        {"CharAddMoney(ada, 3, 1)", "bad argument #2 to 'CharAddMoney' (no such coin kind)"},
        {"CharSubMoney(ada, -1, 1)", "bad argument #2 to 'CharSubMoney' (no such coin kind)"},
        {"GetCharItem(ada, 0)", "bad argument #2 to 'GetCharItem' (no such carried object)"},
        {"GetCharSpell(ada, 0)", "bad argument #2 to 'GetCharSpell' (no such known spell)"},
        {"GetCharAffect(ada, 1, t)", "bad argument #2 to 'GetCharAffect' (no such affect)"},
        {"GetCharAffectType(ada, -1)", "bad argument #2 to 'GetCharAffectType' (no such affect)"},
        {"GetCharAffectP1(ada, 1)", "(no such affect)"},
        {"GetCharAffectP2(ada, 1)", "(no such affect)"},
        {"GetCharAffectDuration(ada, 1)", "(no such affect)"},
        {"GetCharAffect(ada, 0)", "bad argument #3 to 'GetCharAffect' (table expected, got no value)"},
        {"GetCharStats(ada)", "bad argument #2 to 'GetCharStats' (table expected, got no value)"},
        {"GetCharSkills(ada, 'skills')", "(table expected, got string)"},
        {"CharWound(ada, 3, 5)", "bad argument #3 to 'CharWound' (no such damage kind)"},
        {"CharWound(ada, 3, -2)", "(no such damage kind)"},
        {"CharAddEffect(ada, 99, -1)", "bad argument #2 to 'CharAddEffect' (no such visual effect)"},
        {"CharRemoveEffect(ada, -1, -5)", "bad argument #3 to 'CharRemoveEffect' (no such visual effect)"},
        {"GetCharStat(nil, 0)", "bad argument #1 to 'GetCharStat' (character expected, got nil)"},
        {"IsCharSpellKnown(ada, bo)", "bad argument #2 to 'IsCharSpellKnown' (spell expected, got table)"},
    };
    for (const Case& c : cases) {
        // Messages are matched as substrings, so some cases check only the bracketed reason.
        const std::string error = RunFailing(c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << "\n" << error;
    }
}

TEST_F(CharacterStateTest, ExperienceHandsHitPointsAndMoneyChange) {
    // Experience is 4, and taking 10 leaves 0.
    EXPECT_EQ(Number("CharSubXP(ada, 10)"), 0);
    EXPECT_EQ(ada_->Word(kCharExperience), 0);
    EXPECT_EQ(Number("CharAddXP(ada, 25)"), 25);
    EXPECT_EQ(Number("CharSubXP(ada, 5)"), 20);
    // After 25 is added and 5 taken, the 20 left drops to 0 when -1 is taken.
    EXPECT_EQ(Number("CharSubXP(ada, -1)"), 0) << "compared unsigned, -1 is more than anyone has";

    // A character starts with 2 hands. Each loss answers the hands left, and the count stays at 0.
    EXPECT_EQ(Number("CharLoseHand(ada)"), 1);
    EXPECT_EQ(Number("CharLoseHand(ada)"), 0);
    EXPECT_EQ(Number("CharLoseHand(ada)"), 0) << "no fewer than none";
    EXPECT_EQ(ada_->hands(), 0);

    // 17 - 5 = 12, because kind -1 meets no resistance. Healing 3 gives 15, and healing 100 stops
    // at the maximum of 20.
    EXPECT_EQ(Number("CharWound(ada, 5, -1)"), 12) << "bleeding: no resistance";
    EXPECT_EQ(Number("CharHeal(ada, 3)"), 15);
    EXPECT_EQ(Number("CharHeal(ada, 100)"), 20);
    Run("CharExhaust(ada, 30)");
    EXPECT_EQ(ada_->Word(kCharExhaustion), 5) << "tiredness is not kept";

    // The answer is the worth of that coin kind after the change. Three kind-1 coins are worth
    // 3·kCoinValues[1]; taking 2 of them leaves one coin's worth.
    EXPECT_EQ(Number("CharAddMoney(ada, 1, 3)"), 3 * kCoinValues[1]);
    EXPECT_EQ(Number("CharAddMoney(ada, 0, 5)"), 5);
    EXPECT_EQ(Number("CharSubMoney(ada, 1, 2)"), kCoinValues[1]);
    EXPECT_EQ(Number("CharSubMoney(ada, 0, 9)"), 5) << "more than it has takes nothing";
    // Kind -1 asks for the total over all kinds: the 5 left in kind 0 plus the one kind-1 coin.
    EXPECT_EQ(Number("GetCharMoney(ada, -1)"), 5 + kCoinValues[1]);
}

// The type names the affect to remove: the first of that type goes, the
// last moving into its place, and a type the character lacks changes
// nothing.
TEST_F(CharacterStateTest, AffectsAreAddedReadAndRemovedByType) {
    // The arguments are type, duration, parameter 1 and parameter 2. Each add answers the new
    // count of affects.
    EXPECT_EQ(Number("CharAddAffect(ada, 5, 30, 258, 7)"), 1);
    EXPECT_EQ(Number("CharAddAffect(ada, 40, 0, 1, 2)"), 2);
    EXPECT_EQ(Number("CharAddAffect(ada, 5, 10, 3, 4)"), 3);
    Run("a = {} GetCharAffect(ada, 0, a)");
    EXPECT_EQ(Field("a", "type"), 5);
    // 258 cut to a byte is 258 - 256 = 2.
    EXPECT_EQ(Field("a", "parameter1"), 2) << "cut to a byte";
    EXPECT_EQ(Field("a", "parameter2"), 7);
    EXPECT_EQ(Field("a", "duration"), 30);
    EXPECT_EQ(Number("GetCharAffectType(ada, 1)"), 40);
    EXPECT_EQ(Number("GetCharAffectP1(ada, 2)"), 3);
    EXPECT_EQ(Number("GetCharAffectP2(ada, 2)"), 4);
    EXPECT_EQ(Number("GetCharAffectDuration(ada, 2)"), 10);

    // Type 5 first appears at index 0. Index 0 goes, and the affect at index 2 (type 5, duration
    // 10) takes its place, leaving 2.
    EXPECT_EQ(Number("CharRemoveAffect(ada, 5)"), 2);
    EXPECT_EQ(Number("GetCharAffectType(ada, 0)"), 5);
    EXPECT_EQ(Number("GetCharAffectDuration(ada, 0)"), 10) << "the last moved into the first's place";
    // No affect has type 6, so the count stays 2. Removing type 40 then leaves 1.
    EXPECT_EQ(Number("CharRemoveAffect(ada, 6)"), 2);
    EXPECT_EQ(Number("CharRemoveAffect(ada, 40)"), 1);
    EXPECT_EQ(ada_->Word(kCharAffectCount), 1);
}

// Long animations, so that no effect ends while the test looks at it.
std::vector<uint8_t> LongAnimation() {
    MultiAnim animation;
    // Each of the 50 frames is 4 by 4 pixels of 3 bytes, all set to 90.
    std::vector<uint8_t> rgb(4 * 4 * 3, 90);
    constexpr int kFrames = 50;
    for (int i = 0; i < kFrames; ++i) animation.AddFrame(rgb.data(), 4, 4, 0, 0, kPixelsRgb, -1, false);
    auto* once = new AnimSequence(AnimSequenceType::Once);
    for (int i = 0; i < kFrames; ++i) once->InsertStep(i, i, 0, 0, 1, 0, -1);
    animation.AddSequence(once);
    std::vector<uint8_t> image;
    animation.SaveToMemory(&image);
    return image;
}

// The first argument names an effect in front of the figure, the second one
// behind it; -1 names none.
TEST_F(CharacterStateTest, VisualEffectsAreAddedInFrontAndBehindAndRemovedById) {
    // The effect animations are read from misc.tpk, so it is written before any effect is added.
    std::vector<DatafileObject> misc;
    for (int i = 0; i < 15; ++i) misc.push_back(fixture::Object("MAF ", LongAnimation()));
    WriteArchive("misc.tpk", misc);
    // The first call adds front 2 and back 4 with colour 255, 128, 1. The other two calls add
    // front 0 and front 2 with no back effect, which gives 3 in front and 1 behind.
    Run("CharAddEffect(ada, 2, 4, 255, 128, 1) CharAddEffect(ada, 0, -1) CharAddEffect(ada, 2, -1)\n"
        "front, back = GetCharNumForeEffects(ada), GetCharNumBackEffects(ada)");
    EXPECT_EQ(Global("front"), "3");
    EXPECT_EQ(Global("back"), "1");
    const auto& front = ada_->front_effects().effects();
    ASSERT_EQ(front.size(), 3u);
    // The colour packs as 0xFF, 0x80, 0x01 into 0xFF8001. An effect added without a colour keeps
    // -1.
    EXPECT_EQ(front[0]->colour(), 0xFF8001);
    EXPECT_EQ(front[1]->colour(), -1);
    EXPECT_EQ(ada_->back_effects().effects()[0]->id(), 4);

    // The first call removes the first front effect with id 2 and the back effect 4. The second
    // names no front effect and a back id that is not present, so it removes nothing.
    Run("CharRemoveEffect(ada, 2, 4) CharRemoveEffect(ada, -1, 3)\n"
        "front, back = GetCharNumForeEffects(ada), GetCharNumBackEffects(ada)");
    EXPECT_EQ(Global("front"), "2");
    EXPECT_EQ(Global("back"), "0");
    // front is a reference to the live list, so it already shows the removals.
    EXPECT_EQ(front[0]->id(), 0) << "the first 2 went; the others keep their order";
    EXPECT_EQ(front[1]->id(), 2);
}

// A script that puts effects on a character without end stops at 16 on a
// side, with a script error; the other side has room still.
TEST_F(CharacterStateTest, ScriptsPutAtMostSixteenEffectsOnEitherSideOfACharacter) {
    std::vector<DatafileObject> misc;
    for (int i = 0; i < 15; ++i) misc.push_back(fixture::Object("MAF ", LongAnimation()));
    WriteArchive("misc.tpk", misc);
    // The error ends the loop, so the list holds exactly the 16 effects that fit.
    const std::string error = RunFailing("for i = 1, 100 do CharAddEffect(ada, 2, -1) end");
    EXPECT_NE(error.find("too many effects on the character: scripts may put 16 on either side of it"),
              std::string::npos)
        << error;
    EXPECT_EQ(ada_->front_effects().effects().size(), 16u);
    // The back list is separate and still takes an effect.
    Run("CharAddEffect(ada, -1, 4)");
    EXPECT_EQ(ada_->back_effects().effects().size(), 1u);
    // The front is full, so the call fails. The back effect it also named is not added, and the
    // back stays at 1.
    EXPECT_NE(RunFailing("CharAddEffect(ada, 0, 4)").find("too many effects"), std::string::npos);
    EXPECT_EQ(ada_->back_effects().effects().size(), 1u) << "nothing of it is put";
}

// GetCharItemByID answers the first match in carrying order, among the
// equipped ones when asked, as a handle the other functions take.
TEST_F(CharacterStateTest, ItemsByIdAreHandlesAndAMissIsNil) {
    // Ada carries two template-8 things and one template-3 thing, and the second of them is put
    // on. ByID with 1 looks only among equipped things, with 0 or nothing among all. Id 5 is
    // carried by no one, and the template-3 thing is carried but not worn.
    Run("CreateObject(8, ada) CreateObject(8, ada) CreateObject(3, ada)\n"
        "second = GetCharItem(ada, 1) CharEquipItem(ada, second)\n"
        "first = GetCharItemByID(ada, 8) worn = GetCharItemByID(ada, 8, 1) plain = GetCharItemByID(ada, 8, 0)\n"
        "missing = GetCharItemByID(ada, 5) unworn = GetCharItemByID(ada, 3, 1)\n"
        "id = GetObjectID(worn) result = CharUnEquipItem(ada, worn)");
    const auto& carried = ada_->carried();
    ASSERT_EQ(carried.size(), 3u);
    EXPECT_EQ(HandleGlobal("first"), carried[0]);
    EXPECT_EQ(HandleGlobal("worn"), carried[1]);
    // With 0 the first carried match is answered, even though the second one is the worn one.
    EXPECT_EQ(HandleGlobal("plain"), carried[0]) << "0 is not 'equipped only'";
    EXPECT_EQ(Global("missing"), "nil");
    EXPECT_EQ(Global("unworn"), "nil");
    EXPECT_EQ(Global("id"), "8");
    // Unequipping through the handle answers done, and the thing at index 1 is no longer worn.
    EXPECT_EQ(Global("result"), std::to_string(kInventoryDone));
    EXPECT_EQ(ada_->IsEquipped(carried[1]), 0) << "the handle named the worn one";
}

TEST_F(CharacterStateTest, HandlesOfLiveCharactersAreAcceptedAndStaleOnesRaise) {
    // GetPartyMember counts from 0, so member 1 is Bo, the second to join. Experience added
    // through that handle lands on Bo. The character made from record 1 at (9, 9) becomes the
    // third member.
    Run("CharJoinParty(ada) CharJoinParty(bo)\n"
        "member = GetPartyMember(1) name = GetCharName(member) CharAddXP(member, 6)\n"
        "made = CreateCharacter(1, nil, 9, 9) x = GetCharX(made) CharJoinParty(made)");
    lua_getglobal(L(), "name");
    EXPECT_STREQ(lua_tostring(L(), -1), "Bo");
    lua_pop(L(), 1);
    EXPECT_EQ(bo_->Word(kCharExperience), 6);
    EXPECT_EQ(Global("x"), "9");
    EXPECT_EQ(Items().Party().Count(), 3);

    // Bo is deleted while the script still holds its handle in member.
    Items().Delete(bo_);
    // New people may take the memory the deleted one had: none of them is
    // named by its handle.
    Run("for i = 1, 20 do CreateCharacter(1, nil, 9 + i % 4, 12 + i // 4) end");
    // The stale handle is refused as a plain light userdata, not taken for any of the new
    // characters.
    const std::string error = RunFailing("GetCharName(member)");
    EXPECT_NE(error.find("bad argument #1 to 'GetCharName' (character expected, got light userdata)"),
              std::string::npos)
        << error;
    Run("thing = CreateObject(2, nil, 1, 1)");
    EXPECT_NE(RunFailing("GetCharXP(thing)").find("(character expected, got light userdata)"), std::string::npos)
        << "an object's handle is no character";
}

}  // namespace
