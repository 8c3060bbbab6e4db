// Switching maps, and changing tiles and placed lights, from scripts.
#include <gtest/gtest.h>

#include <string>

#include "map/isotile.h"
#include "map/worldmap.h"
#include "script_world.h"

namespace {

using MapFunctionsTest = script_world::ScriptWorldTest;

// SetMap loads the map named by its code; the width check shows the cave's own size was read, and
// a switch back to TOWN makes the town current again.
TEST_F(MapFunctionsTest, SetMapMakesTheMapCurrent) {
    Run("SetMap('CAVE')");
    EXPECT_EQ(game_->Map()->map_id(), Cave());
    EXPECT_EQ(game_->Map()->width(), script_world::kCaveSize);
    Run("SetMap('CAVE') SetMap('TOWN')");
    EXPECT_EQ(game_->Map()->map_id(), Town());
}

TEST_F(MapFunctionsTest, AMapThatDoesNotExistIsAScriptError) {
    // An unknown code and a missing argument both fail, and a failed SetMap leaves the town
    // current.
    EXPECT_NE(RunFailing("SetMap('MOON')").find("bad argument #1 to 'SetMap' (no such map)"), std::string::npos);
    EXPECT_NE(RunFailing("SetMap()").find("(string expected, got no value)"), std::string::npos);
    EXPECT_EQ(game_->Map()->map_id(), Town()) << "the current map stays";
}

}  // namespace

// A map of its own with a light placed on (2, 3), switched off, and a fringe
// archive, for the tile and light functions.
class TileFunctionsTest : public MapFunctionsTest {
protected:
    void SetUp() override {
        MapFunctionsTest::SetUp();
        WriteSprites("fringes.tpk", 4);
        // The yard is 6 by 6, with an entry point on (1, 1) and a switched-off light on (2, 3).
        MapFile yard = MakeBlankMap(6, 6);
        harness::AddPlacement(&yard, 1, 1, kPlaceEntryPoint);
        harness::AddPlacement(&yard, 2, 3, kPlaceLight, 0x00FFC060, EncodeLightId(0, 1, 0));
        // maps.tpk is written again whole, with TOWN beside YARD, so SetMap('YARD') below loads
        // the yard from it and the town still loads. The assert confirms the one light came
        // through.
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk",
                                     harness::MapsArchive({{"TOWN", script_world::TownMap()}, {"YARD", yard}})));
        Run("SetMap('YARD')");
        ASSERT_EQ(game_->Map()->placed_lights().size(), 1u);
    }
    // The yard's only placed light, read through the live map on each call.
    const LightSource& Lamp() { return game_->Map()->placed_lights()[0].light; }
};

TEST_F(TileFunctionsTest, ScriptsSetATilesFringeAndMovementFlags) {
    // 3 is the last of the four sprites in fringes.tpk; 4 is refused in a case below. The
    // movement-flag mask keeps 0x200 whole.
    Run("SetMapFringe(1, 2, 5, 3) SetTileBlockedFlags(1, 2, 0x200)");
    const IsoTile& cell = game_->Map()->Cell(1, 2);
    EXPECT_EQ(cell.fringe[5], 3);
    EXPECT_EQ(cell.flags & kTileMoveFlags, 0x200u);
    Run("SetTileBlockedFlags(1, 2, 0)");
    EXPECT_EQ(game_->Map()->Cell(1, 2).flags & kTileMoveFlags, 0u);
}

TEST_F(TileFunctionsTest, ALightPlacedOnATileIsFoundAndSwitched) {
    EXPECT_FALSE(Lamp().IsOn());
    // FindLightsource(1, 1) finds nothing and returns nil. Switching treats nil or 0 as off and
    // each other number tried (1, 7) as on.
    Run("lamp = FindLightsource(2, 3) assert(lamp) assert(FindLightsource(1, 1) == nil) SwitchLightsource(lamp, 1)");
    EXPECT_TRUE(Lamp().IsOn());
    Run("SwitchLightsource(lamp, nil)");
    EXPECT_FALSE(Lamp().IsOn());
    Run("SwitchLightsource(lamp, 7) SwitchLightsource(lamp, 0)");
    EXPECT_FALSE(Lamp().IsOn());
}

TEST_F(TileFunctionsTest, WhatIsNoTileLayerFringeOrLightIsAScriptError) {
    // The yard is 6 squares a side, so x 6 and y -1 are off it; neither a table nor nil is a light
    // handle.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"SetMapFringe(6, 0, 0, 1)", "square off the map"},
        {"SetMapFringe(0, 0, 8, 1)", "layer outside 0-7"},
        {"SetMapFringe(0, 0, 0, 4)", "no such fringe sprite"},
        {"SetTileBlockedFlags(0, -1, 4)", "square off the map"},
        {"SwitchLightsource({}, 1)", "handle expected"},
        {"SwitchLightsource(nil, 1)", "handle expected"},
    };
    for (const auto& c : cases) EXPECT_NE(RunFailing(c.script).find(c.error), std::string::npos) << c.script;
}
