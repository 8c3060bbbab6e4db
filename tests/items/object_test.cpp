/*
 * Tests objects built from template records that the fixture writes to an object database. It
 * covers field loading, names and descriptions, splitting stacks, lights that burn with a sound,
 * charges, containers, deletion cascades, script hooks, appraisal and fatal record errors. SetUp
 * writes seven templates in TemplateId order, one character and a sound archive, and NewObject(id)
 * and NewCharacter(0) build from them. Several tests count the manager's objects list to see
 * whether a call created a new object.
 */
#include "items/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/isosprit.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"
#include "world/sprmngr.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;

// Indices into the templates SetUp writes; the order must match the vector passed to WriteObjects.
enum TemplateId : int32_t { kSword, kTorch, kChest, kArrows, kScroll, kPouch, kWand };

class ObjectTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The sword weighs 30 and does not stack, so it stays one item; the container test weighs
        // it against the chest's limit.
        ObjectRecord sword = Template(0, "sword");
        sword.fixed[kObjFlags] = kObjEquippable;
        sword.fixed[kObjWeight] = 30;
        // Torch: equippable, burns, stacks, has three of three charges, a light, and sound sample
        // 1, which plays while it burns.
        ObjectRecord torch = Template(15, "torch", "es");
        torch.fixed[kObjFlags] = kObjEquippable | kObjBurns | kObjStackable;
        torch.fixed[kObjMaxCharges] = 3;
        torch.fixed[kObjCharges] = 3;
        torch.light = LightRecord{255, 176, 96, 1, 8, 0};
        torch.fixed[kObjSound] = 1;
        // The chest holds at most two items and a weight below 50. The pouch copies it, so it is a
        // container too, but it holds five and may stack.
        ObjectRecord chest = Template(kContainerClass, "chest");
        chest.fixed[kObjMaxContents] = 2;
        chest.fixed[kObjMaxContentWeight] = 50;
        ObjectRecord arrows = Template(17, "arrow");
        arrows.fixed[kObjFlags] = kObjStackable;
        arrows.fixed[kObjWeight] = 2;
        ObjectRecord pouch = chest;
        pouch.names.name = "pouch";
        pouch.fixed[kObjMaxContents] = 5;
        pouch.fixed[kObjFlags] = kObjStackable;
        // Eight of ten charges leave room for both recharge and discharge cases.
        ObjectRecord wand = Template(15, "wand");
        wand.fixed[kObjFlags] = kObjStackable;
        wand.fixed[kObjMaxCharges] = 10;
        wand.fixed[kObjCharges] = 8;
        // Descriptions by knowledge level: sword and torch have one sentence, chest and arrows
        // none, the scroll three.
        WriteObjects({sword, torch, chest, arrows, Template(15, "scroll"), pouch, wand},
                     {{"A sword."}, {"A torch."}, {}, {}, {"First.", "Second.", "Third."}});
        WriteCharacters({Person("Bran")});
        std::vector<std::vector<uint8_t>> sounds;
        // Builds sfx.tpk from two tone entries and records it in written_ with the other written
        // files.
        for (const auto& entry : sound_fakes::ToneEntries(2))
            sounds.push_back(EncodeDatafileBody(entry, ChunkStyle::kArchive));
        ASSERT_TRUE(WriteBytesToFile(directory_ + "sfx.tpk", BuildVolume(sounds)));
        written_.push_back("sfx.tpk");
    }
    void TearDown() override {
        WorldTest::TearDown();
        SoundManager::Shutdown();
    }
};

// Every word of the template, the names, the damage and the light.
TEST_F(ObjectTest, EveryFieldOfTheTemplateLoads) {
    ObjectRecord record = Template(2, "axe");
    // Words after the first get distinct values 1000 + i, so a word read from the wrong slot
    // fails. Flags and sprite are then set to real values and skipped in the check.
    for (int32_t i = 1; i < kObjFixedWords; ++i) record.fixed[static_cast<size_t>(i)] = 1000 + i;
    record.fixed[kObjFlags] = kObjEquippable;
    record.fixed[kObjSprite] = 4;
    record.icon = 6;
    record.names = {"axe", " of doom", "s of doom", "an ", "it"};
    record.damage = DamageRecord{1, 20, 2, 120, 15};
    record.light = LightRecord{10, 20, 30, 2, 7, 1};
    WriteObjects({record});
    // As the only object, the axe sits at index 0 of the objects list.
    Object* axe = NewObject(0);
    EXPECT_EQ(Items().IndexOfObject(axe), 0);
    EXPECT_EQ(axe->template_id(), 0);
    for (int32_t i = 1; i < kObjFixedWords; ++i) {
        const auto word = static_cast<ObjectField>(i);
        if (word == kObjFlags || word == kObjSprite) continue;
        EXPECT_EQ(axe->Word(word), 1000 + i) << i;
    }
    EXPECT_EQ(axe->flags(), kObjEquippable | kObjWeapon);  // a weapon by its class
    // Article "an ", name "axe" and suffix " of doom" make the name; its 14 characters are what
    // name_length reports.
    EXPECT_EQ(axe->GetName(), "an axe of doom");
    EXPECT_EQ(axe->gender(), "it");
    EXPECT_EQ(axe->name_length(), 14);
    ASSERT_NE(axe->damage(), nullptr);
    EXPECT_EQ(axe->damage()->kind, 1);
    EXPECT_EQ(axe->damage()->c, 120);
    ASSERT_NE(axe->light(), nullptr);
    // The first three light bytes, 10, 20 and 30, pack into 0x0A141E.
    EXPECT_EQ(axe->light()->colour(), 0x0A141Eu);
    EXPECT_EQ(axe->light()->radius_index(), 2);
    EXPECT_EQ(axe->light()->flicker(), 7u);
    EXPECT_TRUE(axe->light()->IsOn());  // always lit
    EXPECT_EQ(axe->quantity(), 1);
    EXPECT_EQ(axe->knowledge_level(), 0);
    EXPECT_FALSE(axe->active());
    EXPECT_EQ(axe->icon_index(), 6);
    // Icon and map picture come from the object sprite manager by the record's indices 6 and 4.
    EXPECT_EQ(axe->GetIcon(), ObjectSprites().Get(6));
    EXPECT_EQ(axe->GetSprite(), ObjectSprites().Get(4));
    EXPECT_NE(axe->GetSprite(), nullptr);
    Items().Delete(axe);
    // Deleting the object releases both pictures, bringing their reference counts to zero.
    EXPECT_EQ(ObjectSprites().GetRefCount(4), 0);
    EXPECT_EQ(ObjectSprites().GetRefCount(6), 0);
}

TEST_F(ObjectTest, NamesForOneAndForMany) {
    struct Case {
        RecordNames names;
        int32_t quantity;
        const char* expected;
    };
    // Quantity 1 gives article, name and singular suffix. Any other quantity, 0 included, gives
    // the count, the name and the plural suffix, e.g. "2 torches".
    const Case cases[] = {
        {{"torch", "", "es", "a ", "it"}, 1, "a torch"},
        {{"torch", "", "es", "a ", "it"}, 2, "2 torches"},
        {{"ring", " of might", "s of might", "a ", "it"}, 3, "3 rings of might"},
        {{"ring", " of might", "s of might", "a ", "it"}, 1, "a ring of might"},
        {{"gold", "", "", "", "it"}, 1, "gold"},
        {{"gold", "", "", "", "it"}, 0, "0 gold"},
    };
    for (const Case& c : cases) {
        ObjectRecord record = Template(15, "x");
        record.names = c.names;
        // Each case rewrites template 0, so each object is built from that case's names.
        WriteObjects({record}, {}, false);
        Object* object = NewObject(0);
        object->set_quantity(c.quantity);
        EXPECT_EQ(object->GetName(), c.expected);
        Items().Delete(object);
    }
}

TEST_F(ObjectTest, DescriptionsByKnowledgeLevel) {
    Object* scroll = NewObject(kScroll);
    // GetDescription(level) joins sentences 0 through level with spaces; a level past the last
    // sentence gives them all.
    EXPECT_EQ(scroll->GetDescription(0), "First.");
    EXPECT_EQ(scroll->GetDescription(1), "First. Second.");
    EXPECT_EQ(scroll->GetDescription(7), "First. Second. Third.");
    // With no argument the object's own knowledge level, 0 at first, is used.
    EXPECT_EQ(scroll->GetDescription(), "First.");
    scroll->SetKnowledgeLevel(2);
    scroll->SetKnowledgeLevel(1);  // never lowered
    EXPECT_EQ(scroll->knowledge_level(), 2);
    EXPECT_EQ(scroll->GetDescription(), "First. Second. Third.");
    // A template with no descriptions gives an empty text at any level.
    EXPECT_EQ(NewObject(kChest)->GetDescription(3), "");
}

TEST_F(ObjectTest, SplitKeepsTheCountAndPutsTheRestWhereTheObjectIs) {
    Character* bran = NewCharacter(0);
    Object* arrows = NewObject(kArrows);
    arrows->set_quantity(5);
    bran->AddToInventory(arrows, -1, true);
    bran->SetMap(7);
    bran->SetSquare(3, 4);

    // Split returns the object itself and creates nothing when the count is the whole quantity,
    // zero, negative or more than the stack holds.
    EXPECT_EQ(arrows->Split(5), arrows);
    EXPECT_EQ(arrows->Split(0), arrows);
    EXPECT_EQ(arrows->Split(-2), arrows);
    EXPECT_EQ(arrows->Split(9), arrows);
    EXPECT_EQ(Items().Objects().Count(), 1);

    // Split(2) leaves 2 in this object and moves the other 3 into a new object of the same
    // template.
    Object* rest = arrows->Split(2);
    EXPECT_EQ(arrows->quantity(), 2);
    EXPECT_EQ(rest->quantity(), 3);
    EXPECT_EQ(rest->template_id(), kArrows);
    EXPECT_EQ(rest->owner(), bran);
    // Into the carrier's inventory, not stacked onto the object.
    EXPECT_EQ(bran->carried(), (std::vector<Object*>{arrows, rest}));
    // The new object takes the carrier's map 7 and square (3, 4).
    EXPECT_EQ(rest->position().map, 7u);
    EXPECT_EQ(rest->position().x, 3);
    EXPECT_EQ(rest->position().y, 4);

    // In a container, the rest stays in it.
    Object* chest = NewObject(kChest);
    Object* bundle = NewObject(kArrows);
    bundle->set_quantity(4);
    ASSERT_EQ(chest->AddItem(bundle), kContainerDone);
    // The split-off part of a stack held in the chest goes into the same chest after the original,
    // and has no owner.
    Object* loose = bundle->Split(1);
    EXPECT_EQ(loose->container(), chest);
    EXPECT_EQ(chest->contents(), (std::vector<Object*>{bundle, loose}));
    EXPECT_EQ(loose->owner(), nullptr);
}

// A stack of five torches equipped: one torch is split off, becomes active
// and lights; four stay a stack. It burns a charge a tick and goes out.
TEST_F(ObjectTest, TorchStackEquippedBurnsOut) {
    Character* bran = NewCharacter(0);
    // Torches stack, so all five merge into one carried object of quantity 5.
    for (int i = 0; i < 5; ++i) bran->AddToInventory(NewObject(kTorch), -1, true);
    ASSERT_EQ(bran->carried().size(), 1u);
    Object* torch = bran->carried()[0];
    EXPECT_EQ(torch->GetName(), "5 torches");
    EXPECT_EQ(Items().Objects().Count(), 1);

    // Equipping the stack splits one torch off. That torch becomes active, lights and gets a
    // sound, while the other four follow it in the inventory as the spare stack.
    torch->OnEquipped();
    ASSERT_EQ(bran->carried().size(), 2u);
    Object* spare = bran->carried()[1];
    EXPECT_EQ(torch->quantity(), 1);
    EXPECT_EQ(spare->quantity(), 4);
    EXPECT_TRUE(torch->active());
    EXPECT_TRUE(torch->light()->IsOn());
    EXPECT_FALSE(spare->active());
    EXPECT_FALSE(spare->light()->IsOn());
    // Its sound is heard from where it is, for as long as it burns.
    SoundList& sounds = *game_->Sounds();
    const Sound* crackle = torch->sound();
    // The sound is in the game's list, plays the template's sample 1 and follows the torch by
    // pointing at its position.
    ASSERT_TRUE(sounds.Holds(crackle));
    EXPECT_EQ(crackle->sample(), 1);
    EXPECT_EQ(crackle->position(), &torch->position());
    EXPECT_TRUE(crackle->loops_in_voice());
    EXPECT_EQ(spare->sound(), nullptr);

    // The three charges burn one per tick down to 0, and the torch stays active while they do.
    for (int32_t left : {2, 1, 0}) {
        Items().Tick();
        EXPECT_EQ(torch->charges(), left);
        EXPECT_TRUE(torch->active());
    }
    // The next tick, with no charge left, puts it out: light off, sound dropped, stopped and
    // detached from the torch's position.
    Items().Tick();
    EXPECT_FALSE(torch->active());
    EXPECT_FALSE(torch->light()->IsOn());
    EXPECT_EQ(torch->sound(), nullptr);
    EXPECT_TRUE(crackle->stopped());
    EXPECT_EQ(crackle->position(), nullptr);
    // A stopped sound leaves the list only when the list is updated.
    sounds.Update(0, 0, 0);
    EXPECT_FALSE(sounds.Holds(crackle));
    // The spare was never active, so it kept all three charges.
    EXPECT_EQ(spare->charges(), 3);
    Items().Tick();
    // A spent torch stays at 0 and does not go negative.
    EXPECT_EQ(torch->charges(), 0);

    // Unequipping puts an active light out.
    spare->OnEquipped();
    ASSERT_EQ(bran->carried().size(), 3u);
    EXPECT_TRUE(spare->light()->IsOn());
    spare->OnUnequipped();
    EXPECT_FALSE(spare->active());
    EXPECT_FALSE(spare->light()->IsOn());
}

TEST_F(ObjectTest, RechargeAndDischarge) {
    struct Case {
        int32_t charges;
        bool recharge;
        int32_t amount;
        int32_t answer;
        int32_t after;
    };
    // Fields: starting charges, recharge or discharge, amount, answer, charges after; the maximum
    // is 10. The answer is the change made: 8 + 10 answers 2 and stops at 10, and 8 - 20 answers 8
    // and stops at 0. Zero or negative amounts, charges of -1, and recharging at 12 change nothing
    // and answer 0.
    const Case cases[] = {
        {8, true, 10, 2, 10},  {8, true, 1, 1, 9},    {10, true, 5, 0, 10}, {8, false, 3, 3, 5},
        {8, false, 20, 8, 0},  {0, false, 1, 0, 0},   {8, true, 0, 0, 8},   {8, true, -4, 0, 8},
        {8, false, -4, 0, 8},  {-1, true, 5, 0, -1},  {-1, false, 5, 0, -1}, {12, true, 3, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charges << (c.recharge ? " + " : " - ") << c.amount);
        Object* wand = NewObject(kWand);
        wand->SetWord(kObjCharges, c.charges);
        EXPECT_EQ(c.recharge ? wand->Recharge(c.amount) : wand->Discharge(c.amount), c.answer);
        EXPECT_EQ(wand->charges(), c.after);
        EXPECT_TRUE(wand->HasFlag(kObjStackable));  // one item keeps its flag
    }
    // A stack: one item takes the change and no longer stacks with the rest.
    Character* bran = NewCharacter(0);
    Object* wands = NewObject(kWand);
    wands->set_quantity(3);
    bran->AddToInventory(wands, -1, true);
    // On a stack of 3, the original object keeps quantity 1 and takes the 2 charges to reach 10,
    // losing its stacking flag. A new carried object holds the other 2 with 8 charges, still
    // stacking.
    EXPECT_EQ(wands->Recharge(5), 2);
    ASSERT_EQ(bran->carried().size(), 2u);
    Object* rest = bran->carried()[1];
    EXPECT_EQ(wands->quantity(), 1);
    EXPECT_EQ(wands->charges(), 10);
    EXPECT_FALSE(wands->HasFlag(kObjStackable));
    EXPECT_EQ(rest->quantity(), 2);
    EXPECT_EQ(rest->charges(), 8);
    EXPECT_TRUE(rest->HasFlag(kObjStackable));
}

TEST_F(ObjectTest, ContainersAnswerTheirCodesAndRefuseToHoldThemselves) {
    Object* chest = NewObject(kChest);  // at most 2 items, below weight 50
    Object* sword = NewObject(kSword);   // weight 30
    Object* arrows = NewObject(kArrows);  // weight 2 each
    // Only container-class objects take items, and the chest cannot be put in itself.
    EXPECT_EQ(sword->AddItem(arrows), kNotAContainer);
    EXPECT_EQ(chest->AddItem(chest), kContainerInItself);
    arrows->set_quantity(10);
    EXPECT_EQ(chest->AddItem(sword), kContainerDone);
    // 30 + 20 reaches the limit: the stack's whole weight counts.
    EXPECT_EQ(chest->AddItem(arrows), kContainerTooHeavy);
    arrows->set_quantity(9);
    // Nine arrows weigh 18, so the contents weigh 48, under 50; the total adds 1 for the chest
    // itself in this template.
    EXPECT_EQ(chest->AddItem(arrows), kContainerDone);
    EXPECT_EQ(chest->GetContainedWeight(), 48);
    EXPECT_EQ(chest->GetTotalWeight(), 49);
    // Full by count before the weight is looked at.
    Object* feather = NewObject(kScroll);
    EXPECT_EQ(chest->AddItem(feather), kContainerFull);

    // Nesting: the contents' contents count, and no container goes inside
    // what it holds.
    Object* pouch = NewObject(kPouch);
    // With the sword out, the chest holds only the arrows, and the pouch with the feather joins
    // them.
    ASSERT_EQ(chest->RemoveItem(sword), kContainerDone);
    EXPECT_EQ(sword->container(), nullptr);
    ASSERT_EQ(pouch->AddItem(feather), kContainerDone);
    ASSERT_EQ(chest->AddItem(pouch), kContainerDone);
    // Trace: arrows 18, pouch 1, feather in the pouch 1.
    EXPECT_EQ(chest->GetContainedWeight(), 18 + 1 + 1);
    // The chest holds the pouch, so the pouch cannot take the chest. Holds looks through nested
    // containers, so the chest holds the feather.
    EXPECT_EQ(pouch->AddItem(chest), kContainerInItself);
    EXPECT_TRUE(chest->Holds(feather));
    EXPECT_FALSE(pouch->Holds(chest));

    // The sword is no longer inside, a sword is no container, and indices 2 and -1 lie outside the
    // two entries. Index 0 is the arrows, added before the pouch.
    EXPECT_EQ(chest->RemoveItem(sword), kNotInContainer);
    EXPECT_EQ(sword->RemoveItem(chest), kNotAContainer);
    EXPECT_EQ(chest->RemoveItemAt(2), kNotInContainer);
    EXPECT_EQ(chest->RemoveItemAt(-1), kNotInContainer);
    EXPECT_EQ(chest->RemoveItemAt(0), kContainerDone);
    EXPECT_EQ(chest->contents(), (std::vector<Object*>{pouch}));

    // What is carried is not put in a container as well.
    Character* bran = NewCharacter(0);
    bran->AddToInventory(sword, -1, true);
    // A carried item is refused with the same code as a container put in itself.
    EXPECT_EQ(pouch->AddItem(sword), kContainerInItself);

    // A stack of containers gives one of them to hold the item.
    Object* pouches = NewObject(kPouch);
    pouches->set_quantity(3);
    Object* scroll = NewObject(kScroll);
    const int32_t objects = Items().Objects().Count();
    // Adding to a stack of three pouches splits one off. The original object, now quantity 1,
    // holds the scroll, and a new empty object of quantity 2 is appended to the objects list.
    ASSERT_EQ(pouches->AddItem(scroll), kContainerDone);
    EXPECT_EQ(pouches->quantity(), 1);
    EXPECT_EQ(pouches->contents(), (std::vector<Object*>{scroll}));
    ASSERT_EQ(Items().Objects().Count(), objects + 1);
    const Object* rest = Items().Objects().At(objects);
    EXPECT_EQ(rest->quantity(), 2);
    EXPECT_TRUE(rest->contents().empty());
}

// Deleting an object takes it out of its carrier's inventory and its
// container; a deleted container's contents and a deleted character's
// objects go with them, so no owner is left dangling.
TEST_F(ObjectTest, NothingIsLeftNamingADeletedObjectOrCharacter) {
    Character* bran = NewCharacter(0);
    Object* sword = NewObject(kSword);
    Object* arrows = NewObject(kArrows);
    bran->AddToInventory(sword, -1, true);
    bran->AddToInventory(arrows, -1, true);
    // Deleting a carried object takes it out of the carrier's inventory.
    Items().Delete(sword);
    EXPECT_EQ(bran->carried(), (std::vector<Object*>{arrows}));

    Object* chest = NewObject(kChest);
    Object* pouch = NewObject(kPouch);
    Object* scroll = NewObject(kScroll);
    ASSERT_EQ(pouch->AddItem(scroll), kContainerDone);
    ASSERT_EQ(chest->AddItem(pouch), kContainerDone);
    // Deleting an item in the pouch inside the chest takes it out of the pouch.
    Items().Delete(scroll);
    EXPECT_TRUE(pouch->contents().empty());
    Object* torch = NewObject(kTorch);
    ASSERT_EQ(pouch->AddItem(torch), kContainerDone);
    // Deleting the chest deletes the pouch and the torch inside it, leaving only the carried
    // arrows.
    Items().Delete(chest);
    EXPECT_EQ(Items().Objects().Count(), 1);  // the arrows
    EXPECT_EQ(Items().Objects().At(0), arrows);

    // Deleting the character deletes what it carries, here the arrows.
    Items().Delete(bran);
    EXPECT_EQ(Items().Objects().Count(), 0);
    EXPECT_EQ(Items().Characters().Count(), 0);
}

TEST_F(ObjectTest, HooksAreProbedAndDescriptionsAsked) {
    // Chunk 21 defines a constructor that sets three hooks on the object's table; oncreate counts
    // its calls in a global.
    world_fakes::Chunks()[21] = R"(
        created = 0
        function Scroll(self)
            self.description = function(self, reader) return "Read by " .. GetName(reader) end
            self.onuse = function(self, user) return 1 end
            self.oncreate = function(self) created = created + 1 end
        end)";
    // The description hook reads the reader's name through this GetName, from the name field set
    // below.
    Run("function GetName(t) return t.name end");
    ObjectRecord scroll = Template(15, "scroll");
    scroll.script = {21, "Scroll"};
    WriteObjects({scroll, Template(15, "plain")}, {{"Old paper."}, {"Plain."}});
    WriteCharacters({Person("Bran")});
    Object* object = NewObject(0);
    constexpr uint32_t kAllHooks = 127;
    // Within the low seven bits only the description and use hooks show, and the plain template
    // sets none.
    EXPECT_EQ(object->trigger_bits() & kAllHooks, kObjectDescription | kObjectOnUse);
    EXPECT_EQ(NewObject(1)->trigger_bits() & kAllHooks, 0u);
    // oncreate ran exactly once, for the one scripted object.
    Run("assert(created == 1)");
    Character* bran = NewCharacter(0);
    // Pushes Bran's table, sets its name and pops it, leaving the Lua stack as it was.
    bran->PushTable(L());
    lua_pushstring(L(), "Bran");
    lua_setfield(L(), -2, "name");
    lua_pop(L(), 1);
    // The description hook is called with the reader; the plain object falls back to its level-0
    // description.
    EXPECT_EQ(object->DescriptionFor(bran), "Read by Bran");
    EXPECT_EQ(NewObject(1)->DescriptionFor(bran), "Plain.");
}

// The appraiser's hook answers a text and may answer a level; without it a
// guild's table gives the level.
TEST_F(ObjectTest, Appraisal) {
    // Sage answers a text and the level plus 2; Talker answers only a text.
    world_fakes::Chunks()[20] = R"(
        function Sage(self)
            self.onappraise = function(self, object, level) return "It is old.", level + 2 end
        end
        function Talker(self)
            self.onappraise = function(self, object, level) return "Hmm." end
        end)";
    CharacterRecord sage = Person("sage");
    sage.script = {20, "Sage"};
    CharacterRecord talker = Person("talker");
    talker.script = {20, "Talker"};
    CharacterRecord smith = Person("smith");
    // Smith and stranger have no script, so their guild numbers decide.
    smith.fixed[kCharGuild] = 3;
    CharacterRecord stranger = Person("stranger");
    stranger.fixed[kCharGuild] = 4000;  // beyond the table: learns nothing
    WriteCharacters({sage, talker, smith, stranger});
    Object* scroll = NewObject(kScroll);
    // The sage raises the scroll from 0 to 2. The answer is the full three-sentence description,
    // then "\x01 " and the hook's text, and the new level is kept.
    EXPECT_EQ(scroll->Appraise(NewCharacter(0)), "First. Second. Third.\x01 It is old.");
    EXPECT_EQ(scroll->knowledge_level(), 2);
    Object* other = NewObject(kScroll);
    // Talker gives no level, so the description stays at level 0 and only the text is appended.
    EXPECT_EQ(other->Appraise(NewCharacter(1)), "First.\x01 Hmm.");
    // With no hook the answer is the description alone, and neither guild raises this scroll's
    // level.
    EXPECT_EQ(other->Appraise(NewCharacter(2)), "First.");
    EXPECT_EQ(other->Appraise(NewCharacter(3)), "First.");
    EXPECT_EQ(other->knowledge_level(), 0);
}

TEST_F(ObjectTest, TruncatedRecordIsFatal) {
    ObjectRecord torch = Template(15, "torch");
    torch.light = LightRecord{1, 2, 3, 1, 0, 0};
    // Cutting five bytes off a record with a light leaves it short, and reading it exits with code
    // 1 naming objs.dat.
    std::vector<uint8_t> bytes = ObjectRecordBytes(torch);
    bytes.resize(bytes.size() - 5);
    RecordDatabaseWriter writer;
    // Stored under key 0, so NewObject(0) reads this record.
    ASSERT_TRUE(writer.Add(bytes, {0}));
    Write(writer, "objs");
    EXPECT_EXIT(NewObject(0), ::testing::ExitedWithCode(1), "src/object \\([0-9]+\\): Error reading file: objs.dat");
}

// A damaged record that names a picture the archive lacks is reported as
// the record's fault, before the archive is asked for it.
TEST_F(ObjectTest, ARecordNamingAPictureTheArchiveLacksIsFatal) {
    struct Case {
        const char* what;
        int32_t sprite, icon;
    };
    // One case gives a map picture index, the other an icon index, that the object sprite archive
    // lacks.
    for (const Case& c : {Case{"map picture", world_records::kObjectSprites, 1}, Case{"icon", 2, 0x10000 + 1}}) {
        SCOPED_TRACE(c.what);
        ObjectRecord record = Template(15, "torch");
        record.fixed[kObjSprite] = c.sprite;
        record.icon = c.icon;
        WriteObjects({record});
        // The message names the file, the record and the picture, so the fault is reported against
        // the record.
        EXPECT_EXIT(NewObject(0), ::testing::ExitedWithCode(1),
                    "src/object \\([0-9]+\\): Error reading file: objs.dat, record 0: its picture [0-9]+ does not exist");
    }
    // A torch record without the bad index loads, so each failure came from the index alone.
    WriteObjects({Template(15, "torch")});
    EXPECT_NE(NewObject(0), nullptr);
}

}  // namespace
