// Attacks with forced rolls: hits and misses, fumbles, reach, ammunition,
// the friendly check with the player's answers, thrown and fired missiles
// spent, the recovery an attack costs, and the hooks of both sides.
#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/combat.h"
#include "chars/fightmngr.h"
#include "harness/scripteddraws.h"
#include "host/host.h"
#include "items/object.h"
#include "map/isotile.h"
#include "game/game.h"
#include "map/worldmap.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "support/options.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;

enum TemplateId : int32_t { kSword, kClub, kBow, kArrows, kBolts, kDaggers };
enum CharacterId : int32_t { kBran, kWolf };

// What the attacker carries: the weapon equipped, and for a bow what it
// shoots. The object watched is the one an attack may spend.
enum class Kit { kBareHands, kSword, kClub, kBowAndArrows, kBowAlone, kBowAndBolts, kThreeDaggers };

constexpr int32_t kBranX = 1, kBranY = 2;
constexpr int32_t kGone = 0;

class CombatTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        // The wolf counts the attacks it hears of and multiplies the damage
        // it takes by `factor`; a blade adds `edge` to the damage it deals.
        world_fakes::Chunks()[20] = R"(
            factor = 1
            edge = 0
            attacks = 0
            function Wolf(self)
                self.onattack = function(self, attacker, weapon)
                    attacks = attacks + 1
                    armed = weapon ~= nil
                end
                self.onhit = function(self, attacker, weapon, damage)
                    taken = damage
                    return damage * factor
                end
            end
            function Blade(self)
                self.onhit = function(self, attacker, target, damage)
                    dealt = damage
                    return damage + edge
                end
            end)";
        // A sword, a club that fumbles often, a bow for arrows and bolts that
        // fit another weapon, and throwing daggers: each with the ramp 10,
        // 1, 110, 9 of a physical wound.
        ObjectRecord sword = Melee(0, "sword", 5);
        ObjectRecord club = Melee(1, "club", 90);
        ObjectRecord bow = Template(5, "bow");
        bow.fixed[kObjFlags] = kObjEquippable;
        bow.fixed[kObjHands] = 2;
        bow.fixed[kObjMinRange] = 2;
        bow.fixed[kObjShortRange] = 4;
        bow.fixed[kObjMaxRange] = 8;
        bow.fixed[kObjSpeed] = 50;
        bow.fixed[kObjAmmoMask] = 1;
        ObjectRecord arrows = Template(17, "arrow");
        arrows.fixed[kObjFlags] = kObjEquippable | kObjStackable;
        arrows.fixed[kObjAmmoMask] = 1;
        ObjectRecord bolts = Template(17, "bolt");
        bolts.fixed[kObjFlags] = kObjEquippable | kObjStackable;
        bolts.fixed[kObjAmmoMask] = 2;
        ObjectRecord daggers = Template(4, "dagger");
        daggers.fixed[kObjFlags] = kObjEquippable | kObjStackable;
        daggers.fixed[kObjHands] = 1;
        daggers.fixed[kObjMinRange] = 1;
        daggers.fixed[kObjShortRange] = 3;
        daggers.fixed[kObjMaxRange] = 5;
        daggers.fixed[kObjSpeed] = 60;
        sword.script = {20, "Blade"};
        arrows.fixed[kObjAmmoRangeBonus] = 3;
        WriteObjects({sword, club, bow, arrows, bolts, daggers});
        // The wolf's natural attack is the person's: 10, 2, 110, 12.
        CharacterRecord wolf = Person("Wolf");
        wolf.script = {20, "Wolf"};
        WriteCharacters({Person("Bran"), wolf});
        LoadBlankMap("TOWN", 8, 8);
        saved_option_ = Options::friendly_attack;
    }
    void TearDown() override {
        Options::friendly_attack = saved_option_;
        MessagesWorldTest::TearDown();
    }
    static ObjectRecord Melee(int32_t item_class, const char* name, int32_t fumble_range) {
        ObjectRecord weapon = Template(item_class, name);
        weapon.fixed[kObjFlags] = kObjEquippable;
        weapon.fixed[kObjHands] = 1;
        weapon.fixed[kObjMinRange] = 1;
        weapon.fixed[kObjShortRange] = 1;
        weapon.fixed[kObjMaxRange] = 1;
        weapon.fixed[kObjSpeed] = 100;
        weapon.fixed[kObjFumbleRange] = fumble_range;
        return weapon;
    }
    Character* Place(int32_t index, uint32_t map, int32_t x, int32_t y) {
        Character* character = NewCharacter(index);
        character->SetMap(map);
        character->SetSquare(x, y);
        if (map == game_->Map()->map_id()) game_->Map()->Cell(x, y).AddOccupant(character);
        return character;
    }
    Object* Wield(Character* character, int32_t template_id, int32_t quantity = 1) {
        Object* object = NewObject(template_id);
        object->set_quantity(quantity);
        character->AddToInventory(object, -1, false);
        EXPECT_EQ(character->Equip(object), kInventoryDone);
        return object;
    }
    // Equips the kit; answers the object an attack may spend, if any.
    Object* Equip(Character* character, Kit kit) {
        switch (kit) {
            case Kit::kBareHands:
                return nullptr;
            case Kit::kSword:
                return Wield(character, kSword);
            case Kit::kClub:
                return Wield(character, kClub);
            case Kit::kBowAndArrows:
                Wield(character, kBow);
                return Wield(character, kArrows, 3);
            case Kit::kBowAlone:
                Wield(character, kBow);
                return nullptr;
            case Kit::kBowAndBolts:
                Wield(character, kBow);
                return Wield(character, kBolts, 3);
            case Kit::kThreeDaggers:
                return Wield(character, kDaggers, 3);
        }
        return nullptr;
    }
    int32_t saved_option_ = 0;
};

struct AttackCase {
    const char* name;
    Kit kit;
    int32_t wolf_dx, wolf_dy;
    std::vector<int32_t> draws;  // the percentile roll, its open ends, a physical wound's bleeding
    int32_t result;
    std::vector<std::string> messages;
    int32_t wolf_hp, bran_hp, recovery;
    int32_t left;  // of the object the attack may spend (kGone: none left)
    int32_t option = 0;
    int32_t answer = kModalCancel;
    bool forced = false;
    bool wolf_knows_bran = false;
    bool wolf_elsewhere = false;
    int32_t start_recovery = 0;
};

TEST_F(CombatTest, AttacksWithForcedRolls) {
    const std::string question = "YesNo [Wolf is not aggressive: attack anyway ?]";
    // With every statistic 50 and every skill 0 both bonuses are 0, so the
    // result is the roll. Bran's speed is 256: a recovery is the weapon's
    // speed, unarmed 25.
    const AttackCase cases[] = {
        {"a hit", Kit::kSword, 1, 0, {59, 0}, kActionDone, {"Bran hits for 5 hit points"}, 15, 20, -100, 1},
        {"a miss", Kit::kSword, 1, 0, {5}, kActionDone, {"Bran misses"}, 20, 20, -100, 1},
        {"a fumble breaks the weapon", Kit::kSword, 1, 0, {2, 9, 0}, kActionDone,
         {"Bran falls to the ground and loses 1 hit point !", "Bran: Thy weapon, a sword, broke !"}, 20, 19, 0,
         kGone},
        {"a fumble above 80 goes on", Kit::kClub, 1, 0, {84, 0}, kActionDone,
         {"Bran fumbled", "Bran hits for 7 hit points"}, 13, 20, -100, 1},
        {"a high roll opens upwards", Kit::kBareHands, 1, 0, {95, 99, 4, 0}, kActionDone,
         {"Bran hits for 12 hit points"}, 8, 20, -25, kGone},
        {"a diagonal neighbour is in reach", Kit::kBareHands, 1, 1, {59, 0}, kActionDone,
         {"Bran hits for 7 hit points"}, 13, 20, -25, kGone},
        {"two squares straight are not", Kit::kBareHands, 2, 0, {}, kOutOfReach,
         {"Bran: Thy target is out of range"}, 20, 20, 0, kGone},
        {"nor for a sword", Kit::kSword, 2, 0, {}, kOutOfReach, {"Bran: Thy target is out of range"}, 20, 20, 0, 1},
        {"too close for a bow", Kit::kBowAndArrows, 1, 0, {}, kOutOfReach,
         {"Bran: Thy target is too close to use a bow"}, 20, 20, 0, 3},
        {"a bow without ammunition", Kit::kBowAlone, 4, 0, {}, kNoAmmunition,
         {"Bran has no equipped ammo left for a bow"}, 20, 20, 0, kGone},
        {"bolts do not fit a bow", Kit::kBowAndBolts, 4, 0, {}, kNoAmmunition,
         {"Bran has no equipped ammo left for a bow"}, 20, 20, 0, 3},
        {"an arrow within short range", Kit::kBowAndArrows, 4, 0, {79, 0}, kActionDone,
         {"Bran hits for 6 hit points"}, 14, 20, -50, 2},
        {"an arrow beyond short range loses 20", Kit::kBowAndArrows, 6, 0, {79, 0}, kActionDone,
         {"Bran hits for 5 hit points"}, 15, 20, -50, 2},
        {"a thrown dagger of three", Kit::kThreeDaggers, 2, 0, {59, 0}, kActionDone,
         {"Bran hits for 5 hit points"}, 15, 20, -60, 2},
        {"a target on another map", Kit::kBareHands, 1, 0, {}, kOutOfReach, {"Bran: Thy target is out of range"},
         20, 20, 0, kGone, 0, kModalCancel, false, false, true},
        {"not ready", Kit::kSword, 1, 0, {}, kNotReady, {}, 20, 20, -1, 1, 0, kModalCancel, false, false, false,
         -1},
        {"friendly 1 calls it off", Kit::kBareHands, 1, 0, {}, kActionDone, {"Wolf is friendly"}, 20, 20, 0, kGone,
         1},
        {"friendly 1 forced", Kit::kBareHands, 1, 0, {59, 0}, kActionDone, {"Bran hits for 7 hit points"}, 13, 20,
         -25, kGone, 1, kModalCancel, true},
        {"friendly 1 on an enemy", Kit::kBareHands, 1, 0, {59, 0}, kActionDone, {"Bran hits for 7 hit points"}, 13,
         20, -25, kGone, 1, kModalCancel, false, true},
        {"friendly 2 answered yes", Kit::kBareHands, 1, 0, {59, 0}, kActionDone, {"Bran hits for 7 hit points"}, 13,
         20, -25, kGone, 2, kModalYes},
        {"friendly 2 answered no", Kit::kBareHands, 1, 0, {}, kActionDone, {}, 20, 20, 0, kGone, 2, kModalNo},
        {"friendly 2 escaped", Kit::kBareHands, 1, 0, {}, kActionDone, {}, 20, 20, 0, kGone, 2, kModalCancel},
    };
    const uint32_t town = game_->Map()->map_id();
    for (const AttackCase& c : cases) {
        SCOPED_TRACE(c.name);
        Options::friendly_attack = c.option;
        message_fakes::RecordingDialogs dialogs;
        dialogs.yes_no_answer = c.answer;
        HostScope asking(HostWith<GameDialogs*>(&Host::dialogs, &dialogs));
        Character* bran = Place(kBran, town, kBranX, kBranY);
        bran->JoinParty();
        bran->set_player_flag(true);
        const uint32_t wolf_map = c.wolf_elsewhere ? FourCharacterId("CAVE") : town;
        Character* wolf = Place(kWolf, wolf_map, kBranX + c.wolf_dx, kBranY + c.wolf_dy);
        if (c.wolf_knows_bran) wolf->AddKnownEnemy(bran);
        Object* spent = Equip(bran, c.kit);
        const WorldRef<Object> spent_ref(spent);
        bran->RecomputeSpeed();
        bran->set_recovery(c.start_recovery);
        Messages();
        {
            harness::ScriptedDraws draws(c.draws);
            EXPECT_EQ(bran->PerformAttack(wolf, c.forced), c.result);
            EXPECT_EQ(draws.taken(), c.draws.size());
        }
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(wolf->hit_points(), c.wolf_hp);
        EXPECT_EQ(bran->hit_points(), c.bran_hp);
        EXPECT_EQ(bran->recovery(), c.recovery);
        if (spent) {
            Object* left = spent_ref.Get();
            EXPECT_EQ(left ? left->quantity() : kGone, c.left);
            if (left) {
                EXPECT_EQ(bran->IsEquipped(left), 1);
            }
        }
        const bool asked = c.option == 2 && !c.forced && !c.wolf_knows_bran;
        EXPECT_EQ(dialogs.calls, asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        bran->LeaveParty();
        Messages();
        Items().Delete(bran);
        Items().Delete(wolf);
    }
}

// The weapon's "onhit" changes the damage first, then the target's; a
// target that makes it nothing is missed, and no wound is rolled.
TEST_F(CombatTest, TheHooksOfBothSidesShapeTheBlow) {
    const uint32_t town = game_->Map()->map_id();
    Character* bran = Place(kBran, town, kBranX, kBranY);
    Character* wolf = Place(kWolf, town, kBranX + 1, kBranY);
    Wield(bran, kSword);
    bran->set_recovery(0);
    Run("edge = 1; factor = 2");
    {
        harness::ScriptedDraws draws({59, 0});
        EXPECT_EQ(bran->PerformAttack(wolf, false), kActionDone);
    }
    EXPECT_EQ(Global("attacks"), 1);
    EXPECT_EQ(Global("dealt"), 5);
    EXPECT_EQ(Global("taken"), 6);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran hits for 12 hit points"});
    EXPECT_EQ(wolf->hit_points(), 20 - 12);
    Run("factor = 0");
    bran->set_recovery(0);
    {
        harness::ScriptedDraws draws({59});
        EXPECT_EQ(bran->PerformAttack(wolf, false), kActionDone);
        EXPECT_EQ(draws.taken(), 1u);
    }
    EXPECT_EQ(Global("attacks"), 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran misses"});
    EXPECT_EQ(wolf->hit_points(), 20 - 12);
}

// The target hears of the attack before the roll, and knows its attacker
// from then on, once; nobody becomes its own enemy.
TEST_F(CombatTest, AnAttackIsMadeKnownToItsTarget) {
    const uint32_t town = game_->Map()->map_id();
    Character* bran = Place(kBran, town, kBranX, kBranY);
    Character* wolf = Place(kWolf, town, kBranX + 1, kBranY);
    Object* sword = Wield(bran, kSword);
    NotifyAttacked(*bran, *wolf, sword);
    NotifyAttacked(*bran, *wolf, sword);
    EXPECT_EQ(Global("attacks"), 2);
    lua_getglobal(L(), "armed");
    EXPECT_TRUE(lua_toboolean(L(), -1));
    lua_pop(L(), 1);
    EXPECT_EQ(wolf->known_enemies(), std::vector<Character*>{bran});
    EXPECT_TRUE(bran->known_enemies().empty());
    NotifyAttacked(*wolf, *wolf, nullptr);
    EXPECT_EQ(wolf->known_enemies(), std::vector<Character*>{bran});
    EXPECT_EQ(Global("attacks"), 3);
}

// An attack reaches the target's fight group before the target's own hook:
// a packmate knows the attacker as an enemy from then on.
TEST_F(CombatTest, AnAttackIsMadeKnownToTheTargetsFightGroup) {
    const uint32_t town = game_->Map()->map_id();
    Character* bran = Place(kBran, town, kBranX, kBranY);
    Character* wolf = Place(kWolf, town, kBranX + 1, kBranY);
    Character* packmate = Place(kWolf, town, kBranX + 3, kBranY);
    FightManager& fights = *game_->Fights();
    const int32_t pack = fights.AllocateFightGroup();
    ASSERT_TRUE(wolf->JoinFightGroup(fights, pack));
    ASSERT_TRUE(packmate->JoinFightGroup(fights, pack));
    NotifyAttacked(*bran, *wolf, Wield(bran, kSword));
    EXPECT_EQ(packmate->known_enemies(), std::vector<Character*>{bran});
    EXPECT_EQ(wolf->known_enemies(), std::vector<Character*>{bran});
    EXPECT_EQ(Global("attacks"), 1);
}

// A missile flies as far as its weapon shoots and its ammunition adds.
TEST_F(CombatTest, AmmunitionAddsItsRangeBonusToTheFlight) {
    Object* bow = NewObject(kBow);
    Object* arrows = NewObject(kArrows);
    const MissileRanges ranges = FiredRanges(*bow, *arrows);
    EXPECT_EQ(ranges.short_range, 4 + 3);
    EXPECT_EQ(ranges.max_range, 8 + 3);
}

// The whole squares between two squares: a diagonal step is 7/5.
TEST(RangeDistanceTest, StraightStepsCountOneAndDiagonalOnesSevenFifths) {
    struct Case {
        int32_t dx, dy, distance;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, -1, 1}, Case{1, 1, 1}, Case{-2, 2, 2},
                          Case{3, 3, 4}, Case{2, 0, 2}, Case{5, 2, 5}, Case{-4, 1, 4}})
        EXPECT_EQ(RangeDistance(c.dx, c.dy), c.distance) << c.dx << ", " << c.dy;
    // Squares at the ends of the coordinates are as far apart as can be said.
    EXPECT_EQ(RangeDistance(Position(1, INT32_MIN, INT32_MAX), Position(1, INT32_MAX, INT32_MIN)), INT32_MAX);
}

}  // namespace
