// Missiles from scripts, on the demonstration's own records and scripts: the
// angles, the sine and cosine, the getters and setters against the engine's
// missile, both forms of SpawnMissile with their ranges, bad arguments and a
// missile whose flight has ended; then the demonstration's missiles as they
// fly: the fire bolt spell's bolt burning a wolf, the fireball, the
// will-o'-wisp drifting through everything and the homing orb chasing a
// wolf that moves.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/combat.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/missile.h"
#include "harness/sourcefile.h"
#include "host/host.h"
#include "items/spell.h"
#include "map/dmi.h"
#include "map/fx.h"
#include "map/tileflags.h"
#include "map/worldmap.h"
#include "script_world.h"
#include "support/isometric.h"

namespace {

// The demonstration's records.
enum DemoMissile : int32_t { kArrow, kDagger, kFireBolt, kWillOWisp, kHomingOrb };
// Record positions in the demonstration's spell database. The missile enum above gives kFireBolt
// 2, kWillOWisp 3 and kHomingOrb 4, the numbers scripts pass to SpawnMissile.
enum DemoSpell : int32_t { kLightSpell, kFireBoltSpell, kFireballSpell };
// Character record numbers in the demonstration's data, passed to NewCharacter.
enum DemoCharacter : int32_t { kMage = 2, kWolf = 5 };
// The fixture record whose onuse hook sends out the wisp and the orb.
constexpr int32_t kShrine = 2;
// Sprite counts written to misc.tpk and objs.tpk before the record converter runs.
constexpr int32_t kMiscSprites = 27;
constexpr int32_t kObjectIcons = 40;  // the spells' icons among them
// Index passed to resistance(); the bolt's expected damage is scaled by it.
constexpr int32_t kFireResistance = 1;
// The fire bolt's damage before resistance: with a resistance of 25 a wolf would lose 8 * 75 / 100
// = 6 points.
constexpr int32_t kBoltDamage = 8;

// What a missile's angle is set to, beyond what whole script angles reach.
int SetPixelAngleForTest(lua_State* L) {
    // The raw fixed angle is stored as given, 65536 to a script unit, so fractions of a unit can
    // be set; no values go back to the script.
    ArgMissile(L, 1)->SetAngle(static_cast<fixed>(luaL_checkinteger(L, 2)));
    return 0;
}

std::vector<std::string>& ScriptErrors() {
    // A function-local static, so the plain host callback can reach it; it lives across tests,
    // which is why SetUp clears it.
    static std::vector<std::string> errors;
    return errors;
}
// Installed as the host's show_script_error hook; the tests that expect no script error compare
// the collected list with an empty one.
void RecordScriptError(const std::string& message) { ScriptErrors().push_back(message); }

class MissileFunctionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        ScriptErrors().clear();
        // The hook goes in after the base SetUp, and TearDown resets it before the base TearDown
        // runs.
        errors_host_.emplace(HostWith(&Host::show_script_error, RecordScriptError));
        WriteSprites("misc.tpk", kMiscSprites);
        WriteSprites("objs.tpk", kObjectIcons);
        // Runs the record converter on the source tree's data/records and writes its databases
        // into directory_. 2>&1 folds its error output into the log, and a non-zero exit status
        // fails SetUp.
        const std::string command = std::string(TAMREL_RECORDCONV_BINARY) + " " + TAMREL_SOURCE_DIR +
                                    "/data/records " + directory_ + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The converter's outputs are listed in written_ beside the fixture's own files.
        for (const char* base : {"objs", "chars", "spells", "dmis"})
            for (const char* suffix : {".idx", ".dat", "a.dat"}) written_.push_back(std::string(base) + suffix);
        for (const char* name : {"potions.idx", "potions.dat", "misls.idx", "misls.dat"}) written_.push_back(name);
        // The demonstration's script files go into the fake chunk table under these indices; an
        // empty chunk means the file could not be read.
        const std::pair<int, const char*> chunks[] = {
            {20, "chars.lua"}, {21, "objs.lua"}, {22, "dmis.lua"}, {23, "magic.lua"}, {26, "misls.lua"}};
        for (const auto& [chunk, file] : chunks) {
            world_fakes::Chunks()[chunk] = SourceFile(std::string("data/scripts/") + file);
            ASSERT_FALSE(world_fakes::Chunks()[chunk].empty()) << file;
        }
        // The shared chunks that the heroes' class uses run first, as in a new game.
        for (const char* shared : {"data/scripts/task.lua", "data/scripts/scenes.lua"}) {
            std::string error;
            ASSERT_TRUE(RunScriptText(L(), SourceFile(shared), shared, &error)) << error;
        }
        // Builds the spell and potion objects from the converted records, which the casts through
        // Items().Spells() below use.
        game_->MakeSpellsAndPotions();
        lua_register(L(), "SetPixelAngleForTest", SetPixelAngleForTest);
    }

    void TearDown() override {
        errors_host_.reset();
        ScriptWorldTest::TearDown();
    }

    // Makes a character from a record, places it with BeamTo and binds it to the named script
    // global.
    Character* Put(int32_t record, int32_t x, int32_t y, const char* global) {
        Character* character = NewCharacter(record);
        character->BeamTo(x, y);
        SetGlobal(global, character);
        return character;
    }

    // The result of script text that leaves it in `result`, as text.
    std::string Result(const std::string& text) {
        // luaL_tolstring pushes a converted copy, which is copied into the std::string before
        // lua_settop(0) empties the stack; a nil result reads "nil".
        Run(text);
        lua_getglobal(L(), "result");
        std::string value = lua_isnil(L(), -1) ? "nil" : luaL_tolstring(L(), -1, nullptr);
        lua_settop(L(), 0);
        return value;
    }

    // The missile a global holds, or null.
    Missile* MissileGlobal(const char* name) {
        lua_getglobal(L(), name);
        // Anything other than a bound missile, such as nil or a character, gives null through the
        // dynamic_cast.
        auto* missile = dynamic_cast<Missile*>(BoundObject(L(), -1));
        lua_pop(L(), 1);
        return missile;
    }

    // Game updates until no missile flies; how many it took (0: still flying
    // after `limit`).
    int32_t UpdatesUntilLanded(int32_t limit = 300) {
        // Counting starts at 1, so a flight that ends in the first Tick returns 1, and 0 means
        // missiles still fly after `limit` updates.
        for (int32_t update = 1; update <= limit; ++update) {
            Items().Tick();
            if (Items().Missiles().Count() == 0) return update;
        }
        return 0;
    }

    int32_t EffectsOn(int32_t x, int32_t y) const {
        int32_t count = 0;
        const auto& effects = Items().Effects();
        // Null entries are skipped, and only effects standing exactly on (x, y) count.
        for (int32_t i = 0; i < effects.Count(); ++i)
            if (const Effect* e = effects.At(i); e && e->position().x == x && e->position().y == y) ++count;
        return count;
    }

    std::optional<HostScope> errors_host_;

    bool Told(const std::string& text) const {
        // An exact match against each collected message.
        for (const std::string& message : Messages())
            if (message == text) return true;
        return false;
    }
};

struct ResultCase {
    const char* name;
    const char* script;
    const char* result;
};

// Each case runs against the same fire bolt m, made in the test body.
class MissileResultTest : public MissileFunctionsTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(MissileResultTest, AnswersWhatTheCaseSays) {
    Put(kWolf, 6, 4, "wolf");
    // A fire bolt (kind 2) from (2, 4) to the wolf's square (6, 4), with no owner.
    Run("m = SpawnMissile(2, 2, 4, 6, 4, nil)");
    EXPECT_EQ(Result(GetParam().script), GetParam().result);
}

// A turn is 256 script units, and sine and cosine are in 16.16 fixed point, so 64 is a quarter
// turn with sine 65536 (1.0). Raw angles round to the nearest unit: 49152 is 0.75 and gives 1;
// 16744448 is 255.5 and rounds to 256, which wraps to 0; 32767 is just under 0.5 and gives 0. 64
// units read back raw as 64 * 65536 = 4194304.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissileResultTest,
    ::testing::Values(
        ResultCase{"quarter_turn_sine_and_cosine", "local s, c = GetMissileSinCos(64) result = s .. ' ' .. c", "65536 0"},
        ResultCase{"no_turn_sine_and_cosine", "local s, c = GetMissileSinCos(0) result = s .. ' ' .. c", "0 65536"},
        ResultCase{"half_turn_sine_and_cosine", "local s, c = GetMissileSinCos(128) result = s .. ' ' .. c", "0 -65536"},
        ResultCase{"three_quarters_round_up", "SetPixelAngleForTest(m, 49152) result = GetMissileAngle(m)", "1"},
        ResultCase{"a_half_short_of_a_turn_wraps", "SetPixelAngleForTest(m, 16744448) result = GetMissileAngle(m)",
                   "0"},
        ResultCase{"just_under_a_half_rounds_down", "SetPixelAngleForTest(m, 32767) result = GetMissileAngle(m)", "0"},
        ResultCase{"pixel_angle_is_the_angle_times_65536", "SetMissileAngle(m, 64) result = GetMissilePixelAngle(m)",
                   "4194304"},
        ResultCase{"script_angle_reads_back", "SetMissileAngle(m, 200) result = GetMissileAngle(m)", "200"},
        // Four squares along x: 96 pixels right and 48 down the screen.
        ResultCase{"spawned_aimed_along_its_row", "result = GetMissileAngle(m)", "237"},
        ResultCase{"no_owner_is_nil", "result = GetMissileOwner(m)", "nil"},
        ResultCase{"its_record", "result = GetMissileID(m)", "2"},
        // The wolf knows no enemies.
        ResultCase{"no_candidate_is_one_nil",
                   "result = select('#', GetNearestEnemy(wolf)) .. ' ' .. tostring(GetNearestEnemy(0, 0, wolf))",
                   "1 nil"}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

struct RangeCase {
    const char* name;
    const char* spawn;
    int32_t short_range, max_range;
};

class SpawnRangeTest : public MissileFunctionsTest, public ::testing::WithParamInterface<RangeCase> {};

// One square beyond the target, and one more; the 5/7 distance from (0, 0)
// to (3, 4) is 5.
TEST_P(SpawnRangeTest, RangesAreTheDistanceAndOneAndTwo) {
    Put(kWolf, 3, 4, "wolf");
    Put(kMage, 0, 0, "mage");
    // Both (3, 4) targets are 5 away, which gives ranges 6 and 7. The missile's own square is 0
    // away, giving 1 and 2, and (7, 0) is 7 away, giving 8 and 9.
    Run(std::string("m = ") + GetParam().spawn);
    const Missile* missile = MissileGlobal("m");
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->short_range(), GetParam().short_range);
    EXPECT_EQ(missile->max_range(), GetParam().max_range);
    // In every case the start is the spawn square (0, 0), whatever the target.
    EXPECT_EQ(missile->start_x(), 0);
    EXPECT_EQ(missile->start_y(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnRangeTest,
    ::testing::Values(RangeCase{"at_a_square", "SpawnMissile(3, 0, 0, 3, 4, nil)", 6, 7},
                      RangeCase{"at_a_character", "SpawnMissile(3, 0, 0, wolf, mage)", 6, 7},
                      RangeCase{"at_its_own_square", "SpawnMissile(3, 0, 0, 0, 0)", 1, 2},
                      RangeCase{"straight_along_a_row", "SpawnMissile(3, 0, 0, 7, 0)", 8, 9}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(MissileFunctionsTest, TheGettersReadTheEngineMissile) {
    Character* mage = Put(kMage, 2, 12, "mage");
    Put(kWolf, 8, 12, "wolf");
    // A fire bolt fired at the wolf with the mage as owner; GetMissileOwner must hand back the
    // same object the mage global holds.
    Run("m = SpawnMissile(2, 2, 12, wolf, mage)");
    Missile* missile = MissileGlobal("m");
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->shooter(), mage);
    EXPECT_EQ(Result("result = (GetMissileOwner(m) == mage) and 'mage' or 'other'"), "mage");
    // One standard course step runs first, so the getters are checked on a missile that has moved;
    // the non-zero pixel_x check below confirms it.
    ASSERT_EQ(missile->RunStandardCourse(), 1);
    const struct {
        const char* getter;
        int32_t value;
    } getters[] = {
        {"GetMissileX", missile->position().x},    {"GetMissileY", missile->position().y},
        {"GetMissilePixelX", missile->pixel_x()},  {"GetMissilePixelY", missile->pixel_y()},
        {"GetMissileSpeed", missile->speed()},     {"GetMissileHeight", missile->height()},
        {"GetMissilePixelAngle", missile->angle()}, {"GetMissileID", kFireBolt},
    };
    // Each getter's script value must equal the engine field, compared as text.
    for (const auto& g : getters)
        EXPECT_EQ(Result(std::string("result = ") + g.getter + "(m)"), std::to_string(g.value)) << g.getter;
    EXPECT_NE(missile->pixel_x(), 0);
}

TEST_F(MissileFunctionsTest, TheSettersChangeTheEngineMissile) {
    Put(kWolf, 8, 12, "wolf");
    // Kind 4 is the homing orb, fired here with no owner; it carries an onturn hook.
    Run("m = SpawnMissile(4, 2, 12, wolf, nil)");
    Missile* missile = MissileGlobal("m");
    ASSERT_NE(missile, nullptr);

    Run("SetMissilePosition(m, 5, 7)");
    int32_t px = 0, py = 0;
    // The expected pixels come from the same MapToScreen conversion at the town's size.
    MapToScreen(5, 7, script_world::kTownSize, &px, &py);
    EXPECT_EQ(missile->position().x, 5);
    EXPECT_EQ(missile->position().y, 7);
    EXPECT_EQ(missile->pixel_x(), px);
    EXPECT_EQ(missile->pixel_y(), py);

    // 24 pixels right and 12 down is one square along x, so the square becomes (6, 7), while the
    // pixel position keeps the exact offset.
    Run("SetMissilePixelPosition(m, " + std::to_string(px + 24) + ", " + std::to_string(py + 12) + ")");
    EXPECT_EQ(missile->position().x, 6);
    EXPECT_EQ(missile->position().y, 7);
    EXPECT_EQ(missile->pixel_x(), px + 24);

    Run("SetMissileSpeed(m, 3)");
    EXPECT_EQ(missile->speed(), 3);

    // 10, 20 and 30 pack to 0x0A141E; a call without the flicker argument sets the flicker to 0.
    Run("SetMissileLightsource(m, 10, 20, 30, 2, 7)");
    EXPECT_TRUE(missile->light().IsOn());
    EXPECT_EQ(missile->light().colour(), 0x0A141Eu);
    EXPECT_EQ(missile->light().radius_index(), 2);
    EXPECT_EQ(missile->light().flicker(), 7u);
    Run("SetMissileLightsource(m, 1, 2, 3, 0)");
    EXPECT_EQ(missile->light().flicker(), 0u);

    // The orb flies by its "onturn"; without it the standard course runs.
    ASSERT_TRUE(missile->HasTrigger(kMissileOnTurn));
    // Clearing onturn and caching again removes the trigger.
    Run("m.onturn = nil MissileCacheLuaTriggers(m)");
    EXPECT_FALSE(missile->HasTrigger(kMissileOnTurn));
    // The standard course moves the missile and gives the script no value.
    EXPECT_EQ(Result("SetMissileAngle(m, 0) result = select('#', RunStandardCourse(m))"), "0");
    EXPECT_EQ(missile->pixel_x(), px + 24 + 3);
}

struct ErrorCase {
    const char* name;
    const char* script;
    const char* message;
};

class MissileErrorTest : public MissileFunctionsTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MissileErrorTest, IsAScriptError) {
    Put(kWolf, 6, 4, "wolf");
    // m serves the setter cases; this time the owner argument is left out entirely.
    Run("m = SpawnMissile(2, 2, 4, 6, 4)");
    const std::string error = RunFailing(GetParam().script);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// The demonstration has missile kinds 0 to 4, so 5 and -1 name none. The argument number in each
// message marks the position at fault, e.g. #5 for an owner that is a plain number.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissileErrorTest,
    ::testing::Values(
        ErrorCase{"a_kind_past_the_database", "SpawnMissile(5, 2, 4, 6, 4)", "#1 to 'SpawnMissile' (no such missile)"},
        ErrorCase{"a_negative_kind", "SpawnMissile(-1, 2, 4, wolf)", "no such missile"},
        ErrorCase{"a_start_off_the_map", "SpawnMissile(2, 30, 4, wolf)", "#2 to 'SpawnMissile' (square off the map)"},
        ErrorCase{"a_target_beyond_every_map", "SpawnMissile(2, 2, 4, 2000000, 4)", "beyond every map"},
        ErrorCase{"an_owner_that_is_no_character", "SpawnMissile(2, 2, 4, wolf, 7)", "#5 to 'SpawnMissile'"},
        ErrorCase{"a_character_for_a_missile", "GetMissileX(wolf)", "missile expected"},
        ErrorCase{"nil_for_a_missile", "SetMissileSpeed(nil, 3)", "missile expected"},
        ErrorCase{"a_square_off_the_map", "SetMissilePosition(m, 24, 0)", "square off the map"},
        ErrorCase{"a_pixel_beyond_every_map", "SetMissilePixelPosition(m, 0, 5000000)", "beyond every map"},
        ErrorCase{"a_colour_past_255", "SetMissileLightsource(m, 256, 0, 0, 1)", "not a colour channel"},
        ErrorCase{"a_radius_past_the_table", "SetMissileLightsource(m, 1, 1, 1, 5)", "not a light radius"},
        ErrorCase{"a_negative_flicker", "SetMissileLightsource(m, 1, 1, 1, 1, -2)", "not a flicker"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// The item manager deletes a missile whose flight ended; the script's table
// names nothing from then on.
TEST_F(MissileFunctionsTest, AMissileWhoseFlightEndedIsAScriptErrorWhenUsed) {
    // A will-o'-wisp (kind 3) from (2, 4) to (2, 6); after it lands its table is no longer bound,
    // so each later use fails the missile check.
    Run("m = SpawnMissile(3, 2, 4, 2, 6)");
    ASSERT_GT(UpdatesUntilLanded(), 0);
    for (const char* use : {"GetMissileX(m)", "SetMissileAngle(m, 3)", "RunStandardCourse(m)"})
        EXPECT_NE(RunFailing(use).find("missile expected"), std::string::npos) << use;
}

// Ended but not yet deleted: a hook later in the same update is refused it.
// The missiles update from the last to the first.
TEST_F(MissileFunctionsTest, AMissileEndedInThisUpdateIsAScriptErrorToo) {
    // ended is spawned last, so its onturn runs first in the Tick. Both hooks return 0, and after
    // that one Tick no missile is left. Meanwhile later's hook calls GetMissileX on ended through
    // pcall, which catches the refusal into message.
    Run(R"(
        later = SpawnMissile(3, 2, 4, 6, 4)
        later.onturn = function(self)
            ok, message = pcall(GetMissileX, ended)
            return 0
        end
        MissileCacheLuaTriggers(later)
        ended = SpawnMissile(3, 2, 6, 6, 6)
        ended.onturn = function(self) return 0 end
        MissileCacheLuaTriggers(ended))");
    Items().Tick();
    EXPECT_EQ(Items().Missiles().Count(), 0);
    EXPECT_EQ(Global("ok"), "boolean");
    // The caught message must say the flight has ended.
    EXPECT_NE(Result("result = message").find("flight has ended"), std::string::npos);
}

// The demonstration's spell: the caster hurls the bolt, and the wolf burns
// only when the missile reaches it.
TEST_F(MissileFunctionsTest, FireBoltCastAtAWolfBurnsItThroughItsMissile) {
    Character* mage = Put(kMage, 2, 12, "mage");
    mage->LearnSpell(kFireBoltSpell);
    Character* wolf = Put(kWolf, 7, 12, "wolf");
    const int32_t before = wolf->GetHP();
    ActionTarget target;
    target.character = wolf;
    // Recovery is zeroed before PerformCast, which must report kActionDone.
    mage->set_recovery(0);
    ASSERT_EQ(mage->PerformCast(Items().Spells().At(kFireBoltSpell), target), kActionDone);
    // The cast makes exactly one missile: a lit fire bolt owned by the mage.
    ASSERT_EQ(Items().Missiles().Count(), 1);
    const Missile* bolt = Items().Missiles().At(0);
    EXPECT_EQ(bolt->definition(), kFireBolt);
    EXPECT_EQ(bolt->shooter(), mage);
    EXPECT_TRUE(bolt->light().IsOn());
    // No damage yet: the wolf loses hit points only when the bolt reaches it, more than one update
    // later.
    EXPECT_EQ(wolf->GetHP(), before);
    EXPECT_GT(UpdatesUntilLanded(), 1);
    // Integer arithmetic: 8 times the unresisted percentage, divided by 100.
    EXPECT_EQ(wolf->GetHP(), before - kBoltDamage * (100 - wolf->resistance(kFireResistance)) / 100);
    EXPECT_EQ(EffectsOn(7, 12), 1);
    EXPECT_TRUE(Told("The bolt of fire burns a wolf.")) << ::testing::PrintToString(Messages());
    // No demonstration script raised an error through the whole cast and flight.
    EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
}

// A missile spawned from a script flies on the demonstration's scripts and
// its "onhitchar" runs on whoever stands in its way; a barrier stops another.
TEST_F(MissileFunctionsTest, ASpawnedFireBoltHitsTheFirstCharacterOnItsWayOrTheWall) {
    Character* near = Put(kWolf, 5, 8, "near");
    Character* far = Put(kWolf, 9, 8, "far");
    // near stands on row 8 between the start (2, 8) and far at (9, 8); near is hurt and far keeps
    // full hit points.
    Run("SpawnMissile(2, 2, 8, far, nil)");
    ASSERT_GT(UpdatesUntilLanded(), 0);
    EXPECT_LT(near->GetHP(), near->max_hit_points());
    EXPECT_EQ(far->GetHP(), far->max_hit_points());

    // A barrier on (4, 14) stands in the path of the second bolt, which is aimed along row 14 at
    // (8, 14); the test expects two effects on the barrier's square.
    game_->Map()->Cell(4, 14).flags |= kTileMissileBarrier;
    Run("SpawnMissile(2, 2, 14, 8, 14)");
    ASSERT_GT(UpdatesUntilLanded(), 0);
    EXPECT_EQ(EffectsOn(4, 14), 2);
}

TEST_F(MissileFunctionsTest, AWillOWispDriftsThroughCharactersAndWallsAndFadesAtItsRangesEnd) {
    Character* wolf = Put(kWolf, 4, 6, "wolf");
    // The wisp's row 6 passes both the wolf on (4, 6) and the barrier on (6, 6); neither stops it,
    // and the wolf keeps full hit points.
    game_->Map()->Cell(6, 6).flags |= kTileMissileBarrier;
    Run("SpawnMissile(3, 2, 6, 8, 6)");
    ASSERT_GT(UpdatesUntilLanded(), 0);
    EXPECT_EQ(wolf->GetHP(), wolf->max_hit_points());
    // Exhausted past nine squares: it fades ten or eleven squares from the start.
    int32_t faded = 0;
    // Effects on x 11 to 13 of row 6 are summed to allow for where it fades; the world holds
    // exactly one effect in all.
    for (int32_t x = 11; x <= 13; ++x) faded += EffectsOn(x, 6);
    EXPECT_EQ(faded, 1);
    EXPECT_EQ(Items().Effects().Count(), 1);
}

TEST_F(MissileFunctionsTest, FireballBurnsEveryoneAroundItsSquare) {
    Character* mage = Put(kMage, 2, 2, "mage");
    mage->LearnSpell(kFireballSpell);
    // The three wolves stand within one square of the target (6, 7); the fourth, at (8, 6), is two
    // columns away and must keep full hit points.
    std::vector<Character*> burnt = {Put(kWolf, 6, 6, "w1"), Put(kWolf, 7, 7, "w2"), Put(kWolf, 5, 7, "w3")};
    Character* spared = Put(kWolf, 8, 6, "w4");
    ActionTarget target;
    target.x = 6;
    target.y = 7;
    mage->set_recovery(0);
    ASSERT_EQ(mage->PerformCast(Items().Spells().At(kFireballSpell), target), kActionDone);
    for (const Character* wolf : burnt) EXPECT_LT(wolf->GetHP(), wolf->max_hit_points());
    EXPECT_EQ(spared->GetHP(), spared->max_hit_points());
    // Nine effects, one for each square of the 3 by 3 block around (6, 7).
    EXPECT_EQ(Items().Effects().Count(), 9);

    // In the map's corner only four of the squares are on the map.
    target.x = target.y = 0;
    // Recovery is zeroed again so the second cast is allowed at once.
    mage->set_recovery(0);
    ASSERT_EQ(mage->PerformCast(Items().Spells().At(kFireballSpell), target), kActionDone);
    // Around (0, 0) only (0, 0), (1, 0), (0, 1) and (1, 1) are on the map, so there are four new
    // effects.
    EXPECT_EQ(Items().Effects().Count(), 9 + 4);
    EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
}

// The picture angle, in script units, from the orb to the middle of a square.
int32_t AngleTowards(const Missile& orb, int32_t x, int32_t y) {
    int32_t px = 0, py = 0;
    MapToScreen(x, y, script_world::kTownSize, &px, &py);
    // Screen y grows downward, so the y difference is flipped, and 128 / π turns radians into 256
    // units a turn. Four squares along x, 96 pixels right and 48 down, give atan2(-48, 96) ≈
    // -0.4636 rad, ≈ -18.9 units, rounded to -19, and & 255 makes 237.
    const double angle = std::atan2(orb.pixel_y() - py, px - orb.pixel_x()) * 128 / M_PI;
    return static_cast<int32_t>(std::lround(angle)) & 255;
}

// The signed shortest turn, in -128 to 127: from 250 to 5 gives (5 - 250 + 384) % 256 - 128 = 11.
int32_t TurnBetween(int32_t from, int32_t to) { return (to - from + 128 + 256) % 256 - 128; }

TEST_F(MissileFunctionsTest, TheHomingOrbTurnsTowardsAWolfThatMoves) {
    Character* wolf = Put(kWolf, 12, 4, "wolf");
    // The orb (kind 4) steers by its quarry field, set here to the wolf.
    Run("orb = SpawnMissile(4, 4, 4, wolf, nil) orb.quarry = wolf");
    const Missile* orb = MissileGlobal("orb");
    ASSERT_NE(orb, nullptr);
    for (int i = 0; i < 6; ++i) Items().Tick();
    // angle() >> 16 keeps the whole units of the 16.16 angle; after six updates the heading must
    // be within one unit of the wolf's direction.
    EXPECT_LE(std::abs(TurnBetween(orb->angle() >> 16, AngleTowards(*orb, 12, 4))), 1);
    const int32_t heading_before = orb->angle() >> 16;

    // Beaming the wolf far down the map must swing the heading by more than 32 units, an eighth of
    // a turn, to within two units of the new direction.
    wolf->BeamTo(6, 14);
    for (int i = 0; i < 8; ++i) Items().Tick();
    const int32_t heading_after = orb->angle() >> 16;
    EXPECT_GT(std::abs(TurnBetween(heading_before, heading_after)), 32);
    EXPECT_LE(std::abs(TurnBetween(heading_after, AngleTowards(*orb, 6, 14))), 2);

    // The orb then lands on the moved wolf, tells the burst message and leaves one effect on (6,
    // 14).
    ASSERT_GT(UpdatesUntilLanded(), 0);
    EXPECT_TRUE(Told("The orb of light bursts into sparks around a wolf.")) << ::testing::PrintToString(Messages());
    EXPECT_EQ(EffectsOn(6, 14), 1);
    EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
}

// How a player meets the wisp and the orb: touching the standing stones.
TEST_F(MissileFunctionsTest, TouchingTheStandingStonesSendsOutAWispAndAnOrbThatSeeksTheToucher) {
    // Standing stones from record kShrine on (10, 16), fringe layer 2; the mage stands diagonally
    // beside them and is passed to onuse as the one who touches them.
    Dmi* stones = NewDmi(kShrine, Town(), 10, 16, 2);
    Character* mage = Put(kMage, 11, 17, "mage");
    stones->CallHook("onuse", mage);
    // The wisp is listed first and the orb second; the orb's burst message names the toucher's
    // character.
    ASSERT_EQ(Items().Missiles().Count(), 2);
    EXPECT_EQ(Items().Missiles().At(0)->definition(), kWillOWisp);
    EXPECT_EQ(Items().Missiles().At(1)->definition(), kHomingOrb);
    ASSERT_GT(UpdatesUntilLanded(), 0);
    EXPECT_TRUE(Told("The orb of light bursts into sparks around Odo.")) << ::testing::PrintToString(Messages());
    // One effect for each of the two missiles.
    EXPECT_EQ(Items().Effects().Count(), 2);
    EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
}

// Saved in flight, the orb keeps how long it has flown and where it stands,
// and a loaded one seeks the nearest of the party.
TEST_F(MissileFunctionsTest, AHomingOrbSavedInFlightFliesOnAfterTheLoad) {
    Character* mage = Put(kMage, 12, 12, "mage");
    // The mage joins the party, so a loaded orb, which seeks the party, still finds the mage.
    mage->JoinParty();
    Run("orb = SpawnMissile(4, 4, 4, mage, nil) orb.quarry = mage");
    for (int i = 0; i < 5; ++i) Items().Tick();
    const Missile* flying = Items().Missiles().At(0);
    const int32_t pixel_x = flying->pixel_x(), pixel_y = flying->pixel_y();
    // The item manager is saved and loaded after five updates; the pixel position and the table
    // fields updates and origin_x must survive, with updates equal to those five.
    const std::vector<uint8_t> saved = Save(Items());
    ASSERT_TRUE(Load(Items(), saved));
    ASSERT_EQ(Items().Missiles().Count(), 1);
    const Missile* loaded = Items().Missiles().At(0);
    EXPECT_EQ(loaded->pixel_x(), pixel_x);
    EXPECT_EQ(loaded->pixel_y(), pixel_y);
    SetGlobal("loaded", loaded);
    EXPECT_EQ(Result("result = loaded.updates .. ' ' .. tostring(loaded.origin_x ~= nil)"), "5 true");
    ASSERT_GT(UpdatesUntilLanded(), 0);
    EXPECT_TRUE(Told("The orb of light bursts into sparks around Odo.")) << ::testing::PrintToString(Messages());
}

TEST_F(MissileFunctionsTest, AHomingOrbWhoseQuarryIsGoneFadesWithoutAScriptError) {
    Character* wolf = Put(kWolf, 12, 4, "wolf");
    Run("orb = SpawnMissile(4, 4, 4, wolf, nil) orb.quarry = wolf");
    Items().Tick();
    // The wolf is deleted while the orb is still flying, one update in.
    Items().Delete(wolf);
    // The next update ends the orb: exactly one Tick, one effect where it fades, and no script
    // error.
    EXPECT_EQ(UpdatesUntilLanded(), 1);
    EXPECT_EQ(Items().Effects().Count(), 1);
    EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
}

}  // namespace
