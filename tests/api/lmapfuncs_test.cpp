// The current map from scripts: tiles and their flags, placed lights,
// locations, scopes and stop watches, with the script errors of squares off
// the map, layers and codes that name nothing, and handles kept too long.
#include <gtest/gtest.h>

#include <string>

#include "chars/char.h"
#include "game/game.h"
#include "map/dmi.h"
#include "map/los.h"
#include "map/tileflags.h"
#include "map/worldmap.h"
#include "script_world.h"
#include "world/calendar.h"
#include "world/swatch.h"

namespace {

using script_world::kLampX;
using script_world::kLampY;

// The shared script world with the town as current map; World is the live map, and Text reads a
// string global, giving "(none)" when it is neither string nor number.
class CurrentMapFunctionsTest : public script_world::ScriptWorldTest {
protected:
    WorldMap& World() const { return *game_->Map(); }
    std::string Text(const char* name) {
        lua_getglobal(L(), name);
        // lua_tostring returns null for values it cannot convert, such as nil or a table, hence
        // the fallback.
        const char* text = lua_tostring(L(), -1);
        std::string value = text ? text : "(none)";
        lua_pop(L(), 1);
        return value;
    }
};

TEST_F(CurrentMapFunctionsTest, TileFlagsSetByScriptsBlockStepsAndSight) {
    // The step and the sight line from (4, 5) to the neighbouring (5, 5) start open, so every
    // change below comes from the scripts.
    ASSERT_FALSE(IsStepBlocked(World(), 4, 5, 5, 5));
    ASSERT_FALSE(IsSightBlocked(World(), 4, 5, 5, 5));
    Run("SetTileBlockedFlags(5, 5, 4) SetTileOpaqueFlags(5, 5, 64)");
    EXPECT_TRUE(IsStepBlocked(World(), 4, 5, 5, 5));
    EXPECT_TRUE(IsSightBlocked(World(), 4, 5, 5, 5));
    // A flags word of 0 on the same square opens both the step and the sight line again.
    Run("SetTileBlockedFlags(5, 5, 0) SetTileOpaqueFlags(5, 5, 0)");
    EXPECT_FALSE(IsStepBlocked(World(), 4, 5, 5, 5));
    EXPECT_FALSE(IsSightBlocked(World(), 4, 5, 5, 5));

    // For the barrier and exit flags any non-zero number sets the bit, and both nil and 0 clear
    // it, as the next Run shows.
    Run("SetTileMissileBarrier(6, 6, 1) SetTileExit(7, 7, 1)");
    EXPECT_NE(World().TileFlags(6, 6) & kTileMissileBarrier, 0u);
    EXPECT_NE(World().TileFlags(7, 7) & kTileExit, 0u);
    Run("SetTileMissileBarrier(6, 6, nil) SetTileExit(7, 7, 0)");
    EXPECT_EQ(World().TileFlags(6, 6) & kTileMissileBarrier, 0u);
    EXPECT_EQ(World().TileFlags(7, 7) & kTileExit, 0u);
}

TEST_F(CurrentMapFunctionsTest, GroundAndFringesReadBack) {
    // Writing the cell directly shows the script functions read the live map; layer 0 was never
    // set and reads 0.
    World().Cell(3, 4).floor = 2;
    World().Cell(3, 4).fringe[5] = 9;
    Run("ground = GetMapGround(3, 4) fringe = GetMapFringe(3, 4, 5) empty = GetMapFringe(3, 4, 0)");
    EXPECT_EQ(Global("ground"), "2");
    EXPECT_EQ(Global("fringe"), "9");
    EXPECT_EQ(Global("empty"), "0");
    Run("SetMapFringe(3, 4, 5, 0)");
    EXPECT_EQ(World().Cell(3, 4).fringe[5], 0);
}

TEST_F(CurrentMapFunctionsTest, ALampReadAndChangedThroughItsHandle) {
    // The handle to the lamp's square is kept in a global. A square without a light on it yields
    // nil rather than an error.
    Run("lamp = FindLightsource(" + std::to_string(kLampX) + ", " + std::to_string(kLampY) +
        ")\n"
        "none = FindLightsource(1, 1)\n"
        "on = IsLightsourceOn(lamp)\n"
        "SetLightsourceColor(lamp, 255, 128, 0) SetLightsourceRadius(lamp, 3) SetLightsourceFlicker(lamp, 40)\n"
        "r, g, b = GetLightsourceRed(lamp), GetLightsourceGreen(lamp), GetLightsourceBlue(lamp)\n"
        "radius, flicker = GetLightsourceRadius(lamp), GetLightsourceFlicker(lamp)\n"
        "SwitchLightsource(lamp, nil) off = IsLightsourceOn(lamp)\n"
        "SwitchLightsource(lamp, 2) again = IsLightsourceOn(lamp)");
    EXPECT_EQ(Global("none"), "nil");
    EXPECT_EQ(Global("on"), "1");
    EXPECT_EQ(Global("r") + " " + Global("g") + " " + Global("b"), "255 128 0");
    EXPECT_EQ(Global("radius"), "3");
    EXPECT_EQ(Global("flicker"), "40");
    // nil switches the lamp off, and 2 switches it back on.
    EXPECT_EQ(Global("off"), "nil");
    EXPECT_EQ(Global("again"), "1");
    const LightSource* lamp = World().FindLightsource(kLampX, kLampY);
    ASSERT_NE(lamp, nullptr);
    // The colour packs red, green and blue into bytes from high to low: 255, 128 and 0 give
    // 0xFF8000.
    EXPECT_EQ(lamp->colour(), 0xFF8000u);
    EXPECT_EQ(lamp->radius_index(), 3);
}

TEST_F(CurrentMapFunctionsTest, ALightHandleKeptAcrossAChangeOfMapIsRefused) {
    Run("lamp = FindLightsource(" + std::to_string(kLampX) + ", " + std::to_string(kLampY) + ")");
    // Loading the cave replaces the current map, so a handle taken on the town no longer names a
    // live light.
    World().LoadMap(Cave(), false);
    EXPECT_NE(RunFailing("IsLightsourceOn(lamp)").find("handle is not live"), std::string::npos);
}

TEST_F(CurrentMapFunctionsTest, LocationsOfTheCurrentMap) {
    Character* at_well = NewCharacter(0);
    // Both characters stand on the well's coordinates, but only one is on the current map;
    // IsCharAtLocation checks the map as well as the square.
    at_well->SetMap(Town());
    at_well->SetSquare(script_world::kWellX, script_world::kWellY);
    Character* elsewhere = NewCharacter(1);
    elsewhere->SetMap(Cave());
    elsewhere->SetSquare(script_world::kWellX, script_world::kWellY);
    SetGlobal("here", at_well);
    SetGlobal("there", elsewhere);
    Run("x, y = GetLocationCenter('WELL') px, py = GetRandomPointInLocation('WELL')\n"
        "here_at = IsCharAtLocation(here, 'WELL') there_at = IsCharAtLocation(there, 'WELL')");
    EXPECT_EQ(Global("x") + " " + Global("y"), "8 8");
    EXPECT_EQ(Global("px") + " " + Global("py"), "8 8");
    EXPECT_EQ(Global("here_at"), "1");
    EXPECT_EQ(Global("there_at"), "nil") << "the same square on another map";
}

TEST_F(CurrentMapFunctionsTest, AScopeTellsItsWatcherUntilDestroyed) {
    // The class function gives each watcher an onenterscope hook that counts calls in the global
    // entered.
    Run("function Watcher(self) self.onenterscope = function(self, id, mover) entered = (entered or 0) + 1 end end");
    Character* watcher = NewCharacter(0);
    watcher->SetClass("Watcher");
    Character* walker = NewCharacter(1);
    SetGlobal("watcher", watcher);
    Run("CreateScope(watcher, 'WELL')");
    const auto walk_onto_the_well = [&] {
        // The scope table's move handler is called directly, as if the walker stepped from (1, 1)
        // onto the well square.
        World().scopes()->OnMove(walker, 1, 1, script_world::kWellX, script_world::kWellY);
    };
    walk_onto_the_well();
    EXPECT_EQ(Global("entered"), "1");
    // After DestroyScope, the same step must leave the count at 1.
    Run("DestroyScope(watcher, 'WELL')");
    walk_onto_the_well();
    EXPECT_EQ(Global("entered"), "1");
}

TEST_F(CurrentMapFunctionsTest, StopWatchesFallDueAndAreCancelledEitherWay) {
    // The onevent hook appends each fired watch's code to rung, so the string shows which watches
    // fired and in what order.
    Run("function Bell(self) self.onevent = function(self, id) rung = (rung or '') .. id end end");
    Character* bell = NewCharacter(0);
    Character* other = NewCharacter(1);
    for (Character* c : {bell, other}) {
        c->SetClass("Bell");
        // Each character gets the Bell class and is activated before any watch is set on it.
        c->CallOnActivate();
    }
    SetGlobal("bell", bell);
    SetGlobal("other", other);
    // Delays count from these elapsed rounds, so FireDue(now) reaches only the watch with delay 0.
    const uint32_t now = static_cast<uint32_t>(game_->GetCalendar()->GetElapsedRounds());
    Run("SetStopWatchIn(bell, 'now!', 0) SetStopWatchIn(bell, 'late', 50) SetStopWatchIn(other, 'late', 50)\n"
        "SetStopWatchIn(bell, 'gone', 10) SetStopWatchIn(other, 'gone', 10)");
    game_->Watches()->FireDue(now);
    EXPECT_EQ(Text("rung"), "now!") << "a delay of 0 is due at once";
    // With a character and a code, CancelStopWatch removes only that character's watch. With the
    // code alone it removes that code from every character, so both 'gone' watches go and other's
    // 'late' is the only one due by now + 100.
    Run("CancelStopWatch(bell, 'late') CancelStopWatch('gone') rung = ''");
    game_->Watches()->FireDue(now + 100);
    EXPECT_EQ(Text("rung"), "late") << "only the other's late watch is left";
}

TEST_F(CurrentMapFunctionsTest, BadSquaresLayersCodesAndOwnersAreScriptErrors) {
    Character* someone = NewCharacter(0);
    SetGlobal("someone", someone);
    // Coordinate 24 already falls off the town on either axis, as does -1. FindLightsource checks
    // the square before looking for a light. Fringe layers run 0 to 7, colours 0 to 255 and radius
    // indices 0 to 4.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"GetMapGround(-1, 0)", "square off the map"},
        {"GetMapGround(0, 24)", "square off the map"},
        {"SetTileBlockedFlags(24, 0, 4)", "square off the map"},
        {"FindLightsource(99, 99)", "square off the map"},
        {"GetMapFringe(1, 1, 8)", "layer outside 0-7"},
        {"SetMapFringe(1, 1, -1, 0)", "layer outside 0-7"},
        {"SetMapFringe(1, 1, 0, 40000)", "no such fringe sprite"},
        {"GetLocationCenter('NONE')", "no such location on the current map"},
        {"IsCharAtLocation(someone, 'NONE')", "no such location on the current map"},
        {"SetStopWatchIn({}, 'ding', 1)", "character expected"},
        {"SetStopWatchIn(someone, nil, 1)", "string expected"},
        {"CancelStopWatch()", "character or stop watch code expected"},
        {"CancelStopWatch(someone)", "string expected"},
        {"IsLightsourceOn(nil)", "handle expected"},
        {"SetLightsourceColor(FindLightsource(4, 5), 256, 0, 0)", "colour outside 0-255"},
        {"SetLightsourceRadius(FindLightsource(4, 5), 5)", "radius index outside 0-4"},
        {"CreateScope(5, 'WELL')", "character expected"},
        {"CreateScope(someone, 'NONE')", "no such location on the current map"},
    };
    // Each call must fail, and its message must contain the expected part.
    for (const auto& c : cases) EXPECT_NE(RunFailing(c.call).find(c.message), std::string::npos) << c.call;
}

}  // namespace

namespace {

// A lever standing on (6, 7) of the town, pictured by fringe layer 5.
class FixtureFunctionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // Four fringe sprites and one fixture record with its own-square footprint are written,
        // then the lever is made from record 0 on the town's (6, 7) with layer 5.
        WriteSprites("fringes.tpk", 4);
        WriteDmis({DmiRecord{kFootprintOwnSquare, {-1, ""}}});
        lever_ = NewDmi(0, Town(), 6, 7, 5);
        SetGlobal("lever", lever_);
    }
    Dmi* lever_ = nullptr;
};

TEST_F(FixtureFunctionsTest, AFixturesSquareFringeAndEnabledFlag) {
    // The fixture reads its own layer of its own square, so this direct write to fringe[5] is what
    // GetFringe first returns.
    game_->Map()->Cell(6, 7).fringe[5] = 2;
    // SetFringe writes back into that same cell, and Disable followed by Enable leaves the fixture
    // active.
    Run("x, y = GetDMIX(lever), GetDMIY(lever) before = GetFringe(lever) SetFringe(lever, 3) after = GetFringe(lever)\n"
        "DisableDMI(lever) off = IsDMIEnabled(lever) EnableDMI(lever) on = IsDMIEnabled(lever)");
    EXPECT_EQ(Global("x") + " " + Global("y"), "6 7");
    EXPECT_EQ(Global("before"), "2");
    EXPECT_EQ(Global("after"), "3");
    EXPECT_EQ(game_->Map()->Cell(6, 7).fringe[5], 3);
    EXPECT_EQ(Global("off"), "nil");
    EXPECT_EQ(Global("on"), "1");
    EXPECT_TRUE(lever_->active());
}

TEST_F(FixtureFunctionsTest, TileFlagsSetThroughAFixtureGoToItsSquare) {
    // Passing the fixture in place of x and y makes the flag functions act on its square (6, 7).
    Run("SetTileBlockedFlags(lever, 4) SetTileMissileBarrier(lever, 1)");
    EXPECT_EQ(game_->Map()->TileFlags(6, 7) & kTileBlocked, kTileBlocked);
    EXPECT_NE(game_->Map()->TileFlags(6, 7) & kTileMissileBarrier, 0u);
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"SetFringe(lever, 40000)", "no such fringe sprite"},
        {"GetDMIX(5)", "map fixture expected"},
        {"SetTileExit({}, 1)", "map fixture expected"},
    };
    for (const auto& c : cases) EXPECT_NE(RunFailing(c.call).find(c.message), std::string::npos) << c.call;
    // Once the cave is current, the town's fixture can no longer be read through GetFringe.
    game_->Map()->LoadMap(Cave(), false);
    EXPECT_NE(RunFailing("GetFringe(lever)").find("map fixture not on the current map"), std::string::npos);
}

}  // namespace
