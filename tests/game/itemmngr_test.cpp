#include "game/itemmngr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/objectargs.h"
#include "world_fakes.h"

namespace {

using world_fakes::AsFake;
using world_fakes::DeletionLog;
using world_fakes::FakeCharacter;
using world_fakes::FakeList;
using world_fakes::FakeObject;
using world_fakes::FakePotion;
using world_fakes::FakeSpell;
using world_fakes::FakeState;
using world_fakes::FakeWorldObject;
using world_fakes::TickLog;
using Labels = std::vector<std::string>;

// The script function a hook deletes members with, as the script API will.
int DeleteMember(lua_State* L) {
    CurrentGame()->Items()->Delete(ArgObject<ScriptedObject>(L, 1));
    return 0;
}

class ItemManagerTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        lua_register(L(), "DeleteMember", DeleteMember);
    }

    // The values of a list's members, -1 for a hole.
    template <class List>
    static std::vector<int32_t> ValuesOf(const List& list) {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < list.Count(); ++i) values.push_back(list.At(i) ? AsFake(list.At(i))->value : -1);
        return values;
    }
    static std::vector<int32_t> ValuesIn(const ItemManager& items, FakeList list) {
        return world_fakes::WithList(items, list, [](const auto& members) { return ValuesOf(members); });
    }
    std::vector<int32_t> Values(FakeList list) { return ValuesIn(Items(), list); }

    static Character* AsCharacter(FakeState* fake) { return static_cast<FakeCharacter*>(fake); }
    static ScriptedObject* AsScripted(FakeState* fake) { return dynamic_cast<ScriptedObject*>(fake->AsWorldObject()); }

    // Six members of `list`, values 0 to 5, and a clean log.
    std::vector<FakeState*> MakeSix(FakeList list) {
        std::vector<FakeState*> members;
        for (int32_t v = 0; v < 6; ++v) members.push_back(Make(list, v));
        TickLog().clear();
        DeletionLog().clear();
        return members;
    }

    // Each label of the log once, sorted: a label twice is a double deletion.
    static Labels Sorted(Labels labels) {
        std::sort(labels.begin(), labels.end());
        return labels;
    }
    static std::string Label(FakeList list, int32_t value) {
        return std::to_string(static_cast<int>(list)) + ":" + std::to_string(value);
    }
};

TEST_F(ItemManagerTest, MembersJoinTheirListAndLeaveByTheLastIntoTheHole) {
    for (FakeList list : world_fakes::kOwningLists) {
        SCOPED_TRACE(static_cast<int>(list));
        auto* a = Make(list, 1);
        auto* b = Make(list, 2);
        Make(list, 3);
        EXPECT_EQ(Values(list), (std::vector<int32_t>{1, 2, 3}));
        DeletionLog().clear();
        Items().Delete(a->AsWorldObject());
        EXPECT_EQ(DeletionLog(), Labels{Label(list, 1)});
        EXPECT_EQ(Values(list), (std::vector<int32_t>{3, 2}));
        EXPECT_EQ(world_fakes::IndexIn(Items(), list, b), 1);
        EXPECT_EQ(world_fakes::IndexIn(Items(), list, nullptr), -1);
        EXPECT_EQ(world_fakes::AtIn(Items(), list, 2), nullptr);
        EXPECT_EQ(world_fakes::AtIn(Items(), list, -1), nullptr);
        Items().DeleteAll();
        EXPECT_EQ(world_fakes::CountIn(Items(), list), 0);
    }
}

// The Part's lookups answer positions; one that a list lacks is -1, never
// the first entry's 0.
TEST_F(ItemManagerTest, IndexLookupsAnswerMinusOneForWhatTheListLacks) {
    FakeCharacter* hero = MakeFakeCharacter(1, kWorldPlayerFlag | kWorldPartyFlag);
    FakeCharacter* villager = MakeFakeCharacter(5);
    FakeObject* object = MakeFakeObject(2);
    auto* spell = static_cast<FakeSpell*>(Make(FakeList::kSpells, 3));
    auto* potion = static_cast<FakePotion*>(Make(FakeList::kPotions, 4));
    FakeCharacter stray_character(L(), Items());
    FakeObject stray_object(L(), Items());
    FakeSpell stray_spell(L(), Items());
    EXPECT_EQ(Items().IndexOfCharacter(hero), 0);
    EXPECT_EQ(Items().IndexInParty(hero), 0);
    EXPECT_EQ(Items().IndexOfObject(object), 0);
    EXPECT_EQ(Items().IndexOfSpell(spell), 0);
    EXPECT_EQ(Items().IndexOfPotion(potion), 0);
    EXPECT_EQ(Items().IndexOfCharacter(&stray_character), -1);
    EXPECT_EQ(Items().IndexInParty(villager), -1);
    EXPECT_EQ(Items().IndexOfObject(&stray_object), -1);
    EXPECT_EQ(Items().IndexOfSpell(&stray_spell), -1);
    EXPECT_EQ(Items().IndexOfPotion(nullptr), -1);
}

TEST_F(ItemManagerTest, CharacterListsKeepTheirRules) {
    FakeCharacter* p1 = MakeFakeCharacter(1, kWorldPlayerFlag);
    FakeCharacter* n1 = MakeFakeCharacter(2);
    FakeCharacter* p2 = MakeFakeCharacter(3, kWorldPlayerFlag);
    MakeFakeCharacter(4, kWorldPlayerFlag);
    Items().AddToParty(p2);
    Items().AddToParty(p1);
    Items().AddToParty(p2);
    EXPECT_EQ(ValuesOf(Items().Party()), (std::vector<int32_t>{3, 1}));
    EXPECT_TRUE(Items().IsInParty(p1));
    EXPECT_FALSE(Items().IsInParty(n1));

    Items().Delete(p1);  // players keep their order; all characters fill the hole
    EXPECT_EQ(ValuesOf(Items().Characters()), (std::vector<int32_t>{4, 2, 3}));
    EXPECT_EQ(ValuesOf(Items().PlayerCharacters()), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(ValuesOf(Items().NonPlayerCharacters()), (std::vector<int32_t>{2}));
    // A deleted member leaves no dangling entry in the party.
    EXPECT_EQ(ValuesOf(Items().Party()), (std::vector<int32_t>{3}));
    Items().RemoveFromParty(p2);
    EXPECT_EQ(Items().Party().Count(), 0);
    EXPECT_EQ(Items().Characters().Count(), 3);
}

// Removing hands the member back: the list no longer owns it, and the caller
// may delete it or give it to a list again.
TEST_F(ItemManagerTest, RemovingHandsTheMemberToTheCaller) {
    FakeCharacter* hero = MakeFakeCharacter(1, kWorldPlayerFlag | kWorldPartyFlag);
    FakeObject* sword = MakeFakeObject(2);
    std::unique_ptr<Character> taken = Items().RemoveCharacter(hero);
    EXPECT_EQ(taken.get(), hero);
    EXPECT_FALSE(hero->registered());
    EXPECT_EQ(Items().Characters().Count(), 0);
    EXPECT_EQ(Items().PlayerCharacters().Count(), 0);
    EXPECT_EQ(Items().Party().Count(), 0);
    Items().AddNPC(taken.release());
    EXPECT_EQ(Items().NonPlayerCharacters().At(0), hero);

    std::unique_ptr<Object> object = Items().RemoveObject(sword);
    EXPECT_EQ(Items().Objects().Count(), 0);
    DeletionLog().clear();
    object.reset();
    EXPECT_EQ(DeletionLog(), Labels{Label(FakeList::kObjects, 2)});
}

TEST_F(ItemManagerTest, MisusedRegistrationsAreFatal) {
    auto* missile = MakeMissile(1);
    auto* spell = static_cast<FakeSpell*>(Make(FakeList::kSpells, 1));
    FakeSpell stray_spell(L(), Items());
    FakeCharacter* villager = MakeFakeCharacter(2);
    const char* const kUnexpected = "src/itemmngr \\([0-9]+\\): Unexpected error";
    EXPECT_EXIT((void)Items().RemoveSpell(&stray_spell), ::testing::ExitedWithCode(1), kUnexpected);
    EXPECT_EXIT(Items().RemoveFromParty(villager), ::testing::ExitedWithCode(1), kUnexpected);
    EXPECT_EXIT(Items().AddSpell(spell), ::testing::ExitedWithCode(1), kUnexpected);
    EXPECT_EXIT(Items().AddMissile(missile), ::testing::ExitedWithCode(1), kUnexpected);
    FakeCharacter stray_character(L(), Items());
    EXPECT_EXIT(Items().AddToParty(&stray_character), ::testing::ExitedWithCode(1), kUnexpected);
    FakeWorldObject stray(L(), FakeList::kSpells);
    EXPECT_EXIT(Items().Delete(&stray), ::testing::ExitedWithCode(1), kUnexpected);
    // A list would go on naming a member deleted behind its back.
    EXPECT_EXIT(delete missile, ::testing::ExitedWithCode(1), "src/worldobj \\([0-9]+\\): Unexpected error");
}

TEST_F(ItemManagerTest, TickRunsTheListsInOrder) {
    Make(FakeList::kDmis, 6);
    Make(FakeList::kEffects, 5);
    Make(FakeList::kGroundEffects, 4);
    Make(FakeList::kMissiles, 3);
    Make(FakeList::kObjects, 2);
    Make(FakeList::kObjects, 22);
    Make(FakeList::kCharacters, 1);
    Make(FakeList::kCharacters, 11);
    Make(FakeList::kSpells, 9);  // spells and potions have no tick
    Make(FakeList::kPotions, 9);
    Items().Tick();
    EXPECT_EQ(TickLog(), (Labels{"0:1", "0:11", "1:22", "1:2", "4:3", "5:4", "6:5", "7:6"}));
}

// Per list: members 0, 3 and 5 finish (answer 0) in this tick.
TEST_F(ItemManagerTest, FinishedMembersAreDeletedOnceAndTheOthersTickedOnce) {
    for (FakeList list : {FakeList::kCharacters, FakeList::kMissiles, FakeList::kGroundEffects, FakeList::kEffects}) {
        SCOPED_TRACE(static_cast<int>(list));
        std::vector<FakeState*> members = MakeSix(list);
        for (int finishing : {0, 3, 5}) members[finishing]->finish_at_tick = 1;
        Items().Tick();
        EXPECT_EQ(Sorted(TickLog()), Sorted({Label(list, 0), Label(list, 1), Label(list, 2), Label(list, 3),
                                             Label(list, 4), Label(list, 5)}));
        EXPECT_EQ(Sorted(DeletionLog()), Sorted({Label(list, 0), Label(list, 3), Label(list, 5)}));
        std::vector<int32_t> left = Values(list);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<int32_t>{1, 2, 4}));
        Items().DeleteAll();
    }
}

TEST_F(ItemManagerTest, ObjectsAndFixturesAreNeverDeletedByTheirTick) {
    Make(FakeList::kObjects, 1)->finish_at_tick = 1;
    Make(FakeList::kDmis, 2)->finish_at_tick = 1;
    Items().Tick();
    EXPECT_EQ(Items().Objects().Count(), 1);
    EXPECT_EQ(Items().Dmis().Count(), 1);
    EXPECT_TRUE(DeletionLog().empty());
}

// A member deleted during the walk, by another member's tick (one already
// visited or one still to come) or by its own: every other member is ticked
// exactly once, the deleted one is not ticked after its deletion, and each
// is deleted exactly once, after the walk.
TEST_F(ItemManagerTest, MembersDeletedDuringTheWalkAreSkippedAndDeletedOnce) {
    const struct {
        FakeList list;
        std::vector<std::pair<int, int>> deletes;  // member -> the member its tick deletes
        Labels ticks;
        std::vector<int32_t> left;
    } cases[] = {
        // Forward: 1 deletes 3 (still to come), 2 deletes 0 (visited), 4 itself.
        {FakeList::kCharacters, {{1, 3}, {2, 0}, {4, 4}}, {"0:0", "0:1", "0:2", "0:4", "0:5"}, {5, 1, 2}},
        // Backward: 3 deletes 4 (visited), 2 deletes 1 (still to come), 5 itself.
        {FakeList::kMissiles, {{3, 4}, {2, 1}, {5, 5}}, {"4:5", "4:4", "4:3", "4:2", "4:0"}, {0, 3, 2}},
        {FakeList::kObjects, {{0, 0}, {5, 1}}, {"1:5", "1:4", "1:3", "1:2", "1:0"}, {5, 4, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.list));
        std::vector<FakeState*> members = MakeSix(c.list);
        Labels deleted;
        for (const auto& [killer, victim] : c.deletes) {
            members[killer]->victim = members[victim]->AsWorldObject();
            deleted.push_back(Label(c.list, victim));
        }
        Items().Tick();
        EXPECT_EQ(TickLog(), c.ticks);
        EXPECT_EQ(Sorted(DeletionLog()), Sorted(deleted));
        EXPECT_EQ(Values(c.list), c.left);
        Items().DeleteAll();
    }
}

// A member that deletes itself and still reports itself finished (a missile
// whose hit hook removes it) is deleted once.
TEST_F(ItemManagerTest, MemberDeletedByItsOwnFinishingTickIsDeletedOnce) {
    for (FakeList list : {FakeList::kCharacters, FakeList::kMissiles, FakeList::kEffects}) {
        SCOPED_TRACE(static_cast<int>(list));
        std::vector<FakeState*> members = MakeSix(list);
        for (FakeState* member : members) {
            member->victim = member->AsWorldObject();
            member->finish_at_tick = 1;
        }
        Items().Tick();
        EXPECT_EQ(TickLog().size(), 6u);
        EXPECT_EQ(Sorted(DeletionLog()), Sorted(TickLog()));
        EXPECT_EQ(world_fakes::CountIn(Items(), list), 0);
    }
}

// Scripts delete members through the engine: a hook that deletes its own
// object and one that deletes another member during the walk.
TEST_F(ItemManagerTest, MembersDeletedByHooksDuringTheWalkAreDeletedOnce) {
    std::vector<FakeState*> members = MakeSix(FakeList::kMissiles);
    SetGlobalObject("m2", AsScripted(members[2]));
    SetGlobalObject("m4", AsScripted(members[4]));
    Run("function m4:think() DeleteMember(self); self.gone = 1 end");
    Run("function m2:think() DeleteMember(m4); DeleteMember(self); DeleteMember(self) end");
    members[4]->think_on_tick = true;
    members[2]->think_on_tick = true;
    Items().Tick();
    EXPECT_EQ(TickLog(), (Labels{"4:5", "4:4", "4:3", "4:2", "4:1", "4:0"}));
    EXPECT_EQ(Sorted(DeletionLog()), (Labels{"4:2", "4:4"}));
    EXPECT_EQ(Values(FakeList::kMissiles), (std::vector<int32_t>{0, 1, 5, 3}));
    // The scripts' tables outlive their objects and no longer lead to them.
    EXPECT_NE(RunFailing("DeleteMember(m4)").find("no longer exists"), std::string::npos);
}

TEST_F(ItemManagerTest, MembersAddedDuringTheWalkWaitForTheNextTick) {
    FakeState* spawner = Make(FakeList::kMissiles, 1);
    spawner->on_tick = [this] { Make(FakeList::kMissiles, 2); };
    Items().Tick();
    EXPECT_EQ(TickLog(), Labels{"4:1"});
    spawner->on_tick = nullptr;
    TickLog().clear();
    Items().Tick();
    EXPECT_EQ(TickLog(), (Labels{"4:2", "4:1"}));
}

// Taking a member out during a walk leaves a hole, so that no position of
// the walk moves; the list closes up after it by its own rule.
TEST_F(ItemManagerTest, MembersRemovedDuringTheWalkLeaveHolesUntilItEnds) {
    std::vector<FakeState*> members = MakeSix(FakeList::kCharacters);
    std::unique_ptr<Character> taken;
    members[1]->on_tick = [&] {
        taken = Items().RemoveCharacter(AsCharacter(members[3]));
        EXPECT_EQ(ValuesOf(Items().Characters()), (std::vector<int32_t>{0, 1, 2, -1, 4, 5}));
    };
    Items().Tick();
    EXPECT_EQ(TickLog(), (Labels{"0:0", "0:1", "0:2", "0:4", "0:5"}));
    EXPECT_EQ(Values(FakeList::kCharacters), (std::vector<int32_t>{0, 1, 2, 5, 4}));
    EXPECT_EQ(ValuesOf(Items().NonPlayerCharacters()), (std::vector<int32_t>{0, 1, 2, 5, 4}));
    EXPECT_TRUE(DeletionLog().empty());
    EXPECT_EQ(taken.get(), AsCharacter(members[3]));
}

// A member whose deletion was asked for during the walk, and that is then
// taken out and given to a list again, lives on.
TEST_F(ItemManagerTest, MemberTakenOutAfterItsDeletionWasAskedForLivesOn) {
    std::vector<FakeState*> members = MakeSix(FakeList::kCharacters);
    members[0]->victim = members[4]->AsWorldObject();
    members[1]->on_tick = [&] { Items().AddPC(Items().RemoveCharacter(AsCharacter(members[4])).release()); };
    Items().Tick();
    EXPECT_TRUE(DeletionLog().empty());
    EXPECT_EQ(TickLog(), (Labels{"0:0", "0:1", "0:2", "0:3", "0:5"}));
    EXPECT_EQ(ValuesOf(Items().PlayerCharacters()), (std::vector<int32_t>{4}));
    EXPECT_FALSE(members[4]->AsWorldObject()->dead());
    members[1]->on_tick = nullptr;
    TickLog().clear();
    Items().Tick();
    EXPECT_EQ(TickLog(), (Labels{"0:0", "0:1", "0:2", "0:3", "0:4", "0:5"}));
}

TEST_F(ItemManagerTest, DeleteAllMissilesLeavesTheRestAlsoDuringAWalk) {
    Make(FakeList::kMissiles, 1);
    Make(FakeList::kMissiles, 2);
    Make(FakeList::kObjects, 3);
    Items().DeleteAllMissiles();
    EXPECT_EQ(Items().Missiles().Count(), 0);
    EXPECT_EQ(Items().Objects().Count(), 1);

    // A map loaded from a character's tick deletes the missiles under way.
    std::vector<FakeState*> missiles = MakeSix(FakeList::kMissiles);
    Make(FakeList::kCharacters, 7)->on_tick = [this] { Items().DeleteAllMissiles(); };
    Items().Tick();
    EXPECT_EQ(TickLog(), (Labels{"0:7", "1:3"}));
    EXPECT_EQ(DeletionLog().size(), 6u);
    EXPECT_EQ(Items().Missiles().Count(), 0);
}

TEST_F(ItemManagerTest, EmptyManagerSavesTagAndEightZeroCounts) {
    std::vector<uint8_t> expected = {'I', 'M', 'A', 'N'};
    expected.resize(4 + 8 * 4, 0);
    EXPECT_EQ(world_fakes::SaveToBytes(Items()), expected);
}

TEST_F(ItemManagerTest, SaveLoadAndSaveAgainGiveTheSameBytesAndReferences) {
    FakeCharacter* hero = MakeFakeCharacter(10, kWorldPlayerFlag);
    FakeCharacter* villager = MakeFakeCharacter(11);
    FakeCharacter* scout = MakeFakeCharacter(12, kWorldPlayerFlag | kWorldPartyFlag);
    MakeFakeCharacter(13, kWorldPlayerFlag | kWorldPartyFlag);
    Items().RemoveFromParty(scout);
    Items().AddToParty(scout);  // the later one joined first
    hero->partner = scout;
    villager->partner = hero;
    Make(FakeList::kObjects, 20)->partner = villager;
    FakeCharacter stray(L(), Items());  // no list holds it
    Make(FakeList::kSpells, 30)->partner = &stray;
    for (FakeList list : {FakeList::kPotions, FakeList::kMissiles, FakeList::kGroundEffects, FakeList::kEffects,
                          FakeList::kDmis})
        Make(list, 40 + static_cast<int32_t>(list));
    EXPECT_EQ(ValuesOf(Items().Party()), (std::vector<int32_t>{13, 12}));
    const auto saved = world_fakes::SaveToBytes(Items());

    auto other = StartGame();
    CurrentGameScope current(other.get());
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other->Items(), saved));
    const ItemManager& loaded = *other->Items();
    for (FakeList list : world_fakes::kOwningLists)
        EXPECT_EQ(ValuesIn(loaded, list), Values(list)) << static_cast<int>(list);
    const auto partner_of = [&](FakeList list, int32_t i) { return AsFake(world_fakes::AtIn(loaded, list, i))->partner; };
    EXPECT_EQ(partner_of(FakeList::kCharacters, 0), loaded.Characters().At(2));
    EXPECT_EQ(partner_of(FakeList::kCharacters, 1), loaded.Characters().At(0));
    EXPECT_EQ(partner_of(FakeList::kObjects, 0), loaded.Characters().At(1));
    EXPECT_EQ(partner_of(FakeList::kSpells, 0), nullptr);  // saved as -1, not entry 0
    EXPECT_EQ(ValuesOf(loaded.PlayerCharacters()), (std::vector<int32_t>{10, 12, 13}));
    EXPECT_EQ(ValuesOf(loaded.NonPlayerCharacters()), (std::vector<int32_t>{11}));
    // The party comes back in all-characters order.
    EXPECT_EQ(ValuesOf(loaded.Party()), (std::vector<int32_t>{12, 13}));
    EXPECT_EQ(world_fakes::SaveToBytes(*other->Items()), saved);
}

TEST_F(ItemManagerTest, LoadTrustsNoCountBeyondTheStream) {
    const std::vector<uint8_t> huge = {'I', 'M', 'A', 'N', 0x7F, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(world_fakes::LoadFromBytes(Items(), huge));
    EXPECT_EQ(Items().Characters().Count(), 0);
    std::vector<uint8_t> short_data = {'I', 'M', 'A', 'N', 0, 0, 0, 3};
    short_data.resize(4 + 32, 0);
    EXPECT_FALSE(world_fakes::LoadFromBytes(Items(), short_data));
    Items().DeleteAll();
    // A list whose class is not part of the program cannot hold saved members.
    WorldMakers makers;
    makers.character = world_fakes::MakeFakeCharacterForLoad;
    makers.missile = nullptr;
    ItemManager without_missiles(L(), makers);
    std::vector<uint8_t> one_missile = {'I', 'M', 'A', 'N'};
    one_missile.resize(4 + 32, 0);
    one_missile[4 + 4 * 4 + 3] = 1;
    EXPECT_FALSE(world_fakes::LoadFromBytes(without_missiles, one_missile));
    EXPECT_EQ(without_missiles.Missiles().Count(), 0);
}

}  // namespace
