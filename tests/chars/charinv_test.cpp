// The inventory: carrying with stacking, equipping by the hands and the item
// classes' limits with the messages a party member gets, removing, money
// across the denominations, and what the load weighs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/inventory.h"
#include "items/itemclass.h"
#include "message_fakes.h"
#include "messages_world.h"
#include "items/object.h"
#include "support/options.h"
#include "map/worldmap.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;

enum TemplateId : int32_t {
    kSword,
    kRing,
    kArrows,
    kTorch,
    kShield,
    kAxe,
    kHelm,
    kHerb,
    kChest,
    kBow,
    kBolts,
    kDagger,
    kRock,
    kOddity,
    kCrossbow,
};

ObjectRecord Equippable(int32_t item_class, const std::string& name, int32_t hands = 0) {
    ObjectRecord record = Template(item_class, name);
    record.fixed[kObjFlags] = kObjEquippable;
    record.fixed[kObjHands] = hands;
    return record;
}

ObjectRecord Ammo(const std::string& name, int32_t mask) {
    ObjectRecord record = Equippable(17, name);
    record.fixed[kObjFlags] |= kObjStackable;
    record.fixed[kObjAmmoMask] = mask;
    return record;
}

class InventoryTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        ObjectRecord torch = Equippable(15, "torch");
        torch.names.plural = "es";
        torch.fixed[kObjFlags] |= kObjBurns | kObjStackable;
        torch.fixed[kObjCharges] = 50;
        torch.fixed[kObjMaxCharges] = 50;
        torch.light = LightRecord{255, 176, 96, 1, 8, 0};
        ObjectRecord chest = Template(kContainerClass, "chest");
        chest.fixed[kObjMaxContents] = 5;
        chest.fixed[kObjMaxContentWeight] = 500;
        chest.fixed[kObjWeight] = 20;
        ObjectRecord bow = Equippable(5, "bow", 2);
        bow.fixed[kObjAmmoMask] = 1;
        ObjectRecord crossbow = Equippable(5, "crossbow", 2);
        crossbow.fixed[kObjAmmoMask] = 2;
        ObjectRecord herb = Equippable(16, "herb");
        ObjectRecord oddity = Equippable(25, "oddity");
        WriteObjects({Equippable(0, "sword", 1), Equippable(13, "ring"), Ammo("arrow", 1), torch,
                      Equippable(11, "shield", 1), Equippable(2, "axe", 2), Equippable(6, "helm"), herb, chest, bow,
                      Ammo("bolt", 2), Equippable(4, "dagger", 1), Template(15, "rock"), oddity, crossbow});
        WriteCharacters({Person("Bran")});
        bran_ = NewCharacter(0);
        bran_->set_party_flag(true);
    }
    Object* Carry(int32_t template_id, int32_t quantity = 1, bool stack = true) {
        Object* object = NewObject(template_id);
        object->set_quantity(quantity);
        EXPECT_EQ(bran_->AddToInventory(object, -1, stack), kInventoryDone);
        return object;
    }
    Object* Wear(int32_t template_id) {
        Object* object = Carry(template_id);
        EXPECT_EQ(bran_->Equip(object), kInventoryDone);
        return object;
    }

    // The texts the console got since the last call.

    // Every object of the world holds at least one item.
    void ExpectNoEmptyObjects() const {
        Items().Objects().Walk(WalkOrder::kFirstToLast,
                               [](Object* object) { EXPECT_GE(object->quantity(), 1) << object->GetName(); });
    }

    Character* bran_ = nullptr;
};

TEST(ItemClassTest, NamesLimitsAndCoinsAreLookedUpWithinTheirTables) {
    EXPECT_EQ(GetItemClassName(0), "edged weapon");
    EXPECT_EQ(GetItemClassName(2), "two handed weapon");
    EXPECT_EQ(GetItemClassName(13), "ring");
    EXPECT_EQ(GetItemClassName(19), "money");
    EXPECT_EQ(GetItemClassName(0x40000000 | 13), "ring");  // the high bits are masked off
    for (int32_t outside : {20, -1, 0x3fffffff, 0x7fffffff}) EXPECT_EQ(GetItemClassName(outside), "unknown");

    const int32_t limits[kItemClassCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, kLimitIsHands, 1, 1, 0, 1, 0, 0};
    for (int32_t c = 0; c < kItemClassCount; ++c) EXPECT_EQ(ItemClassLimit(c), limits[c]) << c;
    for (int32_t outside : {20, -1, 0x40000000}) EXPECT_EQ(ItemClassLimit(outside), 0);

    EXPECT_EQ(GetCoinValue(0), 1);
    EXPECT_EQ(GetCoinValue(1), 12);
    EXPECT_EQ(GetCoinValue(2), 144);
    EXPECT_EQ(GetCoinValue(0x40000002), 144);
    for (int32_t outside : {3, -1, 0x3fffffff}) EXPECT_EQ(GetCoinValue(outside), 0);
}

// Each case equips what `worn` lists, then tries `tried` on a character of
// `hands` hands, and expects the code and the party member's message.
TEST_F(InventoryTest, EquippingWithinTheHandsAndTheClassLimits) {
    struct Case {
        const char* name;
        int32_t hands;
        std::vector<int32_t> worn;
        int32_t tried;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"two rings on two hands", 2, {kRing}, kRing, kInventoryDone, nullptr},
        {"a third ring", 2, {kRing, kRing}, kRing, kClassLimitReached,
         "You can't have more than 2 rings equipped at the same time"},
        {"three rings on three hands", 3, {kRing, kRing}, kRing, kInventoryDone, nullptr},
        {"two-handed axe beside a shield", 2, {kShield}, kAxe, kNotEnoughHands, "Bran does not have that many hands"},
        {"shield beside a sword", 2, {kSword}, kShield, kInventoryDone, nullptr},
        {"a second weapon", 3, {kDagger}, kSword, kWeaponAlreadyEquipped, "Bran already has a weapon equipped"},
        {"a bow beside a thrown weapon", 3, {kDagger}, kBow, kWeaponAlreadyEquipped,
         "Bran already has a weapon equipped"},
        {"a second helm", 2, {kHelm}, kHelm, kClassLimitReached,
         "You can't have more than 1 helms equipped at the same time"},
        {"an ingredient", 2, {}, kHerb, kClassLimitReached,
         "You can't have more than 0 ingredients equipped at the same time"},
        {"a class beyond the table", 2, {}, kOddity, kClassLimitReached,
         "You can't have more than 0 unknowns equipped at the same time"},
        {"a rock", 2, {}, kRock, kCannotBeEquipped, "a rock cannot be equipped"},
        {"no hands", 0, {}, kSword, kNotEnoughHands, "Bran does not have that many hands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bran_->SetWord(kCharHands, c.hands);
        for (int32_t worn : c.worn) Wear(worn);
        Object* tried = Carry(c.tried);
        const int32_t hands_before = bran_->hands_in_use();
        const int32_t code = bran_->Equip(tried);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(bran_->IsEquipped(tried), code == kInventoryDone ? 1 : 0);
        EXPECT_EQ(bran_->hands_in_use(), hands_before + (code == kInventoryDone ? tried->Word(kObjHands) : 0));
        Messages();
        bran_->ReportInventoryResult(code, tried);
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        for (Object* object : std::vector<Object*>(bran_->carried())) {
            ASSERT_EQ(bran_->RemoveFromInventory(object, -1), kInventoryDone);
            Items().Delete(object);
        }
        EXPECT_EQ(bran_->hands_in_use(), 0);
    }
}

TEST_F(InventoryTest, OnlyPartyMembersAreToldAndDoneSaysNothing) {
    Object* rock = Carry(kRock);
    bran_->ReportInventoryResult(kInventoryDone, rock);
    bran_->ReportInventoryResult(kNotCarried, rock);
    EXPECT_TRUE(Messages().empty());
    bran_->set_party_flag(false);
    bran_->ReportInventoryResult(bran_->Equip(rock), rock);
    EXPECT_TRUE(Messages().empty());
}

// An object that is not carried is neither equipped nor unequipped: the
// answer says so instead of "done".
TEST_F(InventoryTest, ObjectsNotCarriedAnswerNotCarried) {
    Object* sword = NewObject(kSword);
    const int32_t counter = bran_->change_counter();
    EXPECT_EQ(bran_->Equip(sword), kNotCarried);
    EXPECT_EQ(bran_->Unequip(sword), kNotCarried);
    EXPECT_EQ(bran_->IsEquipped(sword), kNotCarried);
    EXPECT_EQ(bran_->RemoveFromInventory(sword, -1), kNotCarried);
    EXPECT_FALSE(bran_->IsCarrying(sword));
    EXPECT_EQ(bran_->change_counter(), counter);
    EXPECT_EQ(sword->owner(), nullptr);
}

TEST_F(InventoryTest, EquippingTellsTheObjectAndUnequippingPutsItOut) {
    Object* torches = Carry(kTorch, 5);
    const int32_t counter = bran_->change_counter();
    EXPECT_EQ(bran_->Equip(torches), kInventoryDone);
    // One torch burns; the other four stay a stack behind it.
    ASSERT_EQ(bran_->carried().size(), 2u);
    EXPECT_EQ(torches->quantity(), 1);
    EXPECT_TRUE(torches->active());
    EXPECT_TRUE(torches->light()->IsOn());
    EXPECT_EQ(bran_->carried()[1]->quantity(), 4);
    EXPECT_FALSE(bran_->equipped(1));
    EXPECT_GT(bran_->change_counter(), counter);
    EXPECT_EQ(bran_->Equip(torches), kInventoryDone);  // already
    EXPECT_EQ(bran_->Unequip(torches), kInventoryDone);
    EXPECT_FALSE(torches->active());
    EXPECT_FALSE(torches->light()->IsOn());
    EXPECT_EQ(bran_->Unequip(torches), kInventoryDone);  // not equipped: nothing
    EXPECT_EQ(bran_->IsEquipped(torches), 0);
}

// The object added takes the last stack's place and its items; the stack
// goes, and nothing names it any more.
TEST_F(InventoryTest, StackingPutsTheObjectAddedInThePlaceOfTheLastStack) {
    Carry(kArrows, 10, false);
    Carry(kSword);
    const WorldRef<Object> old_stack(Carry(kArrows, 10, false));
    Carry(kRock);
    Object* five = NewObject(kArrows);
    five->set_quantity(5);
    const WorldRef<Object> five_ref(five);
    EXPECT_EQ(bran_->AddToInventory(five, -1, true), kInventoryDone);
    ASSERT_NE(five_ref.Get(), nullptr);
    ASSERT_EQ(bran_->carried().size(), 4u);
    EXPECT_EQ(bran_->carried()[2], five);
    EXPECT_EQ(five->quantity(), 15);
    EXPECT_EQ(five->owner(), bran_);
    EXPECT_EQ(bran_->carried()[0]->quantity(), 10);
    EXPECT_EQ(old_stack.Get(), nullptr);
    EXPECT_EQ(Items().Objects().Count(), 4);

    // Not merged: without stacking, or not stackable.
    bran_->AddToInventory(NewObject(kArrows), -1, false);
    bran_->AddToInventory(NewObject(kSword), -1, true);
    EXPECT_EQ(bran_->carried().size(), 6u);
}

// The object added keeps the count it is given and joins the inventory; the
// rest, split off, stays where it was. A count outside 1 to the quantity
// takes the whole stack.
TEST_F(InventoryTest, AddingPartOfAStack) {
    struct Case {
        int32_t count;
        int32_t taken;
    };
    for (const Case& c : {Case{4, 4}, Case{10, 10}, Case{-1, 10}, Case{0, 10}, Case{-7, 10}, Case{11, 10}}) {
        SCOPED_TRACE(c.count);
        Object* arrows = NewObject(kArrows);
        arrows->set_quantity(10);
        arrows->position() = Position(7, 3, 4);
        EXPECT_EQ(bran_->AddToInventory(arrows, c.count, true), kInventoryDone);
        EXPECT_EQ(bran_->carried(), std::vector<Object*>{arrows});
        EXPECT_EQ(arrows->quantity(), c.taken);
        EXPECT_EQ(Items().Objects().Count(), c.taken == 10 ? 1 : 2);
        Items().Objects().Walk(WalkOrder::kFirstToLast, [&](Object* object) {
            if (object == arrows) return;
            EXPECT_EQ(object->quantity(), 10 - c.taken);
            EXPECT_EQ(object->owner(), nullptr);
            EXPECT_EQ(object->position().map, 7u);
            EXPECT_EQ(object->position().x, 3);
        });
        Items().Walk(Items().Objects(), WalkOrder::kFirstToLast, [&](Object* object) {
            bran_->RemoveFromInventory(object, -1);
            Items().Delete(object);
        });
    }
}

// Equipping made one torch burn on its own: new torches never merge into it.
TEST_F(InventoryTest, ABurningTorchIsNeverStackedInto) {
    Object* lit = Carry(kTorch);
    bran_->Equip(lit);
    Object* more = Carry(kTorch, 2);
    ASSERT_EQ(bran_->carried(), (std::vector<Object*>{lit, more}));
    EXPECT_EQ(lit->quantity(), 1);
    EXPECT_TRUE(lit->active());
    EXPECT_TRUE(lit->light()->IsOn());
    EXPECT_TRUE(bran_->equipped(0));
    EXPECT_EQ(more->quantity(), 2);
}

// A torch that burnt out is still equipped, dark. Fresh torches joining it
// take its place with their own charges, and since the place is equipped,
// one of them is lit there as equipping lights it; the rest follow at the
// end of the list.
TEST_F(InventoryTest, FreshTorchesJoiningABurntOneKeepTheirChargesAndOneBurnsInItsPlace) {
    const WorldRef<Object> burnt(Carry(kTorch));
    bran_->Equip(burnt.Get());
    Object* rock = Carry(kRock);
    burnt.Get()->SetWord(kObjCharges, 0);
    Items().Tick();
    ASSERT_FALSE(burnt.Get()->active());
    const WorldRef<Object> fresh_ref(Carry(kTorch, 3));
    EXPECT_EQ(burnt.Get(), nullptr);
    Object* fresh = fresh_ref.Get();
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(bran_->carried().size(), 3u);
    EXPECT_EQ(bran_->carried()[0], fresh);
    EXPECT_EQ(bran_->carried()[1], rock);
    EXPECT_TRUE(bran_->equipped(0));
    EXPECT_EQ(fresh->quantity(), 1);
    EXPECT_EQ(fresh->charges(), 50);
    EXPECT_TRUE(fresh->active());
    EXPECT_TRUE(fresh->light()->IsOn());
    const Object* rest = bran_->carried()[2];
    EXPECT_EQ(rest->quantity(), 3);
    EXPECT_EQ(rest->charges(), 50);
    EXPECT_FALSE(bran_->equipped(2));
    EXPECT_EQ(bran_->hands_in_use(), 0);
    EXPECT_EQ(bran_->Equip(Carry(kTorch, 1, false)), kClassLimitReached);
}

// Arrows joining the equipped quiver take its place equipped: the bow
// still finds its ammunition.
TEST_F(InventoryTest, ArrowsJoiningAnEquippedQuiverAreEquippedInItsPlace) {
    Object* bow = Wear(kBow);
    const WorldRef<Object> quiver(Wear(kArrows));
    Object* more = Carry(kArrows, 6);
    EXPECT_EQ(quiver.Get(), nullptr);
    EXPECT_EQ(bran_->carried(), (std::vector<Object*>{bow, more}));
    EXPECT_TRUE(bran_->equipped(1));
    EXPECT_EQ(more->quantity(), 7);
    EXPECT_EQ(bran_->GetEquippedAmmoFor(bow), more);
}

// A stack deleted during the item manager's walk waits there for the walk's
// end, but takes in nothing meanwhile.
TEST_F(InventoryTest, AStackDeletedDuringAWalkIsNotStackedInto) {
    Object* doomed = Carry(kArrows, 10);
    Object* more = NewObject(kArrows);
    more->set_quantity(4);
    Items().Walk(Items().Characters(), WalkOrder::kFirstToLast, [&](Character* character) {
        Items().Delete(doomed);
        character->AddToInventory(more, -1, true);
    });
    EXPECT_EQ(bran_->carried(), std::vector<Object*>{more});
    EXPECT_EQ(more->quantity(), 4);
}

// The object removed is the one passed, holding the count; the rest, split
// off with what is known of it, stays carried in its place.
TEST_F(InventoryTest, RemovingPartOfAStackTakesTheObjectAndLeavesTheRestInItsPlace) {
    Object* sword = Carry(kSword);
    Object* arrows = Carry(kArrows, 10);
    arrows->SetKnowledgeLevel(2);
    Object* rock = Carry(kRock);
    const int32_t counter = bran_->change_counter();
    EXPECT_EQ(bran_->RemoveFromInventory(arrows, 3), kInventoryDone);
    EXPECT_GT(bran_->change_counter(), counter);
    EXPECT_FALSE(bran_->IsCarrying(arrows));
    EXPECT_EQ(arrows->quantity(), 3);
    EXPECT_EQ(arrows->owner(), nullptr);
    ASSERT_EQ(bran_->carried().size(), 3u);
    EXPECT_EQ(bran_->carried()[0], sword);
    const Object* rest = bran_->carried()[1];
    EXPECT_NE(rest, arrows);
    EXPECT_EQ(rest->template_id(), kArrows);
    EXPECT_EQ(rest->quantity(), 7);
    EXPECT_EQ(rest->knowledge_level(), 2);
    EXPECT_FALSE(bran_->equipped(1));
    EXPECT_EQ(bran_->carried()[2], rock);
    EXPECT_EQ(bran_->RemoveFromInventory(arrows, 1), kNotCarried);
    Items().Delete(arrows);
}

// A removal of a count outside 1 to the quantity takes the whole object and
// makes no object of no items.
TEST_F(InventoryTest, RemovingCountsOutsideTheQuantityTakesTheWholeObject) {
    for (int32_t count : {-1, 0, -5, 10, 11}) {
        SCOPED_TRACE(count);
        Object* arrows = Carry(kArrows, 10);
        EXPECT_EQ(bran_->RemoveFromInventory(arrows, count), kInventoryDone);
        EXPECT_EQ(arrows->quantity(), 10);
        EXPECT_TRUE(bran_->carried().empty());
        ExpectNoEmptyObjects();
        Items().Delete(arrows);
    }
}

TEST_F(InventoryTest, RemovingAnEquippedObjectUnequipsItFirst) {
    Object* shield = Wear(kShield);
    Object* torch = Wear(kTorch);
    EXPECT_EQ(bran_->hands_in_use(), 1);
    EXPECT_EQ(bran_->RemoveFromInventory(shield, -1), kInventoryDone);
    EXPECT_EQ(bran_->hands_in_use(), 0);
    EXPECT_EQ(bran_->RemoveFromInventory(torch, -1), kInventoryDone);
    EXPECT_FALSE(torch->active());
    EXPECT_FALSE(torch->light()->IsOn());
}

TEST_F(InventoryTest, WeaponsAmmunitionAndSpares) {
    Object* dagger = Carry(kDagger);
    Object* bolts = Carry(kBolts, 12);
    Object* bow = Carry(kBow);
    Object* arrows = Carry(kArrows, 20);
    Object* sword = Carry(kSword);
    EXPECT_EQ(bran_->GetUsedWeapon(), nullptr);
    EXPECT_EQ(bran_->GetSpareMeleeWeapon(), sword);
    EXPECT_EQ(bran_->GetSpareRangedWeapon(), nullptr);  // no ammunition equipped
    EXPECT_EQ(bran_->FindAmmoFor(bow), arrows);
    EXPECT_EQ(bran_->GetEquippedAmmoFor(bow), nullptr);
    bran_->Equip(arrows);
    EXPECT_EQ(bran_->GetEquippedAmmoFor(bow), arrows);
    EXPECT_EQ(bran_->GetSpareRangedWeapon(), bow);
    bran_->Equip(bow);
    EXPECT_EQ(bran_->GetUsedWeapon(), bow);
    EXPECT_EQ(bran_->GetSpareRangedWeapon(), nullptr);

    EXPECT_EQ(bran_->FindCarriedObject(0, 1, 1 << 5), bow);
    EXPECT_EQ(bran_->FindCarriedObject(0, 0, 1 << 17), bolts);
    EXPECT_EQ(bran_->FindCarriedObject(2, 2, 1 << 17), arrows);
    EXPECT_EQ(bran_->FindCarriedObject(0, 2, 1 << 4 | 1 << 0), dagger);
    EXPECT_EQ(bran_->FindCarriedObject(1, 2, 1 << 4 | 1 << 0), sword);
    EXPECT_EQ(bran_->FindCarriedObject(-3, 1, 1 << 4), nullptr);
    EXPECT_EQ(bran_->FindCarriedObject(99, 2, -1), nullptr);
}

// With "clever_party" on, a weapon without ammunition gets some, or gives
// way to a spare ranged weapon, then to a spare melee weapon, else is put
// away.
TEST_F(InventoryTest, AutoSwitchWeapon) {
    bran_->SetWord(kCharHands, 4);
    Options::clever_party = 0;
    Object* bow = Wear(kBow);
    EXPECT_EQ(bran_->AutoSwitchWeapon(), 0);
    EXPECT_EQ(bran_->GetUsedWeapon(), bow);
    Options::clever_party = 1;

    Object* arrows = Carry(kArrows, 5);
    EXPECT_EQ(bran_->AutoSwitchWeapon(), 1);
    EXPECT_EQ(bran_->IsEquipped(arrows), 1);

    // A crossbow without bolts: the bow, for which arrows are equipped.
    bran_->Unequip(bow);
    Object* crossbow = Wear(kCrossbow);
    EXPECT_EQ(bran_->AutoSwitchWeapon(), 1);
    EXPECT_EQ(bran_->GetUsedWeapon(), bow);
    EXPECT_EQ(bran_->IsEquipped(crossbow), 0);

    // No ranged spare: the sword.
    bran_->Unequip(bow);
    bran_->RemoveFromInventory(bow, -1);
    Items().Delete(bow);
    bran_->Equip(crossbow);
    Object* sword = Carry(kSword);
    EXPECT_EQ(bran_->AutoSwitchWeapon(), 1);
    EXPECT_EQ(bran_->GetUsedWeapon(), sword);

    // Nothing left to change to: put away.
    bran_->RemoveFromInventory(sword, -1);
    Items().Delete(sword);
    bran_->Equip(crossbow);
    EXPECT_EQ(bran_->AutoSwitchWeapon(), 0);
    EXPECT_EQ(bran_->GetUsedWeapon(), nullptr);
    // Unarmed: nothing to change.
    EXPECT_EQ(bran_->AutoSwitchWeapon(), 0);
    EXPECT_EQ(bran_->GetUsedWeapon(), nullptr);
}

TEST_F(InventoryTest, MoneyAcrossTheDenominations) {
    bran_->AddMoney(0, 30);
    bran_->AddMoney(1, 2);
    bran_->AddMoney(2, 1);
    bran_->AddMoney(0, 5);
    EXPECT_EQ(bran_->GetMoney(0), 35);
    EXPECT_EQ(bran_->GetMoney(1), 24);
    EXPECT_EQ(bran_->GetMoney(2), 144);
    EXPECT_EQ(bran_->GetMoney(-1), 35 + 24 + 144);
    for (int32_t outside : {3, -2, 0x40000000}) EXPECT_EQ(bran_->GetMoney(outside), 0);
    EXPECT_EQ(bran_->carried().size(), 3u);

    // Coins of another template or class are no money.
    Carry(kRing);
    EXPECT_EQ(bran_->GetMoney(-1), 203);
}

// Payment takes the last coins first and changes nothing when it cannot be
// made in full.
TEST_F(InventoryTest, PayingWithCoins) {
    struct Case {
        const char* name;
        int32_t denomination;
        int32_t amount;
        bool paid;
        std::vector<int32_t> silver_left;  // quantities of the silver stacks, in order
    };
    const Case cases[] = {
        {"from the last stack", 1, 3, true, {5, 1}},
        {"the last stack whole", 1, 4, true, {5}},
        {"across both stacks", 1, 7, true, {2}},
        {"every coin", 1, 9, true, {}},
        {"one too many", 1, 10, false, {5, 4}},
        {"coins not carried", 2, 1, false, {5, 4}},
        {"nothing", 1, 0, true, {5, 4}},
        {"a negative amount", 1, -3, false, {5, 4}},
        {"no such coin", 3, 1, false, {5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* copper = Carry(kFirstMoneyTemplate, 20);
        Carry(kFirstMoneyTemplate + 1, 5, false);
        Carry(kSword);
        Carry(kFirstMoneyTemplate + 1, 4, false);
        const int32_t objects = Items().Objects().Count();
        EXPECT_EQ(bran_->SubMoney(c.denomination, c.amount), c.paid);
        std::vector<int32_t> silver;
        for (const Object* object : bran_->carried())
            if (object->template_id() == kFirstMoneyTemplate + 1) silver.push_back(object->quantity());
        EXPECT_EQ(silver, c.silver_left);
        EXPECT_EQ(copper->quantity(), 20);
        EXPECT_EQ(Items().Objects().Count(), objects - (4 - static_cast<int32_t>(bran_->carried().size())));
        for (Object* object : std::vector<Object*>(bran_->carried())) {
            bran_->RemoveFromInventory(object, -1);
            Items().Delete(object);
        }
    }
}

TEST_F(InventoryTest, CarriedWeightCountsStacksAndContents) {
    Carry(kArrows, 12);   // 12 x 1
    Object* chest = Carry(kChest);  // 20 and what it holds
    Object* sword = NewObject(kSword);
    Object* arrows = NewObject(kArrows);
    arrows->set_quantity(30);
    ASSERT_EQ(chest->AddItem(sword), kContainerDone);
    ASSERT_EQ(chest->AddItem(arrows), kContainerDone);
    EXPECT_EQ(bran_->GetCarriedWeight(), 12 + 20 + 1 + 30);
}

// (bonus(CON) + bonus(STR)) x 4 + 350, plus what weight-allowance affects
// add; the excess over it costs a tenth of the penalty scale per tenth.
TEST_F(InventoryTest, WeightAllowanceAndEncumbrance) {
    EXPECT_EQ(bran_->GetWeightAllowance(), 350);
    bran_->AddAffect(kAffectWeightAllowance, 0, 50, 0);
    EXPECT_EQ(bran_->GetWeightAllowance(), 400);
    Object* ring = Carry(kRing);
    ring->SetWord(kObjStatBonus0, 50);  // strength 100: +10
    ring->SetWord(static_cast<ObjectField>(kObjStatBonus0 + 2), -49);  // constitution 1: -10
    bran_->Equip(ring);
    EXPECT_EQ(bran_->GetWeightAllowance(), 400);
    ring->SetWord(kObjStatBonus0, -49);
    EXPECT_EQ(bran_->GetWeightAllowance(), 400 - 80);
    bran_->Unequip(ring);

    struct Case {
        int32_t carried;
        int32_t penalty;
    };
    Object* load = Carry(kRock);
    for (const Case& c : {Case{0, 0}, Case{399, 0}, Case{400, 0}, Case{401, 0}, Case{439, 0}, Case{440, -1},
                          Case{600, -5}, Case{800, -10}, Case{4400, -100}}) {
        load->SetWord(kObjWeight, c.carried - 1);  // the ring weighs 1
        EXPECT_EQ(bran_->GetCarriedWeight(), c.carried);
        EXPECT_EQ(bran_->GetEncumbranceMod(), c.penalty) << c.carried;
    }
}

// The penalty by the percentage of the maximum; without a maximum, none.
TEST_F(InventoryTest, ExhaustionPenalty) {
    struct Case {
        int32_t exhaustion;
        int32_t maximum;
        int32_t penalty;
    };
    const Case cases[] = {
        {0, 100, 0},     {24, 100, 0},    {25, 100, -5},   {39, 100, -5},  {40, 100, -10}, {60, 100, -20},
        {74, 100, -25},  {75, 100, -30},  {80, 100, -40},  {95, 100, -80}, {99, 100, -80}, {100, 100, -100},
        {250, 100, -100}, {20, 40, -15},  {-5, 100, 0},    {10, 0, 0},     {10, -3, 0},
    };
    for (const Case& c : cases) {
        bran_->SetWord(kCharExhaustion, c.exhaustion);
        bran_->SetWord(kCharMaxExhaustion, c.maximum);
        EXPECT_EQ(bran_->GetExhaustionMod(), c.penalty) << c.exhaustion << " of " << c.maximum;
    }
}

// Dropping everything: each object unequipped, out of the inventory, left
// where the character stands, on its cell when that is on the current map.
TEST_F(InventoryTest, DroppingEverything) {
    LoadBlankMap("TOWN", 8, 8);
    const uint32_t town = FourCharacterId("TOWN");
    struct Case {
        uint32_t map;
        int32_t x, y;
        bool on_cell;
    };
    for (const Case& c : {Case{town, 5, 6, true}, Case{town, 8, 2, false}, Case{town, -1, -1, false},
                          Case{FourCharacterId("CAVE"), 5, 6, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Object* torch = Wear(kTorch);
        Object* chest = Carry(kChest);
        Object* arrows = Carry(kArrows, 3);
        bran_->SetMap(c.map);
        bran_->SetSquare(c.x, c.y);
        bran_->DropEverything();
        EXPECT_TRUE(bran_->carried().empty());
        EXPECT_EQ(bran_->hands_in_use(), 0);
        for (const Object* object : {torch, chest, arrows}) {
            EXPECT_EQ(object->owner(), nullptr);
            EXPECT_EQ(object->position().map, c.map);
            EXPECT_EQ(object->position().x, c.x);
            EXPECT_EQ(object->position().y, c.y);
            EXPECT_TRUE(object->registered());
        }
        EXPECT_FALSE(torch->active());
        EXPECT_EQ(arrows->quantity(), 3);
        const std::vector<Entity*> lying{torch, chest, arrows};
        EXPECT_EQ(game_->Map()->Cell(5, 6).objects(), c.on_cell ? lying : std::vector<Entity*>{});
        // Deleted, or split, an object on a cell leaves the cell or shares it.
        Object* rest = arrows->Split(1);
        EXPECT_EQ(game_->Map()->Cell(5, 6).ObjectCount(), c.on_cell ? 4 : 0);
        for (Object* object : {torch, chest, arrows, rest}) Items().Delete(object);
        EXPECT_EQ(game_->Map()->Cell(5, 6).ObjectCount(), 0);
    }
}

}  // namespace
