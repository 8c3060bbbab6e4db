// The inventory as a part of its character: the hands it is lent, and its
// saved form in two pieces, read back into another character's inventory.
#include "chars/inventory.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "chars/char.h"
#include "harness/memstream.h"
#include "items/object.h"
#include "messages_world.h"
#include "support/persistent.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;

// The values are positions in the template list that SetUp writes, in the same order, so
// NewObject(kAxe) makes an axe.
enum TemplateId : int32_t { kSword, kAxe, kArrows, kRing };

// Builds a template flagged equippable that takes the given number of hands; the ring takes none.
ObjectRecord Equippable(int32_t item_class, const char* name, int32_t hands) {
    ObjectRecord record = Template(item_class, name);
    record.fixed[kObjFlags] = kObjEquippable;
    record.fixed[kObjHands] = hands;
    return record;
}

class InventoryPartTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        WriteObjects({Equippable(0, "sword", 1), Equippable(2, "axe", 2), Template(17, "arrow"),
                      Equippable(13, "ring", 0)});
        WriteCharacters({Person("Bran")});
        bran_ = NewCharacter(0);
    }
    // Puts a new object into Bran's inventory, and fails the test unless Add reports
    // kInventoryDone.
    Object* Carry(int32_t template_id) {
        Object* object = NewObject(template_id);
        EXPECT_EQ(bran_->inventory().Add(object, -1, false), kInventoryDone);
        return object;
    }
    // Writes the objects piece and then the equipped piece into one buffer. The inner scope ends
    // the SaveStream before pack_fclose closes the file under it.
    std::vector<uint8_t> SaveBoth(const Inventory& inventory) {
        std::vector<uint8_t> bytes;
        PACKFILE* file = harness::OpenMemoryWriter(&bytes);
        {
            SaveStream stream(file);
            inventory.SaveObjects(stream);
            inventory.SaveEquipped(stream);
        }
        pack_fclose(file);
        return bytes;
    }
    // Reads the two pieces in the order SaveBoth wrote them. The stream's ok() is taken before the
    // stream goes out of scope.
    bool LoadBoth(Inventory& inventory, const std::vector<uint8_t>& bytes) {
        PACKFILE* file = harness::OpenMemoryReader(bytes);
        bool ok = false;
        {
            LoadStream stream(file);
            inventory.LoadObjects(stream);
            inventory.LoadEquipped(stream);
            ok = stream.ok();
        }
        pack_fclose(file);
        return ok;
    }

    Character* bran_ = nullptr;
};

// The record's hands are the character's; the inventory only counts them.
TEST_F(InventoryPartTest, EquippingIsWithinTheHandsItIsLent) {
    Inventory& inventory = bran_->inventory();
    Object* axe = Carry(kAxe);
    // The axe needs two hands, so lending one is refused and no hands are counted.
    EXPECT_EQ(inventory.Equip(axe, 1), kNotEnoughHands);
    EXPECT_EQ(inventory.hands_in_use(), 0);
    EXPECT_EQ(inventory.Equip(axe, 2), kInventoryDone);
    EXPECT_EQ(inventory.hands_in_use(), 2);
    EXPECT_EQ(inventory.UsedWeapon(), axe);
    EXPECT_EQ(axe->owner(), bran_);
    // Removing an equipped object also unequips it, giving its hands back and clearing its owner;
    // a second Remove finds nothing to remove.
    EXPECT_EQ(inventory.Remove(axe, -1), kInventoryDone);
    EXPECT_EQ(inventory.hands_in_use(), 0) << "a removed object gives its hands back";
    EXPECT_EQ(axe->owner(), nullptr);
    EXPECT_EQ(inventory.Remove(axe, -1), kNotCarried);
}

TEST_F(InventoryPartTest, TheSavedPiecesLoadIntoAnotherCharacter) {
    Object* sword = Carry(kSword);
    Object* arrows = Carry(kArrows);
    Object* ring = Carry(kRing);
    ASSERT_EQ(bran_->inventory().Equip(sword, 2), kInventoryDone);
    ASSERT_EQ(bran_->inventory().Equip(ring, 2), kInventoryDone);
    const std::vector<uint8_t> bytes = SaveBoth(bran_->inventory());
    // Bran lets go of the objects so the twin can take them; an object still carried elsewhere is
    // refused on load, as the next test shows.
    for (Object* object : {sword, arrows, ring}) bran_->inventory().Remove(object, -1);

    Character* twin = NewCharacter(0);
    ASSERT_TRUE(LoadBoth(twin->inventory(), bytes));
    const Inventory& loaded = twin->inventory();
    EXPECT_EQ(loaded.carried(), (std::vector<Object*>{sword, arrows, ring}));
    // The sword was lent two hands but takes only one, and the ring takes none, so the loaded
    // inventory counts one hand in use.
    EXPECT_EQ(loaded.IsEquipped(sword), 1);
    EXPECT_EQ(loaded.IsEquipped(arrows), 0);
    EXPECT_EQ(loaded.IsEquipped(ring), 1);
    EXPECT_EQ(loaded.hands_in_use(), 1);
    for (const Object* object : {sword, arrows, ring}) EXPECT_EQ(object->owner(), twin);
}

TEST_F(InventoryPartTest, SavedPiecesThatCannotBeSoAreRefused) {
    Object* sword = Carry(kSword);
    // A single carried sword that is not equipped. In the buffer, bytes 7 and 15 are the low bytes
    // of the object position and of the flag.
    const std::vector<uint8_t> good = SaveBoth(bran_->inventory());
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Count, object position, hands in use, flag: four big-endian words.
    const Case cases[] = {
        {"an object that is already carried", [](std::vector<uint8_t>&) {}},
        {"an object that is not there", [](std::vector<uint8_t>& bytes) { bytes[7] = 99; }},
        {"an equipped flag of 2", [](std::vector<uint8_t>& bytes) { bytes[15] = 2; }},
    };
    Character* twin = NewCharacter(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case nothing is spoilt, but Bran still carries the sword, so the load fails
        // for that reason alone.
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        EXPECT_FALSE(LoadBoth(twin->inventory(), bytes));
        // The sword is free for the next case.
        bran_->inventory().Remove(sword, -1);
        twin->inventory().Remove(sword, -1);
    }
}

}  // namespace
