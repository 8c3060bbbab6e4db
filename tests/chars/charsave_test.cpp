// Characters and objects through a saved game's item manager: references
// between them come back, the bytes come back the same, and damaged records
// fail the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/fightmngr.h"
#include "chars/inventory.h"
#include "items/object.h"
#include "support/byteorder.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;
using Bytes = std::vector<uint8_t>;

enum TemplateId : int32_t { kSword, kRing, kArrows, kTorch, kChest, kPouch };

class WorldSaveTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world_fakes::Chunks()[20] = R"(
            loads = 0
            function Hero(self)
                self.kind = "hero"
                self.onload = function(self, stream) loads = loads + 1 end
                self.onget = function(self, object) return 1 end
            end)";
        ObjectRecord ring = Template(13, "ring");
        ring.fixed[kObjFlags] = kObjEquippable | kObjAutoEquip;
        ObjectRecord arrows = Template(17, "arrow");
        arrows.fixed[kObjFlags] = kObjStackable;
        ObjectRecord torch = Template(15, "torch", "es");
        torch.fixed[kObjFlags] = kObjEquippable | kObjBurns | kObjStackable;
        torch.fixed[kObjCharges] = 50;
        torch.light = LightRecord{255, 176, 96, 1, 8, 0};
        ObjectRecord chest = Template(kContainerClass, "chest");
        chest.fixed[kObjMaxContents] = 5;
        chest.fixed[kObjMaxContentWeight] = 500;
        ObjectRecord pouch = chest;
        pouch.names.name = "pouch";
        ObjectRecord sword = Template(0, "sword");
        sword.fixed[kObjFlags] = kObjEquippable;
        sword.fixed[kObjHands] = 1;
        WriteObjects({sword, ring, arrows, torch, chest, pouch}, {{"Sharp.", "Old."}});
        CharacterRecord hero = Person("Bran");
        hero.script = {20, "Hero"};
        hero.names = {"Bran", " the bold", "", "", "he"};
        hero.fixed[kCharSightRadius] = 8;
        for (int32_t i = 0; i < kCharResistanceCount; ++i) hero.fixed[kCharResistance0 + i] = 10 * i;
        CharacterRecord wolf = Person("wol");
        wolf.names = {"wol", "f", "ves", "a ", "it"};
        wolf.fixed[kCharSpriteKind] = 2;
        WriteCharacters({hero, wolf});
    }

    // A hero carrying a sword, an equipped ring and a stack of torches of
    // which one burns, knowing the wolf as its enemy; a chest holding a
    // pouch holding arrows.
    void BuildWorld() {
        hero_ = NewCharacter(0);
        wolf_ = NewCharacter(1);
        Object* sword = NewObject(kSword);
        sword->SetKnowledgeLevel(1);
        hero_->AddToInventory(sword, -1, true);
        hero_->AddToInventory(NewObject(kRing), -1, true);
        Object* torches = NewObject(kTorch);
        torches->set_quantity(3);
        hero_->AddToInventory(torches, -1, true);
        torches->OnEquipped();
        Items().Tick();
        hero_->AddKnownEnemy(wolf_);
        AllocateGroups(*game_);
        hero_->JoinFightGroup(*game_->Fights(), 2);
        hero_->JoinFightGroup(*game_->Fights(), 5);
        hero_->ProtectFightGroup(*game_->Fights(), 1);
        hero_->set_party_flag(true);
        Items().AddToParty(hero_);
        hero_->LearnSpell(3);
        hero_->LearnSpell(8);
        hero_->SetMap(0x544F574E);
        hero_->SetSquare(4, 9);
        wolf_->AddKnownEnemy(hero_);
        Object* chest = NewObject(kChest);
        Object* pouch = NewObject(kPouch);
        Object* arrows = NewObject(kArrows);
        arrows->set_quantity(12);
        ASSERT_EQ(pouch->AddItem(arrows), kContainerDone);
        ASSERT_EQ(chest->AddItem(pouch), kContainerDone);
        chest->position() = Position(0x544F574E, 6, 6);
    }

    // The groups the hero names, as a game's manager holds them when it has
    // loaded before the characters.
    static void AllocateGroups(Game& game) {
        for (int i = 0; i < 6; ++i) game.Fights()->AllocateFightGroup();
    }

    // Loads `bytes` into a fresh game's item manager; whether it loaded.
    bool LoadIntoOtherGame(const Bytes& bytes) {
        other_ = world_fakes::StartGame();
        CurrentGameScope current(other_.get());
        AllocateGroups(*other_);
        return Load(*other_->Items(), bytes);
    }

    // The position of the n-th (0 first) big-endian word `word` in `bytes`.
    static size_t Find(const Bytes& bytes, uint32_t word, int n = 0) {
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (ReadBE32(&bytes[i]) == word && n-- == 0) return i;
        ADD_FAILURE() << "no word " << word;
        return 0;
    }

    void TearDown() override {
        if (other_) {
            CurrentGameScope current(other_.get());
            other_.reset();
        }
        WorldTest::TearDown();
    }

    Character* hero_ = nullptr;
    Character* wolf_ = nullptr;
    std::unique_ptr<Game> other_;
};

TEST_F(WorldSaveTest, SaveLoadAndSaveGiveTheSameBytesAndTheSameWorld) {
    BuildWorld();
    const Bytes saved = Save(Items());
    ASSERT_TRUE(LoadIntoOtherGame(saved));
    CurrentGameScope current(other_.get());
    const ItemManager& loaded = *other_->Items();
    EXPECT_EQ(Save(*other_->Items()), saved);

    ASSERT_EQ(loaded.Characters().Count(), 2);
    const Character* hero = loaded.Characters().At(0);
    const Character* wolf = loaded.Characters().At(1);
    EXPECT_EQ(hero->GetName(), "Bran the bold");
    EXPECT_EQ(wolf->FormatCountedName(2), "2 wolves");
    EXPECT_EQ(hero->database_index(), 0);
    EXPECT_EQ(hero->sight_radius(), 8);
    EXPECT_EQ(hero->resistance(4), 40);
    EXPECT_EQ(hero->stat(3), 50);
    EXPECT_EQ(hero->natural_attack().d, 12);
    EXPECT_EQ(hero->known_spells(), (std::vector<int32_t>{3, 8}));
    EXPECT_EQ(hero->member_of(), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(hero->protected_groups(), std::vector<int32_t>{1});
    for (int32_t group : {2, 5}) EXPECT_EQ(other_->Fights()->Members(group), std::vector<Character*>{const_cast<Character*>(hero)});
    EXPECT_EQ(other_->Fights()->Protectors(1), std::vector<Character*>{const_cast<Character*>(hero)});
    EXPECT_EQ(hero->position().map, 0x544F574Eu);
    EXPECT_EQ(hero->position().y, 9);
    EXPECT_EQ(hero->known_enemies(), std::vector<Character*>{const_cast<Character*>(wolf)});
    EXPECT_EQ(wolf->known_enemies(), std::vector<Character*>{const_cast<Character*>(hero)});
    EXPECT_EQ(loaded.Party().At(0), hero);
    EXPECT_EQ(loaded.PlayerCharacters().Count(), 0);

    ASSERT_EQ(hero->carried().size(), 4u);
    for (const Object* object : hero->carried()) EXPECT_EQ(object->owner(), hero);
    EXPECT_FALSE(hero->equipped(0));
    EXPECT_TRUE(hero->equipped(1));
    const Object* torch = hero->carried()[2];
    EXPECT_EQ(torch->quantity(), 1);
    EXPECT_TRUE(torch->active());
    EXPECT_TRUE(torch->light()->IsOn());
    EXPECT_EQ(torch->charges(), 49);
    EXPECT_EQ(hero->carried()[3]->GetName(), "2 torches");
    EXPECT_EQ(hero->carried()[0]->GetDescription(), "Sharp. Old.");

    const Object* chest = loaded.Objects().At(4);
    ASSERT_EQ(chest->contents().size(), 1u);
    const Object* pouch = chest->contents()[0];
    EXPECT_EQ(pouch->container(), chest);
    ASSERT_EQ(pouch->contents().size(), 1u);
    EXPECT_EQ(pouch->contents()[0]->GetName(), "12 arrows");
    EXPECT_EQ(chest->position().x, 6);
    EXPECT_EQ(chest->GetContainedWeight(), 13);

    // The class is back, and back before the script's data is read.
    EXPECT_TRUE(hero->HasTrigger(kCharOnGet));
    lua_State* L = other_->ScriptState();
    lua_getglobal(L, "loads");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    hero->PushTable(L);
    lua_getfield(L, -1, "kind");
    EXPECT_STREQ(lua_tostring(L, -1), "hero");
    lua_pop(L, 3);
}

// A stack of appraised arrows split in two: both parts save what is known of
// them, and the saved game comes back byte for byte.
TEST_F(WorldSaveTest, BothPartsOfASplitStackComeBackWithWhatIsKnown) {
    BuildWorld();
    Object* arrows = NewObject(kArrows);
    arrows->set_quantity(10);
    arrows->SetKnowledgeLevel(1);
    hero_->AddToInventory(arrows, -1, true);
    const int32_t dropped_index = Items().IndexOfObject(arrows);
    ASSERT_EQ(hero_->RemoveFromInventory(arrows, 3), kInventoryDone);
    arrows->position() = hero_->position();
    const Bytes saved = Save(Items());
    ASSERT_TRUE(LoadIntoOtherGame(saved));
    CurrentGameScope current(other_.get());
    EXPECT_EQ(Save(*other_->Items()), saved);

    const Character* hero = other_->Items()->Characters().At(0);
    const Object* kept = hero->carried().back();
    EXPECT_EQ(kept->GetName(), "7 arrows");
    EXPECT_EQ(kept->knowledge_level(), 1);
    const Object* left = other_->Items()->Objects().At(dropped_index);
    EXPECT_EQ(left->GetName(), "3 arrows");
    EXPECT_EQ(left->owner(), nullptr);
    EXPECT_EQ(left->knowledge_level(), 1);
    EXPECT_EQ(left->position().y, 9);
}

TEST_F(WorldSaveTest, AWrongCheckWordFailsTheLoad) {
    BuildWorld();
    const Bytes saved = Save(Items());
    ASSERT_TRUE(LoadIntoOtherGame(saved));
    for (uint32_t check : {7596u, 0x7FFFFFFFu, 130178u, 0x5CC2F003u, 0x1C000000u, 1925u, 2499u, 0x100005CDu}) {
        SCOPED_TRACE(check);
        Bytes damaged = saved;
        damaged[Find(saved, check) + 3] ^= 1;
        EXPECT_FALSE(LoadIntoOtherGame(damaged));
    }
    Bytes second = saved;
    second[Find(saved, 2499u, 1) + 3] ^= 1;
    EXPECT_FALSE(LoadIntoOtherGame(second));
}

// Cut every 7 bytes (each load goes through a file): the cuts fall at every
// place within a word, in every part of both kinds of record.
TEST_F(WorldSaveTest, TruncationsFailTheLoad) {
    BuildWorld();
    const Bytes saved = Save(Items());
    other_ = world_fakes::StartGame();
    CurrentGameScope current(other_.get());
    AllocateGroups(*other_);
    for (size_t size = 0; size < saved.size(); size += 7) EXPECT_FALSE(Load(*other_->Items(), saved, size)) << size;
    EXPECT_FALSE(Load(*other_->Items(), saved, saved.size() - 1));
    EXPECT_TRUE(Load(*other_->Items(), saved));
}

// Counts come from the stream: a forged count ends where the bytes do.
TEST_F(WorldSaveTest, CountsAreBoundedByTheStream) {
    BuildWorld();
    const Bytes saved = Save(Items());
    const size_t carried = Find(saved, 130178u) + 4;
    ASSERT_EQ(ReadBE32(&saved[carried]), 4u);
    for (uint32_t forged : {0x7FFFFFFFu, 0xFFFFFFFFu, 5u}) {
        Bytes damaged = saved;
        WriteBE32(&damaged[carried], forged);
        EXPECT_FALSE(LoadIntoOtherGame(damaged)) << forged;
    }
}

// A saved world in which two characters carry one object, or an object
// names another carrier than the one that claims it, does not load.
TEST_F(WorldSaveTest, EveryObjectHasOneCarrier) {
    BuildWorld();
    wolf_->AddToInventory(NewObject(kSword), -1, true);
    const Bytes saved = Save(Items());
    ASSERT_TRUE(LoadIntoOtherGame(saved));
    // The wolf's one object becomes the hero's first.
    const size_t wolf_carried = Find(saved, 130178u, 1) + 4;
    ASSERT_EQ(ReadBE32(&saved[wolf_carried]), 1u);
    Bytes damaged = saved;
    WriteBE32(&damaged[wolf_carried + 4], 0);
    EXPECT_FALSE(LoadIntoOtherGame(damaged));
    // The sword names no carrier, or the wolf, while the hero claims it.
    const size_t sword_owner = Find(saved, 0x100005CDu) - 4;
    ASSERT_EQ(ReadBE32(&saved[sword_owner]), 0u);
    for (uint32_t owner : {0xFFFFFFFFu, 1u, 2u}) {
        damaged = saved;
        WriteBE32(&damaged[sword_owner], owner);
        EXPECT_FALSE(LoadIntoOtherGame(damaged)) << owner;
    }
}

// What the inventory and the affects rules change comes back: equipped flags,
// hands in use, money, and every affect with its parameters and time left.
TEST_F(WorldSaveTest, InventoryAndAffectsComeBack) {
    BuildWorld();
    ASSERT_EQ(hero_->Equip(hero_->carried()[0]), kInventoryDone);
    hero_->AddMoney(2, 3);
    hero_->AddMoney(0, 40);
    hero_->AddAffect(kAffectDrunk, 600, 20, 0);
    hero_->AddAffect(kAffectFastReflexes, 0, 0, 0);
    hero_->AddAffect(77, -5, 255, 128);
    wolf_->AddAffect(kAffectHemophilia, 0, 0, 0);
    hero_->Wound(kUnresistedWound, 7);
    Items().Tick();
    const Bytes saved = Save(Items());
    ASSERT_TRUE(LoadIntoOtherGame(saved));
    CurrentGameScope current(other_.get());
    EXPECT_EQ(Save(*other_->Items()), saved);

    const Character* hero = other_->Items()->Characters().At(0);
    const Character* wolf = other_->Items()->Characters().At(1);
    ASSERT_EQ(hero->affects().size(), 3u);
    EXPECT_EQ(hero->Word(kCharAffectCount), 3);
    EXPECT_EQ(hero->affects()[0].type, kAffectDrunk);
    EXPECT_EQ(hero->affects()[0].duration, 599);
    EXPECT_EQ(hero->affects()[0].p1, 20);
    EXPECT_EQ(hero->affects()[2].type, 77);
    EXPECT_EQ(hero->affects()[2].duration, -5);
    EXPECT_EQ(hero->affects()[2].p1, 255);
    EXPECT_EQ(hero->affects()[2].p2, 128);
    EXPECT_EQ(wolf->FindAffect(kAffectHemophilia), 0);
    EXPECT_EQ(hero->hit_points(), 13);
    EXPECT_EQ(hero->IsEquipped(hero->carried()[0]), 1);
    EXPECT_EQ(hero->hands_in_use(), 1);
    EXPECT_EQ(hero->GetMoney(-1), 3 * 144 + 40);
    EXPECT_EQ(hero->speed(), hero_->speed());
}

// An equipped flag is 0 or 1.
TEST_F(WorldSaveTest, AnEquippedFlagOtherThanZeroOrOneFailsTheLoad) {
    BuildWorld();
    const Bytes saved = Save(Items());
    // The hero's four flags end just before the names' check word.
    const size_t flags = Find(saved, 0x5CC2F003u) - 16;
    ASSERT_EQ(ReadBE32(&saved[flags + 4]), 1u);
    for (uint32_t flag : {2u, 0xFFFFFFFFu}) {
        Bytes damaged = saved;
        WriteBE32(&damaged[flags + 4], flag);
        EXPECT_FALSE(LoadIntoOtherGame(damaged)) << flag;
    }
    Bytes unequipped = saved;
    WriteBE32(&unequipped[flags + 4], 0);
    EXPECT_TRUE(LoadIntoOtherGame(unequipped));
}

}  // namespace
