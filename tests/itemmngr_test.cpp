/*
 * Tests the item manager's per-list registries using fake world objects that join their list when
 * constructed and leave it when deleted. Each test builds members with Make and reads a list back
 * with Values. It then checks list order after removals, the character sub-lists and party, the
 * visit order and survivor rules of Tick, and the save layout and round trip. Fatal paths are
 * death tests expecting exit code 1. Loops call DeleteAll between passes so each pass starts from
 * empty lists.
 */
#include "itemmngr.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "world_fakes.h"

namespace {

using world_fakes::FakeWorldObject;
using world_fakes::TickLog;

// Fixture over the fakes' game; Items() is the manager every helper and check reads.
class ItemManagerTest : public world_fakes::GameTest {
protected:
    // The fake enters its list by being constructed, so no add call follows. value is the tag the
    // checks read back, and flags carries the player or party bits.
    FakeWorldObject* Make(WorldList list, int32_t value, uint32_t flags = 0) {
        auto* object = new FakeWorldObject(list, flags);
        object->value = value;
        return object;
    }
    // Reads the tags in index order, so an expected vector states both membership and position.
    std::vector<int32_t> Values(WorldList list) {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < Items().Count(list); ++i)
            values.push_back(static_cast<FakeWorldObject*>(Items().At(list, i))->value);
        return values;
    }
};

TEST_F(ItemManagerTest, ObjectsRegisterAndUnregisterThroughTheirLifetimes) {
    // Characters are skipped here because their removal also changes the player, non-player and
    // party lists, which the next test checks.
    for (WorldList list : world_fakes::kOwningLists) {
        if (list == WorldList::kCharacters) continue;
        auto* a = Make(list, 1);
        auto* b = Make(list, 2);
        Make(list, 3);
        EXPECT_EQ(Values(list), (std::vector<int32_t>{1, 2, 3}));
        delete a;  // the last entry moves into the hole
        EXPECT_EQ(Values(list), (std::vector<int32_t>{3, 2}));
        // b keeps index 1 because only the last entry moved; the deleted object is no longer
        // found, so the answer is -1.
        EXPECT_EQ(Items().IndexOf(list, b), 1);
        EXPECT_EQ(Items().IndexOf(list, a), -1);
    }
}

TEST_F(ItemManagerTest, CharacterListsKeepTheirRules) {
    // Values 1, 3 and 4 are players and 2 is not, so all characters start as {1,2,3,4} and players
    // as {1,3,4}.
    auto* p1 = Make(WorldList::kCharacters, 1, kWorldPlayerFlag);
    auto* n1 = Make(WorldList::kCharacters, 2);
    auto* p2 = Make(WorldList::kCharacters, 3, kWorldPlayerFlag);
    Make(WorldList::kCharacters, 4, kWorldPlayerFlag);
    Items().AddToParty(p2);
    Items().AddToParty(p1);
    // The second add of p2 changes nothing: the party holds each member once, in the order first
    // added.
    Items().AddToParty(p2);
    EXPECT_EQ(Values(WorldList::kParty), (std::vector<int32_t>{3, 1}));
    EXPECT_TRUE(Items().IsInParty(p1));
    EXPECT_FALSE(Items().IsInParty(n1));

    delete p1;  // players keep their order; all characters fill the hole
    // Trace: 4 moves from the end into slot 0 of all characters, while the player list drops 1 and
    // keeps {3,4} in order.
    EXPECT_EQ(Values(WorldList::kCharacters), (std::vector<int32_t>{4, 2, 3}));
    EXPECT_EQ(Values(WorldList::kPlayerCharacters), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(Values(WorldList::kNonPlayerCharacters), (std::vector<int32_t>{2}));
    // A deleted member leaves no dangling entry in the party.
    EXPECT_EQ(Values(WorldList::kParty), (std::vector<int32_t>{3}));
    Items().RemoveFromParty(p2);
    EXPECT_EQ(Items().Count(WorldList::kParty), 0);
}

TEST_F(ItemManagerTest, RemovingWhatAListLacksIsFatal) {
    FakeWorldObject* object = Make(WorldList::kObjects, 1);
    // The object is in the objects list, not spells, so Remove ends the process; the pattern
    // expects the source path and a number in parentheses before the message.
    EXPECT_EXIT(Items().Remove(WorldList::kSpells, object), ::testing::ExitedWithCode(1),
                "src/itemmngr \\([0-9]+\\): Unexpected error");
    // RemoveFromParty on a non-member takes the same fatal path.
    EXPECT_EXIT(Items().RemoveFromParty(object), ::testing::ExitedWithCode(1), "Unexpected error");
}

TEST_F(ItemManagerTest, TickRunsTheListsInOrder) {
    Make(WorldList::kMapFixtures, 6);
    Make(WorldList::kEffects, 5);
    Make(WorldList::kGroundEffects, 4);
    Make(WorldList::kMissiles, 3);
    Make(WorldList::kObjects, 2);
    Make(WorldList::kObjects, 22);
    Make(WorldList::kCharacters, 1);
    Make(WorldList::kCharacters, 11);
    Make(WorldList::kSpells, 9);  // spells and potions have no tick
    // Each fake's tick logs its list's number, then a colon, then its value.
    Items().Tick();
    // Characters come first in list order, objects last to first, then missiles, ground effects,
    // effects and map fixtures; the spell logs nothing.
    EXPECT_EQ(TickLog(), (std::vector<std::string>{"0:1", "0:11", "4:22", "4:2", "7:3", "8:4", "9:5", "10:6"}));
}

// Per list: which members finish (answer 0) in this tick.
TEST_F(ItemManagerTest, WalksThatLoseMembersVisitEachSurvivorOnce) {
    const WorldList deleting[] = {WorldList::kCharacters, WorldList::kMissiles, WorldList::kGroundEffects,
                                  WorldList::kEffects};
    for (WorldList list : deleting) {
        std::vector<FakeWorldObject*> members;
        for (int32_t v = 0; v < 6; ++v) members.push_back(Make(list, v));
        // Finishing the first, a middle and the last member covers both a hole filled from the end
        // and removal of the end itself.
        members[0]->finish_at_tick = 1;
        members[3]->finish_at_tick = 1;
        members[5]->finish_at_tick = 1;
        TickLog().clear();
        Items().Tick();
        // Counting entries catches a survivor skipped after an entry moved as well as one visited
        // twice.
        std::map<std::string, int> visits;
        for (const std::string& entry : TickLog()) ++visits[entry];
        EXPECT_EQ(visits.size(), 6u) << static_cast<int>(list);
        for (const auto& [entry, count] : visits) EXPECT_EQ(count, 1) << entry;
        std::vector<int32_t> left = Values(list);
        // Sorted because removals move entries, so only the set of survivors is fixed.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<int32_t>{1, 2, 4})) << static_cast<int>(list);
        Items().DeleteAll();
    }
}

TEST_F(ItemManagerTest, ObjectsAndFixturesAreNeverDeletedByTheirTick) {
    // Both answer finished on the first tick yet stay listed: the finish answer removes nothing
    // from these two lists.
    Make(WorldList::kObjects, 1)->finish_at_tick = 1;
    Make(WorldList::kMapFixtures, 2)->finish_at_tick = 1;
    Items().Tick();
    EXPECT_EQ(Items().Count(WorldList::kObjects), 1);
    EXPECT_EQ(Items().Count(WorldList::kMapFixtures), 1);
}

// A tick that deletes another member: one already visited and one still to come.
TEST_F(ItemManagerTest, ATickThatDeletesAnotherMemberVisitsEachSurvivorOnce) {
    const struct {
        WorldList list;
        std::vector<std::pair<int, int>> deletes;  // member -> the member its tick deletes
        std::vector<std::string> visits;
    } cases[] = {
        {WorldList::kCharacters, {{1, 3}, {2, 0}}, {"0:0", "0:1", "0:2", "0:4"}},
        {WorldList::kMissiles, {{3, 4}, {2, 1}}, {"7:4", "7:3", "7:2", "7:0"}},
    };
    for (const auto& c : cases) {
        std::vector<FakeWorldObject*> members;
        for (int32_t v = 0; v < 5; ++v) members.push_back(Make(c.list, v));
        // The fake deletes its victim during its own tick.
        for (const auto& [killer, victim] : c.deletes) members[killer]->victim = members[victim];
        TickLog().clear();
        Items().Tick();
        // Characters are walked forward: 1 deletes 3 before its turn, 2 deletes the visited 0, and
        // 4, moved into a hole, is still visited once. Missiles are walked backward: 3 deletes the
        // visited 4 and 2 deletes 1 before its turn.
        EXPECT_EQ(TickLog(), c.visits) << static_cast<int>(c.list);
        Items().DeleteAll();
    }
}

// A tick may run scripts that delete the member itself and still report it
// finished (a missile whose hit hook removes it); it is deleted only once.
TEST_F(ItemManagerTest, MemberDeletedByItsOwnFinishingTickIsDeletedOnce) {
    for (WorldList list : {WorldList::kCharacters, WorldList::kMissiles, WorldList::kEffects}) {
        // This kind's tick deletes the member and still answers 0, so the manager must not delete
        // it again; two members also show the walk going on past such a removal.
        SetWorldKind(list, WorldKind{nullptr, [](Persistent* member) {
                                         delete member;
                                         return int32_t{0};
                                     }, nullptr});
        Make(list, 1);
        Make(list, 2);
        Items().Tick();
        EXPECT_EQ(Items().Count(list), 0) << static_cast<int>(list);
        // Restores the fake kinds for the next pass.
        world_fakes::InstallFakeKinds();
    }
}

TEST_F(ItemManagerTest, DeleteAllMissilesLeavesTheRest) {
    Make(WorldList::kMissiles, 1);
    Make(WorldList::kMissiles, 2);
    Make(WorldList::kObjects, 3);
    Items().DeleteAllMissiles();
    EXPECT_EQ(Items().Count(WorldList::kMissiles), 0);
    EXPECT_EQ(Items().Count(WorldList::kObjects), 1);
}

TEST_F(ItemManagerTest, EmptyManagerSavesTagAndEightZeroCounts) {
    std::vector<uint8_t> expected = {'I', 'M', 'A', 'N'};
    // Four tag bytes, then one four-byte count per list: 4 + 8 * 4 = 36 bytes.
    expected.resize(4 + 8 * 4, 0);
    EXPECT_EQ(world_fakes::SaveToBytes(Items()), expected);
}

TEST_F(ItemManagerTest, SaveThenLoadGivesEqualListsAndReferences) {
    auto* hero = Make(WorldList::kCharacters, 10, kWorldPlayerFlag);
    auto* villager = Make(WorldList::kCharacters, 11);
    auto* scout = Make(WorldList::kCharacters, 12, kWorldPlayerFlag | kWorldPartyFlag);
    auto* healer = Make(WorldList::kCharacters, 13, kWorldPlayerFlag | kWorldPartyFlag);
    // The party is built healer then scout, the reverse of all-characters order, which shows load
    // rebuilding it by list order.
    Items().AddToParty(healer);
    Items().AddToParty(scout);
    hero->partner = scout;
    villager->partner = hero;
    Make(WorldList::kObjects, 20)->partner = villager;
    // These stack objects are destroyed at the end of the test, which takes them out of their
    // lists as delete does.
    FakeWorldObject orphan_owner(WorldList::kSpells);  // a reference to an unlisted object
    orphan_owner.value = 30;
    FakeWorldObject stray(WorldList::kPotions);
    orphan_owner.partner = &stray;
    Make(WorldList::kMissiles, 40);
    Make(WorldList::kMapFixtures, 50);
    const auto saved = world_fakes::SaveToBytes(Items());

    // A second game's manager receives the load, so loaded members are distinct from the saved
    // ones.
    auto other = StartGame();
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other->Items(), saved));
    ItemManager& loaded = *other->Items();
    for (WorldList list : world_fakes::kOwningLists) EXPECT_EQ(loaded.Count(list), Items().Count(list));
    const auto value_at = [&](WorldList list, int32_t i) {
        return static_cast<FakeWorldObject*>(loaded.At(list, i))->value;
    };
    const auto partner_of = [&](WorldList list, int32_t i) {
        return static_cast<FakeWorldObject*>(loaded.At(list, i))->partner;
    };
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(value_at(WorldList::kCharacters, i), 10 + i);
    // References come back as the matching loaded members: hero's partner is entry 2, the scout.
    EXPECT_EQ(partner_of(WorldList::kCharacters, 0), loaded.At(WorldList::kCharacters, 2));
    EXPECT_EQ(partner_of(WorldList::kCharacters, 1), loaded.At(WorldList::kCharacters, 0));
    EXPECT_EQ(partner_of(WorldList::kObjects, 0), loaded.At(WorldList::kCharacters, 1));
    EXPECT_EQ(partner_of(WorldList::kSpells, 0), nullptr);  // saved as -1, not entry 0
    EXPECT_EQ(loaded.Count(WorldList::kPlayerCharacters), 3);
    EXPECT_EQ(loaded.Count(WorldList::kNonPlayerCharacters), 1);
    // The party comes back in all-characters order.
    EXPECT_EQ(loaded.At(WorldList::kParty, 0), loaded.At(WorldList::kCharacters, 2));
    EXPECT_EQ(loaded.At(WorldList::kParty, 1), loaded.At(WorldList::kCharacters, 3));
    // Saving the loaded state gives the same bytes, so counts, order and references survive a
    // round trip.
    EXPECT_EQ(world_fakes::SaveToBytes(loaded), saved);
    EndGame(std::move(other));
    // Points current_game back at the fixture's game once the second game has ended.
    current_game = game_.get();
}

TEST_F(ItemManagerTest, ReferenceToAnObjectNotInTheListIsMinusOne) {
    FakeWorldObject* object = Make(WorldList::kObjects, 1);
    std::vector<uint8_t> bytes;
    PACKFILE* file = harness::OpenMemoryWriter(&bytes);
    {
        // Its own scope ends the stream before pack_fclose closes the file.
        SaveStream stream(file);
        SaveReference(stream, Items(), WorldList::kCharacters, object);
        SaveReference(stream, Items(), WorldList::kObjects, object);
        SaveReference(stream, Items(), WorldList::kObjects, nullptr);
    }
    pack_fclose(file);
    // Four bytes each: -1 for the object against a list lacking it and for null, 0 for its index
    // in its own list.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ItemManagerTest, LoadTrustsNoCountBeyondTheStream) {
    const std::vector<uint8_t> huge = {'I', 'M', 'A', 'N', 0x7F, 0xFF, 0xFF, 0xFF};
    // The first count is huge and nothing follows it, so load fails and no character is created.
    EXPECT_FALSE(world_fakes::LoadFromBytes(Items(), huge));
    EXPECT_EQ(Items().Count(WorldList::kCharacters), 0);
    std::vector<uint8_t> short_data = {'I', 'M', 'A', 'N', 0, 0, 0, 3};
    short_data.resize(4 + 32, 0);
    // A full header whose first count claims members with no member data after it must also fail.
    EXPECT_FALSE(world_fakes::LoadFromBytes(Items(), short_data));
    Items().DeleteAll();
    // A list whose class is not part of the program cannot hold saved members.
    SetWorldKind(WorldList::kMissiles, WorldKind{});
    std::vector<uint8_t> one_missile = {'I', 'M', 'A', 'N'};
    one_missile.resize(4 + 32, 0);
    // The last byte of the fifth count claims one missile; with the missile kind emptied, load
    // cannot build it and fails.
    one_missile[4 + 4 * 4 + 3] = 1;
    EXPECT_FALSE(world_fakes::LoadFromBytes(Items(), one_missile));
}

}  // namespace
