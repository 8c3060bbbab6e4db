// The party functions and beaming: joining and leaving with the party's own
// messages and limit, the player flag, placing on squares and near
// locations of the current map or on another map, and the script errors of
// arguments that name nothing (no character, a square off the map, a map or
// location that does not exist).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/itemmngr.h"
#include "script_world.h"
#include "map/worldmap.h"

namespace {

using script_world::kWellX;
using script_world::kWellY;

// Person i is built from record i, stands on (i, 1) and is the global p<i>. Case p6 needs at least
// seven people.
class PartyFunctionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        for (int32_t i = 0; i < script_world::kPeople; ++i) {
            people_.push_back(NewCharacter(i));
            people_.back()->BeamTo(i, 1);
            SetGlobal(("p" + std::to_string(i)).c_str(), people_.back());
        }
    }
    bool OnCell(const Character* character, int32_t x, int32_t y) {
        // The check reads the map cell's own list of occupants, so it shows whether the map was
        // updated, not only the character's stored position.
        const auto& occupants = game_->Map()->Cell(x, y).occupants();
        return std::find(occupants.begin(), occupants.end(), character) != occupants.end();
    }

    std::vector<Character*> people_;
};

TEST_F(PartyFunctionsTest, JoiningAndLeavingGoThroughTheParty) {
    // p0 joins twice but counts once. It is in the party while GetPartyMember(1) runs, so member 1
    // is p1.
    Run("CharJoinParty(p0) CharJoinParty(p1) CharJoinParty(p0)\n"
        "count = GetNumInParty() in0 = IsCharInParty(p0) in2 = IsCharInParty(p2)\n"
        "second = GetPartyMember(1)\n"
        "CharLeaveParty(p0) after = GetNumInParty() still0 = IsCharInParty(p0)");
    EXPECT_EQ(Global("count"), "2");
    EXPECT_EQ(Global("in0"), "1");
    EXPECT_EQ(Global("in2"), "nil");
    EXPECT_EQ(HandleGlobal("second"), people_[1]) << "a party member is handed out as a handle";
    EXPECT_EQ(Global("after"), "1");
    EXPECT_EQ(Global("still0"), "nil");
    // The repeated join adds no message.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"P0 joined the party", "P1 joined the party",
                                                    "P0 leaved the party"}));
}

TEST_F(PartyFunctionsTest, ASeventhMemberIsRefused) {
    // Seven characters try to join. Only the first six get in, and p6 gets neither the flag nor a
    // message.
    Run("for i = 0, 6 do CharJoinParty(_G['p' .. i]) end\n"
        "count = GetNumInParty() in6 = IsCharInParty(p6)");
    EXPECT_EQ(Global("count"), "6");
    EXPECT_EQ(Global("in6"), "nil");
    EXPECT_FALSE(people_[6]->party_flag());
    EXPECT_EQ(Messages().size(), 6u);
}

TEST_F(PartyFunctionsTest, SetPCMovesBetweenThePlayerAndOtherLists) {
    // 1 and true set the player flag; 0 and nil clear it, and the player list shrinks from 2 to 0.
    Run("CharSetPC(p2, 1) CharSetPC(p3, true)");
    EXPECT_TRUE(people_[2]->player_flag());
    EXPECT_TRUE(people_[3]->player_flag());
    EXPECT_EQ(Items().PlayerCharacters().Count(), 2);
    Run("CharSetPC(p2, 0) CharSetPC(p3, nil)");
    EXPECT_EQ(Items().PlayerCharacters().Count(), 0);
    EXPECT_FALSE(people_[2]->player_flag());
}

TEST_F(PartyFunctionsTest, BeamingPlacesOnSquaresLocationsAndOtherMaps) {
    Run("CharBeamTo(p0, 5, 6)");
    EXPECT_EQ(Where(people_[0]), Spot(Town(), 5, 6));
    EXPECT_TRUE(OnCell(people_[0], 5, 6));
    // The cell it stood on before no longer lists it.
    EXPECT_FALSE(OnCell(people_[0], 0, 1));

    Run("CharBeamTo(p1, 'WELL')");
    EXPECT_EQ(Where(people_[1]), Spot(Town(), kWellX, kWellY));
    // The well's square is taken: the next one goes beside it.
    Run("CharBeamToMap(p2, 'TOWN', 'WELL')");
    EXPECT_EQ(people_[2]->position().map, Town());
    EXPECT_NE(Where(people_[2]), Where(people_[1]));
    EXPECT_TRUE(OnCell(people_[2], people_[2]->position().x, people_[2]->position().y));

    // The new position is on the cave, and the town cell it stood on no longer lists it.
    Run("CharBeamToMap(p0, 'CAVE', 1, 2)");
    EXPECT_EQ(Where(people_[0]), Spot(Cave(), 1, 2));
    EXPECT_FALSE(OnCell(people_[0], 5, 6)) << "it left its cell of the current map";
    Run("CharBeamToMap(p0, 'CAVE', 5, 5)");
    // (5, 5) is accepted here, while (5, 6) in the cave is refused among the argument errors.
    EXPECT_EQ(Where(people_[0]), Spot(Cave(), 5, 5)) << "the cave's last square";
}

// A script reaches what a character carries as the objects' tables, in
// carrying order, and equips them by the character's action, answered with
// its result: a thing that can be worn is put on; one that cannot, or a
// second of a class allowed once, is refused and stays in the pack.
TEST_F(PartyFunctionsTest, CarriedObjectsAreReachedInOrderAndEquippingAnswersTheActionsResult) {
    // Two template-8 things and one template-0 thing are carried, in that order. Putting on the
    // already-worn one answers done again. A second template-8 thing meets its class limit. The
    // template-0 thing cannot be equipped at all.
    Run("CreateObject(8, p0) CreateObject(8, p0) CreateObject(0, p0)\n"
        "items = GetCharNumItems(p0)\n"
        "worn, spare, plain = GetCharItem(p0, 0), GetCharItem(p0, 1), GetCharItem(p0, 2)\n"
        "id0, id1, id2 = GetObjectID(worn), GetObjectID(spare), GetObjectID(plain)\n"
        "first = CharEquipItem(p0, worn) again = CharEquipItem(p0, worn)\n"
        "second = CharEquipItem(p0, spare) refused = CharEquipItem(p0, plain)");
    EXPECT_EQ(Global("items"), "3");
    EXPECT_EQ(Global("id0"), "8");
    EXPECT_EQ(Global("id1"), "8");
    EXPECT_EQ(Global("id2"), "0");
    EXPECT_EQ(Global("first"), std::to_string(kInventoryDone));
    EXPECT_EQ(Global("again"), std::to_string(kInventoryDone)) << "already worn";
    EXPECT_EQ(Global("second"), std::to_string(kClassLimitReached));
    EXPECT_EQ(Global("refused"), std::to_string(kCannotBeEquipped));
    const auto& carried = people_[0]->carried();
    ASSERT_EQ(carried.size(), 3u);
    EXPECT_EQ(people_[0]->IsEquipped(carried[0]), 1);
    EXPECT_EQ(people_[0]->IsEquipped(carried[1]), 0);
    EXPECT_EQ(people_[0]->IsEquipped(carried[2]), 0);
    // Bad indexes, nil, and a character in place of an object are all refused on the second
    // argument.
    for (const char* call : {"GetCharItem(p0, 3)", "GetCharItem(p0, -1)", "CharEquipItem(p0, nil)",
                             "CharEquipItem(p0, p1)"})
        EXPECT_NE(RunFailing(call).find("bad argument #2"), std::string::npos) << call;
}

TEST_F(PartyFunctionsTest, ArgumentsThatNameNothingAreScriptErrors) {
    // p1 joins first, so the final count of 1 shows that no failing call changed the party.
    Run("CharJoinParty(p1) object = nil");
    // An Object set as a global is seen by scripts as a table, and a table is refused as a
    // character.
    Object* object = new Object(L(), Items(), 2);
    SetGlobal("object", object);
    struct Case {
        const char* call;
        const char* message;
    };
    // With one member, index 1 is already out of range. The off-map cases cover both coordinates
    // on both maps, including the cave's (5, 6). A location name given to CharBeamToMap is
    // reported with the same wording as one given to CharBeamTo.
    const Case cases[] = {
        {"CharJoinParty(nil)", "bad argument #1 to 'CharJoinParty' (character expected, got nil)"},
        {"CharJoinParty(5)", "bad argument #1 to 'CharJoinParty' (character expected, got number)"},
        {"CharJoinParty({})", "(character expected, got table)"},
        {"CharJoinParty(object)", "(character expected, got table)"},
        {"CharJoinParty(CreateObject(2, nil, 1, 1))", "(character expected, got light userdata)"},
        {"CharSetPC()", "bad argument #1 to 'CharSetPC' (character expected, got no value)"},
        {"IsCharInParty('p0')", "(character expected, got string)"},
        {"GetPartyMember(1)", "bad argument #1 to 'GetPartyMember' (no such party member)"},
        {"GetPartyMember(-1)", "(no such party member)"},
        {"GetPartyMember('first')", "bad argument #1 to 'GetPartyMember' (number expected, got string)"},
        {"CharBeamTo(p0, 24, 0)", "bad argument #2 to 'CharBeamTo' (square off the map)"},
        {"CharBeamTo(p0, 3, -1)", "(square off the map)"},
        {"CharBeamTo(p0, 3)", "bad argument #3 to 'CharBeamTo' (number expected, got no value)"},
        {"CharBeamTo(p0, 'GATE')", "bad argument #2 to 'CharBeamTo' (no such location on the current map)"},
        {"CharBeamTo(p0, {})", "bad argument #2 to 'CharBeamTo' (string expected, got table)"},
        {"CharBeamToMap(p0, 'MOON', 1, 1)", "bad argument #2 to 'CharBeamToMap' (no such map)"},
        {"CharBeamToMap(p0, nil, 1, 1)", "bad argument #2 to 'CharBeamToMap' (string expected, got nil)"},
        {"CharBeamToMap(p0, 'CAVE', -1, 0)", "bad argument #3 to 'CharBeamToMap' (square off the map)"},
        {"CharBeamToMap(p0, 'TOWN', 3, 24)", "(square off the map)"},
        {"CharBeamToMap(p0, 'CAVE', 100, 100)", "bad argument #3 to 'CharBeamToMap' (square off the map)"},
        {"CharBeamToMap(p0, 'CAVE', 5, 6)", "(square off the map)"},
        {"CharBeamToMap(p0, 'CAVE', 'GATE')", "(no such location on the current map)"},
    };
    for (const Case& c : cases) {
        const std::string error = RunFailing(c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << "\n" << error;
    }
    // p0 is still on its starting square (0, 1), so no failing beam moved it.
    EXPECT_EQ(Where(people_[0]), Spot(Town(), 0, 1)) << "nothing moved";
    EXPECT_EQ(Items().Party().Count(), 1);
}

TEST_F(PartyFunctionsTest, TheTableOfACharacterThatHasGoneNamesNothing) {
    // The global p3 still holds its table after the deletion, but the table no longer names a
    // character, so it is refused as a plain table.
    Items().Delete(people_[3]);
    const std::string error = RunFailing("CharJoinParty(p3)");
    EXPECT_NE(error.find("(character expected, got table)"), std::string::npos) << error;
    EXPECT_EQ(Items().Party().Count(), 0);
}

}  // namespace
