// The lists of names: a character's things, a container's, a character's
// spells, a fight group's members, and the stock phrases.
#include "t2wdgts/objlists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/fightmngr.h"
#include "game/itemmngr.h"
#include "harness/headless.h"
#include "t2wdgts/slot_fixture.h"
#include "world_records.h"

namespace {

using world_records::Template;

// Turns each row into "text=data", for example "a bag=1", so that a whole list can be compared in
// one expectation.
std::vector<std::string> Lines(const TextList& list) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list.GetCount(); ++i) lines.push_back(list.GetItem(i) + std::string("=") + std::to_string(list.GetData(i)));
    return lines;
}

// Object templates get indices 0 to 3 (sword, apple, bag, pouch) and characters get 0 (Bran) and 1
// (Mira). NewObject and NewCharacter refer to them by these indices.
class ObjectListsTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ObjectRecord bag = Template(kContainerClass, "bag");
        bag.fixed[kObjMaxContents] = 5;
        bag.fixed[kObjMaxContentWeight] = 100;
        // The pouch is a copy of the bag, so it is a container with the same limits and only its
        // name differs.
        ObjectRecord pouch = bag;
        pouch.names.name = "pouch";
        WriteObjects({Template(0, "sword"), Template(15, "apple"), bag, pouch});
        WriteCharacters({world_records::Person("Bran"), world_records::Person("Mira")});
    }
};

TEST_F(ObjectListsTest, ItemListsShowCarriedThingsInOrderAndAContainersOwnContents) {
    Character* bran = NewCharacter(0);
    ItemListBox list;
    list.FillFromCharacter(bran);
    EXPECT_TRUE(Lines(list).empty());
    Object* bag = NewObject(2);
    Object* pouch = NewObject(3);
    // Rows follow the order in which the things were added, not their template indices, and each
    // row's data is its position.
    for (Object* object : {NewObject(0), bag, NewObject(1)}) bran->AddToInventory(object, -1, false);
    list.FillFromCharacter(bran);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a sword=0", "a bag=1", "a apple=2"}));
    // The pouch inside the bag is listed, what lies in the pouch is not.
    ASSERT_EQ(bag->AddItem(NewObject(1)), 0);
    // The sword goes into the pouch before the pouch goes into the bag, so the bag's listing shows
    // that nested contents are left out.
    ASSERT_EQ(pouch->AddItem(NewObject(0)), 0);
    ASSERT_EQ(bag->AddItem(pouch), 0);
    list.FillFromContainer(bag);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a apple=0", "a pouch=1"}));
    list.FillFromContainer(pouch);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a sword=0"}));
    // A null container clears the list rather than keeping the previous rows.
    list.FillFromContainer(nullptr);
    EXPECT_TRUE(Lines(list).empty());
}

TEST_F(ObjectListsTest, CharacterListsShowAFightGroupsMembersInOrder) {
    Character* bran = NewCharacter(0);
    Character* mira = NewCharacter(1);
    FightManager& fights = *game_->Fights();
    const int32_t group = fights.AllocateFightGroup();
    // Mira joins first and so comes first in the list, even though her character index is higher.
    ASSERT_TRUE(mira->JoinFightGroup(fights, group));
    ASSERT_TRUE(bran->JoinFightGroup(fights, group));
    CharListBox list;
    list.Fill(fights, group);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Mira=0", "Bran=1"}));
    // This group number was never allocated, so it has no members.
    list.Fill(fights, group + 7);
    EXPECT_TRUE(Lines(list).empty());
}

TEST(DemoListBoxTest, HoldsTheThreeStockPhrasesOneCheckedAtATime) {
    harness::InstallHeadless(16);
    DemoListBox list;
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Hello=0", "Name=1", "Village=2"}));
    EXPECT_EQ(list.GetCheckMode(), kCheckSingle);
}

class SpellListTest : public slot_fixture::SlotTest {};

// Three spells are created with ids 0 to 2, so the learned id 9 matches no spell and is left out.
// The rows keep the order in which the spells were learned, with each spell's id as its data.
TEST_F(SpellListTest, SpellListsShowTheKnownSpellsTheGameHolds) {
    NewSpell("light");
    NewSpell("heal");
    NewSpell("bolt");
    Character* hero = members_[0];
    for (int32_t id : {2, 9, 0}) hero->LearnSpell(id);
    SpellListBox list(Items());
    list.Fill(hero);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"bolt=2", "light=0"}));
    // A null character empties the list.
    list.Fill(nullptr);
    EXPECT_TRUE(Lines(list).empty());
}

}  // namespace
