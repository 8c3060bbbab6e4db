// A character acting from a script: the actions answer their results, an
// attack makes the target's fight groups and protectors hear of it, casts
// and scheduled casts take their target by the spell's kind, the queue is
// scheduled by kind, speech goes to the console or, with keywords, to the
// talk dialog, and the family's functions are all registered.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/lentity.h"
#include "chars/char.h"
#include "chars/fightmngr.h"
#include "game/itemmngr.h"
#include "host/host.h"
#include "items/object.h"
#include "message_fakes.h"
#include "script/luastate.h"
#include "items/spell.h"
#include "magic_records.h"
#include "script_world.h"

namespace {

// Four characters p0 to p3 stand on squares 3 to 6 of row 3 with recovery zeroed; the cast test
// zeroes it again between casts. The console log is cleared last, so Texts sees only the test's
// own speech.
class CharacterActionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // The dialogs hook points at the recording dialogs, so CharSay with keywords is recorded.
        // The scope is released before the base teardown.
        dialogs_host_.emplace(HostWith<GameDialogs*>(&Host::dialogs, &dialogs_));
        for (int32_t i = 0; i < 4; ++i) {
            people_.push_back(NewCharacter(i));
            people_.back()->BeamTo(3 + i, 3);
            people_.back()->set_recovery(0);
            SetGlobal(("p" + std::to_string(i)).c_str(), people_.back());
        }
        message_fakes::ConsoleLog().clear();
    }
    void TearDown() override {
        dialogs_host_.reset();
        ScriptWorldTest::TearDown();
    }
    // Spells 0 to 3 of the game's list, of target kinds 0 to 3.
    void MakeSpells() {
        // The spells database of four records, spell k of target kind k, is written before any
        // Spell is built from it. Each Spell is then added to the items and bound as the global s0
        // to s3.
        RecordDatabaseWriter writer;
        for (int32_t kind = 0; kind <= 3; ++kind)
            ASSERT_TRUE(writer.Add(SpellRecordBytes(magic_records::SpellOf(std::to_string(kind), kind)),
                                   TextBytes("spell")));
        Write(writer, "spells");
        world_fakes::Chunks()[21] = magic_records::kMagicChunk;
        for (int32_t kind = 0; kind <= 3; ++kind) {
            auto* spell = new Spell(L(), game_->Scripts(), kind);
            Items().AddSpell(spell);
            SetGlobal(("s" + std::to_string(kind)).c_str(), spell);
        }
    }
    // Each console call becomes "kind:text", so the empty entries show up as "empty:".
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const message_fakes::ConsoleCall& call : message_fakes::ConsoleLog()) texts.push_back(call.kind + ":" + call.text);
        return texts;
    }

    std::vector<Character*> people_;
    message_fakes::RecordingDialogs dialogs_;
    std::optional<HostScope> dialogs_host_;
};

TEST_F(CharacterActionsTest, ActionsAnswerTheirResults) {
    // Object 2 lies in p0's cell (3, 3) for CharGetObject to pick up. count is read before
    // CreateObject, so it is 1. After the drop, the created object 8 is the one item left, and
    // lying is back on x 3.
    Object* lying = NewObject(2);
    lying->position() = people_[0]->position();
    game_->Map()->Cell(3, 3).AddObject(lying);
    SetGlobal("lying", lying);
    Run("got = CharGetObject(p0, lying) count = GetCharNumItems(p0)\n"
        "CreateObject(8, p0) worn = GetCharItemByID(p0, 8) CharEquipItem(p0, worn)\n"
        "off = CharUnEquipItem(p0, worn) again = CharUnEquipItem(p0, worn)\n"
        "dropped = CharDropObject(p0, lying) left = GetCharNumItems(p0)\n"
        "notcarried = CharDropObject(p1, lying)");
    EXPECT_EQ(Global("got"), std::to_string(kActionDone));
    EXPECT_EQ(Global("count"), "1");
    EXPECT_EQ(Global("off"), std::to_string(kInventoryDone));
    EXPECT_EQ(Global("dropped"), std::to_string(kActionDone));
    EXPECT_EQ(Global("left"), "1");
    EXPECT_EQ(Global("notcarried"), std::to_string(kNotCarried));
    EXPECT_EQ(lying->position().x, 3);
}

// p1 is in a group with p2, which p3 protects: an attack on p1 by p0 reaches
// the group's members once each and its protector once, through the hooks
// the script gave their tables.
TEST_F(CharacterActionsTest, AnAttackNotifiesTheTargetsGroupAndItsProtectors) {
    // Each hook is a closure counting calls under its name and noting the victim.
    // CharCacheLuaTriggers runs after the hooks are set, on all four characters. p1 and p2 share
    // group g, which p3 protects.
    Run("heard = {}\n"
        "local function count(name) return function(self, attacker, victim)\n"
        "  heard[name] = (heard[name] or 0) + 1 victim_name = GetCharName(victim) end end\n"
        "p1.on_group_attacked = count('p1') p2.on_group_attacked = count('p2')\n"
        "p3.on_protected_attacked = count('p3') p0.on_group_attacked = count('p0')\n"
        "for i = 0, 3 do CharCacheLuaTriggers(_G['p' .. i]) end\n"
        "g = AllocateFightGroup(p1) CharJoinFightGroup(p2, g) CharProtectFightGroup(p3, g)\n"
        "result = CharAttack(p0, p1) last = GetCharLastAttacker(p2)\n"
        "h1, h2, h3, h0 = heard.p1, heard.p2, heard.p3, heard.p0");
    EXPECT_EQ(Global("result"), std::to_string(kActionDone));
    EXPECT_EQ(Global("h1"), "1");
    EXPECT_EQ(Global("h2"), "1");
    EXPECT_EQ(Global("h3"), "1");
    EXPECT_EQ(Global("h0"), "nil") << "the attacker is in no group";
    lua_getglobal(L(), "victim_name");
    EXPECT_STREQ(lua_tostring(L(), -1), "P1");
    lua_pop(L(), 1);
    // The group member p2 now knows p0 as an enemy and names it as its last attacker.
    EXPECT_TRUE(people_[2]->KnowsAsEnemy(people_[0]));
    lua_getglobal(L(), "last");
    EXPECT_EQ(BoundObject(L(), -1), people_[0]);
    lua_pop(L(), 1);
    EXPECT_NE(RunFailing("CharAttack(p0, nil)").find("bad argument #2 to 'CharAttack'"), std::string::npos);
}

// Each kind of spell takes what it aims at from the arguments after it.
TEST_F(CharacterActionsTest, CastsAndScheduledCastsTakeTheirTargetByTheSpellsKind) {
    MakeSpells();
    // p0 learns only s2, which becomes spell 0 of its list. s2's kind takes x and y, while s0's
    // takes nothing.
    Run("CharLearnSpell(p0, s2) known = IsCharSpellKnown(p0, s2) unknown = IsCharSpellKnown(p0, s1)\n"
        "n = GetCharNumSpells(p0) same = GetCharSpell(p0, 0) == s2\n"
        "loc = CharCast(p0, s2, 7, 8)");
    people_[0]->set_recovery(0);
    Run("none = CharCast(p0, s0)");
    people_[0]->set_recovery(0);
    EXPECT_EQ(Global("known"), "1");
    EXPECT_EQ(Global("unknown"), "nil");
    EXPECT_EQ(Global("n"), "1");
    lua_getglobal(L(), "same");
    EXPECT_TRUE(lua_toboolean(L(), -1));
    lua_pop(L(), 1);
    ActionTarget at_square;
    at_square.x = 7;
    at_square.y = 8;
    // Expected results come from calling PerformCast directly after another recovery reset, so the
    // test checks the binding against the cast's own result, not against a constant.
    EXPECT_EQ(Global("loc"), std::to_string(people_[0]->PerformCast(Items().Spells().At(2), at_square)))
        << "the cast's own result";
    people_[0]->set_recovery(0);
    EXPECT_EQ(Global("none"), std::to_string(people_[0]->PerformCast(Items().Spells().At(0), ActionTarget{})));
    // s2 with only x fails at argument 4; s1's kind wants a character as argument 3.
    EXPECT_NE(RunFailing("CharCast(p0, s2, 7)").find("bad argument #4 to 'CharCast'"), std::string::npos);
    EXPECT_NE(RunFailing("CharCast(p0, s1, 7)").find("bad argument #3 to 'CharCast' (character expected"),
              std::string::npos);

    // Kind 3 schedules a cast, with the target read by the spell's kind: x and y for s2, a
    // character for s1, a carried object for s3, nothing for s0. The queue keeps the order of the
    // calls.
    Run("CharScheduleAction(p0, 3, s2, 7, 8) CharScheduleAction(p0, 3, s1, p2)\n"
        "thing = CreateObject(2, p0) CharScheduleAction(p0, 3, s3, thing)\n"
        "CharScheduleAction(p0, 3, s0)");
    const auto& queue = people_[0]->scheduled_actions();
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[0].x, 7);
    EXPECT_EQ(queue[0].y, 8);
    EXPECT_EQ(queue[0].spell.Get(), Items().Spells().At(2));
    EXPECT_EQ(queue[1].target.Get(), people_[2]);
    EXPECT_EQ(queue[2].object.Get(), people_[0]->carried().at(0));
    EXPECT_EQ(queue[3].spell.Get(), Items().Spells().At(0));
    for (const ScheduledAction& record : queue) EXPECT_EQ(record.kind, ScheduledKind::kCast);

    Run("CharForgetSpell(p0, s2) forgotten = IsCharSpellKnown(p0, s2)");
    EXPECT_EQ(Global("forgotten"), "nil");
}

TEST_F(CharacterActionsTest, ActionsAreScheduledByKind) {
    // Kind 0 goes to x and y, 1 attacks a character, and 2 gives an object to a character. Kinds 4
    // and 99 add no record, which leaves three.
    Run("thing = CreateObject(2, p0)\n"
        "CharScheduleAction(p0, 0, 9, 10) CharScheduleAction(p0, 1, p1) CharScheduleAction(p0, 2, thing, p2)\n"
        "CharScheduleAction(p0, 4, p1) CharScheduleAction(p0, 99)\n"
        "busy = HasCharScheduledActions(p0)");
    const auto& queue = people_[0]->scheduled_actions();
    ASSERT_EQ(queue.size(), 3u) << "kinds other than 0 to 3 schedule nothing";
    EXPECT_EQ(queue[0].kind, ScheduledKind::kGoTo);
    EXPECT_EQ(queue[0].x, 9);
    EXPECT_EQ(queue[0].y, 10);
    EXPECT_EQ(queue[1].kind, ScheduledKind::kAttack);
    EXPECT_EQ(queue[1].target.Get(), people_[1]);
    EXPECT_EQ(queue[2].kind, ScheduledKind::kGive);
    EXPECT_EQ(queue[2].object.Get(), people_[0]->carried().at(0));
    EXPECT_EQ(queue[2].target.Get(), people_[2]);
    EXPECT_EQ(Global("busy"), "1");
    EXPECT_NE(RunFailing("CharScheduleAction(p0, 2, p1, p2)").find("bad argument #3 to 'CharScheduleAction' (object"),
              std::string::npos);

    // The walk's record acts about one think in four.
    Run("for i = 1, 64 do CharPerformScheduledActions(p0) if GetCharX(p0) ~= 3 then break end end");
    EXPECT_NE(people_[0]->path(), nullptr) << "the head's walk began";
    Run("CharCancelScheduledActions(p0) busy = HasCharScheduledActions(p0)");
    EXPECT_EQ(Global("busy"), "nil");
    EXPECT_EQ(people_[0]->path(), nullptr);
}

TEST_F(CharacterActionsTest, SpeechGoesToTheConsoleOrWithKeywordsToTheTalkDialog) {
    // CharSay with a speaker and text writes "P0: Hello" after an empty entry, and with nil it
    // writes the bare text. With a listener, 'Hi $NAME)' comes out as "Hi P1". Keywords go to
    // Converse instead, with "-" for a nil listener and 0 when no number is given.
    Run("CharSay(p0, 'Hello') CharSay(nil, 'Wind howls.') CharSay(p0, p1, 'Hi $NAME)')\n"
        "CharSay(p1, p0, 'Ask me about', {'Name', 'Village'}, 4) CharSay(p1, nil, 'Bye', {})");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"empty:", "text:P0: Hello", "empty:", "text:Wind howls.",
                                                 "empty:", "text:P0: Hi P1"}));
    EXPECT_EQ(dialogs_.calls, (std::vector<std::string>{"Converse P1 P0 [Ask me about] <Name> <Village> 4",
                                                        "Converse P1 - [Bye] 0"}));
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"CharSay(p0, p1, 'x', {'a', 2})", "bad argument #4 to 'CharSay' (keyword 2 is a number, not a string)"},
        {"CharSay(p0, p1, 'x', {{}})", "(keyword 1 is a table, not a string)"},
        {"CharSay(p0, p1, 'x', 'a')", "bad argument #4 to 'CharSay' (table expected, got string)"},
        {"CharSay(p0, 5, 'x')", "bad argument #2 to 'CharSay' (character expected, got number)"},
        {"CharSay(p0, p1)", "bad argument #3 to 'CharSay' (string expected, got no value)"},
        {"CharSay(4, 'x')", "bad argument #1 to 'CharSay' (character expected, got number)"},
    };
    for (const Case& c : cases) {
        const std::string error = RunFailing(c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << "\n" << error;
    }
    // The refused calls add no dialog call, so the two from above remain.
    EXPECT_EQ(dialogs_.calls.size(), 2u) << "a bad keyword says nothing";
}

// The family's hundred functions are all there, each a function of the
// engine.
TEST(CharacterFunctionNames, EveryFunctionOfTheFamilyIsRegistered) {
    lua_State* L = OpenScriptState();
    ASSERT_NE(L, nullptr);
    RegisterLuaExtensions(L);
    // A name missing from the registry fails lua_iscfunction. The size check keeps this list at
    // the hundred it claims.
    const char* const names[] = {
        "GetNumInParty", "GetPartyMember", "IsCharInParty", "CharJoinParty", "CharLeaveParty", "CharSetPC",
        "GetCharID", "GetCharName", "GetCharGender", "GetCharSex", "GetCharAge", "GetCharGuild", "GetCharRace",
        "GetCharHands", "GetCharXP", "GetCharHP", "GetCharMaxHP", "GetCharExhaustion", "GetCharMaxExhaustion",
        "GetCharWeightAllowance", "GetCharCarriedWeight", "GetCharExhaustionMod", "GetCharEncumbranceMod",
        "GetCharOB", "GetCharDB", "GetCharAC", "GetCharSB", "GetCharSpeed", "GetCharMap", "GetCharX", "GetCharY",
        "GetCharMoney", "GetCharStat", "GetCharStatBonus", "GetCharSkill", "GetCharResistance", "GetCharStats",
        "GetCharStatBonuses", "GetCharSkills", "GetCharResistances", "GetCharNumItems", "GetCharItem",
        "GetCharItemByID", "GetCharUsedWeapon", "GetCharNumSpells", "GetCharSpell", "IsCharSpellKnown",
        "GetCharNumAffects", "GetCharAffect", "GetCharAffectType", "GetCharAffectP1", "GetCharAffectP2",
        "GetCharAffectDuration", "GetCharNumForeEffects", "GetCharNumBackEffects", "GetCharLastAttacker",
        "GetCharScheduledMoves", "HasCharScheduledActions", "CharAddMoney", "CharSubMoney", "CharWound",
        "CharHeal", "CharExhaust", "CharLoseHand", "CharAddXP", "CharSubXP", "CharLearnSpell", "CharForgetSpell",
        "CharAddAffect", "CharRemoveAffect", "CharAddEffect", "CharRemoveEffect", "CharBeamTo", "CharBeamToMap",
        "CharGetObject", "CharDropObject", "CharEquipItem", "CharUnEquipItem", "CharAttack", "CharCast",
        "CharFindPathTo", "CharFindPathAround", "CharFindPathToLocation", "CharFindEvadingPath",
        "CharMoveRandomly", "CharMoveTowards", "CharMoveAwayFrom", "CharFollowPath", "CharStopMoving",
        "CharScheduleAction", "CharCancelScheduledActions", "CharPerformScheduledActions", "CharSay",
        "AllocateFightGroup", "FreeFightGroup", "CharJoinFightGroup", "CharLeaveFightGroup",
        "CharProtectFightGroup", "CharStopProtectingFightGroup", "CharCacheLuaTriggers",
    };
    EXPECT_EQ(std::size(names), 100u);
    for (const char* name : names) {
        lua_getglobal(L, name);
        EXPECT_TRUE(lua_iscfunction(L, -1)) << name;
        lua_pop(L, 1);
    }
    CloseScriptState(L);
}

}  // namespace
