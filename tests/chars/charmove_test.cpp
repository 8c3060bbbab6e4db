// A character's step: the null move, the probe, blocked and occupied cells,
// the step taken with its recovery, the scopes told, exits that take the
// party away, and what the options have picked up where it arrives.
#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "chars/char.h"
#include "harness/mapworld.h"
#include "map/isotile.h"
#include "game/itemmngr.h"
#include "map/location.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "items/object.h"
#include "support/filemngr.h"
#include "support/options.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

using world_records::Person;
using world_records::Template;

// kWalk names the WALK map that SetUp loads and every test walks on; kAway names the map its east
// exit leads to.
const uint32_t kWalk = FourCharacterId("WALK");
const uint32_t kAway = FourCharacterId("AWAY");

// The enumerators follow the order of the templates given to WriteObjects in SetUp. kSword is 0,
// and so on up to kStone, the scripted stone.
enum TemplateId : int32_t { kSword, kHelm, kCoins, kHerb, kStone };
// These follow the order of the list given to WriteCharacters, so kOwl is the character that
// carries the Watcher script.
enum CharacterId : int32_t { kBran, kMira, kOwl };

// WALK, 10 x 8: a blocked cell at (5, 2), a cell of cost 3 at (3, 3), and
// an exit east to AWAY's entry point.
MapFile Walk() {
    // Cells left untouched keep the default record. The cost-3 cell at (3, 3) is the one the
    // recovery test steps onto.
    MapFile map = MakeBlankMap(10, 8);
    CellRecord blocked;
    blocked.flags = kTileBlocked;
    SetMapCell(&map, 5, 2, blocked);
    CellRecord mud;
    mud.cost = 3;
    SetMapCell(&map, 3, 3, mud);
    // The map is 10 wide, so a step onto column 9 uses this exit.
    map.edge_exits[kEdgeEast] = {kAway, 0};
    // Entry point at (1, 1).
    harness::AddPlacement(&map, 1, 1, kPlaceEntryPoint);
    return map;
}

// A 6 x 6 map whose entry point at (2, 3) is where the exit test expects Bran to arrive.
MapFile Away() {
    MapFile map = MakeBlankMap(6, 6);
    harness::AddPlacement(&map, 2, 3, kPlaceEntryPoint);
    return map;
}

// Loads WALK with Bran, a party member, at (2, 2) and ready to act. It turns every auto-take
// option off and puts them back afterwards.
class MoveTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        // Both classes live in chunk 20. Watcher appends "enter <id>;" or "leave <id>;" to the
        // global seen. Stone's ontaken returns 0, which keeps the stone in its cell when the
        // options would pick it up.
        world_fakes::Chunks()[20] = R"(
            function Watcher(self)
                self.onenterscope = function(self, id, mover) seen = (seen or "") .. "enter " .. id .. ";" end
                self.onleavescope = function(self, id, mover) seen = (seen or "") .. "leave " .. id .. ";" end
            end
            function Stone(self)
                self.ontaken = function(self, who) return 0 end
            end)";
        ObjectRecord stone = Template(15, "stone");
        stone.script = {20, "Stone"};
        WriteObjects({Template(0, "sword"), Template(9, "helm"), Template(kMoneyClass, "coin"), Template(16, "herb"),
                      stone});
        CharacterRecord owl = Person("Owl");
        owl.script = {20, "Watcher"};
        WriteCharacters({Person("Bran"), Person("Mira"), owl});
        // The archive is written before LoadMap reads it, and its name is recorded in written_
        // with the fixture's other files.
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"WALK", Walk()}, {"AWAY", Away()}})));
        written_.push_back("maps.tpk");
        game_->Map()->LoadMap(kWalk, false);
        bran_ = NewCharacter(kBran);
        bran_->set_party_flag(true);
        Items().AddToParty(bran_);
        // Recovery 0 makes Bran ready; a negative recovery answers kNotReady, as the refused-move
        // cases show.
        bran_->BeamToMap(kWalk, 2, 2);
        bran_->set_recovery(0);
        // The auto-take options are process-wide statics. They are saved here in SetAutoTake's
        // order and restored in TearDown, so other tests see the values they had.
        saved_options_ = {Options::autotake_weapons, Options::autotake_armors_and_clothes,
                          Options::autotake_money_and_gems, Options::autotake_misc_items};
        SetAutoTake(0, 0, 0, 0);
    }
    void TearDown() override {
        SetAutoTake(saved_options_[0], saved_options_[1], saved_options_[2], saved_options_[3]);
        MessagesWorldTest::TearDown();
    }

    static void SetAutoTake(int32_t weapons, int32_t armour, int32_t money, int32_t misc) {
        Options::autotake_weapons = weapons;
        Options::autotake_armors_and_clothes = armour;
        Options::autotake_money_and_gems = money;
        Options::autotake_misc_items = misc;
    }
    WorldMap& Map() { return *game_->Map(); }
    // Creates an object and places it in cell (x, y) of the loaded map. The position is set before
    // AddToCell so the object and the map agree on where it lies.
    Object* Lay(int32_t template_id, int32_t x, int32_t y) {
        Object* object = NewObject(template_id);
        object->position() = Position(Map().map_id(), x, y);
        Map().AddToCell(*object);
        return object;
    }
    // lua_tostring yields null for nil, and for anything that is neither string nor number; that
    // case becomes an empty string.
    std::string Global(const char* name) {
        lua_getglobal(L(), name);
        const char* text = lua_tostring(L(), -1);
        std::string value = text ? text : "";
        lua_pop(L(), 1);
        return value;
    }

    Character* bran_ = nullptr;
    // The scope manager refers to its locations until the game is gone,
    // which the base fixture's TearDown sees to, before members go.
    const PointLocation well_{FourCharacterId("WELL"), kWalk, 2, 3};
    std::vector<int32_t> saved_options_;
};

// One move that must leave Bran where he is: the target, the recovery and party flag set
// beforehand, and the expected result and message.
struct RefusedMove {
    const char* what;
    int32_t x, y;
    int32_t recovery;
    bool party;
    int32_t result;
    const char* message;  // null: none
};

TEST_F(MoveTest, MovesThatAreNotTakenChangeNothing) {
    // Mira stands at (3, 2) so the "occupied" case has an occupant to run into.
    Character* mira = NewCharacter(kMira);
    mira->BeamToMap(kWalk, 3, 2);
    // A null move is skipped even while recovering. Leaving the map gives kActionDone with no
    // message. Only a party member is told it is blocked, and an occupied cell gives kMoveBlocked
    // silently.
    const RefusedMove cases[] = {
        {"null move", 2, 2, 0, true, kActionDone, "Bran: skipping null move"},
        {"null move, recovering", 2, 2, -3, true, kActionDone, "Bran: skipping null move"},
        {"recovering", 2, 1, -3, true, kNotReady, nullptr},
        {"off the map", -1, 2, 0, true, kActionDone, nullptr},
        {"blocked", 5, 2, 0, true, kMoveBlocked, "Bran is blocked"},
        {"blocked, outside the party", 5, 2, 0, false, kMoveBlocked, nullptr},
        {"occupied", 3, 2, 0, true, kMoveBlocked, nullptr},
    };
    for (const RefusedMove& c : cases) {
        SCOPED_TRACE(c.what);
        bran_->set_recovery(c.recovery);
        bran_->set_party_flag(c.party);
        // true performs the move; false only asks whether it could be made.
        EXPECT_EQ(bran_->PerformMove(c.x, c.y, true), c.result);
        EXPECT_TRUE(At(bran_, 2, 2));
        // A refused move leaves recovery untouched, even when it started negative.
        EXPECT_EQ(bran_->recovery(), c.recovery);
        EXPECT_EQ(Map().Cell(2, 2).occupants(), std::vector<Entity*>{bran_});
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST_F(MoveTest, AProbeAnswersWithoutMoving) {
    // With false, the answer matches what a real step would get, but position and recovery stay as
    // they were.
    EXPECT_EQ(bran_->PerformMove(2, 3, false), kActionDone);
    EXPECT_EQ(bran_->PerformMove(5, 2, false), kMoveBlocked);
    EXPECT_TRUE(At(bran_, 2, 2));
    EXPECT_EQ(bran_->recovery(), 0);
}

TEST_F(MoveTest, AStepMovesTheCharacterAndWhatItCarriesBetweenCells) {
    // The sword gets Bran's position so the test can check that it follows him to (2, 3).
    Object* sword = NewObject(kSword);
    bran_->AddToInventory(sword, -1, false);
    sword->position() = bran_->position();
    EXPECT_EQ(bran_->PerformMove(2, 3, true), kActionDone);
    EXPECT_TRUE(At(bran_, 2, 3));
    EXPECT_EQ(sword->position().y, 3);
    EXPECT_TRUE(Map().Cell(2, 2).occupants().empty());
    EXPECT_EQ(Map().Cell(2, 3).occupants(), std::vector<Entity*>{bran_});
    // It faces the way it went (+y is direction 6) and walks until its
    // recovery runs out.
    EXPECT_EQ(bran_->figure().direction(), 6);
    // A party member explores around where it arrives.
    EXPECT_FALSE(Map().explored_box().Empty());
}

// Worked numbers at speed 256: straight onto cost 1 gives -5, diagonal -7. Straight onto (3, 3)
// gives 3 * 5 = -15, diagonal onto it 3 * 7 = -21. Leaving (3, 3) diagonally costs -7, so the
// destination cell's cost counts.
TEST_F(MoveTest, RecoveryIsTheCellsCostTimesTheStepsLengthAndTheSpeed) {
    ASSERT_EQ(bran_->speed(), 256);
    struct Step {
        int32_t x, y, recovery;
    };
    // Straight and diagonal, onto cells of cost 1 and of cost 3 (3, 3).
    for (const Step& step : {Step{2, 3, -5}, Step{3, 4, -7}, Step{3, 3, -15}, Step{4, 2, -7}, Step{3, 3, -21}}) {
        // Each step leaves recovery negative, which would refuse the next step, so it is reset.
        // Each step starts where the last one ended.
        bran_->set_recovery(0);
        EXPECT_EQ(bran_->PerformMove(step.x, step.y, true), kActionDone);
        EXPECT_EQ(bran_->recovery(), step.recovery) << step.x << ", " << step.y;
    }
    // A slower character recovers longer.
    bran_->AddAffect(kAffectDrunk, 0, 0, 0);
    bran_->RecomputeSpeed();
    const int32_t speed = bran_->speed();
    ASSERT_GT(speed, 256);
    bran_->set_recovery(0);
    // (3, 3) to (4, 4) is a diagonal onto a cost-1 cell: 7 scaled by speed / 256, in integer
    // division.
    EXPECT_EQ(bran_->PerformMove(4, 4, true), kActionDone);
    EXPECT_EQ(bran_->recovery(), -(7 * speed / 256));
}

TEST_F(MoveTest, WatchersAreToldOfStepsIntoAndOutOfTheirArea) {
    // Owl is far from the well; being a listener, not being near, is what gets it told. WELL is a
    // point at (2, 3): the first step enters it and the second leaves it.
    Character* owl = NewCharacter(kOwl);
    owl->BeamToMap(kWalk, 8, 6);
    Map().scopes()->AddListener(&well_, owl);
    bran_->PerformMove(2, 3, true);
    bran_->set_recovery(0);
    bran_->PerformMove(2, 4, true);
    EXPECT_EQ(Global("seen"), "enter WELL;leave WELL;");
    // The scope must not outlive the area it watches.
    Map().scopes()->Clear();
}

TEST_F(MoveTest, StepsThroughAnExitTakeThePartyAwayAndEndTheWalk) {
    // A pending walk towards (9, 2), so the test can see the exit clear it.
    ActionTarget target;
    target.x = 9;
    target.y = 2;
    bran_->ScheduleAction(ScheduledKind::kGoTo, target);
    // (8, 2) is one step from column 9, the exit edge.
    bran_->BeamToMap(kWalk, 8, 2);
    // The step loads AWAY, puts Bran at its entry point and drops both the scheduled actions and
    // the path.
    EXPECT_EQ(bran_->PerformMove(9, 2, true), kActionDone);
    EXPECT_EQ(Map().map_id(), kAway);
    EXPECT_EQ(bran_->position().map, kAway);
    EXPECT_TRUE(At(bran_, 2, 3));
    EXPECT_TRUE(bran_->scheduled_actions().empty());
    EXPECT_EQ(bran_->path(), nullptr);
}

// One setting of the four options, with the sorted template ids expected in Bran's inventory.
struct AutoTakeCase {
    const char* option;
    int32_t weapons, armour, money, misc;
    std::vector<int32_t> taken;  // templates
};

TEST_F(MoveTest, TheOptionsSayWhatIsPickedUpOnArrival) {
    // Each single option takes exactly one of the four kinds; all four on takes everything.
    const AutoTakeCase cases[] = {
        {"none", 0, 0, 0, 0, {}},
        {"weapons", 1, 0, 0, 0, {kSword}},
        {"armour and clothes", 0, 1, 0, 0, {kHelm}},
        {"money and gems", 0, 0, 1, 0, {kCoins}},
        {"the rest", 0, 0, 0, 1, {kHerb}},
        {"all", 1, 1, 1, 1, {kSword, kHelm, kCoins, kHerb}},
    };
    // Each case uses a fresh column, 1 to 6, so objects left by earlier cases are not in the way.
    int32_t x = 1;
    for (const AutoTakeCase& c : cases) {
        SCOPED_TRACE(c.option);
        SetAutoTake(c.weapons, c.armour, c.money, c.misc);
        // The four objects lie at (x, 5), one step south of where Bran is beamed.
        for (int32_t t : {kSword, kHelm, kCoins, kHerb}) Lay(t, x, 5);
        bran_->BeamToMap(kWalk, x, 4);
        bran_->set_recovery(0);
        // The inventory is copied before removal, since removing changes carried(). Emptying it
        // means only this case's pickups are counted.
        for (Object* object : std::vector<Object*>(bran_->carried())) {
            bran_->RemoveFromInventory(object, -1);
            Items().Delete(object);
        }
        EXPECT_EQ(bran_->PerformMove(x, 5, true), kActionDone);
        std::vector<int32_t> taken;
        for (const Object* object : bran_->carried()) taken.push_back(object->template_id());
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(taken, c.taken);
        // Whatever is not taken stays in the cell.
        EXPECT_EQ(Map().Cell(x, 5).ObjectCount(), static_cast<int32_t>(4 - c.taken.size()));
        ++x;
    }
}

TEST_F(MoveTest, AnObjectThatRefusesToBeTakenIsPassedOver) {
    // With every option on, only the stone's ontaken returning 0 keeps it from being taken.
    SetAutoTake(1, 1, 1, 1);
    Object* stone = Lay(kStone, 2, 3);
    Object* herb = Lay(kHerb, 2, 3);
    Object* sword = Lay(kSword, 2, 3);
    EXPECT_EQ(bran_->PerformMove(2, 3, true), kActionDone);
    EXPECT_FALSE(bran_->IsCarrying(stone));
    EXPECT_TRUE(bran_->IsCarrying(herb));
    EXPECT_TRUE(bran_->IsCarrying(sword));
    EXPECT_EQ(Map().Cell(2, 3).objects(), std::vector<Entity*>{stone});
    // The pickups are reported in the order the objects were laid, with the stone passed over.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Bran got a herb", "Bran got a sword"}));
}

}  // namespace
