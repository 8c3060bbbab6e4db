// Fight groups made, joined, protected and freed by scripts, and the
// nearest searches around a character or a square, with the script errors
// of groups that are not in use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/fightmngr.h"
#include "script_world.h"

namespace {

using People = std::vector<Character*>;
using Groups = std::vector<int32_t>;

// One character per index, each starting on the cave map and exposed to scripts as p0, p1 and so
// on.
class FightFunctionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        for (int32_t i = 0; i < script_world::kPeople; ++i) {
            people_.push_back(NewCharacter(i));
            people_.back()->SetMap(Cave());
            SetGlobal(("p" + std::to_string(i)).c_str(), people_.back());
        }
    }
    void Stand(int32_t who, uint32_t map, int32_t x, int32_t y) {
        // The map is set before the square, so the square is taken on the new map.
        people_[static_cast<size_t>(who)]->SetMap(map);
        people_[static_cast<size_t>(who)]->SetSquare(x, y);
    }
    FightManager& Fights() const { return *game_->Fights(); }

    People people_;
};

TEST_F(FightFunctionsTest, ScriptsMakeJoinProtectAndFreeGroups) {
    Run("g = AllocateFightGroup(p0) CharJoinFightGroup(p1, g) CharProtectFightGroup(p2, g)\n"
        "h = AllocateFightGroup() CharJoinFightGroup(p3, h) CharProtectFightGroup(p3, g)\n"
        "CharStopProtectingFightGroup(p3, g) CharLeaveFightGroup(p0, g) FreeFightGroup(h)");
    // Groups are numbered from 0 in allocation order, so g is 0 and h is 1.
    EXPECT_EQ(Global("g"), "0");
    EXPECT_EQ(Global("h"), "1");
    EXPECT_EQ(Fights().Members(0), People{people_[1]});
    EXPECT_EQ(Fights().Protectors(0), People{people_[2]});
    EXPECT_FALSE(Fights().IsInUse(1));
    // p0 left g, and p3 is no longer a member because h was freed while p3 was in it.
    EXPECT_TRUE(people_[0]->member_of().empty());
    EXPECT_TRUE(people_[3]->member_of().empty());
    // p3 protected g and then stopped, so p2 is g's only protector.
    EXPECT_EQ(people_[2]->protected_groups(), Groups{0});

    // Group 1 was freed, and -1 and 16 are out of range, so each of these calls is refused with
    // the same message.
    for (const char* text : {"CharJoinFightGroup(p1, 1)", "CharProtectFightGroup(p1, -1)",
                             "CharLeaveFightGroup(p1, 16)", "GetNearestCharOfFightGroup(p0, 1)"})
        EXPECT_NE(RunFailing(text).find("no such fight group"), std::string::npos) << text;
    EXPECT_NE(RunFailing("CharJoinFightGroup(nil, 0)").find("bad argument #1"), std::string::npos);
    // Freeing a group that is not in use is accepted and changes nothing; only g stays in use.
    Run("FreeFightGroup(7)");
    EXPECT_EQ(Fights().in_use(), 1);
}

// Around p0 at (5, 5) of the town: p1 two straight steps away (10), p2 and
// p3 one diagonal step (7), p3 later in every list; p4 on the centre but in
// the cave.
TEST_F(FightFunctionsTest, NearestSearchesAroundACharacterOrASquare) {
    const uint32_t town = Town();
    Stand(0, town, 5, 5);
    Stand(1, town, 5, 7);
    Stand(2, town, 6, 6);
    Stand(3, town, 4, 4);
    Stand(4, Cave(), 5, 5);
    Run("CharJoinParty(p1) CharJoinParty(p2) g = AllocateFightGroup(p1) CharJoinFightGroup(p3, g)");
    // p4 is a known enemy but stands in the cave, so only p1 can be found from the town.
    people_[0]->SetKnownEnemies({people_[1], people_[4]});
    const struct {
        const char* call;
        const char* found;
        const char* distance;
    } cases[] = {
        {"GetNearestChar(p0)", "p3", "7"},
        {"GetNearestChar(5, 5)", "p0", "0"},
        {"GetNearestPartyMember(p0)", "p2", "7"},
        {"GetNearestPartyMember(5, 7)", "p1", "0"},
        {"GetNearestCharOfFightGroup(p0, g)", "p3", "7"},
        {"GetNearestCharOfFightGroup(5, 7, g)", "p1", "0"},
        {"GetNearestEnemy(p0)", "p1", "10"},
        {"GetNearestEnemy(4, 4, p0)", "p1", "17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The found handle is compared with the named global inside Lua, leaving "same" as 1 or
        // nil.
        Run(std::string("found, distance = ") + c.call + " same = (found == " + c.found + ") and 1 or nil");
        EXPECT_EQ(Global("same"), "1");
        EXPECT_EQ(Global("distance"), c.distance);
    }
    // p2 knows no enemies, so the search returns exactly one value, nil.
    Run("count = select('#', GetNearestEnemy(p2)) nobody = GetNearestEnemy(p2)");
    EXPECT_EQ(Global("count"), "1");
    EXPECT_EQ(Global("nobody"), "nil");
    // p4 stands alone in the cave, so no party member is found and again one value comes back.
    Run("count = select('#', GetNearestPartyMember(p4))");
    EXPECT_EQ(Global("count"), "1");
}

}  // namespace
