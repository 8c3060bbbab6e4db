// Fight groups: how the array of groups grows and hands out indices, who
// hears of an attack and in which order, the nearest searches, and how the
// groups survive a save, a freed group, a deletion and a death.
#include "chars/fightmngr.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <map>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "support/byteorder.h"
#include "world_records.h"

namespace {

using world_records::Person;
using Bytes = std::vector<uint8_t>;
using People = std::vector<Character*>;
using Groups = std::vector<int32_t>;

constexpr uint32_t kTown = 0x544F574E;
constexpr uint32_t kCave = 0x43415645;

class FightGroupTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Each fighter takes the label the test set last; the hooks write
        // who heard what, in order, and ondeath answers `flags`.
        world_fakes::Chunks()[20] = R"(
            heard = ""
            flags = 0
            function Fighter(self)
                self.label = next_label
                self.on_group_attacked = function(self, attacker, victim)
                    heard = heard .. self.label .. " group " .. attacker.label .. ">" .. victim.label .. "; "
                    if self.label == act_on then act() end
                end
                self.on_protected_attacked = function(self, attacker, victim)
                    heard = heard .. self.label .. " protects " .. attacker.label .. ">" .. victim.label .. "; "
                    if self.label == act_on then act() end
                end
                self.ondeath = function(self) return flags end
            end)";
        CharacterRecord fighter = Person("Fighter");
        fighter.script = {20, "Fighter"};
        WriteCharacters({fighter});
    }

    FightManager& Fights() const { return *game_->Fights(); }

    Character* Fighter(const std::string& label, uint32_t map = kTown, int32_t x = 0, int32_t y = 0) {
        Run("next_label = '" + label + "'");
        Character* character = NewCharacter(0);
        character->SetMap(map);
        character->SetSquare(x, y);
        return character;
    }

    std::string Heard() {
        lua_getglobal(L(), "heard");
        std::string text = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return text;
    }
};

TEST_F(FightGroupTest, TheSeventeenthGroupGrowsTheArrayBySixteen) {
    EXPECT_EQ(Fights().capacity(), 0);
    for (int32_t i = 0; i < 16; ++i) ASSERT_EQ(Fights().AllocateFightGroup(), i);
    EXPECT_EQ(Fights().capacity(), 16);
    EXPECT_EQ(Fights().AllocateFightGroup(), 16);
    EXPECT_EQ(Fights().capacity(), 32);
    EXPECT_EQ(Fights().in_use(), 17);
}

TEST_F(FightGroupTest, FreedIndicesAreReusedLowestFirstBeforeTheArrayGrows) {
    for (int32_t i = 0; i < 16; ++i) Fights().AllocateFightGroup();
    Fights().FreeFightGroup(9);
    Fights().FreeFightGroup(4);
    Fights().FreeFightGroup(4);  // a second free changes nothing
    EXPECT_EQ(Fights().in_use(), 14);
    EXPECT_FALSE(Fights().IsInUse(4));
    EXPECT_EQ(Fights().AllocateFightGroup(), 4);
    EXPECT_EQ(Fights().AllocateFightGroup(), 9);
    EXPECT_EQ(Fights().capacity(), 16);
    EXPECT_EQ(Fights().AllocateFightGroup(), 16);
}

TEST_F(FightGroupTest, TheFounderJoinsAndJoiningTwiceJoinsOnce) {
    Character* founder = Fighter("F");
    const int32_t group = Fights().AllocateFightGroup(founder);
    founder->JoinFightGroup(Fights(), group);
    EXPECT_EQ(Fights().Members(group), People{founder});
    EXPECT_EQ(founder->member_of(), Groups{group});
    EXPECT_FALSE(founder->JoinFightGroup(Fights(), group + 1)) << "a group not in use";
    EXPECT_FALSE(founder->ProtectFightGroup(Fights(), -1));
    EXPECT_EQ(founder->member_of(), Groups{group});
    EXPECT_TRUE(founder->protected_groups().empty());
}

TEST_F(FightGroupTest, LeavingMovesTheLastEntryIntoTheHole) {
    Character* a = Fighter("A");
    Character* b = Fighter("B");
    Character* c = Fighter("C");
    const int32_t first = Fights().AllocateFightGroup();
    const int32_t second = Fights().AllocateFightGroup();
    const int32_t third = Fights().AllocateFightGroup();
    for (Character* character : {a, b, c}) character->JoinFightGroup(Fights(), second);
    for (int32_t group : {first, second, third}) a->ProtectFightGroup(Fights(), group);
    a->LeaveFightGroup(Fights(), second);
    EXPECT_EQ(Fights().Members(second), (People{c, b}));
    a->StopProtectingFightGroup(Fights(), first);
    EXPECT_EQ(a->protected_groups(), (Groups{third, second}));
    EXPECT_EQ(Fights().Protectors(first), People{});
    EXPECT_EQ(Fights().Protectors(third), People{a});
}

// The victim in two groups, each with a protector, and the attacker in one
// of them: the victim's last group first, members from the last, then
// protectors; everyone learns the attacker once, the attacker never itself.
TEST_F(FightGroupTest, AnAttackIsHeardInTheOrderOfTheGroupsAndTheirMembers) {
    Character* victim = Fighter("V");
    Character* a1 = Fighter("A1");
    Character* b1 = Fighter("B1");
    Character* guard_a = Fighter("GA");
    Character* guard_b = Fighter("GB");
    Character* attacker = Fighter("X");
    Character* outsider = Fighter("O");
    const int32_t a = Fights().AllocateFightGroup(victim);
    const int32_t b = Fights().AllocateFightGroup(b1);
    a1->JoinFightGroup(Fights(), a);
    attacker->JoinFightGroup(Fights(), a);
    victim->JoinFightGroup(Fights(), b);
    guard_a->ProtectFightGroup(Fights(), a);
    guard_b->ProtectFightGroup(Fights(), b);

    Fights().NotifyAttacked(attacker, victim);

    EXPECT_EQ(Heard(),
              "V group X>V; B1 group X>V; GB protects X>V; "
              "X group X>V; A1 group X>V; V group X>V; GA protects X>V; ");
    for (Character* told : {victim, a1, b1, guard_a, guard_b}) EXPECT_EQ(told->known_enemies(), People{attacker});
    EXPECT_TRUE(attacker->known_enemies().empty());
    EXPECT_TRUE(outsider->known_enemies().empty());

    Run("heard = ''");
    Fights().NotifyAttacked(outsider, b1);
    EXPECT_EQ(Heard(), "V group O>B1; B1 group O>B1; GB protects O>B1; ");
    EXPECT_EQ(victim->known_enemies(), (People{attacker, outsider}));
}

// What an attack calls: the running game's manager tells the groups.
TEST_F(FightGroupTest, AnAttackedCharacterHasItsGroupsTold) {
    Character* victim = Fighter("V");
    Character* attacker = Fighter("X");
    Fights().AllocateFightGroup(victim);
    victim->NotifyAttackedBy(attacker);
    EXPECT_EQ(Heard(), "V group X>V; ");
    EXPECT_EQ(victim->known_enemies(), People{attacker});
}

TEST_F(FightGroupTest, AVictimInNoGroupOnlyLearnsItsAttacker) {
    Character* victim = Fighter("V");
    Character* attacker = Fighter("X");
    Fights().AllocateFightGroup(attacker);
    Fights().NotifyAttacked(attacker, victim);
    Fights().NotifyAttacked(attacker, victim);
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(victim->known_enemies(), People{attacker});
    Fights().NotifyAttacked(victim, victim);
    EXPECT_EQ(victim->known_enemies(), People{attacker});
}

TEST_F(FightGroupTest, WithNobodyElseOnTheMapNobodyIsNearest) {
    Character* alone = Fighter("A", kTown, 3, 3);
    Fighter("B", kCave, 3, 3);
    Character* party_member = Fighter("P", kCave, 3, 4);
    Items().AddToParty(party_member);
    const int32_t group = Fights().AllocateFightGroup(alone);
    alone->AddKnownEnemy(party_member);
    int32_t distance = 0;
    EXPECT_EQ(Fights().FindNearestChar(kTown, 3, 3, &distance, alone), nullptr);
    EXPECT_EQ(distance, 0x7FFFFFFF);
    distance = 0;
    EXPECT_EQ(Fights().FindNearestPartyMember(kTown, 3, 3, &distance, nullptr), nullptr);
    EXPECT_EQ(distance, 0x7FFFFFFF);
    distance = 0;
    EXPECT_EQ(Fights().FindNearestCharOfFightGroup(kTown, 3, 3, &distance, alone, group), nullptr);
    EXPECT_EQ(distance, 0x7FFFFFFF);
    distance = 0;
    EXPECT_EQ(Fights().FindNearestEnemy(kTown, 3, 3, &distance, nullptr, alone), nullptr);
    EXPECT_EQ(distance, 0x7FFFFFFF);
    EXPECT_EQ(Fights().FindNearestCharOfFightGroup(kTown, 3, 3, &distance, nullptr, group + 1), nullptr);
}

// Distances by 5 per straight and 7 per diagonal step, from (10, 10); of
// two at the same distance the later in the list wins.
TEST_F(FightGroupTest, TheNearestByTheStepMetricAndTiesToTheLaterEntry) {
    Character* centre = Fighter("C", kTown, 10, 10);
    Character* straight = Fighter("S", kTown, 10, 13);      // 15
    Character* diagonal = Fighter("D", kTown, 12, 12);      // 14
    Character* knight = Fighter("K", kTown, 11, 12);        // 12
    Character* knight_too = Fighter("K2", kTown, 9, 8);     // 12, later
    Character* elsewhere = Fighter("E", kCave, 10, 10);     // 0, another map
    const struct {
        std::vector<Character*> there;
        Character* nearest;
        int32_t distance;
    } cases[] = {
        {{straight}, straight, 15},
        {{straight, diagonal}, diagonal, 14},
        {{diagonal, knight, straight}, knight, 12},
        {{knight, knight_too}, knight_too, 12},
        {{knight_too, knight}, knight, 12},
        {{elsewhere, straight}, straight, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nearest->name() + " " + std::to_string(c.distance));
        // Every search over the same candidates, in the same order.
        while (Items().Party().Count() > 0) Items().RemoveFromParty(Items().Party().At(0));
        const int32_t group = Fights().AllocateFightGroup();
        People enemies;
        for (Character* there : c.there) {
            Items().AddToParty(there);
            there->JoinFightGroup(Fights(), group);
            enemies.push_back(there);
        }
        centre->SetKnownEnemies(enemies);
        int32_t distance = 0;
        EXPECT_EQ(Fights().FindNearestPartyMember(kTown, 10, 10, &distance, centre), c.nearest);
        EXPECT_EQ(distance, c.distance);
        EXPECT_EQ(Fights().FindNearestCharOfFightGroup(kTown, 10, 10, &distance, centre, group), c.nearest);
        EXPECT_EQ(distance, c.distance);
        EXPECT_EQ(Fights().FindNearestEnemy(kTown, 10, 10, &distance, centre, centre), c.nearest);
        EXPECT_EQ(distance, c.distance);
        Fights().FreeFightGroup(group);
    }
    // All characters: the excluded one stands on the centre itself.
    int32_t distance = 0;
    EXPECT_EQ(Fights().FindNearestChar(kTown, 10, 10, &distance, centre), knight_too);
    EXPECT_EQ(distance, 12);
    EXPECT_EQ(Fights().FindNearestChar(kTown, 10, 10, &distance, nullptr), centre);
    EXPECT_EQ(distance, 0);
}

// What a hook may do to the groups and the characters while an attack is
// told.
Character* doomed = nullptr;
int freed_group = -1;
// Once: the victim hears in both its groups.
int DeleteDoomed(lua_State*) {
    if (doomed) CurrentGame()->Items()->Delete(doomed);
    doomed = nullptr;
    return 0;
}
int FreeGroup(lua_State*) {
    CurrentGame()->Fights()->FreeFightGroup(freed_group);
    return 0;
}

// Two groups of the victim, told as above: a hook that frees a group, or
// deletes a character still to be told, the victim or the attacker, leaves
// the rest of the telling to whoever is still there.
TEST_F(FightGroupTest, HooksThatChangeTheGroupsOrDeleteCharacters) {
    lua_register(L(), "DeleteDoomed", DeleteDoomed);
    lua_register(L(), "FreeGroup", FreeGroup);
    const struct {
        const char* act_on;
        const char* act;
        const char* doomed;  // the label of the character the act deletes
        bool frees_b;
        const char* heard;
    } cases[] = {
        {"V", "FreeGroup", "", true, "V group X>V; B1 group X>V; A1 group X>V; V group X>V; GA protects X>V; "},
        {"V", "DeleteDoomed", "B1", false, "V group X>V; GB protects X>V; A1 group X>V; V group X>V; GA protects X>V; "},
        {"B1", "DeleteDoomed", "V", false, "V group X>V; B1 group X>V; "},
        {"V", "DeleteDoomed", "X", false, "V group X>V; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.act) + " " + c.doomed);
        Run("heard = ''");
        Character* victim = Fighter("V");
        Character* a1 = Fighter("A1");
        Character* b1 = Fighter("B1");
        Character* guard_a = Fighter("GA");
        Character* guard_b = Fighter("GB");
        Character* attacker = Fighter("X");
        const int32_t a = Fights().AllocateFightGroup(victim);
        const int32_t b = Fights().AllocateFightGroup(b1);
        a1->JoinFightGroup(Fights(), a);
        victim->JoinFightGroup(Fights(), b);
        guard_a->ProtectFightGroup(Fights(), a);
        guard_b->ProtectFightGroup(Fights(), b);
        freed_group = b;
        const std::map<std::string, Character*> by_label = {{"V", victim}, {"B1", b1}, {"X", attacker}};
        const auto found = by_label.find(c.doomed);
        doomed = found == by_label.end() ? nullptr : found->second;
        Run(std::string("act_on = '") + c.act_on + "'; act = " + c.act);

        Fights().NotifyAttacked(attacker, victim);

        EXPECT_EQ(Heard(), c.heard);
        EXPECT_EQ(Fights().IsInUse(b), !c.frees_b);
        Run("act_on = nil");
        Items().DeleteAll();
        for (int32_t group : {a, b}) Fights().FreeFightGroup(group);
    }
}

// A freed group leaves nothing behind in its members' and protectors' own
// lists, so the index handed out again has only its new members.
TEST_F(FightGroupTest, AFreedGroupLeavesNoStaleIndexBehind) {
    Character* member = Fighter("M");
    Character* guard = Fighter("G");
    Character* newcomer = Fighter("N");
    const int32_t kept = Fights().AllocateFightGroup(member);
    const int32_t freed = Fights().AllocateFightGroup(member);
    guard->ProtectFightGroup(Fights(), freed);
    guard->ProtectFightGroup(Fights(), kept);
    Fights().FreeFightGroup(freed);
    EXPECT_EQ(member->member_of(), Groups{kept});
    EXPECT_EQ(guard->protected_groups(), Groups{kept});

    ASSERT_EQ(Fights().AllocateFightGroup(newcomer), freed);
    EXPECT_EQ(Fights().Members(freed), People{newcomer});
    EXPECT_EQ(Fights().Protectors(freed), People{});
    Fights().NotifyAttacked(member, newcomer);
    EXPECT_EQ(Heard(), "N group M>N; ");
}

// Deleted, or dead and gone from the world, a character is in no group's
// members or protectors, the last entry filling its place.
TEST_F(FightGroupTest, ACharacterThatLeavesTheWorldLeavesEveryGroup) {
    Character* first = Fighter("1");
    Character* second = Fighter("2");
    Character* third = Fighter("3");
    Character* doomed = Fighter("D");
    const int32_t group = Fights().AllocateFightGroup(doomed);
    const int32_t other = Fights().AllocateFightGroup(first);
    for (Character* character : {first, second, third}) character->JoinFightGroup(Fights(), group);
    doomed->ProtectFightGroup(Fights(), other);
    Items().Delete(doomed);
    EXPECT_EQ(Fights().Members(group), (People{third, first, second}));
    EXPECT_EQ(Fights().Protectors(other), People{});

    // It dies in the world's tick and leaves it: gone before the tick ends.
    Run("flags = 1");
    second->ProtectFightGroup(Fights(), other);
    second->Wound(-1, 100);
    Items().Tick();
    EXPECT_EQ(Fights().Members(group), (People{third, first}));
    EXPECT_EQ(Fights().Protectors(other), People{});
    EXPECT_EQ(Items().Characters().Count(), 2);
}

// The whole game through a save: the groups in use, the free ones and the
// capacity come back, and the characters make their groups' members and
// protectors again as they load (in the order they load).
TEST_F(FightGroupTest, SaveAndLoadRebuildTheMembersFromTheCharacters) {
    Character* a = Fighter("A");
    Character* b = Fighter("B");
    Character* guard = Fighter("G");
    for (int i = 0; i < 17; ++i) Fights().AllocateFightGroup();
    Fights().FreeFightGroup(3);
    b->JoinFightGroup(Fights(), 16);
    a->JoinFightGroup(Fights(), 16);
    a->JoinFightGroup(Fights(), 2);
    guard->ProtectFightGroup(Fights(), 16);
    b->AddKnownEnemy(guard);
    const Bytes saved = Save(*game_);

    auto other = world_fakes::StartGame();
    CurrentGameScope current(other.get());
    ASSERT_TRUE(Load(*other, saved));
    const FightManager& loaded = *other->Fights();
    const auto& characters = other->Items()->Characters();
    ASSERT_EQ(characters.Count(), 3);
    Character* la = characters.At(0);
    Character* lb = characters.At(1);
    Character* lguard = characters.At(2);
    EXPECT_EQ(loaded.capacity(), 32);
    EXPECT_EQ(loaded.in_use(), 16);
    EXPECT_FALSE(loaded.IsInUse(3));
    EXPECT_TRUE(loaded.IsInUse(16));
    EXPECT_EQ(loaded.Members(16), (People{la, lb}));
    EXPECT_EQ(loaded.Members(2), People{la});
    EXPECT_EQ(loaded.Protectors(16), People{lguard});
    EXPECT_EQ(la->member_of(), (Groups{16, 2}));
    EXPECT_EQ(Save(*other), saved);
}

// The manager's record is the tag, the count in use, the capacity and a
// flag byte per group; a record that contradicts itself, or a character
// naming a group that is not in use, fails the load.
TEST_F(FightGroupTest, DamagedGroupRecordsFailTheLoad) {
    Character* member = Fighter("M");
    for (int i = 0; i < 3; ++i) Fights().AllocateFightGroup();
    Fights().FreeFightGroup(0);
    member->JoinFightGroup(Fights(), 2);
    const Bytes saved = Save(*game_);
    // The game's tag and party-mode word come first.
    const size_t at = 8;
    ASSERT_EQ(ReadBE32(&saved[at]), MakeTag("FGHT"));
    EXPECT_EQ(ReadBE32(&saved[at + 4]), 2u);
    EXPECT_EQ(ReadBE32(&saved[at + 8]), 16u);
    EXPECT_EQ(Bytes(saved.begin() + at + 12, saved.begin() + at + 28),
              (Bytes{0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const auto with = [&](size_t offset, uint8_t value) {
        Bytes damaged = saved;
        damaged[offset] = value;
        return damaged;
    };
    // The member's lists: one group, 2; no protected group, no enemy; then
    // the check word of its scheduled actions.
    const uint32_t lists[] = {1, 2, 0, 0, 0x1C000000};
    size_t list = 0;
    for (size_t i = at + 28; i + sizeof lists <= saved.size() && !list; ++i) {
        bool match = true;
        for (size_t k = 0; k < 5; ++k) match = match && ReadBE32(&saved[i + 4 * k]) == lists[k];
        if (match) list = i;
    }
    ASSERT_NE(list, 0u);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"a count that the flags do not match", with(at + 7, 3)},
        {"a capacity of no whole growth", with(at + 11, 17)},
        {"a flag of 2", with(at + 13, 2)},
        {"a member of a free group", with(list + 7, 0)},
        {"a member of a group past the capacity", with(list + 7, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto other = world_fakes::StartGame();
        CurrentGameScope current(other.get());
        EXPECT_FALSE(Load(*other, c.bytes));
        other->SuppressHooks();
    }
    auto other = world_fakes::StartGame();
    CurrentGameScope current(other.get());
    EXPECT_TRUE(Load(*other, saved));
}

TEST_F(FightGroupTest, APartyForgetsAnEnemy) {
    Character* first = Fighter("1");
    Character* second = Fighter("2");
    Character* wolf = Fighter("W");
    Character* bear = Fighter("B");
    Items().AddToParty(first);
    Items().AddToParty(second);
    first->SetKnownEnemies({wolf, bear});
    second->SetKnownEnemies({bear, wolf});
    bear->AddKnownEnemy(wolf);
    Fights().ForgetEnemyOfParty(wolf);
    EXPECT_EQ(first->known_enemies(), People{bear});
    EXPECT_EQ(second->known_enemies(), People{bear});
    EXPECT_EQ(bear->known_enemies(), People{wolf});
}

}  // namespace
