// Scheduled actions: the records each order makes, walks that finish on
// their square, the throttle of a walk's delay budget, walks retargeted to
// the nearest square reached, queues cancelled when there is no way, blocked
// steps, the orders carried out once in reach, the think of every
// character, and a walk that goes on after a save and a load.
#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "harness/mapworld.h"
#include "harness/scripteddraws.h"
#include "host/host.h"
#include "map/isotile.h"
#include "game/itemmngr.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "items/object.h"
#include "support/filemngr.h"
#include "support/options.h"
#include "support/random.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

using world_records::Person;
using world_records::Template;

// Id of the test map; the fixture loads it as the current map, so walks on it can search for a
// way, unlike the WOOD map some tests use.
const uint32_t kField = FourCharacterId("FELD");

// Indices follow the order the fixture passes to WriteObjects: arrows 0, sword 1, bow 2.
enum TemplateId : int32_t { kArrows, kSword, kBow };
// Indices follow the order passed to WriteCharacters, so NewCharacter(kOwl) gets the scripted Owl.
enum CharacterId : int32_t { kBran, kMira, kOwl };

// FELD, 12 x 10, open but for a pen: the ring of blocked cells around
// (9, 6).
MapFile Field() {
    MapFile map = MakeBlankMap(12, 10);
    CellRecord blocked;
    blocked.flags = kTileBlocked;
    // Eight cells of the 3 x 3 square from (8, 5) to (10, 7) are blocked and the centre (9, 6)
    // stays open. It is a free square no walk can reach, and a character beamed onto it has no way
    // out.
    for (int32_t x = 8; x <= 10; ++x)
        for (int32_t y = 5; y <= 7; ++y)
            if (x != 9 || y != 6) SetMapCell(&map, x, y, blocked);
    return map;
}

// Starts each test with FELD as the current map and Bran in the party on (1, 1), recovery 0, with
// every random draw 0 unless a test replaces the source or scripts its draws.
class ScheduledTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        // Chunk 20 gives the Owl a think that counts into `thinks` and answers `allow_think`, and
        // a farthink that counts into `farthinks`; tests read both globals.
        world_fakes::Chunks()[20] = R"(
            function Owl(self)
                self.think = function(self) thinks = (thinks or 0) + 1; return allow_think end
                self.farthink = function(self) farthinks = (farthinks or 0) + 1 end
            end)";
        ObjectRecord arrows = Template(17, "arrow");
        arrows.fixed[kObjFlags] = kObjStackable | kObjEquippable;
        // Ammunition mask 1 matches the bow's mask, so these arrows fit the bow.
        arrows.fixed[kObjAmmoMask] = 1;
        ObjectRecord sword = Template(0, "sword");
        sword.fixed[kObjFlags] = kObjEquippable;
        // The sword strikes from one to two squares away, so a target two squares off needs no
        // walk.
        sword.fixed[kObjMinRange] = 1;
        sword.fixed[kObjShortRange] = 2;
        sword.fixed[kObjMaxRange] = 2;
        ObjectRecord bow = Template(5, "bow");
        bow.fixed[kObjFlags] = kObjEquippable;
        // A minimum range of 2 makes a target one square away too close for the bow.
        bow.fixed[kObjMinRange] = 2;
        bow.fixed[kObjShortRange] = 8;
        bow.fixed[kObjMaxRange] = 8;
        bow.fixed[kObjAmmoMask] = 1;
        WriteObjects({arrows, sword, bow});
        CharacterRecord owl = Person("Owl");
        owl.script = {20, "Owl"};
        WriteCharacters({Person("Bran"), Person("Mira"), owl});
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"FELD", Field()}})));
        written_.push_back("maps.tpk");
        // Loaded as the current map so the map's path finder works on FELD.
        game_->Map()->LoadMap(kField, false);
        bran_ = NewCharacter(kBran);
        bran_->set_party_flag(true);
        bran_->BeamToMap(kField, 1, 1);
        // Recovery 0 lets the first call to PerformScheduledActions act at once.
        bran_->set_recovery(0);
        // Every draw 0: a walk's budget is 6 and each think acts.
        RandomSource::Replace([] { return 0; });
    }
    // The random source is put back before the base fixture is torn down.
    void TearDown() override {
        RandomSource::Replace(nullptr);
        MessagesWorldTest::TearDown();
    }

    WorldMap& Map() { return *game_->Map(); }
    // Only x and y are set; the target's character, object and fixture keep their defaults.
    void GoTo(Character* character, int32_t x, int32_t y) {
        ActionTarget target;
        target.x = x;
        target.y = y;
        character->ScheduleAction(ScheduledKind::kGoTo, target);
    }
    void Order(Character* character, ScheduledKind kind, Character* other, Object* object = nullptr) {
        ActionTarget target;
        target.character = other;
        target.object = object;
        character->ScheduleAction(kind, target);
    }
    // One think with its recovery over.
    void Think(Character* character) {
        // Clearing recovery first makes each call a think that may act, whatever the last step or
        // blow cost.
        character->set_recovery(0);
        character->PerformScheduledActions();
    }

    // Set by SetUp and used by every test.
    Character* bran_ = nullptr;
};

TEST_F(ScheduledTest, EachKindOfOrderKeepsItsOwnTargets) {
    Character* mira = NewCharacter(kMira);
    Object* arrows = NewObject(kArrows);
    WriteDmis({DmiRecord{kFootprintAll, {-1, ""}}});
    Dmi* well = NewDmi(0, kField, 3, 3, 0);
    ActionTarget all;
    all.x = 4;
    all.y = 5;
    all.character = mira;
    all.object = arrows;
    all.fixture = well;
    {
        // Scoped so that only the walk's budget takes the draw 27: 6 + 27 % 20 = 13. The other
        // orders are scheduled after the scope closes, under the fixture's draws of 0.
        harness::ScriptedDraws draws({27});
        bran_->ScheduleAction(ScheduledKind::kGoTo, all);
    }
    for (ScheduledKind kind : {ScheduledKind::kAttack, ScheduledKind::kGive, ScheduledKind::kTalk,
                               ScheduledKind::kUseFixture, ScheduledKind::kNothing})
        bran_->ScheduleAction(kind, all);
    const auto& queue = bran_->scheduled_actions();
    ASSERT_EQ(queue.size(), 6u);
    // A walk's budget is 6 + the draw modulo 20.
    EXPECT_EQ(queue[0].delay_budget, 13);
    EXPECT_EQ(queue[0].x, 4);
    // Every kind got the same full target, but a walk keeps no character.
    EXPECT_EQ(queue[0].target.Get(), nullptr);
    EXPECT_EQ(queue[1].target.Get(), mira);
    EXPECT_EQ(queue[1].object.Get(), nullptr);
    // Only a walk has a delay budget; the others hold kNoDelayBudget.
    EXPECT_EQ(queue[1].delay_budget, kNoDelayBudget);
    EXPECT_EQ(queue[2].object.Get(), arrows);
    EXPECT_EQ(queue[2].target.Get(), mira);
    EXPECT_EQ(queue[3].target.Get(), mira);
    EXPECT_EQ(queue[4].fixture.Get(), well);
    EXPECT_EQ(queue[4].target.Get(), nullptr);
    // An order of kind kNothing keeps neither the square nor the character it was given.
    EXPECT_EQ(queue[5].x, 0);
    EXPECT_EQ(queue[5].target.Get(), nullptr);
    // Popping removes the head record, so the attack comes next.
    bran_->PopScheduledAction();
    EXPECT_EQ(queue.front().kind, ScheduledKind::kAttack);
    bran_->CancelScheduledActions();
    EXPECT_TRUE(queue.empty());
    // Popping an empty queue must leave it empty without failing.
    bran_->PopScheduledAction();
}

TEST_F(ScheduledTest, AWalkGoesStepByStepAndEndsOnItsSquare) {
    GoTo(bran_, 4, 1);
    // The first think finds the way and takes its first step at once.
    Think(bran_);
    EXPECT_TRUE(At(bran_, 2, 1));
    ASSERT_NE(bran_->path(), nullptr);
    // Each step taken spends one of the walk's budget of 6.
    EXPECT_EQ(bran_->scheduled_actions().front().delay_budget, 5);
    // Nothing happens while the step's recovery runs.
    bran_->PerformScheduledActions();
    EXPECT_TRUE(At(bran_, 2, 1));
    Think(bran_);
    EXPECT_TRUE(At(bran_, 3, 1));
    Think(bran_);
    EXPECT_TRUE(At(bran_, 4, 1));
    // The path is dropped on arrival, but the record is only removed by the next think.
    EXPECT_EQ(bran_->path(), nullptr);
    EXPECT_EQ(bran_->scheduled_actions().size(), 1u);
    // The record is finished on its square.
    Think(bran_);
    EXPECT_TRUE(bran_->scheduled_actions().empty());
    // The cell holds Bran once, with no trace left on the cells he passed.
    EXPECT_EQ(Map().Cell(4, 1).occupants(), std::vector<Entity*>{bran_});
}

TEST_F(ScheduledTest, AWalkWithABudgetActsOnlyOnOneThinkInFour) {
    RandomSource::Replace(nullptr);
    // With the fixture's source gone, every draw comes from this list. Each think takes one draw:
    // 0 sets the budget to 6, then 1, 2 and 3 each hold a think back and 8 lets the fourth act, so
    // five draws are taken in all.
    harness::ScriptedDraws draws({0, 1, 2, 3, 8});
    GoTo(bran_, 4, 1);
    for (int i = 0; i < 3; ++i) Think(bran_);
    EXPECT_TRUE(At(bran_, 1, 1));
    // Thinks that are held back leave the budget at 6.
    EXPECT_EQ(bran_->scheduled_actions().front().delay_budget, 6);
    Think(bran_);
    EXPECT_TRUE(At(bran_, 2, 1));
    EXPECT_EQ(bran_->scheduled_actions().front().delay_budget, 5);
    EXPECT_EQ(draws.taken(), 5u);
}

TEST_F(ScheduledTest, AnUnreachableSquareGivesWayToTheNearestReached) {
    // From (4, 6) the goal (9, 6) lies inside the pen of blocked cells.
    bran_->BeamToMap(kField, 4, 6);
    GoTo(bran_, 9, 6);
    Think(bran_);
    const ScheduledAction& head = bran_->scheduled_actions().front();
    // The first think swaps the goal for a free square that was reached, not the enclosed one.
    EXPECT_FALSE(head.x == 9 && head.y == 6);
    EXPECT_EQ(Map().Cell(head.x, head.y).flags & kTileBlocked, 0u);
    const int32_t x = head.x, y = head.y;
    // At most ten thinks are allowed for the walk to end on the new square.
    for (int i = 0; i < 10 && !bran_->scheduled_actions().empty(); ++i) Think(bran_);
    EXPECT_TRUE(bran_->scheduled_actions().empty());
    EXPECT_TRUE(At(bran_, x, y));
    // The pen spans columns 8 to 10, so the nearest square reached lies within two columns of 9.
    EXPECT_LE(std::abs(x - 9), 2);
}

TEST_F(ScheduledTest, NoWayAtAllCancelsEveryOrder) {
    // Enclosed in the pen, Bran has no way to any square outside.
    bran_->BeamToMap(kField, 9, 6);
    GoTo(bran_, 1, 1);
    GoTo(bran_, 2, 1);
    Think(bran_);
    // Both walks are cancelled in one think, not just the one at the head.
    EXPECT_TRUE(bran_->scheduled_actions().empty());
    EXPECT_TRUE(At(bran_, 9, 6));
}

TEST_F(ScheduledTest, AStepBlockedNextToTheSquareEndsTheWalkThere) {
    GoTo(bran_, 4, 1);
    Think(bran_);
    Think(bran_);
    ASSERT_TRUE(At(bran_, 3, 1));
    Character* mira = NewCharacter(kMira);
    // Mira stands on the walk's own goal while Bran is one step from it.
    mira->BeamToMap(kField, 4, 1);
    Think(bran_);
    EXPECT_TRUE(At(bran_, 3, 1));
    // With the last step blocked next to the goal, the walk ends where Bran stands: no path, no
    // record.
    EXPECT_EQ(bran_->path(), nullptr);
    EXPECT_TRUE(bran_->scheduled_actions().empty());
}

// The map's path finder hears of characters arriving on a cell, leaving it
// and being deleted on it.
TEST_F(ScheduledTest, TheWayAlongARowGoesRoundWhoeverStandsInIt) {
    // Searches a way along row 1 from (1, 1) to (5, 1) for Bran and tells whether it passes the
    // given square.
    const auto through = [&](int32_t x, int32_t y) {
        PathResult result = Map().Paths().FindPath(1, 1, 5, 1, bran_, false);
        if (!result.path) return false;
        for (const PathStep& step : result.path->steps())
            if (step == PathStep{x, y}) return true;
        return false;
    };
    EXPECT_TRUE(through(3, 1));
    Character* mira = NewCharacter(kMira);
    mira->BeamToMap(kField, 3, 1);
    // With Mira on (3, 1) the way has to go round her.
    EXPECT_FALSE(through(3, 1));
    mira->BeamToMap(kField, 3, 8);
    // Once Mira has left for (3, 8), the row is free again.
    EXPECT_TRUE(through(3, 1));
    mira->BeamToMap(kField, 3, 1);
    EXPECT_FALSE(through(3, 1));
    game_->Items()->Delete(mira);
    // Deleting Mira frees her cell for the path finder as well.
    EXPECT_TRUE(through(3, 1));
}

TEST_F(ScheduledTest, AStepBlockedFarFromTheSquareLooksForAnotherWay) {
    // The goal (8, 1) is far enough that a blocked step does not end the walk.
    GoTo(bran_, 8, 1);
    Think(bran_);
    ASSERT_TRUE(At(bran_, 2, 1));
    Character* mira = NewCharacter(kMira);
    // Mira blocks the next square of Bran's way.
    mira->BeamToMap(kField, 3, 1);
    Think(bran_);
    // Round Mira, at once.
    EXPECT_EQ(bran_->position().x, 3);
    EXPECT_NE(bran_->position().y, 1);
    // The walk keeps its single record and its goal; only the way changes.
    ASSERT_EQ(bran_->scheduled_actions().size(), 1u);
    EXPECT_EQ(bran_->scheduled_actions().front().x, 8);
    for (int i = 0; i < 10 && !bran_->scheduled_actions().empty(); ++i) Think(bran_);
    EXPECT_TRUE(At(bran_, 8, 1));
}

TEST_F(ScheduledTest, AGiftIsCarriedToTheReceiverAndHandedOver) {
    Character* mira = NewCharacter(kMira);
    // Mira stands four squares along the row from Bran.
    mira->BeamToMap(kField, 5, 1);
    Object* arrows = NewObject(kArrows);
    bran_->AddToInventory(arrows, -1, false);
    Order(bran_, ScheduledKind::kGive, mira, arrows);
    Think(bran_);
    // Three thinks take Bran to (4, 1), next to Mira, still carrying the arrows.
    Think(bran_);
    Think(bran_);
    EXPECT_TRUE(At(bran_, 4, 1));
    EXPECT_TRUE(bran_->IsCarrying(arrows));
    // Once in reach, the next think hands the arrows over and ends the order.
    Think(bran_);
    EXPECT_TRUE(mira->IsCarrying(arrows));
    EXPECT_TRUE(bran_->scheduled_actions().empty());
}

TEST_F(ScheduledTest, FinishedGiftsAndAttacksAreDropped) {
    Character* mira = NewCharacter(kMira);
    mira->BeamToMap(kField, 5, 1);
    Object* arrows = NewObject(kArrows);
    // Bran does not carry these arrows, so the gift cannot be made.
    Order(bran_, ScheduledKind::kGive, mira, arrows);  // not carried
    Character* owl = NewCharacter(kOwl);
    owl->BeamToMap(FourCharacterId("WOOD"), 5, 1);
    Order(bran_, ScheduledKind::kAttack, owl);  // on another map
    Order(bran_, ScheduledKind::kAttack, mira);
    // Mira is deleted after both orders naming her are queued.
    Items().Delete(mira);                       // gone
    GoTo(bran_, 3, 3);
    // One think drops the gift and both attacks and keeps only the walk.
    Think(bran_);
    ASSERT_EQ(bran_->scheduled_actions().size(), 1u);
    EXPECT_EQ(bran_->scheduled_actions().front().kind, ScheduledKind::kGoTo);
    // Orders dropped this way give no message.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ScheduledTest, TalkingHappensOnceInReach) {
    message_fakes::RecordingDialogs dialogs;
    HostScope talking(HostWith<GameDialogs*>(&Host::dialogs, &dialogs));
    Character* mira = NewCharacter(kMira);
    // Mira stands two squares away, and that is close enough to talk.
    mira->BeamToMap(kField, 3, 1);
    Order(bran_, ScheduledKind::kTalk, mira);
    Think(bran_);
    // The dialog is opened once, naming speaker and listener.
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"Converse Bran Mira [] 0"});
    // Bran talked from where he stood, without walking.
    EXPECT_TRUE(At(bran_, 1, 1));
    EXPECT_TRUE(bran_->scheduled_actions().empty());
}

// An order to attack walks into reach and then strikes at every think it
// may, until its target is gone.
TEST_F(ScheduledTest, AnAttackStrikesEachTimeItMayUntilItsTargetIsGone) {
    // Every roll 60: the bare hands' ramp 10, 2, 110, 12 gives 7.
    RandomSource::Replace([] { return 59; });
    Character* mira = NewCharacter(kMira);
    mira->BeamToMap(kField, 3, 1);
    // Mira stands two squares away, out of bare-handed reach, so the first think walks.
    Order(bran_, ScheduledKind::kAttack, mira);
    Think(bran_);
    EXPECT_TRUE(At(bran_, 2, 1));
    EXPECT_TRUE(Messages().empty());
    // Each strike takes 7 hit points: 20 becomes 13, then 6.
    for (int32_t hit_points : {13, 6}) {
        Think(bran_);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Bran hits for 7 hit points"});
        EXPECT_EQ(mira->hit_points(), hit_points);
        // A strike leaves a negative recovery that the next think clears.
        EXPECT_LT(bran_->recovery(), 0);
        ASSERT_EQ(bran_->scheduled_actions().size(), 1u);
    }
    // While it recovers it waits.
    bran_->PerformScheduledActions();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(mira->hit_points(), 6);
    // The target is deleted while the order is still queued.
    Items().Delete(mira);
    // With its target gone the attack is dropped without a message and without a step.
    Think(bran_);
    EXPECT_TRUE(bran_->scheduled_actions().empty());
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(At(bran_, 2, 1));
}

// Reach is the attack's own: a diagonal neighbour, or two squares away
// with a sword of reach 2, is struck from where the attacker stands.
TEST_F(ScheduledTest, AnAttackInItsOwnReachNeedsNoWalk) {
    RandomSource::Replace([] { return 59; });
    Character* mira = NewCharacter(kMira);
    // Mira stands on the diagonal neighbour of Bran's square (1, 1).
    mira->BeamToMap(kField, 2, 2);
    Order(bran_, ScheduledKind::kAttack, mira);
    Think(bran_);
    EXPECT_TRUE(At(bran_, 1, 1));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran hits for 7 hit points"});
    // The bare-handed order is cleared before the sword's case.
    bran_->CancelScheduledActions();
    mira->BeamToMap(kField, 3, 1);
    Object* sword = NewObject(kSword);
    bran_->AddToInventory(sword, -1, false);
    ASSERT_EQ(bran_->Equip(sword), kInventoryDone);
    Order(bran_, ScheduledKind::kAttack, mira);
    Think(bran_);
    EXPECT_TRUE(At(bran_, 1, 1));
    // The sword strikes from two squares and deals 5, not the 7 of bare hands.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran hits for 5 hit points"});
}

// Called off by the friendly check, or left without ammunition, an order to
// attack goes at once: the player is not asked or told again at every
// think. Ammunition a change of weapons finds keeps it.
TEST_F(ScheduledTest, AnAttackThatCannotGoOnIsDropped) {
    // Both options are saved here and restored at the end of the test.
    const int32_t saved_friendly = Options::friendly_attack, saved_clever = Options::clever_party;
    message_fakes::RecordingDialogs dialogs;
    // The friendly question will be answered no.
    dialogs.yes_no_answer = kModalNo;
    HostScope asking(HostWith<GameDialogs*>(&Host::dialogs, &dialogs));
    Character* mira = NewCharacter(kMira);
    mira->BeamToMap(kField, 2, 1);
    // Orders an attack and thinks twice: the first think must drop the order, and the second must
    // add no message or question of its own.
    const auto order_twice = [&] {
        Order(bran_, ScheduledKind::kAttack, mira);
        Think(bran_);
        EXPECT_TRUE(bran_->scheduled_actions().empty());
        Think(bran_);
    };
    Options::friendly_attack = 1;
    order_twice();
    // One message for two thinks: the friendly check called the attack off once.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Mira is friendly"});
    Options::friendly_attack = 2;
    order_twice();
    // Option 2 asks once; answered no, the attack ends with no message.
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"YesNo [Mira is not aggressive: attack anyway ?]"});
    EXPECT_TRUE(Messages().empty());

    Options::friendly_attack = 0;
    // With clever_party 0 the ammunition carried is not equipped for Bran.
    Options::clever_party = 0;
    // Four squares away Mira is inside the bow's range of 2 to 8.
    mira->BeamToMap(kField, 5, 1);
    Object* bow = NewObject(kBow);
    bran_->AddToInventory(bow, -1, false);
    ASSERT_EQ(bran_->Equip(bow), kInventoryDone);
    Object* arrows = NewObject(kArrows);
    bran_->AddToInventory(arrows, -1, false);
    order_twice();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran has no equipped ammo left for a bow"});
    // The arrows are carried but stay unequipped, so the bow had none.
    EXPECT_EQ(bran_->IsEquipped(arrows), 0);

    // With clever_party 1 the same lack is still reported, but the arrows get equipped and the
    // order stays queued.
    Options::clever_party = 1;
    RandomSource::Replace([] { return 59; });
    Order(bran_, ScheduledKind::kAttack, mira);
    Think(bran_);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran has no equipped ammo left for a bow"});
    EXPECT_EQ(bran_->IsEquipped(arrows), 1);
    ASSERT_EQ(bran_->scheduled_actions().size(), 1u);
    Think(bran_);
    // The next think shoots from where Bran stands.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran hits for 5 hit points"});
    EXPECT_TRUE(At(bran_, 1, 1));
    Options::friendly_attack = saved_friendly;
    Options::clever_party = saved_clever;
}

// Away from the current map there is no way to search: an attack in reach
// strikes, one out of reach goes with one message.
TEST_F(ScheduledTest, AwayFromTheCurrentMapAnAttackStrikesOnlyWithinReach) {
    // WOOD is not the loaded map, so no way can be searched on it.
    RandomSource::Replace([] { return 59; });
    const uint32_t wood = FourCharacterId("WOOD");
    bran_->BeamToMap(wood, 5, 1);
    Character* mira = NewCharacter(kMira);
    mira->BeamToMap(wood, 6, 1);
    Order(bran_, ScheduledKind::kAttack, mira);
    Think(bran_);
    // Mira is Bran's neighbour, so the strike needs no walk and the order stays.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran hits for 7 hit points"});
    ASSERT_EQ(bran_->scheduled_actions().size(), 1u);
    // Three squares off, Mira is out of bare-handed reach, and with no way to walk there the order
    // goes.
    mira->BeamToMap(wood, 8, 1);
    Think(bran_);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran: Thy target is out of range"});
    EXPECT_TRUE(bran_->scheduled_actions().empty());
    EXPECT_TRUE(At(bran_, 5, 1));
}

// A fixture is used from a square of its footprint: the user walks to the
// nearest one first. One that no square of its footprint can be reached
// from is given up unused.
TEST_F(ScheduledTest, AFixtureIsUsedOnceTheWalkReachesItsFootprint) {
    // Chunk 21 gives the Lever an onuse that counts into `uses` and sets `user_is_bran` when the
    // user is the global `bran`.
    world_fakes::Chunks()[21] = R"(
        function Lever(self)
            self.onuse = function(self, user) uses = (uses or 0) + 1; user_is_bran = user == bran end
        end)";
    // Record 0 can be used only from its own square, record 1 from any square of its footprint.
    WriteDmis({DmiRecord{kFootprintOwnSquare, {21, "Lever"}}, DmiRecord{kFootprintAll, {21, "Lever"}}});
    struct Case {
        const char* name;
        int32_t record, x, y;
        bool used;
    } const cases[] = {
        {"its own square only", 0, 6, 1, true},
        {"any of nine squares", 1, 6, 4, true},
        {"inside a pen", 0, 9, 6, false},
    };
    // Bran's table is made the global `bran` so that onuse can compare its user with it.
    bran_->PushTable(L());
    lua_setglobal(L(), "bran");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The globals are reset and Bran goes back to (1, 1) for each case.
        Run("uses = 0; user_is_bran = false");
        bran_->BeamToMap(kField, 1, 1);
        ActionTarget target;
        const Dmi* fixture = target.fixture = NewDmi(c.record, kField, c.x, c.y, 0);
        bran_->ScheduleAction(ScheduledKind::kUseFixture, target);
        // Forty thinks are allowed for the walk and the use to finish.
        for (int think = 0; think < 40 && !bran_->scheduled_actions().empty(); ++think) Think(bran_);
        EXPECT_TRUE(bran_->scheduled_actions().empty());
        lua_getglobal(L(), "uses");
        EXPECT_EQ(lua_tointeger(L(), -1), c.used ? 1 : 0);
        lua_getglobal(L(), "user_is_bran");
        EXPECT_EQ(lua_toboolean(L(), -1) != 0, c.used);
        lua_pop(L(), 2);
        // Bran ends on a square the fixture covers exactly when it was used.
        EXPECT_EQ(fixture->Covers(bran_->position().x, bran_->position().y) != 0, c.used);
    }
}

TEST_F(ScheduledTest, CharactersOnTheMapThinkAndTheOthersThinkFromAfar) {
    Character* near = NewCharacter(kOwl);
    near->BeamToMap(kField, 6, 6);
    // This Owl is on the current map, with a walk queued.
    GoTo(near, 6, 8);
    Character* far = NewCharacter(kOwl);
    far->BeamToMap(FourCharacterId("WOOD"), 6, 6);
    Character* off = NewCharacter(kOwl);
    // x 40 lies past FELD's width of 12, so this Owl counts as off the map.
    off->BeamToMap(kField, 40, 6);  // past the map's width
    GoTo(bran_, 2, 1);
    Run("allow_think = 0");
    game_->Tick();
    EXPECT_EQ(Global("thinks"), 1);
    // Only the Owl on the map thinks; the Owl on WOOD and the one off the map think from afar.
    EXPECT_EQ(Global("farthinks"), 2);
    // A think that answers 0 keeps the queue waiting; one without the hook
    // runs it.
    EXPECT_TRUE(At(near, 6, 6));
    EXPECT_TRUE(At(bran_, 2, 1));
    Run("allow_think = 1");
    // The Owl's recovery is cleared by hand so the second tick may let it step.
    near->set_recovery(0);
    game_->Tick();
    EXPECT_TRUE(At(near, 6, 7));
}

TEST_F(ScheduledTest, AWalkSavedHalfwayGoesOnAfterLoading) {
    Character* mira = NewCharacter(kMira);
    // Mira stands at (0, 0), the target of the talk queued behind the walk.
    mira->BeamToMap(kField, 0, 0);
    GoTo(bran_, 6, 1);
    Order(bran_, ScheduledKind::kTalk, mira);
    Think(bran_);
    Think(bran_);
    // Two thinks take Bran halfway, so both the path and the two orders are saved.
    ASSERT_TRUE(At(bran_, 3, 1));
    const std::vector<uint8_t> bytes = Save(Items());
    ASSERT_TRUE(Load(Items(), bytes));
    Character* loaded = nullptr;
    Items().Characters().Walk(WalkOrder::kFirstToLast, [&](Character* c) {
        if (c->name() == "Bran") loaded = c;
        // Each loaded character is added back to its cell on the map before the walk goes on.
        Map().AddToCell(*c);
    });
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->path(), nullptr);
    ASSERT_EQ(loaded->scheduled_actions().size(), 2u);
    // The talk's target now names the loaded Mira.
    EXPECT_EQ(loaded->scheduled_actions()[1].target.Get()->name(), "Mira");
    // Saving again gives the same bytes, so a load keeps everything a save writes.
    EXPECT_EQ(Save(Items()), bytes);
    // Three more steps take Bran from (3, 1) to (6, 1), where the path is dropped.
    for (int i = 0; i < 3; ++i) Think(loaded);
    EXPECT_TRUE(At(loaded, 6, 1));
    EXPECT_EQ(loaded->path(), nullptr);
}

// Saved between two blows, a fight goes on after loading: the order to
// attack, its target and the wounds are kept, and the next think strikes.
TEST_F(ScheduledTest, AFightSavedBetweenBlowsGoesOnAfterLoading) {
    RandomSource::Replace([] { return 59; });
    Character* mira = NewCharacter(kMira);
    mira->BeamToMap(kField, 2, 1);
    Order(bran_, ScheduledKind::kAttack, mira);
    // Mira is Bran's neighbour, so the first think strikes at once: 20 becomes 13.
    Think(bran_);
    ASSERT_EQ(mira->hit_points(), 13);
    const int32_t recovery = bran_->recovery();
    ASSERT_LT(recovery, 0);
    const std::vector<uint8_t> bytes = Save(Items());
    ASSERT_TRUE(Load(Items(), bytes));
    Character* attacker = nullptr;
    Character* target = nullptr;
    Items().Characters().Walk(WalkOrder::kFirstToLast, [&](Character* c) {
        (c->name() == "Bran" ? attacker : target) = c;
        Map().AddToCell(*c);
    });
    ASSERT_NE(attacker, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Save(Items()), bytes);
    // The negative recovery from the first blow survives the load.
    EXPECT_EQ(attacker->recovery(), recovery);
    EXPECT_EQ(target->hit_points(), 13);
    ASSERT_EQ(attacker->scheduled_actions().size(), 1u);
    EXPECT_EQ(attacker->scheduled_actions()[0].kind, ScheduledKind::kAttack);
    EXPECT_EQ(attacker->scheduled_actions()[0].target.Get(), target);
    // Called to clear the messages gathered before this point, so that only the next blow's
    // message is compared.
    Messages();
    // Think clears the recovery, so the loaded attacker strikes again: 13 becomes 6.
    Think(attacker);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran hits for 7 hit points"});
    EXPECT_EQ(target->hit_points(), 6);
}

}  // namespace
