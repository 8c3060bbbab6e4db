// What a character adds up to in a fight: the offensive bonus by the weapon
// it uses, the defensive and spell bonuses, speed and armour class, each
// with its equipment, affects and the penalties of tiredness and load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/derived.h"
#include "items/object.h"
#include "map/isotile.h"
#include "map/tileflags.h"
#include "map/worldmap.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;

enum TemplateId : int32_t { kEdged, kBlunt, kTwoHanded, kShafted, kThrown, kMissile, kCharm, kRock };

// Statistic values and their bonuses: strength 80 (+3), dexterity 90 (+5),
// constitution 75 (+2), intelligence 85 (+4), wisdom 70 (+1).
constexpr int32_t kStats[] = {80, 90, 75, 85, 70, 50};

class DerivedTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::vector<ObjectRecord> objects;
        for (int32_t item_class = 0; item_class <= 5; ++item_class) {
            ObjectRecord weapon = Template(item_class, "weapon");
            weapon.fixed[kObjFlags] = kObjEquippable;
            objects.push_back(weapon);
        }
        ObjectRecord charm = Template(14, "charm");
        charm.fixed[kObjFlags] = kObjEquippable;
        objects.push_back(charm);
        ObjectRecord rock = Template(15, "rock");
        objects.push_back(rock);
        WriteObjects(objects);
        CharacterRecord hero = Person("Hero");
        for (size_t i = 0; i < hero.stats.size(); ++i) hero.stats[i] = {0, 0, kStats[i]};
        // Each skill its own tens, so that the skill used shows.
        for (size_t i = 0; i < hero.skills.size(); ++i) hero.skills[i] = {0, 0, static_cast<int32_t>(10 * i)};
        WriteCharacters({hero});
        LoadBlankMap("TOWN", 8, 8);
        hero_ = NewCharacter(0);
        hero_->SetMap(game_->Map()->map_id());
        hero_->SetSquare(3, 3);
    }
    Object* Wield(int32_t template_id) {
        Object* object = NewObject(template_id);
        hero_->AddToInventory(object, -1, false);
        EXPECT_EQ(hero_->Equip(object), kInventoryDone);
        return object;
    }
    int32_t Speed() {
        hero_->RecomputeSpeed();
        return hero_->speed();
    }

    Character* hero_ = nullptr;
};

TEST_F(DerivedTest, TheOffensiveBonusFollowsTheWeaponsClass) {
    struct Case {
        int32_t weapon;  // -1 unarmed
        int32_t ob;
    };
    // Unarmed skill 0 and strength; edged skill 1 and the mean of dexterity
    // and strength; blunt, two-handed and shafted their skills (shafted is
    // skill 5) and strength; thrown (skill 4) and missile weapons (6)
    // dexterity.
    for (const Case& c : {Case{-1, 0 + 3}, Case{kEdged, 10 + 4}, Case{kBlunt, 20 + 3}, Case{kTwoHanded, 30 + 3},
                          Case{kShafted, 50 + 3}, Case{kThrown, 40 + 5}, Case{kMissile, 60 + 5}}) {
        Object* weapon = c.weapon < 0 ? nullptr : Wield(c.weapon);
        EXPECT_EQ(OffensiveBonus(*hero_), c.ob) << c.weapon;
        if (weapon) hero_->RemoveFromInventory(weapon, -1);
    }
}

// A bulky weapon loses 40 where the terrain hampers; a slim one, or one off
// the current map, does not.
TEST_F(DerivedTest, ABulkyWeaponIsHamperedOnHamperingTerrain) {
    Object* spear = Wield(kShafted);
    const int32_t free = OffensiveBonus(*hero_);
    game_->Map()->Cell(3, 3).flags |= kTileHampering;
    EXPECT_EQ(OffensiveBonus(*hero_), free);
    spear->SetWord(kObjFlags, spear->flags() | kObjBulky);
    EXPECT_EQ(OffensiveBonus(*hero_), free - 40);
    hero_->SetMap(FourCharacterId("CAVE"));
    EXPECT_EQ(OffensiveBonus(*hero_), free);
}

TEST_F(DerivedTest, BaseValuesAndEquipmentBonuses) {
    EXPECT_EQ(DefensiveBonus(*hero_), 70 + 5);             // defend skill 7, dexterity
    EXPECT_EQ(SpellBonus(*hero_, 1), 220 + (4 + 1) / 2);  // magic skill 22, intelligence and wisdom
    EXPECT_EQ(Speed(), 256 - 4 * 5);
    EXPECT_EQ(ArmourClass(*hero_), 0);
    EXPECT_EQ(ConRating(*hero_), 40 + 3 * 2);

    Object* charm = Wield(kCharm);
    charm->SetWord(kObjAttackBonus, 4);
    charm->SetWord(kObjArmour, 6);
    charm->SetWord(kObjSpellBonus, 8);
    charm->SetWord(kObjSpeedBonus, 9);
    charm->SetWord(static_cast<ObjectField>(kObjStatBonus0 + 2), 15);  // constitution 90: +5
    EXPECT_EQ(OffensiveBonus(*hero_), 3 + 4);
    EXPECT_EQ(DefensiveBonus(*hero_), 75 + 6);
    EXPECT_EQ(SpellBonus(*hero_, 1), 222 + 8);
    EXPECT_EQ(Speed(), 236 - 9);
    EXPECT_EQ(ArmourClass(*hero_), 6);
    EXPECT_EQ(ConRating(*hero_), 40 + 3 * 5);
}

// What one affect of each type the values read does to them, P1 7.
TEST_F(DerivedTest, EachAffectTypeMovesItsValues) {
    struct Case {
        int32_t type;
        int32_t ob, db, sb_aimed, sb_unaimed, speed, ac;
    };
    const Case cases[] = {
        {kAffectPoisoned, -10, -10, -15, -15, 0, 0},   {kAffectSick, -10, -10, -15, -15, 5, 0},
        {kAffectBlind, -70, -100, -100, 10, 0, 0},     {kAffectDrunk, -7, -7, -7, -7, 20, 0},
        {kAffectInnateMagic, 0, 0, 5, 5, 0, 0},        {kAffectFastReflexes, 5, 15, 0, 0, 0, 1},
        {kAffectSlowReflexes, -5, -15, 0, 0, 0, -1},   {kAffectBleeding, 0, 0, 0, 0, 0, 0},
    };
    const int32_t ob = OffensiveBonus(*hero_), db = DefensiveBonus(*hero_);
    const int32_t sb_aimed = SpellBonus(*hero_, 1), sb_unaimed = SpellBonus(*hero_, 0), speed = Speed();
    for (const Case& c : cases) {
        hero_->AddAffect(c.type, 0, 7, 0);
        EXPECT_EQ(OffensiveBonus(*hero_) - ob, c.ob) << c.type;
        EXPECT_EQ(DefensiveBonus(*hero_) - db, c.db) << c.type;
        EXPECT_EQ(SpellBonus(*hero_, 1) - sb_aimed, c.sb_aimed) << c.type;
        EXPECT_EQ(SpellBonus(*hero_, 0) - sb_unaimed, c.sb_unaimed) << c.type;
        EXPECT_EQ(Speed() - speed, c.speed) << c.type;
        EXPECT_EQ(ArmourClass(*hero_), c.ac) << c.type;
        hero_->RemoveAffect(0);
    }
}

// Tiredness and load cost the bonuses their penalties and make the
// character slower; exhausted, it loses 100.
TEST_F(DerivedTest, ExhaustionAndLoadCostEveryValue) {
    const int32_t ob = OffensiveBonus(*hero_), db = DefensiveBonus(*hero_), sb = SpellBonus(*hero_, 1);
    const int32_t speed = Speed();
    struct Case {
        int32_t exhaustion, maximum, carried, penalty;
    };
    // The allowance is 350 + 4 x (constitution + strength bonus) = 370.
    Object* rock = NewObject(kRock);
    hero_->AddToInventory(rock, -1, false);
    for (const Case& c : {Case{100, 100, 1, -100}, Case{50, 100, 1, -15}, Case{0, 0, 1, 0}, Case{0, 100, 555, -5},
                          Case{60, 100, 740, -20 - 10}}) {
        hero_->SetWord(kCharExhaustion, c.exhaustion);
        hero_->SetWord(kCharMaxExhaustion, c.maximum);
        rock->SetWord(kObjWeight, c.carried);
        EXPECT_EQ(OffensiveBonus(*hero_) - ob, c.penalty) << c.exhaustion << " " << c.carried;
        EXPECT_EQ(DefensiveBonus(*hero_) - db, c.penalty) << c.exhaustion << " " << c.carried;
        EXPECT_EQ(SpellBonus(*hero_, 1) - sb, c.penalty) << c.exhaustion << " " << c.carried;
        EXPECT_EQ(Speed() - speed, -c.penalty) << c.exhaustion << " " << c.carried;
    }
}

// However fast, a character takes some time.
TEST_F(DerivedTest, SpeedIsAtLeastOne) {
    Object* charm = Wield(kCharm);
    charm->SetWord(kObjSpeedBonus, 1000);
    EXPECT_EQ(Speed(), 1);
}

}  // namespace
