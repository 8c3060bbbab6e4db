#include "world/lsmngr.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "harness/sanitizers.h"
#include "world_fakes.h"

namespace {

using world_fakes::Chunks;

class ScriptManagerTest : public world_fakes::GameTest {
protected:
    LuaScriptManager& Scripts() { return *game_->Scripts(); }
};

TEST_F(ScriptManagerTest, RequireGrowsByThirtyTwoAndRunsOnce) {
    Chunks()[40] = "runs = (runs or 0) + 1";
    EXPECT_EQ(Scripts().count(), 0);
    Scripts().Require(40);
    EXPECT_EQ(Scripts().count(), 64);
    EXPECT_EQ(GlobalInt("runs"), 1);
    EXPECT_TRUE(Scripts().HasRun(40));
    EXPECT_FALSE(Scripts().HasRun(39));
    Scripts().Require(40);
    EXPECT_EQ(GlobalInt("runs"), 1);
    EXPECT_EQ(Scripts().count(), 64);
}

TEST_F(ScriptManagerTest, RequireOfMinusOneDoesNothing) {
    Scripts().Require(-1);
    EXPECT_EQ(Scripts().count(), 0);
}

// The message names the chunk and carries the script's own words, once.
TEST_F(ScriptManagerTest, FailingMissingOrNegativeChunksAreFatal) {
    Chunks()[3] = "error('broken class')";
    EXPECT_EXIT(Scripts().Require(3), ::testing::ExitedWithCode(1),
                "^Error: src/lsmngr \\([0-9]+\\): Error in script lscripts.tpk#3: "
                "lscripts.tpk#3:1: broken class\nstack traceback:");
    Chunks()[4] = "Hero = {";
    EXPECT_EXIT(Scripts().Require(4), ::testing::ExitedWithCode(1),
                "Error in script lscripts.tpk#4: lscripts.tpk#4:1: unexpected symbol near <eof>");
    EXPECT_EXIT(Scripts().Require(99), ::testing::ExitedWithCode(1),
                "Error: src/lsmngr \\([0-9]+\\): Error reading file: lscripts.tpk, no chunk 99");
    EXPECT_EXIT(Scripts().Require(-2), ::testing::ExitedWithCode(1), "Error reading file");
}

void RequireWithLittleAddressSpace(LuaScriptManager& scripts, int32_t n) {
    const rlimit limit = {rlim_t{1} << 30, rlim_t{1} << 30};
    setrlimit(RLIMIT_AS, &limit);
    scripts.Require(n);
}

// A record's chunk index is data: one far beyond the archive must end in the
// fatal report, not in room for flags up to it. (The address sanitizer
// reserves address space of its own, so the limit only holds without it.)
TEST_F(ScriptManagerTest, ChunkIndexFarBeyondTheArchiveIsReportedWithoutGrowing) {
#ifdef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "address space limits do not mix with the address sanitizer";
#endif
    EXPECT_EXIT(RequireWithLittleAddressSpace(Scripts(), INT32_MAX), ::testing::ExitedWithCode(1),
                "Error: src/lsmngr \\([0-9]+\\): Error reading file");
}

TEST_F(ScriptManagerTest, SavesTagCountAndOneBytePerFlag) {
    Chunks()[1] = "";
    Scripts().Require(1);
    const auto bytes = world_fakes::SaveToBytes(Scripts());
    ASSERT_EQ(bytes.size(), 8u + 32u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CHAR");
    EXPECT_EQ(bytes[7], 32);
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(bytes[8 + i], i == 1 ? 1 : 0) << i;
}

TEST_F(ScriptManagerTest, AfterLoadOnlyChunksRunInThisStateCountAsRun) {
    Chunks()[40] = "function Guard(self) self.think = function() return 1 end end";
    Scripts().Require(40);
    const auto saved = world_fakes::SaveToBytes(Scripts());

    auto other = StartGame();
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other->Scripts(), saved));
    EXPECT_EQ(other->Scripts()->count(), 64);
    EXPECT_FALSE(other->Scripts()->HasRun(40));
    other->Scripts()->Require(40);
    lua_getglobal(other->ScriptState(), "Guard");
    EXPECT_TRUE(lua_isfunction(other->ScriptState(), -1));
    lua_pop(other->ScriptState(), 1);
    other.reset();

    // Loaded into the state that ran them, the flags stand.
    ASSERT_TRUE(world_fakes::LoadFromBytes(Scripts(), saved));
    EXPECT_TRUE(Scripts().HasRun(40));
    EXPECT_EQ(world_fakes::SaveToBytes(Scripts()), saved);
}

// A chunk that ran for an object long gone (a missile's class, say) is not
// run again by the load, yet the loaded game saves it as run: saved, loaded
// and saved again, the game gives the same bytes.
TEST_F(ScriptManagerTest, ChunksRunBeforeTheSaveAreSavedAgainAsRun) {
    Chunks()[26] = "function Arrow(self) end";
    Chunks()[40] = "function Guard(self) end";
    Scripts().Require(26);
    const auto saved = world_fakes::SaveToBytes(Scripts());

    auto other = StartGame();
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other->Scripts(), saved));
    EXPECT_FALSE(other->Scripts()->HasRun(26));
    EXPECT_EQ(world_fakes::SaveToBytes(*other->Scripts()), saved);
    // What this state runs after the load joins what ran before it.
    other->Scripts()->Require(40);
    const auto again = world_fakes::SaveToBytes(*other->Scripts());
    ASSERT_EQ(again.size(), 8u + 64u);
    EXPECT_EQ(again[8 + 26], 1);
    EXPECT_EQ(again[8 + 40], 1);
    EXPECT_EQ(again[8 + 39], 0);
    // A second load forgets what the first one read.
    const auto only_guard = [&] {
        auto third = StartGame();
        third->Scripts()->Require(40);
        return world_fakes::SaveToBytes(*third->Scripts());
    }();
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other->Scripts(), only_guard));
    EXPECT_EQ(world_fakes::SaveToBytes(*other->Scripts())[8 + 26], 0);
}

TEST_F(ScriptManagerTest, LoadTrustsNoCountBeyondTheStream) {
    std::vector<uint8_t> forged = {'C', 'H', 'A', 'R', 0x7F, 0xFF, 0xFF, 0xFF, 1, 0, 1};
    EXPECT_FALSE(world_fakes::LoadFromBytes(Scripts(), forged));
    std::vector<uint8_t> wrong_tag = {'G', 'A', 'M', 'E', 0, 0, 0, 0};
    EXPECT_FALSE(world_fakes::LoadFromBytes(Scripts(), wrong_tag));
}

}  // namespace
