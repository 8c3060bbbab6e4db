// Switching maps from scripts.
#include <gtest/gtest.h>

#include <string>

#include "script_world.h"
#include "map/worldmap.h"

namespace {

using MapFunctionsTest = script_world::ScriptWorldTest;

TEST_F(MapFunctionsTest, SetMapMakesTheMapCurrent) {
    Run("SetMap('CAVE')");
    EXPECT_EQ(game_->Map()->map_id(), Cave());
    EXPECT_EQ(game_->Map()->width(), script_world::kCaveSize);
    Run("SetMap('CAVE') SetMap('TOWN')");
    EXPECT_EQ(game_->Map()->map_id(), Town());
}

TEST_F(MapFunctionsTest, AMapThatDoesNotExistIsAScriptError) {
    EXPECT_NE(RunFailing("SetMap('MOON')").find("bad argument #1 to 'SetMap' (no such map)"), std::string::npos);
    EXPECT_NE(RunFailing("SetMap()").find("(string expected, got no value)"), std::string::npos);
    EXPECT_EQ(game_->Map()->map_id(), Town()) << "the current map stays";
}

}  // namespace
