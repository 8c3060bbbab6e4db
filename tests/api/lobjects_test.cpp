// Reading and changing objects from a script: every getter against a
// template whose words all differ, the flag bits one at a time, weights of
// stacks and contents, the knowledge level, containers that would hold
// themselves, the cell a moved object lies on, and the light a script gives
// an object, whose handle goes with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chars/char.h"
#include "items/object.h"
#include "items/objrec.h"
#include "map/isotile.h"
#include "map/lightsrc.h"
#include "script_world.h"

namespace {

using script_world::kMiscClassForTests;

// Templates: 0 a gem whose words are 100 + their index, 1 and 2 bags,
// 3 a stackable pebble of weight 2, 4 a sword.
constexpr int32_t kGem = 0, kBag = 1, kPebble = 3, kSword = 4;
// Read back by GetObjectAttack(sword), which must answer 3; the gem sets none and answers -1.
constexpr int32_t kSwordDamageKind = 3;

// Each fixed word from the weight onwards holds 100 plus its index, so a getter's answer shows
// which word it read. For example, GetObjectWeight answers 101 and GetObjectAC answers 104. The
// flags, sprite, sound and charge words are then overwritten: the gem has no flag and 3 of 10
// charges.
ObjectRecord Gem() {
    ObjectRecord record = world_records::Template(kMiscClassForTests, "gem");
    for (int32_t word = kObjWeight; word < kObjFixedWords; ++word) record.fixed[static_cast<size_t>(word)] = 100 + word;
    record.fixed[kObjFlags] = 0;
    record.fixed[kObjSprite] = 2;
    record.fixed[kObjSound] = -1;
    record.fixed[kObjMaxCharges] = 10;
    record.fixed[kObjCharges] = 3;
    record.names.gender = "she";
    return record;
}

// Weight 2, at most 5 contents, up to a content weight of 100. A bag holding the 3 pebbles of
// weight 2 weighs 2 + 6 = 8 in all.
ObjectRecord Bag() {
    ObjectRecord record = world_records::Template(kContainerClass, "bag");
    record.fixed[kObjFlags] = kObjContainerFlag;
    record.fixed[kObjWeight] = 2;
    record.fixed[kObjMaxContents] = 5;
    record.fixed[kObjMaxContentWeight] = 100;
    return record;
}

struct Case {
    std::string expression;
    // ExpectCases compares a value whole, but looks for an error text anywhere inside the message.
    std::string expected;  // its value, or a part of the error message
};

class ObjectFunctionsTest : public script_world::ScriptWorldTest {
protected:
    // The templates are written in the order of the k-constants above. The one description list
    // belongs to template 0, the gem, and its three parts are what GetObjectDesc joins by level.
    // Each object is bound to a script global of the same name, so scripts reach the objects the
    // test checks.
    void SetUp() override {
        ScriptWorldTest::SetUp();
        ObjectRecord pebble = world_records::Template(kMiscClassForTests, "pebble");
        pebble.fixed[kObjWeight] = 2;
        pebble.fixed[kObjFlags] = kObjStackable;
        ObjectRecord sword = world_records::Template(0, "sword");
        sword.damage->kind = kSwordDamageKind;
        WriteObjects({Gem(), Bag(), Bag(), pebble, sword},
                     {{"A gem.", "Cut in the east.", "Cursed."}});
        ada_ = NewCharacter(0);
        ada_->BeamTo(6, 6);
        gem_ = CreateObjectAt(*game_, kGem, Town(), 3, 4);
        bag_ = CreateObjectAt(*game_, kBag, Town(), 5, 5);
        pebbles_ = CreateObjectAt(*game_, kPebble, Town(), 7, 7);
        // With weight 2 each, three pebbles give the total weight of 6 that several tests expect.
        pebbles_->set_quantity(3);
        sword_ = CreateObjectCarried(*game_, kSword, *ada_);
        SetGlobal("ada", ada_);
        SetGlobal("gem", gem_);
        SetGlobal("bag", bag_);
        SetGlobal("pebbles", pebbles_);
        SetGlobal("sword", sword_);
    }

    // The value of `expression` as text (an integer, "nil", a string, or
    // "true"/"false" for a comparison), or "error: " and the message.
    std::string Eval(const std::string& expression) {
        std::string error;
        // Prefixing "result = " makes the expression's value land in a global, where it is read
        // back.
        if (!RunScriptText(L(), "result = " + expression, "=case", &error)) return "error: " + error;
        lua_getglobal(L(), "result");
        // The text is copied into a std::string before lua_settop, because the pointer from
        // luaL_tolstring belongs to a value on the stack.
        const std::string value = lua_isnil(L(), -1) ? "nil" : luaL_tolstring(L(), -1, nullptr);
        // Clears both the fetched global and the string that luaL_tolstring pushed.
        lua_settop(L(), 0);
        return value;
    }
    // Runs `text`; answers "ok" or the error message.
    std::string Try(const std::string& text) {
        std::string error;
        return RunScriptText(L(), text, "=case", &error) ? "ok" : error;
    }
    void ExpectCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const std::string value = Eval(c.expression);
            // A starts-with check: only an answer beginning "error: " is matched by substring.
            if (value.rfind("error: ", 0) == 0)
                EXPECT_NE(value.find(c.expected), std::string::npos) << c.expression << " gave " << value;
            else
                EXPECT_EQ(value, c.expected) << c.expression;
        }
    }
    // Checks the map cell's own list, not the object's stored position, so the two can be
    // compared.
    bool CellLists(int32_t x, int32_t y, const Object* object) {
        const std::vector<Entity*>& lying = game_->Map()->Cell(x, y).objects();
        return std::find(lying.begin(), lying.end(), object) != lying.end();
    }

    Character* ada_ = nullptr;
    Object* gem_ = nullptr;
    Object* bag_ = nullptr;
    Object* pebbles_ = nullptr;
    Object* sword_ = nullptr;
};

// Description levels: 0 gives the first part, 1 joins two parts with a space, and 9 (past the end)
// gives all three. -1 answers like 0. Protections 0 to 4 read five consecutive words (118 to 122),
// and modifiers 0 to 8 read nine (123 to 131).
TEST_F(ObjectFunctionsTest, GettersAnswerTheObjectsOwnValues) {
    ExpectCases({
        {"GetObjectID(gem)", "0"},
        {"GetObjectID(sword)", "4"},
        {"GetObjectName(gem)", "a gem"},
        {"GetObjectName(pebbles)", "3 pebbles"},
        {"GetObjectDesc(gem, 0)", "A gem."},
        {"GetObjectDesc(gem, 1)", "A gem. Cut in the east."},
        {"GetObjectDesc(gem, 9)", "A gem. Cut in the east. Cursed."},
        {"GetObjectDesc(gem, -1)", "A gem."},
        {"GetObjectGender(gem)", "she"},
        {"GetObjectType(gem)", std::to_string(kMiscClassForTests)},
        {"GetObjectType(bag)", "18"},
        {"GetObjectWeight(gem)", "101"},
        {"GetObjectCost(gem)", "102"},
        {"GetObjectAC(gem)", "104"},
        {"GetObjectHandsUsed(gem)", "105"},
        {"GetObjectMaxCharges(gem)", "10"},
        {"GetObjectCharges(gem)", "3"},
        {"GetObjectMinRange(gem)", "109"},
        {"GetObjectRange(gem)", "110"},
        {"GetObjectMaxRange(gem)", "111"},
        {"GetObjectMaxItems(gem)", "113"},
        {"GetObjectMaxWeight(gem)", "114"},
        {"GetObjectSpellPower(gem)", "115"},
        {"GetObjectAttack(sword)", "3"},
        {"GetObjectAttack(gem)", "-1"},
        {"GetObjectProtection(gem, 0)", "118"},
        {"GetObjectProtection(gem, 4)", "122"},
        {"GetObjectModifier(gem, 0)", "123"},
        {"GetObjectModifier(gem, 6)", "129"},
        {"GetObjectModifier(gem, 8)", "131"},
        {"GetObjectOccurences(pebbles)", "3"},
        {"GetObjectTotalWeight(pebbles)", "6"},
        {"GetObjectKnowledgeLevel(gem)", "0"},
        {"GetObjectMap(gem) == " + std::to_string(static_cast<int32_t>(Town())), "true"},
        {"GetObjectX(gem)", "3"},
        {"GetObjectY(gem)", "4"},
        {"GetObjectCarrier(sword) == ada", "true"},
        {"GetObjectCarrier(gem)", "nil"},
        {"GetObjectLightsource(gem)", "nil"},
        {"IsObjectActivated(gem)", "nil"},
        {"GetObjectContainedItems(bag)", "0"},
    });
}

TEST_F(ObjectFunctionsTest, FillInTablesTakeTheNameTablesKeys) {
    // joined puts a space before each value, in the order of the keys given. The keys must
    // therefore yield the same words, in the same order, as GetObjectProtection and
    // GetObjectModifier by index.
    Run("function joined(t, keys) local text = '' for _, k in ipairs(keys) do text = text .. ' ' .. t[k] end "
        "return text end\n"
        "p = {} GetObjectProtections(gem, p) m = {} GetObjectModifiers(gem, m)\n"
        "protections = joined(p, {'physical', 'fire', 'cold', 'poison', 'disease'})\n"
        "modifiers = joined(m, {'str', 'dex', 'con', 'int', 'wis', 'cha', 'hp', 'moves', 'tohit'})");
    ExpectCases({
        {"protections", " 118 119 120 121 122"},
        {"modifiers", " 123 124 125 126 127 128 129 130 131"},
    });
}

TEST_F(ObjectFunctionsTest, EachFlagFunctionTestsItsOwnBit) {
    const struct {
        const char* function;
        int32_t bit;
    } flags[] = {
        {"IsObjectEquippable", 0x01}, {"IsObjectAutoEquip", 0x04}, {"IsObjectContainer", 0x08},
        {"IsObjectWeapon", 0x10},     {"IsObjectBulky", 0x20},     {"IsObjectAutoUse", 0x40},
        {"IsObjectStackable", 0x80},  {"IsObjectCostFixed", 0x100},
    };
    for (const auto& flag : flags) {
        const std::string call = std::string(flag.function) + "(gem)";
        // The bit alone must answer 1, and every other bit without it (~bit) must answer nil. A
        // function that read a neighbouring bit would fail one of the two checks.
        gem_->SetWord(kObjFlags, flag.bit);
        EXPECT_EQ(Eval(call), "1") << call;
        gem_->SetWord(kObjFlags, ~flag.bit);
        EXPECT_EQ(Eval(call), "nil") << call;
    }
}

TEST_F(ObjectFunctionsTest, BadArgumentsAreScriptErrors) {
    ExpectCases({
        {"GetObjectWeight(nil)", "bad argument #1 to 'GetObjectWeight' (object expected, got nil)"},
        {"GetObjectWeight(ada)", "bad argument #1 to 'GetObjectWeight' (object expected"},
        {"GetObjectWeight(7)", "bad argument #1 to 'GetObjectWeight' (object expected, got number)"},
        {"ObjectRecharge(gem, 'many')", "bad argument #2 to 'ObjectRecharge' (number expected, got string)"},
        {"GetObjectDesc(gem)", "bad argument #2 to 'GetObjectDesc' (number expected, got no value)"},
        {"GetObjectProtection(gem, 5)", "no such damage kind"},
        {"GetObjectProtection(gem, -1)", "no such damage kind"},
        {"GetObjectModifier(gem, 9)", "no such modifier"},
        {"GetObjectProtections(gem, 3)", "table expected"},
        {"GetObjectItem(bag, 0)", "no such contained object"},
        {"ObjectSetPos(gem, 99, 1)", "square off the map"},
        {"ObjectSetMap(gem, 'NONE')", "no such map"},
        {"IsLightsourceOn(GetPartyMember)", "bad argument #1 to 'IsLightsourceOn'"},
    });
    // Nothing changed on the way.
    EXPECT_EQ(gem_->charges(), 3);
    // The refused calls left the charges and the position as they were.
    EXPECT_EQ(Where(gem_), Spot(Town(), 3, 4));
}

TEST_F(ObjectFunctionsTest, ChangesGoThroughTheObject) {
    // Each call answers the change actually made, clamped to 0 to 10. Starting from 3: recharging
    // 20 adds 7 (to 10), discharging 4 leaves 6, discharging 20 removes only 6, and recharging 0
    // adds nothing.
    ExpectCases({
        {"ObjectRecharge(gem, 20)", "7"},
        {"ObjectDischarge(gem, 4)", "4"},
        {"ObjectDischarge(gem, 20)", "6"},
        {"ObjectRecharge(gem, 0)", "0"},
    });
    EXPECT_EQ(gem_->charges(), 0);
}

TEST_F(ObjectFunctionsTest, TheKnowledgeLevelOnlyRises) {
    // Setting 2 works; 1 and -5, being lower, are ignored; 3 rises again. Each step stores the
    // level in result, which Eval then reads.
    const Case steps[] = {
        {"ObjectSetKnowledgeLevel(gem, 2) result = GetObjectKnowledgeLevel(gem)", "2"},
        {"ObjectSetKnowledgeLevel(gem, 1) result = GetObjectKnowledgeLevel(gem)", "2"},
        {"ObjectSetKnowledgeLevel(gem, -5) result = GetObjectKnowledgeLevel(gem)", "2"},
        {"ObjectSetKnowledgeLevel(gem, 3) result = GetObjectKnowledgeLevel(gem)", "3"},
    };
    for (const Case& step : steps) {
        Run(step.expression);
        EXPECT_EQ(Eval("result"), step.expected) << step.expression;
    }
    EXPECT_EQ(gem_->knowledge_level(), 3);
}

TEST_F(ObjectFunctionsTest, ContainersHoldObjectsAndWeighThem) {
    Run("ObjectAddItem(bag, pebbles)");
    ExpectCases({
        {"GetObjectContainedItems(bag)", "1"},
        {"GetObjectItem(bag, 0) == pebbles", "true"},
        {"GetObjectContainedWeight(bag)", "6"},
        {"GetObjectTotalWeight(bag)", "8"},
    });
    // It no longer lies on the ground; taken out, it lies there again.
    EXPECT_EQ(pebbles_->container(), bag_);
    // Once inside the bag, the pebbles are gone from their cell's list.
    EXPECT_FALSE(CellLists(7, 7, pebbles_));
    Run("ObjectRemoveItem(bag, pebbles)");
    EXPECT_EQ(pebbles_->container(), nullptr);
    // Taken out, they return to the cell they lay on, (7, 7).
    EXPECT_TRUE(CellLists(7, 7, pebbles_));
    EXPECT_EQ(Eval("GetObjectContainedWeight(bag)"), "0");
}

TEST_F(ObjectFunctionsTest, AContainerCannotHoldItselfNorWhatHoldsIt) {
    // Template 2 is the second bag. Below, bag holds inner, which holds the pebbles. So adding bag
    // to itself, to inner or to the pebbles would close a loop.
    Object* inner = CreateObjectAt(*game_, kBag + 1, Town(), 5, 6);
    SetGlobal("inner", inner);
    Run("ObjectAddItem(bag, inner) ObjectAddItem(inner, pebbles)");
    ExpectCases({
        {"ObjectAddItem(bag, bag)", "bad argument #2 to 'ObjectAddItem' (the container would hold itself)"},
        {"ObjectAddItem(inner, bag)", "the container would hold itself"},
        {"ObjectAddItem(pebbles, bag)", "the container would hold itself"},
        {"ObjectAddItem(bag, sword)", "object is carried"},
        {"ObjectAddItem(bag, pebbles)", "object is in another container"},
    });
    EXPECT_EQ(bag_->container(), nullptr);
    EXPECT_TRUE(CellLists(5, 5, bag_));
    // The bag's contained weight counts nested contents: inner's 2 plus the pebbles' 6.
    EXPECT_EQ(Eval("GetObjectContainedWeight(bag)"), "8");
}

TEST_F(ObjectFunctionsTest, ALooseObjectMovesToItsNewCell) {
    Run("ObjectSetPos(gem, 4, 5)");
    EXPECT_EQ(Where(gem_), Spot(Town(), 4, 5));
    // A move on the same map takes the gem out of its old cell's list and puts it in the new one.
    EXPECT_FALSE(CellLists(3, 4, gem_));
    EXPECT_TRUE(CellLists(4, 5, gem_));
    Run("ObjectSetMap(gem, 'CAVE')");
    EXPECT_EQ(Where(gem_), Spot(Cave(), 4, 5));
    // Changing the map keeps x and y but leaves the town cell.
    EXPECT_FALSE(CellLists(4, 5, gem_));
    // Gone, it is listed nowhere: no cell keeps a pointer to it.
    Items().Delete(gem_);
    // Every town square is scanned, since a stale pointer could sit in any cell.
    for (int32_t y = 0; y < script_world::kTownSize; ++y)
        for (int32_t x = 0; x < script_world::kTownSize; ++x) EXPECT_FALSE(CellLists(x, y, gem_));
}

// The cave (6 x 6) is not the current map: its squares are checked against
// its own size all the same, whichever setter moves the gem there.
TEST_F(ObjectFunctionsTest, AnObjectsSquareLiesOnItsMapWhicheverMapThatIs) {
    // After each step the gem must lie where the row says. A refused step leaves it where it was.
    // The cave's valid squares run 0 to 5, so (10, 11) is refused there and (6, 0) fails on x.
    const struct {
        const char* call;
        const char* error;  // "" when the call is allowed
        const char* where;  // where the gem lies after the call
        int32_t x, y;
    } steps[] = {
        {"ObjectSetPos(gem, 10, 11)", "", "TOWN", 10, 11},
        {"ObjectSetMap(gem, 'CAVE')", "bad argument #2 to 'ObjectSetMap' (square off the map)", "TOWN", 10, 11},
        {"ObjectSetPos(gem, 5, 5)", "", "TOWN", 5, 5},
        {"ObjectSetMap(gem, 'CAVE')", "", "CAVE", 5, 5},
        {"ObjectSetPos(gem, 6, 0)", "bad argument #2 to 'ObjectSetPos' (square off the map)", "CAVE", 5, 5},
        {"ObjectSetPos(gem, 100, 100)", "(square off the map)", "CAVE", 5, 5},
        {"ObjectSetPos(gem, 0, 5)", "", "CAVE", 0, 5},
    };
    for (const auto& step : steps) {
        // An empty error text marks a call that must succeed; only its first character is tested.
        if (*step.error) {
            const std::string error = RunFailing(step.call);
            EXPECT_NE(error.find(step.error), std::string::npos) << step.call << "\n" << error;
        } else {
            Run(step.call);
        }
        EXPECT_EQ(Where(gem_), Spot(FourCharacterId(step.where), step.x, step.y)) << step.call;
    }
}

TEST_F(ObjectFunctionsTest, AHeldObjectsPositionChangesAlone) {
    // Setting the position of a contained or carried object changes its stored coordinates only:
    // the pebbles stay in the bag, the sword stays with ada, and neither is listed in a cell.
    Run("ObjectAddItem(bag, pebbles) ObjectSetPos(pebbles, 2, 3) ObjectSetPos(sword, 4, 4)");
    ExpectCases({
        {"GetObjectX(pebbles) * 100 + GetObjectY(pebbles)", "203"},
        {"GetObjectOccurences(pebbles)", "3"},
        {"GetObjectCarrier(sword) == ada", "true"},
        {"GetObjectX(sword) * 100 + GetObjectY(sword)", "404"},
    });
    EXPECT_FALSE(CellLists(2, 3, pebbles_));
    EXPECT_FALSE(CellLists(4, 4, sword_));
    EXPECT_EQ(pebbles_->container(), bag_);
}

TEST_F(ObjectFunctionsTest, AScriptsLightIsTheObjectsAndGoesWithIt) {
    // Without a light, destroying one does nothing.
    ExpectCases({
        {"ObjectDestroyLightsource(gem) result = GetObjectLightsource(gem)", "nil"},
    });
    Run("first = ObjectCreateLightsource(gem)");
    ASSERT_NE(gem_->light(), nullptr);
    // The handle points at the light object itself, so its address equals gem_->light().
    EXPECT_EQ(GlobalPointer("first"), gem_->light());
    ExpectCases({
        {"GetObjectLightsource(gem) == first", "true"},
        {"IsLightsourceOn(first)", "nil"},
        {"GetLightsourceRadius(first)", "0"},
        {"SwitchLightsource(first, 1) result = IsLightsourceOn(first)", "1"},
    });
    EXPECT_TRUE(gem_->light()->IsOn());
    // A second light replaces the first, whose handle names nothing now.
    Run("second = ObjectCreateLightsource(gem)");
    EXPECT_EQ(GlobalPointer("second"), gem_->light());
    ExpectCases({
        {"first == second", "false"},
        {"IsLightsourceOn(second)", "nil"},
        {"IsLightsourceOn(first)", "bad argument #1 to 'IsLightsourceOn'"},
        {"ObjectDestroyLightsource(gem) result = GetObjectLightsource(gem)", "nil"},
        {"IsLightsourceOn(second)", "bad argument #1 to 'IsLightsourceOn'"},
    });
    EXPECT_EQ(gem_->light(), nullptr);
    // Nor does a light outlive its object.
    Run("third = ObjectCreateLightsource(gem)");
    Items().Delete(gem_);
    // Deleting the gem kills the handle of its light as well.
    EXPECT_NE(Eval("IsLightsourceOn(third)").find("bad argument #1"), std::string::npos);
}

// The light goes with the object into a saved game and comes back with it.
TEST_F(ObjectFunctionsTest, AScriptsLightIsSavedWithItsObject) {
    // Colour components 10, 20 and 30 (0x0A, 0x14, 0x1E) are packed as 0x0A141E, which the loaded
    // light must report.
    Run("lamp = ObjectCreateLightsource(gem) SetLightsourceColor(lamp, 10, 20, 30) SwitchLightsource(lamp, 1)");
    const std::vector<uint8_t> saved = Save(*game_);
    auto other = world_fakes::StartGame();
    // Makes the second game current while the save is loaded and checked.
    CurrentGameScope current(other.get());
    ASSERT_TRUE(Load(*other, saved));
    const Object* loaded = nullptr;
    for (int32_t i = 0; i < other->Items()->Objects().Count(); ++i)
        if (other->Items()->Objects().At(i)->template_id() == kGem) loaded = other->Items()->Objects().At(i);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->light(), nullptr);
    EXPECT_EQ(loaded->light()->colour(), 0x0A141Eu);
    EXPECT_TRUE(loaded->light()->IsOn());
    // Saving the loaded game again must give the same bytes, so the round trip lost nothing.
    EXPECT_EQ(Save(*other), saved);
}

TEST_F(ObjectFunctionsTest, CachingTriggersReadsTheHooksTheTableHasNow) {
    // Caching reads the hooks the script table holds at that moment. Before onuse is assigned
    // there is none; after the second call onuse is set, and ontaken, never assigned, is not.
    Run("ObjectCacheLuaTriggers(gem)");
    EXPECT_FALSE(gem_->HasTrigger(kObjectOnUse));
    Run("gem.onuse = function(self, user) return 1 end ObjectCacheLuaTriggers(gem)");
    EXPECT_TRUE(gem_->HasTrigger(kObjectOnUse));
    EXPECT_FALSE(gem_->HasTrigger(kObjectOnTaken));
}

}  // namespace
