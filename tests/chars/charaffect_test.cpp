// A character's affects over its updates, wounds with resistance and
// bleeding, healing with its caps, and death from the item manager's tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/calendar.h"
#include "chars/char.h"
#include "game/game.h"
#include "harness/scripteddraws.h"
#include "map/location.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "items/object.h"
#include "map/scope.h"
#include "world/swatch.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

using world_records::Person;
using world_records::Template;

enum TemplateId : int32_t { kAmulet, kSword, kChest, kTorch };
enum CharacterId : int32_t { kBran, kMortal };

constexpr int32_t kPoisonKind = 3;
constexpr int32_t kDiseaseKind = 4;

class AffectsTest : public world_records::MessagesWorldTest {
protected:
    // The base SetUp runs first; script chunk 20 registered here is the one Mortal's record names
    // below, so only Mortal runs these hooks.
    void SetUp() override {
        MessagesWorldTest::SetUp();
        // "ondeath" answers the global `flags`; deaths and deactivations are
        // counted.
        world_fakes::Chunks()[20] = R"(
            deaths = 0
            deactivations = 0
            function Mortal(self)
                self.ondeath = function(self) deaths = deaths + 1; return flags end
                self.ondeactivate = function(self) deactivations = deactivations + 1 end
                self.onenterscope = function(self, id, mover) entered = (entered or 0) + 1 end
            end)";
        // The amulet's hit point bonus of 3 is why GetHP reads 23 where hit_points reads the
        // record's 20 once it is equipped.
        ObjectRecord amulet = Template(14, "amulet");
        amulet.fixed[kObjFlags] = kObjEquippable;
        amulet.fixed[kObjHitPointBonus] = 3;
        // The chest holds the sword and the amulet in the death cleanup test, well within 5
        // contents and 500 weight.
        ObjectRecord chest = Template(kContainerClass, "chest");
        chest.fixed[kObjMaxContents] = 5;
        chest.fixed[kObjMaxContentWeight] = 500;
        // Equippable, burning and stackable, with 50 charges and a light; the cleanup test checks
        // that the light is on while equipped and off once dropped.
        ObjectRecord torch = Template(15, "torch", "es");
        torch.fixed[kObjFlags] = kObjEquippable | kObjBurns | kObjStackable;
        torch.fixed[kObjCharges] = 50;
        torch.light = LightRecord{255, 176, 96, 1, 8, 0};
        // The order here must match TemplateId, since NewObject(kAmulet) and the rest pick
        // templates by position.
        WriteObjects({amulet, Template(0, "sword"), chest, torch});
        CharacterRecord mortal = Person("Mortal");
        mortal.script = {20, "Mortal"};
        // The order must match CharacterId: Bran is record 0 and has no script, Mortal is record 1
        // with the death hooks.
        WriteCharacters({Person("Bran"), mortal});
        bran_ = NewCharacter(kBran);
        // Expiring affects are only reported for a party member, so Bran starts in the party.
        bran_->set_party_flag(true);
    }
    // Hit points lost in one update.
    int32_t LostInOneUpdate(Character* character) {
        // Returns before minus after, so a wound reads as a positive loss and 0 means the update
        // changed nothing.
        const int32_t before = character->hit_points();
        character->UpdateAffects();
        return before - character->hit_points();
    }

    Character* bran_ = nullptr;
};

TEST_F(AffectsTest, ACharacterStartsWithItsRecordsAffects) {
    CharacterRecord record = Person("Sick");
    // Affect aggregates run {type, P1, P2, duration}; an unknown type 99 and a negative duration
    // are kept as given.
    record.affects = {{kAffectSick, 2, 0, 30}, {kAffectFastReflexes, 0, 0, 0}, {99, 7, 8, -4}};
    WriteCharacters({record});
    const Character* sick = NewCharacter(0);
    ASSERT_EQ(sick->affects().size(), 3u);
    // The affect count word mirrors the size of the affect list.
    EXPECT_EQ(sick->Word(kCharAffectCount), 3);
    EXPECT_EQ(sick->affects()[0].type, kAffectSick);
    EXPECT_EQ(sick->affects()[0].p1, 2);
    EXPECT_EQ(sick->affects()[0].duration, 30);
    EXPECT_EQ(sick->affects()[2].p2, 8);
    EXPECT_EQ(sick->affects()[2].duration, -4);
    // Its speed counts them from the start: 256 + 5 for the sickness.
    EXPECT_EQ(sick->speed(), 261);
}

TEST_F(AffectsTest, AddingRemovingAndFinding) {
    // AddAffect takes (type, duration, P1, P2) and returns the new count; the Affect overload
    // behaves the same.
    EXPECT_EQ(bran_->AddAffect(kAffectDrunk, 10, 20, 0), 1);
    EXPECT_EQ(bran_->AddAffect(kAffectBlind, 5, 0, 0), 2);
    EXPECT_EQ(bran_->AddAffect(Affect{kAffectDrunk, 3, 4, 0}), 3);
    EXPECT_EQ(bran_->AddAffect(kAffectBleeding, 0, 2, 0), 4);
    // FindAffect searches from a start index, 0 by default: from 1 it finds the second drunk at 2,
    // from 3 it finds none and gives -1, and a negative start counts as 0.
    EXPECT_EQ(bran_->FindAffect(kAffectDrunk), 0);
    EXPECT_EQ(bran_->FindAffect(kAffectDrunk, 1), 2);
    EXPECT_EQ(bran_->FindAffect(kAffectDrunk, 3), -1);
    EXPECT_EQ(bran_->FindAffect(kAffectDrunk, -5), 0);
    EXPECT_EQ(bran_->FindAffect(kAffectSick), -1);
    // The last moves into the hole.
    EXPECT_EQ(bran_->RemoveAffect(0), 3);
    EXPECT_EQ(bran_->affects()[0].type, kAffectBleeding);
    // Index 3 is now past the end and -1 is before it: both leave the count at 3.
    EXPECT_EQ(bran_->RemoveAffect(3), 3);
    EXPECT_EQ(bran_->RemoveAffect(-1), 3);
    EXPECT_EQ(bran_->Word(kCharAffectCount), 3);
    // AffectTotals sums over the bleeding, blind and second drunk affects left after the removal.
    EXPECT_EQ(bran_->AffectTotals().offence, -70 - 3);
}

// An affect of duration 1 runs out at the next update, and a party member is
// told; 0 and below last for ever.
TEST_F(AffectsTest, AffectsRunOutWithTheirMessages) {
    // message is what a party member is told when the affect runs out; null means nothing is said.
    struct Case {
        int32_t type;
        const char* message;
    };
    // Fast reflexes, hemophilia and the unknown type 42 run out silently.
    const Case cases[] = {
        {kAffectPoisoned, "Bran is cured"},         {kAffectSick, "Bran is cured"},
        {kAffectBlind, "Bran can see now"},         {kAffectDrunk, "Bran is not drunk any more"},
        {kAffectBleeding, "Bran does not bleed any more"}, {kAffectFastReflexes, nullptr},
        {kAffectHemophilia, nullptr},               {42, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        bran_->AddAffect(c.type, 1, 0, 0);
        bran_->UpdateAffects();
        EXPECT_TRUE(bran_->affects().empty());
        // Messages() drains what was said since the last call, which is why each round starts
        // empty.
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // Outside the party the affect still runs out, but nothing is reported.
        bran_->set_party_flag(false);
        bran_->AddAffect(c.type, 1, 0, 0);
        bran_->UpdateAffects();
        EXPECT_TRUE(bran_->affects().empty());
        EXPECT_TRUE(Messages().empty());
        bran_->set_party_flag(true);
    }
    // Durations 0 and -3 never count down; the poison counts 3, 2, 1 and is gone after the third
    // update.
    bran_->AddAffect(kAffectDrunk, 0, 0, 0);
    bran_->AddAffect(kAffectBlind, -3, 0, 0);
    bran_->AddAffect(kAffectPoisoned, 3, 0, 0);
    for (int i = 0; i < 2; ++i) bran_->UpdateAffects();
    EXPECT_EQ(bran_->affects().size(), 3u);
    EXPECT_EQ(bran_->affects()[2].duration, 1);
    bran_->UpdateAffects();
    EXPECT_EQ(bran_->affects().size(), 2u);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Bran is cured"});
    for (int i = 0; i < 10; ++i) bran_->UpdateAffects();
    EXPECT_EQ(bran_->affects().size(), 2u);
    EXPECT_EQ(bran_->affects()[0].duration, 0);
    EXPECT_EQ(bran_->affects()[1].duration, -3);
}

// The affect moved into the place of one that ran out is examined in the
// same update, and every affect acts once.
TEST_F(AffectsTest, EveryAffectActsOncePerUpdate) {
    // Bleeding with P1 0 wounds nothing, and the drunk affect wounds nothing either. Only the
    // poison's P1 2 costs hit points: 2 at resistance 0.
    bran_->AddAffect(kAffectBleeding, 1, 0, 0);
    bran_->AddAffect(kAffectPoisoned, 3, 2, 0);
    bran_->AddAffect(kAffectDrunk, 1, 9, 0);
    // When the bleeding runs out, the drunk affect moves into index 0 and runs out in the same
    // update. The poison is still wounded only once, so the loss is 2, not 4.
    EXPECT_EQ(LostInOneUpdate(bran_), 2);
    ASSERT_EQ(bran_->affects().size(), 1u);
    EXPECT_EQ(bran_->affects()[0].type, kAffectPoisoned);
    EXPECT_EQ(bran_->affects()[0].duration, 2);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Bran does not bleed any more", "Bran is not drunk any more"}));
}

TEST_F(AffectsTest, PoisonAndSicknessWoundThroughTheirResistances) {
    // Each resistance word sits at kCharResistance0 plus the wound kind, so poison and sickness
    // are lessened by their own word.
    bran_->SetWord(static_cast<CharacterField>(kCharResistance0 + kPoisonKind), 50);
    bran_->SetWord(static_cast<CharacterField>(kCharResistance0 + kDiseaseKind), 100);
    bran_->AddAffect(kAffectPoisoned, 0, 9, 0);
    // P1 9 at 50 resistance gives 5, and at 100 only 1, as Wound gives in its table below.
    EXPECT_EQ(LostInOneUpdate(bran_), 5);
    bran_->RemoveAffect(0);
    bran_->AddAffect(kAffectSick, 0, 9, 0);
    EXPECT_EQ(LostInOneUpdate(bran_), 1);
    bran_->RemoveAffect(0);
    bran_->AddAffect(kAffectPoisoned, 0, 0, 0);  // P1 0: no wound at all
    EXPECT_EQ(LostInOneUpdate(bran_), 0);
}

// The bleeding affects' P1 summed, times (m + 1) for m hemophilias more than
// scars, divided by (1 - m) for more scars; no resistance lessens it.
TEST_F(AffectsTest, BleedingArithmetic) {
    struct Case {
        std::vector<int32_t> bleeding;
        int32_t hemophilias;
        int32_t scars;
        int32_t lost;
    };
    // Traced: 2 + 3 = 5; one hemophilia doubles it to 10, two triple it to 15, and {255, 255} with
    // three gives 510 × 4 = 2040. One scar gives 5 / 2 = 2 and two give 5 / 3 = 1, while {1} with
    // two scars gives 0. One of each cancels out to 5.
    const Case cases[] = {
        {{2, 3}, 1, 0, 10}, {{2, 3}, 0, 1, 2}, {{2, 3}, 0, 0, 5},  {{2, 3}, 0, 2, 1},
        {{2, 3}, 1, 1, 5},  {{2, 3}, 2, 0, 15}, {{}, 1, 0, 0},     {{1}, 0, 2, 0},
        {{3}, 0, 2, 1},     {{255, 255}, 3, 0, 2040},
    };
    // Resistance 0 is set to 100, yet the losses above are the full amounts.
    bran_->SetWord(kCharResistance0, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bleeding.size() << " bleeding, " << c.hemophilias << " up, " << c.scars
                                        << " down");
        // 5000 keeps even two losses of 2040 above the floor, so clamping never shortens a loss.
        bran_->SetWord(kCharHitPoints, 5000);
        for (int32_t p1 : c.bleeding) bran_->AddAffect(kAffectBleeding, 0, static_cast<uint8_t>(p1), 0);
        for (int32_t i = 0; i < c.hemophilias; ++i) bran_->AddAffect(kAffectHemophilia, 0, 0, 0);
        for (int32_t i = 0; i < c.scars; ++i) bran_->AddAffect(kAffectScarOver, 0, 0, 0);
        EXPECT_EQ(LostInOneUpdate(bran_), c.lost);
        // Every affect here has duration 0, so the second update loses exactly as much as the
        // first.
        EXPECT_EQ(LostInOneUpdate(bran_), c.lost);
        while (!bran_->affects().empty()) bran_->RemoveAffect(0);
    }
}

TEST_F(AffectsTest, WoundsLessenedByResistance) {
    struct Case {
        int32_t kind;
        int32_t resistance;
        int32_t amount;
        int32_t taken;
    };
    // Kind 1 at resistance 50: 9 becomes 5, 1 stays 1, 0 stays 0, and -4 still costs 1. At 100 or
    // 150 a wound of 9 still costs 1, and at -50 it grows to 13.
    const Case cases[] = {
        {1, 50, 9, 5},  {1, 100, 9, 1},  {1, 0, 9, 9},   {1, 150, 9, 1},   {1, -50, 9, 13}, {1, 50, 1, 1},
        {1, 50, 0, 0},  {-1, 100, 9, 9}, {7, 100, 9, 9}, {-9, 100, 9, 9},  {1, 50, -4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " resistance " << c.resistance << " amount "
                                        << c.amount);
        bran_->SetWord(kCharHitPoints, 100);
        // Only kind 1's word is set; kinds -1, 7 and -9 take the full 9 here.
        bran_->SetWord(static_cast<CharacterField>(kCharResistance0 + 1), c.resistance);
        EXPECT_EQ(bran_->Wound(c.kind, c.amount), c.taken);
        EXPECT_EQ(bran_->hit_points(), 100 - c.taken);
    }
    // Hit points stop at 0, yet Wound still returns the full 9 asked for, even when nothing was
    // left to take.
    bran_->SetWord(kCharHitPoints, 4);
    EXPECT_EQ(bran_->Wound(-1, 9), 9);
    EXPECT_EQ(bran_->hit_points(), 0);
    EXPECT_EQ(bran_->Wound(-1, 9), 9);
    EXPECT_EQ(bran_->hit_points(), 0);
}

// A physical wound draws one roll; above 80 it starts a hemophiliac
// bleeding, 1 an update for 40 updates.
TEST_F(AffectsTest, APhysicalWoundMayStartAHemophiliacBleeding) {
    struct Case {
        bool hemophiliac;
        int32_t kind;
        int32_t draw;
        bool bleeds;
    };
    // Draw 80 starts the bleeding and 79 and 179 do not. A character without hemophilia still
    // draws but never bleeds, and kind 1 draws nothing.
    const Case cases[] = {
        {true, 0, 80, true},    {true, 0, 179, false}, {true, 0, 79, false}, {false, 0, 99, false},
        {true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hemophiliac << " kind " << c.kind << " draw " << c.draw);
        if (c.hemophiliac) bran_->AddAffect(kAffectHemophilia, 0, 0, 0);
        {
            // The listed values feed the rolls while draws is in scope; taken() counts how many
            // were used.
            harness::ScriptedDraws draws(c.kind == 0 ? std::vector<int32_t>{c.draw} : std::vector<int32_t>{});
            bran_->Wound(c.kind, 3);
            EXPECT_EQ(draws.taken(), c.kind == 0 ? 1u : 0u);
        }
        const int32_t bleeding = bran_->FindAffect(kAffectBleeding);
        EXPECT_EQ(bleeding >= 0, c.bleeds);
        if (c.bleeds) {
            const Affect& affect = bran_->affects()[static_cast<size_t>(bleeding)];
            EXPECT_EQ(affect.p1, 1);
            EXPECT_EQ(affect.p2, 0);
            EXPECT_EQ(affect.duration, 40);
        }
        while (!bran_->affects().empty()) bran_->RemoveAffect(0);
    }
}

// Healing with the healing affects, never below nothing nor above the
// record's maximum.
TEST_F(AffectsTest, HealingAndItsCaps) {
    struct Case {
        int32_t hit_points;
        int32_t amount;
        std::vector<Affect> affects;
        int32_t after;
    };
    // 5 + 10 = 15, and 5 + 30 stops at the maximum of 20. A slow healer of 15 swallows all 10,
    // while one of 4 leaves 6, giving 11. Fast healers of 3 and 2 make 15, capped at 20. Fast 3
    // with slow 1 turns 2 into 4, giving 9. A negative amount changes nothing, 25 is not lowered
    // to the cap, and -3 + 4 = 1.
    const Case cases[] = {
        {5, 10, {}, 15},
        {5, 30, {}, 20},
        {5, 10, {{kAffectSlowHealer, 15, 0, 0}}, 5},
        {5, 10, {{kAffectSlowHealer, 4, 0, 0}}, 11},
        {5, 10, {{kAffectFastHealer, 3, 0, 0}, {kAffectFastHealer, 2, 0, 0}}, 20},
        {5, 2, {{kAffectFastHealer, 3, 0, 0}, {kAffectSlowHealer, 1, 0, 0}}, 9},
        {5, -4, {}, 5},
        {25, 5, {}, 25},
        {-3, 4, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hit_points << " + " << c.amount);
        bran_->SetWord(kCharHitPoints, c.hit_points);
        for (const Affect& affect : c.affects) bran_->AddAffect(affect);
        bran_->Heal(c.amount);
        EXPECT_EQ(bran_->hit_points(), c.after);
        while (!bran_->affects().empty()) bran_->RemoveAffect(0);
    }
    // The maximum is the record's: an equipped bonus does not raise it.
    Object* amulet = NewObject(kAmulet);
    bran_->AddToInventory(amulet, -1, true);
    bran_->Equip(amulet);
    bran_->SetWord(kCharHitPoints, 10);
    bran_->Heal(50);
    // Healing stops at 20 while GetHP adds the bonus to read 23.
    EXPECT_EQ(bran_->hit_points(), 20);
    EXPECT_EQ(bran_->GetHP(), 23);
}

TEST_F(AffectsTest, EachUpdateCountsTheRecoveryUpAndRecomputesTheSpeed) {
    // Recovery rises by one each update and stops at 0: -2 becomes -1, then 0, then stays 0.
    bran_->set_recovery(-2);
    EXPECT_EQ(bran_->speed(), 256);
    bran_->AddAffect(kAffectDrunk, 0, 10, 0);
    bran_->UpdateAffects();
    EXPECT_EQ(bran_->recovery(), -1);
    // The speed is only recomputed in an update; the drunk affect with P1 10 takes it from 256 to
    // 276.
    EXPECT_EQ(bran_->speed(), 276);
    bran_->UpdateAffects();
    bran_->UpdateAffects();
    EXPECT_EQ(bran_->recovery(), 0);
}

// Hit points go no lower than the equipped objects' bonus makes up for, so
// that a character wearing a bonus can still die.
TEST_F(AffectsTest, ACharacterWithAHitPointBonusCanDie) {
    Object* amulet = NewObject(kAmulet);
    bran_->AddToInventory(amulet, -1, true);
    bran_->Equip(amulet);
    EXPECT_EQ(bran_->GetHP(), 23);
    // From 20, a wound of 20 leaves 0 hit points, but GetHP is still 3, so the update reports the
    // character alive.
    bran_->Wound(-1, 20);
    EXPECT_TRUE(bran_->UpdateAffects());
    bran_->Wound(-1, 50);
    // Hit points floor at minus the bonus, -3, so GetHP reaches 0 and the update returns false.
    EXPECT_EQ(bran_->hit_points(), -3);
    EXPECT_EQ(bran_->GetHP(), 0);
    EXPECT_FALSE(bran_->UpdateAffects());
    bran_->Wound(-1, 50);
    EXPECT_EQ(bran_->hit_points(), -3);
    // Taken off, the amulet leaves it as dead as it was.
    bran_->Unequip(amulet);
    // Without the bonus GetHP equals hit_points, -3; healing 4 then brings it to 1.
    EXPECT_EQ(bran_->GetHP(), -3);
    bran_->Heal(4);
    EXPECT_EQ(bran_->GetHP(), 1);
}

// The death flags from "ondeath": 5 drops what it carries and leaves the
// world, 1 leaves with what it carries, 0 stays; 5 without the hook.
TEST_F(AffectsTest, DeathFlags) {
    struct Case {
        const char* flags;  // the hook's answer; null: no hook
        bool leaves;
        bool drops;
    };
    // "4", "0" and "nil" all keep the character in the world with its objects; no hook behaves
    // like "5".
    const Case cases[] = {
        {"5", true, true}, {"1", true, false}, {"0", false, false}, {"nil", false, false},
        {"4", false, false}, {nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags ? c.flags : "no hook");
        // Resets the hook's answer and both counters for each case.
        Run(std::string("flags = ") + (c.flags ? c.flags : "nil") + "; deaths = 0; deactivations = 0");
        // Bran's record has no script, so it is used for the no-hook case.
        Character* mortal = NewCharacter(c.flags ? kMortal : kBran);
        mortal->set_party_flag(true);
        Items().AddToParty(mortal);
        mortal->SetSquare(3, 4);
        Object* sword = NewObject(kSword);
        mortal->AddToInventory(sword, -1, true);
        // WorldRef::Get gives null once the referenced item is gone from the world.
        const WorldRef<Character> life(mortal);
        const WorldRef<Object> sword_life(sword);
        mortal->Wound(-1, 50);
        // Discards what was said before the tick, so only the death message is compared.
        Messages();
        Items().Tick();
        EXPECT_EQ(Global("deaths"), c.flags ? 1 : 0);
        EXPECT_EQ(Messages(), (std::vector<std::string>{c.flags ? "Mortal died" : "Bran died"}));
        EXPECT_EQ(life.Get() == nullptr, c.leaves);
        // The sword goes with the character only when it leaves without dropping it.
        EXPECT_EQ(sword_life.Get() == nullptr, c.leaves && !c.drops);
        // The deactivation hook runs only for a hooked character that leaves.
        EXPECT_EQ(Global("deactivations"), c.flags && c.leaves ? 1 : 0);
        if (c.drops) {
            EXPECT_EQ(sword->owner(), nullptr);
            EXPECT_EQ(sword->position().x, 3);
            EXPECT_EQ(sword->position().y, 4);
        }
        EXPECT_EQ(Items().IsInParty(mortal), !c.leaves);
        if (!c.leaves) {
            EXPECT_EQ(sword->owner(), mortal);
            Items().Delete(mortal);
        }
        if (sword_life.Get()) Items().Delete(sword);
        // The leftovers are removed above so each case ends with only Bran and no objects.
        EXPECT_EQ(Items().Characters().Count(), 1);
        EXPECT_EQ(Items().Objects().Count(), 0);
    }
}

// A character that stays in the world dead is reported dead once, and again
// only after it has lived again.
TEST_F(AffectsTest, ADeathIsReportedOnceUntilTheCharacterLivesAgain) {
    Run("flags = 0");
    Character* mortal = NewCharacter(kMortal);
    mortal->set_party_flag(true);
    mortal->Wound(-1, 50);
    // Five ticks with the character still dead run the hook once.
    for (int i = 0; i < 5; ++i) Items().Tick();
    EXPECT_EQ(Global("deaths"), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Mortal died"});
    // Healing 5 brings it back to life, so the next death counts again.
    mortal->Heal(5);
    for (int i = 0; i < 3; ++i) Items().Tick();
    EXPECT_EQ(Global("deaths"), 1);
    mortal->Wound(-1, 50);
    for (int i = 0; i < 3; ++i) Items().Tick();
    EXPECT_EQ(Global("deaths"), 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Mortal died"});
    // Poison that kills acts in the update that finds the death.
    mortal->Heal(1);
    mortal->AddAffect(kAffectPoisoned, 0, 1, 0);
    Items().Tick();
    EXPECT_EQ(Global("deaths"), 3);
}

// Deaths in one tick: the dead leave after the walk, every other character
// is updated once, and no one still knows them as enemies.
TEST_F(AffectsTest, DeathsInTheItemManagersTick) {
    Run("flags = 1");
    Character* first = NewCharacter(kMortal);
    Character* second = NewCharacter(kBran);
    Character* third = NewCharacter(kMortal);
    // Drunk for 10 updates: a duration of 9 afterwards shows each survivor was updated exactly
    // once.
    for (Character* character : {bran_, second}) character->AddAffect(kAffectDrunk, 10, 0, 0);
    for (Character* character : {first, third}) character->Wound(-1, 50);
    // Bran knows the two who die and one who lives; only the living one stays known.
    bran_->SetKnownEnemies({first, second, third});
    Items().Tick();
    ASSERT_EQ(Items().Characters().Count(), 2);
    // The survivors keep their order once the dead are removed after the walk.
    EXPECT_EQ(Items().Characters().At(0), bran_);
    EXPECT_EQ(Items().Characters().At(1), second);
    EXPECT_EQ(bran_->known_enemies(), std::vector<Character*>{second});
    for (Character* character : {bran_, second}) EXPECT_EQ(character->affects()[0].duration, 9);
    EXPECT_EQ(Global("deaths"), 2);
}

// Deleted without dying, a character still leaves its cell and no one's
// list of enemies keeps it.
TEST_F(AffectsTest, ADeletedCharacterLeavesItsCell) {
    LoadBlankMap("TOWN", 4, 4);
    Character* mortal = NewCharacter(kBran);
    mortal->SetMap(game_->Map()->map_id());
    mortal->SetSquare(1, 2);
    // The cell is filled by hand, so only Delete takes the character off it.
    game_->Map()->Cell(1, 2).AddOccupant(mortal);
    bran_->AddKnownEnemy(mortal);
    Items().Delete(mortal);
    EXPECT_TRUE(game_->Map()->Cell(1, 2).occupants().empty());
    EXPECT_TRUE(bran_->known_enemies().empty());
}

// A character carrying a lit torch and a chest of objects, watching a scope,
// owning a stop watch, in the party and known to another as its enemy, dies
// and is deleted: nothing keeps a pointer to it or to what it carried, what
// it dropped lies on its square, and the world saves and loads back.
class DeathCleanupTest : public AffectsTest, public ::testing::WithParamInterface<int32_t> {
protected:
    // scopes_ is released before the base teardown, and other_ is destroyed while CurrentGameScope
    // makes it the current game.
    void TearDown() override {
        scopes_.reset();
        if (other_) {
            CurrentGameScope current(other_.get());
            other_.reset();
        }
        AffectsTest::TearDown();
    }

    // Starts a second game and loads the bytes into its item manager under its scope; returns
    // Load's result.
    bool LoadIntoOtherGame(const std::vector<uint8_t>& bytes) {
        other_ = world_fakes::StartGame();
        CurrentGameScope current(other_.get());
        return Load(*other_->Items(), bytes);
    }

    // scopes_ holds this table's address; being declared later, it is destroyed first.
    LocationTable locations_;
    std::unique_ptr<ScopeManager> scopes_;
    std::unique_ptr<Game> other_;
};

TEST_P(DeathCleanupTest, NothingDangles) {
    const int32_t flags = GetParam();
    // Only the drop bit of the parameter decides what is expected on the square.
    const bool drops = (flags & kDeathDropsObjects) != 0;
    Run("flags = " + std::to_string(flags));
    LoadBlankMap("TOWN", 6, 6);
    const uint32_t town = game_->Map()->map_id();
    constexpr uint32_t kWell = MakeTag("WELL");
    locations_.Insert(std::make_unique<RectLocation>(kWell, town, 0, 0, 4, 4));
    scopes_ = std::make_unique<ScopeManager>(&locations_);

    // Both use the Mortal script, so the watcher's onenterscope hook can be counted later.
    Character* hero = NewCharacter(kMortal);
    Character* watcher = NewCharacter(kMortal);
    hero->set_party_flag(true);
    Items().AddToParty(hero);
    hero->SetMap(town);
    hero->SetSquare(2, 3);
    IsoTile& cell = game_->Map()->Cell(2, 3);
    cell.AddOccupant(hero);
    Object* torch = NewObject(kTorch);
    hero->AddToInventory(torch, -1, true);
    ASSERT_EQ(hero->Equip(torch), kInventoryDone);
    ASSERT_TRUE(torch->light()->IsOn());
    Object* chest = NewObject(kChest);
    Object* sword = NewObject(kSword);
    Object* amulet = NewObject(kAmulet);
    // Sword and amulet are inside the chest, not owned directly by the hero.
    ASSERT_EQ(chest->AddItem(sword), kContainerDone);
    ASSERT_EQ(chest->AddItem(amulet), kContainerDone);
    hero->AddToInventory(chest, -1, true);
    scopes_->AddListener(locations_.Find(kWell), hero);
    scopes_->AddListener(locations_.Find(kWell), watcher);
    hero->CallOnActivate();
    auto watch = std::make_unique<StopWatch>();
    // The watch is set 3 rounds ahead, within the six ticks below, with the hero as its owner.
    watch->Init(MakeTag("BELL"), static_cast<uint32_t>(game_->GetCalendar()->GetElapsedRounds()) + 3, hero);
    game_->Watches()->Add(std::move(watch));
    // Until characters schedule actions, a known enemy is how another
    // character names it.
    watcher->AddKnownEnemy(hero);
    const WorldRef<Character> hero_life(hero);
    std::vector<WorldRef<const Object>> carried_lives;
    for (const Object* object : {torch, chest, sword, amulet}) carried_lives.emplace_back(object);

    hero->Wound(-1, 100);
    for (int i = 0; i < 6; ++i) game_->Tick();

    EXPECT_EQ(hero_life.Get(), nullptr);
    EXPECT_TRUE(cell.occupants().empty());
    // Only the directly carried torch and chest land on the cell; the sword and amulet stay in the
    // chest.
    const std::vector<Entity*> dropped{torch, chest};
    EXPECT_EQ(cell.objects(), drops ? dropped : std::vector<Entity*>{});
    // The survivors are Bran and the watcher.
    EXPECT_EQ(Items().Characters().Count(), 2);
    EXPECT_EQ(Items().Party().Count(), 0);
    EXPECT_TRUE(watcher->known_enemies().empty());
    EXPECT_EQ(game_->Watches()->Count(), 0u);
    EXPECT_EQ(scopes_->At(0).LiveWatchers(), std::vector<ScriptedObject*>{watcher});
    // Moving Bran from (9, 9) to (1, 1) runs the onenterscope hooks; entered being 1 means only
    // the watcher's ran.
    scopes_->OnMove(bran_, 9, 9, 1, 1);
    EXPECT_EQ(Global("entered"), 1);
    // Each carried object survives exactly when the flags drop it.
    for (const auto& life : carried_lives) EXPECT_EQ(life.Get() == nullptr, !drops);
    if (drops) {
        for (const Object* object : {torch, chest}) {
            EXPECT_EQ(object->owner(), nullptr);
            EXPECT_EQ(object->position().map, town);
            EXPECT_EQ(object->position().x, 2);
            EXPECT_EQ(object->position().y, 3);
        }
        EXPECT_FALSE(torch->active());
        EXPECT_FALSE(torch->light()->IsOn());
        EXPECT_EQ(chest->contents(), (std::vector<Object*>{sword, amulet}));
        EXPECT_EQ(sword->container(), chest);
    }
    EXPECT_EQ(Items().Objects().Count(), drops ? 4 : 0);
    // Any owner left on a surviving object must still be a live character.
    Items().Objects().Walk(WalkOrder::kFirstToLast, [this](Object* object) {
        EXPECT_TRUE(!object->owner() || Items().Characters().Contains(object->owner()));
    });

    const std::vector<uint8_t> saved = Save(Items());
    ASSERT_TRUE(LoadIntoOtherGame(saved));
    CurrentGameScope current(other_.get());
    // The reloaded world must save to the same bytes.
    EXPECT_EQ(Save(*other_->Items()), saved);
    EXPECT_EQ(other_->Items()->Objects().Count(), drops ? 4 : 0);
}

// Runs once with the default flags and once with kDeathLeavesWorld; the drop bit checked above
// decides what each run expects to find on the square.
INSTANTIATE_TEST_SUITE_P(Flags, DeathCleanupTest, ::testing::Values(kDefaultDeathFlags, kDeathLeavesWorld));

}  // namespace
