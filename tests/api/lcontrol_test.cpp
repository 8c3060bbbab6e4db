// Control, effects and fringes from scripts: a scene taken from the player
// and given back (the screen frozen once, the view following, the skip),
// effects started on a map with their lifetimes and lights, fringe sprites
// held and given back, and every bad argument with its message.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "host/host.h"
#include "host/screenseam.h"
#include "items/object.h"
#include "map/fx.h"
#include "map/worldmap.h"
#include "script_world.h"
#include "widgets/dialog.h"
#include "world/scenaric.h"
#include "world/sprmngr.h"

namespace {

// The in-game screen as the control functions see it: a dialog that can be
// frozen, and a view that records where it was centred.
class RecordingScreen : public Dialog, public GameScreen {
public:
    void MarkMapViewDirty() override {}
    // Each centring is appended in call order, so the last entry is where the view was most
    // recently centred; the two flags are ignored.
    void CenterMapView(int32_t x, int32_t y, bool, bool) override { centred.push_back({x, y}); }
    // Reports no known centre by returning false and never writes the outputs.
    bool MapViewCentre(int32_t*, int32_t*) override { return false; }
    void UpdateScreen() override {}
    void ScrollMapViewAtEdges() override {}
    void SaveMapView(SaveStream&) override {}
    void LoadMapView(LoadStream&) override {}
    std::vector<std::pair<int32_t, int32_t>> centred;
};

// Each test starts with a hero at (3, 4), a torch object, and this recording screen installed as
// the host's screen.
class ControlFunctionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // Three sprites in each archive make indices 0 to 2 valid, which is why sprite 3 and
        // fringe 3 are refused in the bad-argument cases.
        WriteSprites("misc.tpk", 3);
        WriteSprites("fringes.tpk", 3);
        // The cast picks the GameScreen base of the recording screen, which also derives from
        // Dialog.
        screen_host_.emplace(HostWith(&Host::screen, static_cast<GameScreen*>(&screen_)));
        hero_ = NewCharacter(0);
        hero_->BeamTo(3, 4);
        SetGlobal("hero", hero_);
        torch_ = NewObject(1);
        SetGlobal("torch", torch_);
    }
    void TearDown() override {
        // A scene a test left open is ended while the recording screen is still the host's screen,
        // and only then is that host dropped.
        SetPlayerControl();
        screen_host_.reset();
        ScriptWorldTest::TearDown();
    }
    // The newest effect of the game.
    const Effect* LastEffect() const {
        const auto& effects = game_->Items()->Effects();
        // Count() - 1 is taken only when the count is nonzero; with no effects the result is null.
        return effects.Count() ? effects.At(effects.Count() - 1) : nullptr;
    }

    RecordingScreen screen_;
    std::optional<HostScope> screen_host_;
    Character* hero_ = nullptr;
    Object* torch_ = nullptr;
};

TEST_F(ControlFunctionsTest, ASceneFreezesTheScreenOnceFollowsAndEndsWithPlayerControl) {
    // One request freezes the screen, sets the followed entity, and leaves a scene pending; a
    // single tick then centres the view on the hero's square (3, 4).
    Run("ScenaricControl(hero)");
    EXPECT_TRUE(IsScenaricControlPending());
    EXPECT_EQ(screen_.FrozenCount(), 1);
    EXPECT_EQ(game_->followed(), hero_);
    game_->Tick();
    ASSERT_FALSE(screen_.centred.empty());
    EXPECT_EQ(screen_.centred.back(), std::make_pair(3, 4)) << "the view follows at every tick";

    // A second request in the same scene only changes whom the view follows.
    Run("ScenaricControl(torch)");
    EXPECT_EQ(screen_.FrozenCount(), 1);
    EXPECT_EQ(game_->followed(), torch_);

    // Escape and command 21 skip the scene; PlayerControl gives it back.
    EnterScenaricControl();
    // Entering the skip turns fast-forwarding on while the scene is still pending.
    EXPECT_TRUE(IsFastForwarding());
    // Giving control back undoes every part at once: nothing pending, no fast-forward, the freeze
    // count back to 0, and nobody followed.
    Run("PlayerControl()");
    EXPECT_FALSE(IsScenaricControlPending());
    EXPECT_FALSE(IsFastForwarding());
    EXPECT_EQ(screen_.FrozenCount(), 0);
    EXPECT_EQ(game_->followed(), nullptr);
    // A PlayerControl with no scene open is accepted; the first ScenaricControl, with no argument,
    // freezes once, and the nil one neither freezes again nor names anyone to follow.
    Run("PlayerControl() ScenaricControl() ScenaricControl(nil)");
    EXPECT_EQ(screen_.FrozenCount(), 1);
    EXPECT_EQ(game_->followed(), nullptr);
}

// A followed character that leaves the world stops the following, and the
// view is not moved by what is left of it.
TEST_F(ControlFunctionsTest, FollowingEndsWithTheFollowed) {
    Run("ScenaricControl(hero)");
    Items().Delete(hero_);
    // Only centrings made by the tick after the deletion are checked.
    screen_.centred.clear();
    game_->Tick();
    EXPECT_EQ(game_->followed(), nullptr);
    EXPECT_TRUE(screen_.centred.empty());
}

TEST_F(ControlFunctionsTest, EffectsStartWithTheirLifetimesAndLights) {
    // Expected state of the newest effect after each call; a missing or nil lifetime argument
    // gives -1, and with no light the colour is 0xFFFFFFFF with radius index and flicker 0;
    // channels 255, 128, 0 pack to 0xFF8000 and 1, 2, 3 to 0x010203.
    const struct {
        const char* call;
        uint32_t map;
        int32_t x, y, word, sprite, lifetime;
        bool lit;
        uint32_t colour;
        int32_t radius_index;
        uint32_t flicker;
    } cases[] = {
        {"PlayEffect(nil, 4, 5, 7, 1)", Town(), 4, 5, 7, 1, -1, false, 0xFFFFFFFF, 0, 0},
        {"PlayEffect('TOWN', 4, 5, 0, 1, 0, 100)", Town(), 4, 5, 0, 1, 20, false, 0xFFFFFFFF, 0, 0},
        {"PlayEffect(nil, 6, 2, 0, 2, 0, nil, 255, 128, 0, 2)", Town(), 6, 2, 0, 2, -1, true, 0xFF8000, 2, 0},
        {"PlayEffect(nil, 6, 2, 0, 2, 1, 12, 1, 2, 3, 4, 9)", Town(), 6, 2, 0, 2, 2, true, 0x010203, 4, 9},
        {"PlayEffect('CAVE', 1, 2, 0, 0)", Cave(), 1, 2, 0, 0, -1, false, 0xFFFFFFFF, 0, 0},
    };
    for (const auto& c : cases) {
        const int32_t before = Items().Effects().Count();
        Run(c.call);
        // This is an ASSERT so that LastEffect() is never dereferenced when the call made nothing.
        ASSERT_EQ(Items().Effects().Count(), before + 1) << c.call;
        const Effect& effect = *LastEffect();
        // Map and square are compared as one value; a nil map means the current map, the town.
        EXPECT_EQ(Spot(effect.position().map, effect.position().x, effect.position().y), Spot(c.map, c.x, c.y))
            << c.call;
        EXPECT_EQ(effect.word(), c.word) << c.call;
        EXPECT_EQ(effect.sprite(), c.sprite) << c.call;
        EXPECT_EQ(effect.lifetime(), c.lifetime) << c.call;
        // Every case expects the same alpha, whatever the arguments.
        EXPECT_EQ(effect.alpha(), 255 << 16) << c.call;
        EXPECT_EQ(effect.light().IsOn(), c.lit) << c.call;
        EXPECT_EQ(effect.light().colour(), c.colour) << c.call;
        EXPECT_EQ(effect.light().radius_index(), c.radius_index) << c.call;
        EXPECT_EQ(effect.light().flicker(), c.flicker) << c.call;
    }
}

// A script gives back only the fringe references it took.
TEST_F(ControlFunctionsTest, FringesAreHeldAndGivenBack) {
    Run("FetchFringe(1) FetchFringe(1)");
    // Two fetches by the script give two references.
    EXPECT_EQ(FringeSprites().GetRefCount(1), 2);
    // The third release of 1 and the release of 2, which the script never fetched, leave both
    // counts at 0.
    Run("ReleaseFringe(1) ReleaseFringe(1) ReleaseFringe(1) ReleaseFringe(2)");
    EXPECT_EQ(FringeSprites().GetRefCount(1), 0);
    // This reference belongs to the engine, not to the script.
    FringeSprites().AddRef(2);
    Run("ReleaseFringe(2)");
    EXPECT_EQ(FringeSprites().GetRefCount(2), 1) << "the engine's own reference stays";
    // The engine's reference is dropped so the test ends holding none.
    FringeSprites().Release(2);
}

// The limits show through the cases: x 24 is off the town and x 6 off the cave, a channel of 256
// and a radius index of 5 are refused, while earlier cases accepted 255 and 4.
TEST_F(ControlFunctionsTest, BadArgumentsAreRefusedWithTheirMessages) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"ScenaricControl(5)", "bad argument #1 to 'ScenaricControl' (character or object expected, got number)"},
        {"ScenaricControl({})", "bad argument #1 to 'ScenaricControl' (character or object expected, got table)"},
        {"PlayEffect('NOPE', 1, 1, 0, 0)", "bad argument #1 to 'PlayEffect' (no such map)"},
        {"PlayEffect(nil, 24, 1, 0, 0)", "bad argument #2 to 'PlayEffect' (square off the map)"},
        {"PlayEffect('CAVE', 6, 0, 0, 0)", "bad argument #2 to 'PlayEffect' (square off the map)"},
        {"PlayEffect(nil, 1, 1, 0, 3)", "bad argument #5 to 'PlayEffect' (no such sprite)"},
        {"PlayEffect(nil, 1, 1, 0, 0, -1)", "bad argument #6 to 'PlayEffect' (not a sequence)"},
        {"PlayEffect(nil, 1, 1, 0)", "bad argument #5 to 'PlayEffect' (number expected, got no value)"},
        {"PlayEffect(nil, 1, 1, 0, 0, 0, 0, 256, 0, 0, 0)", "bad argument #8 to 'PlayEffect' (not a colour channel)"},
        {"PlayEffect(nil, 1, 1, 0, 0, 0, 0, 1, 1, 1)", "bad argument #11 to 'PlayEffect' (number expected, got no value)"},
        {"PlayEffect(nil, 1, 1, 0, 0, 0, 0, 1, 1, 1, 5)", "bad argument #11 to 'PlayEffect' (not a light radius)"},
        {"PlayEffect(nil, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, -1)", "bad argument #12 to 'PlayEffect' (not a flicker)"},
        {"FetchFringe(3)", "bad argument #1 to 'FetchFringe' (no such fringe)"},
        {"FetchFringe('a')", "bad argument #1 to 'FetchFringe' (number expected, got string)"},
        {"ReleaseFringe()", "bad argument #1 to 'ReleaseFringe' (number expected, got no value)"},
    };
    for (const auto& c : cases)
        EXPECT_NE(RunFailing(c.call).find(c.message), std::string::npos) << c.call << " gave " << RunFailing(c.call);
    // Refused ScenaricControl calls neither freeze the screen nor open a scene.
    EXPECT_EQ(Items().Effects().Count(), 0) << "a refused call starts no effect";
    EXPECT_EQ(screen_.FrozenCount(), 0);
    EXPECT_FALSE(IsScenaricControlPending());
}

// Everything here needs the running game.
TEST(ControlFunctionsWithoutAGame, RaiseAScriptErrorNamingTheFunction) {
    // A bare Lua state with only the base library and the registered extensions, so no game is
    // reachable from these calls.
    lua_State* L = luaL_newstate();
    luaL_requiref(L, "_G", luaopen_base, 1);
    lua_pop(L, 1);
    RegisterLuaExtensions(L);
    for (const char* call : {"ScenaricControl()", "PlayerControl()", "PlayEffect(nil, 1, 1, 0, 0)", "FetchFringe(0)",
                             "PlayBattleSound(0)", "GetDay()", "GetWind()"}) {
        // This is an ASSERT because a call that succeeded leaves no error message at the top of
        // the stack to read.
        ASSERT_NE(luaL_dostring(L, call), LUA_OK) << call;
        const std::string message = lua_tostring(L, -1);
        EXPECT_NE(message.find("no game is running"), std::string::npos) << call << ": " << message;
        // Popping each message keeps the stack balanced between calls.
        lua_pop(L, 1);
    }
    lua_close(L);
}

}  // namespace
