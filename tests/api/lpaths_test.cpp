// Movement from scripts: path searches answer a handle, 0 (already there) or
// nil (no way); the step builders answer a one-step path or nil; a followed
// path walks the character; and the paths scripts hold have one owner at a
// time: the script until a character follows it, the character after. The
// state frees what was never followed when the game ends (the sanitizer
// build checks that nothing leaks and nothing is freed twice).
#include <gtest/gtest.h>

#include <string>

#include "api/lcharacter.h"
#include "chars/char.h"
#include "map/tileflags.h"
#include "map/worldmap.h"
#include "script_world.h"

namespace {

class ScriptPathsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        walker_ = NewCharacter(0);
        walker_->BeamTo(3, 3);
        walker_->set_recovery(0);
        SetGlobal("walker", walker_);
        other_ = NewCharacter(1);
        other_->BeamTo(12, 3);
        other_->set_recovery(0);
        SetGlobal("other", other_);
    }
    // Walls every square around (x, y).
    void WallIn(int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0) game_->Map()->SetMoveFlags(x + dx, y + dy, kTileBlocked);
    }
    // Ticks until the walker stands on (x, y), at most `limit`; the ticks
    // taken, or -1.
    int32_t TicksUntilAt(const Character* character, int32_t x, int32_t y, int32_t limit) {
        for (int32_t tick = 0; tick < limit; ++tick) {
            if (character->position().x == x && character->position().y == y) return tick;
            game_->Tick();
        }
        return -1;
    }
    std::string Type(const char* global) {
        lua_getglobal(L(), global);
        std::string type = luaL_typename(L(), -1);
        lua_pop(L(), 1);
        return type;
    }

    Character* walker_ = nullptr;
    Character* other_ = nullptr;
};

TEST_F(ScriptPathsTest, SearchesAnswerAHandleZeroOrNil) {
    Run("here = CharFindPathTo(walker, 3, 3)\n"
        "there = CharFindPathTo(walker, 8, 6)\n"
        "around = CharFindPathAround(walker, 9, 3, 2)\n"
        "well = CharFindPathToLocation(walker, 'WELL')\n"
        "evading = CharFindEvadingPath(walker)\n"
        "beyond = CharFindPathTo(walker, 2147483647, -2147483648)");
    // Walled in, far from the goal: no square reached lies near it either.
    WallIn(3, 3);
    Run("walled = CharFindPathTo(walker, 20, 20)");
    EXPECT_EQ(Global("here"), "0") << "standing on the goal";
    EXPECT_EQ(Type("there"), "userdata");
    EXPECT_EQ(Global("walled"), "nil");
    EXPECT_EQ(Type("around"), "userdata");
    EXPECT_EQ(Type("well"), "userdata");
    EXPECT_EQ(Global("evading"), "nil");
    EXPECT_EQ(Global("beyond"), "nil") << "nothing reached lies near a goal that far off the map";
    EXPECT_EQ(ScriptPathCount(L()), 3) << "the empty path was not kept";
    EXPECT_NE(RunFailing("CharFindPathToLocation(walker, 'GATE')").find("no such location"), std::string::npos);
}

// The walker walks the found path to its end, one step a think, within the
// ticks its steps' recovery allows.
TEST_F(ScriptPathsTest, AFollowedPathWalksTheCharacterThere) {
    Run("path = CharFindPathTo(walker, 8, 6) first = CharFollowPath(walker, path)\n"
        "moving = GetCharScheduledMoves(walker)");
    EXPECT_EQ(Global("first"), "0") << "the first step was taken at once";
    EXPECT_EQ(Type("moving"), "userdata");
    EXPECT_NE(GlobalPointer("moving"), GlobalPointer("path"));
    EXPECT_NE(GlobalPointer("moving"), static_cast<const void*>(walker_->path())) << "not the walker's own path";
    const int32_t ticks = TicksUntilAt(walker_, 8, 6, 400);
    EXPECT_GE(ticks, 0) << "still at " << Where(walker_);
    EXPECT_EQ(walker_->path(), nullptr);
    Run("after = GetCharScheduledMoves(walker)");
    EXPECT_EQ(Global("after"), "nil");
}

TEST_F(ScriptPathsTest, StepBuildersAnswerOneStepOrNil) {
    Run("towards = CharMoveTowards(walker, 12, 3) away = CharMoveAwayFrom(walker, 12, 3)\n"
        "CharFollowPath(walker, towards)");
    EXPECT_EQ(Where(walker_), Spot(Town(), 4, 3));
    EXPECT_EQ(walker_->path(), nullptr) << "one step, walked";
    WallIn(4, 3);
    walker_->set_recovery(0);
    Run("boxed_towards = CharMoveTowards(walker, 12, 3) boxed_away = CharMoveAwayFrom(walker, 12, 3)\n"
        "boxed_random = CharMoveRandomly(walker)");
    EXPECT_EQ(Global("boxed_towards"), "nil");
    EXPECT_EQ(Global("boxed_away"), "nil");
    EXPECT_EQ(Global("boxed_random"), "nil");
    EXPECT_EQ(Type("away"), "userdata");
}

TEST_F(ScriptPathsTest, StoppingEndsTheWalkAndKeepsTheQueue) {
    Run("CharScheduleAction(walker, 0, 10, 10)\n"
        "CharFollowPath(walker, CharFindPathTo(walker, 8, 6)) CharStopMoving(walker)");
    EXPECT_EQ(walker_->path(), nullptr);
    EXPECT_EQ(walker_->scheduled_actions().size(), 1u);
    Run("CharFollowPath(walker, CharFindPathTo(walker, 8, 6)) none = CharFollowPath(walker)");
    EXPECT_EQ(Global("none"), "0");
    EXPECT_EQ(walker_->path(), nullptr) << "no path: it stops";
}

// A path belongs to one owner: following it hands it to the character, so
// a second follow of the same handle is an error, and so is following a
// handle of another kind. A copy from GetCharScheduledMoves is a path of its
// own for the script to follow.
TEST_F(ScriptPathsTest, PathsHaveOneOwner) {
    Run("kept = CharFindPathTo(walker, 8, 6) path = CharFindPathTo(walker, 8, 6)\n"
        "CharFollowPath(walker, path) copy = GetCharScheduledMoves(walker)");
    EXPECT_EQ(ScriptPathCount(L()), 2) << "kept and the copy";
    EXPECT_NE(RunFailing("CharFollowPath(other, path)").find("bad argument #2 to 'CharFollowPath'"),
              std::string::npos);
    EXPECT_NE(RunFailing("CharFollowPath(walker, GetPartyMember)").find("(handle expected, got function)"),
              std::string::npos);
    Run("CharJoinParty(walker)");
    EXPECT_NE(RunFailing("CharFollowPath(walker, GetPartyMember(0))").find("handle is not live or of another kind"),
              std::string::npos);
    EXPECT_NE(RunFailing("GetCharName(kept)").find("(character expected, got light userdata)"), std::string::npos)
        << "a path is no character";
    // The copy starts where the walker stands, beside other only after a beam.
    other_->BeamTo(walker_->position().x + 1, walker_->position().y + 1);
    other_->set_recovery(0);
    Run("result = CharFollowPath(other, copy)");
    EXPECT_EQ(ScriptPathCount(L()), 1) << "only the unfollowed one is left for the game's end";
    ASSERT_NE(walker_->path(), nullptr);
    ASSERT_NE(other_->path(), nullptr);
    EXPECT_NE(walker_->path(), other_->path());
}

// A handle kept after its path was walked and freed names nothing, and no
// later path gets it again, even one made in the freed path's memory.
TEST_F(ScriptPathsTest, AHandleOfAWalkedPathStaysDead) {
    Run("old = CharFindPathTo(walker, 4, 3) CharFollowPath(walker, old)");
    EXPECT_EQ(walker_->path(), nullptr) << "one step, walked and freed";
    // Each follow frees the walk it replaces.
    Run("seen = {[old] = true}\n"
        "for i = 1, 50 do\n"
        "  local step = CharMoveTowards(walker, 20, 3) if seen[step] then reused = true end\n"
        "  seen[step] = true CharFollowPath(walker, step)\n"
        "end");
    EXPECT_EQ(Global("reused"), "nil");
    EXPECT_NE(RunFailing("CharFollowPath(walker, old)").find("handle is not live"), std::string::npos);
    EXPECT_EQ(ScriptPathCount(L()), 0);
}

// A path whose next step is not beside the character is refused as
// blocked rather than walked as a jump.
TEST_F(ScriptPathsTest, APathFromElsewhereIsNotAJump) {
    Run("far = CharFindPathTo(other, 15, 3) result = CharFollowPath(walker, far)");
    EXPECT_EQ(Global("result"), std::to_string(kMoveBlocked));
    EXPECT_EQ(Where(walker_), Spot(Town(), 3, 3));
    EXPECT_EQ(walker_->path(), nullptr);
}

// A busy character keeps the path and walks it once recovered.
TEST_F(ScriptPathsTest, ABusyCharacterWalksAfterItsRecovery) {
    walker_->set_recovery(-5);
    Run("result = CharFollowPath(walker, CharFindPathTo(walker, 5, 3))");
    EXPECT_EQ(Global("result"), std::to_string(kNotReady));
    EXPECT_EQ(Where(walker_), Spot(Town(), 3, 3));
    EXPECT_GE(TicksUntilAt(walker_, 5, 3, 200), 5);
}

}  // namespace
