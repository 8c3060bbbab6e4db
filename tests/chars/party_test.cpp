// The party: joining and leaving with their messages and the limit of six,
// the selection and how it keeps to one map, enemies and allies of the
// party, the end of the game when nobody is left, and regrouping at the
// leader.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/postedcmds.h"
#include "chars/char.h"
#include "chars/fightmngr.h"
#include "host/cmdqueue.h"
#include "game/itemmngr.h"
#include "host/host.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "chars/party.h"
#include "host/screenseam.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

using world_records::Person;


// A screen that only notes what the party asks of its slots.
class SlotScreen : public GameScreen {
public:
    // None of the map-view calls does anything, and MapViewCentre reports no centre; only portrait
    // and selection requests are recorded, as strings the tests compare.
    void MarkMapViewDirty() override {}
    void CenterMapView(int32_t, int32_t, bool, bool) override {}
    bool MapViewCentre(int32_t*, int32_t*) override { return false; }
    void UpdateScreen() override {}
    void ScrollMapViewAtEdges() override {}
    void SaveMapView(SaveStream&) override {}
    void LoadMapView(LoadStream&) override {}
    void RefreshPortraits() override { calls.push_back("portraits"); }
    // The mask is written in decimal, so a selection of 0b1001 is recorded as "selection 9".
    void ShowSelection(uint32_t mask) override { calls.push_back("selection " + std::to_string(mask)); }
    std::vector<std::string> calls;
};

class PartyTest : public world_records::MessagesWorldTest {
protected:
    // The posted-command log is cleared and the recording queue host installed before the base
    // SetUp runs. TearDown removes it only after the base TearDown, so it covers the whole life of
    // the world.
    void SetUp() override {
        harness::PostedLog().clear();
        queue_host_.emplace(HostWith(&Host::make_command_queue, harness::MakeRecordingQueue));
        MessagesWorldTest::SetUp();
        std::vector<CharacterRecord> records;
        // Seven people, one more than the party may hold; each stands at (i, 1) on a 12 by 12
        // town.
        for (const char* name : {"Ann", "Bo", "Cy", "Di", "Ed", "Flo", "Gus"}) records.push_back(Person(name));
        WriteCharacters(records);
        LoadBlankMap("TOWN", 12, 12);
        for (int32_t i = 0; i < 7; ++i) {
            people_.push_back(NewCharacter(i));
            Place(people_.back(), game_->Map()->map_id(), i, 1);
        }
        // The selection is static and outlives a test, so it is cleared here and again in
        // TearDown.
        Party::StoreSelection(0);
        // The screen host is a copy of the current host with the recording screen and dialogs
        // swapped in. TearDown drops it first, before the world goes.
        Host host = TheHost();
        host.screen = &screen_;
        host.dialogs = &dialogs_;
        screen_host_.emplace(host);
    }
    void TearDown() override {
        screen_host_.reset();
        MessagesWorldTest::TearDown();
        queue_host_.reset();
        Party::StoreSelection(0);
    }

    // A cell is touched only where CurrentCellAt finds one, so a character moved to or from
    // another map, or off the map's bounds, just changes position.
    void Place(Character* character, uint32_t map, int32_t x, int32_t y) {
        if (IsoTile* cell = CurrentCellAt(character->position())) cell->RemoveOccupant(character);
        character->SetMap(map);
        character->SetSquare(x, y);
        if (IsoTile* cell = CurrentCellAt(character->position())) cell->AddOccupant(character);
    }
    // Reading Messages() here takes away the join messages, so later expectations see only what
    // the test itself causes.
    void JoinFirst(int32_t count) {
        for (int32_t i = 0; i < count; ++i) people_[static_cast<size_t>(i)]->JoinParty();
        Messages();
    }

    std::vector<Character*> people_;
    SlotScreen screen_;
    message_fakes::RecordingDialogs dialogs_;
    std::optional<HostScope> queue_host_;
    std::optional<HostScope> screen_host_;
};

// A second join by a member and a second leave by a non-member change nothing and tell nothing;
// the list closes up, so Bo becomes member 0.
TEST_F(PartyTest, JoiningAndLeavingAreTold) {
    people_[0]->JoinParty();
    people_[1]->JoinParty();
    people_[0]->JoinParty();
    EXPECT_EQ(Items().Party().Count(), 2);
    EXPECT_TRUE(people_[0]->party_flag());
    people_[0]->LeaveParty();
    people_[0]->LeaveParty();
    EXPECT_FALSE(people_[0]->party_flag());
    EXPECT_EQ(Items().Party().At(0), people_[1]);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Ann joined the party", "Bo joined the party",
                                                     "Ann leaved the party"}));
}

// The seventh join is refused without a message or a party flag.
TEST_F(PartyTest, ASeventhMemberIsRefused) {
    JoinFirst(6);
    people_[6]->JoinParty();
    EXPECT_EQ(Items().Party().Count(), Party::kMaxMembers);
    EXPECT_FALSE(Items().IsInParty(people_[6]));
    EXPECT_FALSE(people_[6]->party_flag());
    EXPECT_TRUE(Messages().empty());
    // Once a place is free it may join.
    people_[2]->ToggleParty();
    people_[6]->ToggleParty();
    EXPECT_EQ(Items().Party().At(5), people_[6]);
    // Only the two toggles refreshed the portraits; the six JoinParty calls in JoinFirst did not.
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"portraits", "portraits"}));
}

TEST_F(PartyTest, BecomingAPlayerCharacterMovesBetweenTheLists) {
    Character* ann = people_[0];
    EXPECT_TRUE(Items().NonPlayerCharacters().Contains(ann));
    ann->SetPC(true);
    EXPECT_TRUE(ann->player_flag());
    EXPECT_TRUE(Items().PlayerCharacters().Contains(ann));
    EXPECT_FALSE(Items().NonPlayerCharacters().Contains(ann));
    // Setting the same flag again does not add Ann to the list a second time.
    ann->SetPC(true);
    EXPECT_EQ(Items().PlayerCharacters().Count(), 1);
    ann->SetPC(false);
    EXPECT_TRUE(Items().NonPlayerCharacters().Contains(ann));
    EXPECT_FALSE(Items().PlayerCharacters().Contains(ann));
}

TEST_F(PartyTest, TheFirstSelectedIsTheLowestBitThatNamesAMember) {
    JoinFirst(3);
    // Bits 1 and 2 are set, and the lowest of them names Bo, at index 1. Bit 3 names no one in a
    // party of three, so the result is -1 and null.
    Party::StoreSelection(0b110);
    EXPECT_EQ(Party::GetFirstSelectedIndex(), 1);
    EXPECT_EQ(Party::GetFirstSelected(), people_[1]);
    Party::StoreSelection(0b1000);
    EXPECT_EQ(Party::GetFirstSelectedIndex(), -1);
    EXPECT_EQ(Party::GetFirstSelected(), nullptr);
}

// Ann and Cy stand in WOOD while Bo and Di stay in town. 0b1111 begins with Ann, so only the WOOD
// members remain (0b0101). 0b1110 begins with Bo, which leaves 0b1010. Bits 4 and 5 name nobody,
// so the result is 0.
TEST_F(PartyTest, RestrictingKeepsTheMembersOnTheFirstOnesMap) {
    JoinFirst(4);
    const uint32_t wood = FourCharacterId("WOOD");
    Place(people_[0], wood, 3, 3);
    Place(people_[2], wood, 30, 30);
    EXPECT_EQ(Party::RestrictSelectionToMap(0b1111), 0b0101u);
    EXPECT_EQ(Party::RestrictSelectionToMap(0b1110), 0b1010u);
    EXPECT_EQ(Party::RestrictSelectionToMap(0b110000), 0u);
    EXPECT_EQ(Party::RestrictSelectionToMap(0), 0u);
}

// Ann and Di stay in town; Bo is on another map and Cy is at x 40 of a 12-wide map. Both are
// dropped from 0b1111, which leaves 0b1001, and the screen is shown that mask.
TEST_F(PartyTest, SettingTheSelectionDropsMembersElsewhereOrOffTheMap) {
    JoinFirst(4);
    const uint32_t town = game_->Map()->map_id();
    Place(people_[1], FourCharacterId("WOOD"), 2, 2);  // on another map
    Place(people_[2], town, 40, 2);                     // off this map's bounds
    Party::SetSelection(0b1111);
    EXPECT_EQ(Party::GetSelection(), 0b1001u);
    EXPECT_EQ(screen_.calls.back(), "selection 9");
    // The first named member keeps its bit wherever it stands.
    Party::SetSelection(0b0100);
    EXPECT_EQ(Party::GetSelection(), 0b0100u);
}

// Hostility counts either way round: the wolf knowing Bo as an enemy, or Ann knowing the wolf.
TEST_F(PartyTest, EnemiesAndAlliesOfAnyMember) {
    JoinFirst(2);
    Character* wolf = people_[5];
    Character* guard = people_[6];
    EXPECT_FALSE(Party::IsAnyMemberHostileTo(wolf));
    wolf->AddKnownEnemy(people_[1]);
    EXPECT_TRUE(Party::IsAnyMemberHostileTo(wolf));
    // The wolf's list is emptied so that the next check rests on Ann's list alone.
    wolf->SetKnownEnemies({});
    people_[0]->AddKnownEnemy(wolf);
    EXPECT_TRUE(Party::IsAnyMemberHostileTo(wolf));

    FightManager& fights = *game_->Fights();
    const int32_t party_group = fights.AllocateFightGroup();
    const int32_t guards = fights.AllocateFightGroup();
    EXPECT_FALSE(Party::IsAnyMemberAlliedTo(guard));
    // Alliance also works either way round: the guard protecting a group Bo is in, or Ann
    // protecting the guard's own group.
    guard->ProtectFightGroup(fights, party_group);
    people_[1]->JoinFightGroup(fights, party_group);
    EXPECT_TRUE(Party::IsAnyMemberAlliedTo(guard));
    guard->StopProtectingFightGroup(fights, party_group);
    EXPECT_FALSE(Party::IsAnyMemberAlliedTo(guard));
    people_[0]->ProtectFightGroup(fights, guards);
    guard->JoinFightGroup(fights, guards);
    EXPECT_TRUE(Party::IsAnyMemberAlliedTo(guard));
}

TEST_F(PartyTest, WhenTheLastMemberDiesTheGameEnds) {
    JoinFirst(2);
    // Hit points of zero take effect on the next Items().Tick(), which drops Ann. With Bo still
    // alive, no dialog is shown and no command is posted.
    people_[0]->SetWord(kCharHitPoints, 0);
    Items().Tick();
    EXPECT_EQ(Items().Party().Count(), 1);
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_TRUE(harness::PostedLog().empty());
    people_[1]->SetWord(kCharHitPoints, 0);
    Items().Tick();
    EXPECT_EQ(Items().Party().Count(), 0);
    // Only when the last member dies is the message shown and a single kEndGame command posted;
    // its a of 1 is what the test takes for ending without a question.
    EXPECT_EQ(dialogs_.calls, std::vector<std::string>{"Message [All thy party is dead, adventurer]"});
    ASSERT_EQ(harness::PostedLog().size(), 1u);
    EXPECT_EQ(harness::PostedLog()[0].code, CommandCode::kEndGame);
    // Ended without asking whether to.
    EXPECT_EQ(harness::PostedLog()[0].a, 1);
    // One portrait refresh for each member removed.
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"portraits", "portraits"}));
}

// The party that meets is the given game's, even while another game runs.
TEST_F(PartyTest, RegroupingMeetsTheGivenGamesPartyWhicheverGameRuns) {
    JoinFirst(2);
    Place(people_[1], game_->Map()->map_id(), 4, 4);
    for (Character* member : people_) member->set_recovery(0);
    // Another game is made current while the first game's party regroups; Regroup works from the
    // game it is given, so it returns 1 and Bo is still given a path.
    auto other = world_fakes::StartGame();
    {
        CurrentGameScope running(other.get());
        EXPECT_EQ(Party::Regroup(*game_), 1);
    }
    EXPECT_NE(people_[1]->path(), nullptr);
    EXPECT_EQ(Items().Party().Count(), 2);
}

// Ann, the leader, stands at (0, 1); Bo at (4, 4) and Cy at (0, 6) are near enough, so Regroup
// returns 1 without a question.
TEST_F(PartyTest, RegroupingWithEveryoneNearAsksNothingAndWalksThemToTheLeader) {
    JoinFirst(3);
    // Within 6 squares, and not in each other's way.
    Place(people_[1], game_->Map()->map_id(), 4, 4);
    Place(people_[2], game_->Map()->map_id(), 0, 6);
    for (Character* member : people_) member->set_recovery(0);
    EXPECT_EQ(Party::Regroup(*game_), 1);
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_EQ(people_[0]->path(), nullptr);  // already there
    EXPECT_NE(people_[1]->path(), nullptr);
    EXPECT_NE(people_[2]->path(), nullptr);
    EXPECT_EQ(Items().Party().Count(), 3);
}

// Bo is on another map and Di at (10, 10) is too far from Ann at (0, 1), while Cy at (2, 1) is
// near. Each one left behind gets a line of its own in the question.
TEST_F(PartyTest, RegroupingNamesWhoCannotComeAndAsksWhetherToLeaveThemBehind) {
    JoinFirst(4);
    Place(people_[1], FourCharacterId("CAVE"), 1, 1);
    Place(people_[3], game_->Map()->map_id(), 10, 10);
    const std::string question =
        "The following party members are not close enough to join back the party:\x01 "
        "Bo is on another map\x01 Di is too far from the meeting area\x01 "
        "They will be removed from the party before joining back";

    for (Character* member : people_) member->set_recovery(0);
    // Answering cancel changes nothing: Regroup returns 0, all four stay, nobody walks and nothing
    // is told.
    dialogs_.ok_cancel_answer = kModalCancel;
    EXPECT_EQ(Party::Regroup(*game_), 0);
    EXPECT_EQ(dialogs_.calls, std::vector<std::string>{"OkCancel [" + question + "]"});
    EXPECT_EQ(Items().Party().Count(), 4);
    EXPECT_EQ(people_[2]->path(), nullptr);
    EXPECT_TRUE(Messages().empty());

    dialogs_.calls.clear();
    // Answering OK removes Bo and Di in party order, with their messages. Ann and Cy remain, Cy
    // walks to the leader, and Di, no longer a member, is given no path.
    dialogs_.ok_cancel_answer = kModalOk;
    EXPECT_EQ(Party::Regroup(*game_), 1);
    EXPECT_EQ(dialogs_.calls, std::vector<std::string>{"OkCancel [" + question + "]"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Bo leaved the party", "Di leaved the party"}));
    ASSERT_EQ(Items().Party().Count(), 2);
    EXPECT_EQ(Items().Party().At(1), people_[2]);
    EXPECT_NE(people_[2]->path(), nullptr);
    EXPECT_EQ(people_[3]->path(), nullptr);
}

// Bo at (0, 9) is eight squares from Ann. With a single member left behind, the closing line names
// Bo where "They" stood before.
TEST_F(PartyTest, OneMemberLeftBehindIsNamedInTheQuestion) {
    JoinFirst(2);
    Place(people_[1], game_->Map()->map_id(), 0, 9);
    dialogs_.ok_cancel_answer = kModalCancel;
    EXPECT_EQ(Party::Regroup(*game_), 0);
    EXPECT_EQ(dialogs_.calls, std::vector<std::string>{
                                  "OkCancel [The following party members are not close enough to join back the "
                                  "party:\x01 Bo is too far from the meeting area\x01 Bo will be removed from the "
                                  "party before joining back]"});
}

}  // namespace
