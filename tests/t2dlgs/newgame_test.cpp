// New game with the demonstration game's own start script and character
// classes over a small world: the three heroes stand at the town's first
// entry point as the party, all selected, each with its kit, something lies
// on the ground beside them and something in the house, and the player is
// greeted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/script_world.h"
#include "chars/char.h"
#include "chars/party.h"
#include "game/itemmngr.h"
#include "game/savegame.h"
#include "harness/gui.h"
#include "harness/postedcmds.h"
#include "harness/sourcefile.h"
#include "host/cmdqueue.h"
#include "host/host.h"
#include "items/object.h"
#include "map/lightning.h"
#include "map/precip.h"
#include "map/sky.h"
#include "map/worldmap.h"
#include "script/luastate.h"
#include "sound/sndmngr.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"
#include "support/random.h"
#include "support/wholefile.h"
#include "t2dlgs/gamestart.h"
#include "world/calendar.h"

namespace {

using script_world::kEntryX;
using script_world::kEntryY;

constexpr int32_t kHeroes = 3;
// The start script makes characters of records up to the skeleton's, 8.
constexpr int32_t kRecords = 9;
// The start script's kit, its find on the road and the one in the house.
constexpr int32_t kTorch = 9;
constexpr int32_t kRing = 8;
constexpr int32_t kLetter = 12;
// The last object record the start script names: the draught in the cave.
constexpr int32_t kHealingDraught = 16;
constexpr int32_t kHouseSide = 20;
// Hal's record.
constexpr int32_t kVillager = 3;
// The rounds of the day the start script names: the game starts at noon, it
// rains from twenty minutes later (a minute of play) and storms from half an
// hour after that.
constexpr int32_t kNoon = 12 * 3600;
constexpr int32_t kRainFrom = kNoon + 20 * 60;
constexpr int32_t kStormFrom = kRainFrom + 30 * 60;


// A town as large as the demonstration's, which the start script fills to
// its far corners.
MapFile DemonstrationSizedTown() {
    MapFile town = MakeBlankMap(48, 40);
    harness::AddPlacement(&town, kEntryX, kEntryY, kPlaceEntryPoint);
    // The demonstration's own map class.
    town.script = "15:Town";
    return town;
}

class NewGameTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        harness::PostedLog().clear();
        queue_host_.emplace(HostWith(&Host::make_command_queue, harness::MakeRecordingQueue));
        ScriptWorldTest::SetUp();
        // The heroes are the demonstration game's: its character classes.
        std::vector<CharacterRecord> people;
        for (int32_t i = 0; i < kRecords; ++i) {
            people.push_back(script_world::Person("P" + std::to_string(i)));
            if (i < kHeroes) people.back().script = {20, "Hero"};
        }
        WriteCharacters(people);
        std::vector<ObjectRecord> objects;
        for (int32_t i = 0; i <= kHealingDraught; ++i)
            objects.push_back(world_records::Template(script_world::kMiscClassForTests, "thing" + std::to_string(i)));
        objects[kTorch].fixed[kObjFlags] = kObjStackable | kObjEquippable;
        objects[kTorch].light = LightRecord{255, 176, 96, 2, 8, 0};
        WriteObjects(objects, {}, false);
        // The house the letter lies in, and the cave that something haunts.
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk",
                                     harness::MapsArchive({{"TOWN", DemonstrationSizedTown()},
                                                           {"HOUS", MakeBlankMap(kHouseSide, kHouseSide)},
                                                           {"CAVE", MakeBlankMap(40, 32)}})));
        world_fakes::Chunks()[0] = SourceFile("data/scripts/start.lua");
        world_fakes::Chunks()[3] = SourceFile("data/scripts/task.lua");
        world_fakes::Chunks()[4] = SourceFile("data/scripts/scenes.lua");
        world_fakes::Chunks()[15] = SourceFile("data/scripts/places.lua");
        world_fakes::Chunks()[20] = SourceFile("data/scripts/chars.lua");
        ASSERT_FALSE(world_fakes::Chunks()[0].empty());
        gui_.emplace(16);
    }
    void TearDown() override {
        EndCurrentGame();
        gui_.reset();
        ScriptWorldTest::TearDown();
        SoundManager::Shutdown();
        queue_host_.reset();
    }

    // Hal, who greets the party and then watches the sky, is a villager; the
    // storm's thunder can be heard.
    void HalWatchesTheSkyAndThunderIsHeard() {
        std::vector<CharacterRecord> people;
        for (int32_t i = 0; i < kRecords; ++i) {
            people.push_back(script_world::Person("P" + std::to_string(i)));
            if (i < kHeroes) people.back().script = {20, "Hero"};
        }
        people[kVillager].script = {20, "Villager"};
        WriteCharacters(people);
        // Entry 6 is the thunder.
        std::vector<DatafileObject> sounds;
        for (const auto& entry : sound_fakes::ToneEntries(Lightning::kThunderSample + 1))
            sounds.push_back(entry.front());
        WriteArchive("sfx.tpk", sounds);
    }

    // A new game under the seed the end-to-end runs use, Hal watching its
    // sky, and no stroke of lightning counted yet.
    Game* SeededGameUnderHalsSky() {
        HalWatchesTheSkyAndThunderIsHeard();
        RandomSource::Seed(1);
        CreateGame();
        TheLightning().Reset();
        return CurrentGame();
    }

    // The current game saved under `name` in the data directory, as bytes.
    std::vector<uint8_t> SavedBytes(const std::string& name) {
        written_.push_back(name);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(SaveGame(*CurrentGame(), directory_ + name, "test"));
        EXPECT_EQ(ReadWholeFile((directory_ + name).c_str(), &bytes), WholeFile::kRead);
        return bytes;
    }

    std::optional<harness::GuiHarness> gui_;
    std::optional<HostScope> queue_host_;
};

TEST_F(NewGameTest, TheStartScriptMakesThePartyAtTheTownsEntryPoint) {
    CreateGame();
    Game* game = CurrentGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game, game_.get());
    EXPECT_EQ(game->Map()->map_id(), Town()) << "the start script shows the town";

    const auto& party = game->Items()->Party();
    ASSERT_EQ(party.Count(), kHeroes);
    EXPECT_EQ(Where(party.At(0)), Spot(Town(), kEntryX, kEntryY)) << "the leader stands on the entry point";
    for (int32_t i = 0; i < kHeroes; ++i) {
        const Character* hero = party.At(i);
        SCOPED_TRACE(hero->name());
        EXPECT_EQ(hero->database_index(), i);
        EXPECT_TRUE(hero->party_flag());
        EXPECT_TRUE(hero->player_flag());
        EXPECT_EQ(hero->position().map, Town());
        EXPECT_LE(std::abs(hero->position().x - kEntryX), 1);
        EXPECT_LE(std::abs(hero->position().y - kEntryY), 1);
        ASSERT_EQ(hero->carried().size(), 1u);
        const Object* torch = hero->carried()[0];
        EXPECT_EQ(torch->template_id(), kTorch);
        // Lit in the hero's hand from the start: night falls on the road.
        EXPECT_EQ(hero->IsEquipped(torch), 1);
        ASSERT_NE(torch->light(), nullptr);
        EXPECT_TRUE(torch->light()->IsOn());
        EXPECT_EQ(Where(torch), Where(hero)) << "the light goes where the hero is";
    }
    EXPECT_NE(Where(party.At(1)), Where(party.At(0)));
    EXPECT_NE(Where(party.At(2)), Where(party.At(1)));

    // Something to pick up a step from the gate.
    const auto& ground = game->Map()->Cell(kEntryX, kEntryY + 1).objects();
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(static_cast<const Object*>(ground[0])->template_id(), kRing);
    // And something in the merchant's house, which is not loaded yet.
    std::vector<std::string> letters;
    const auto& objects = game->Items()->Objects();
    for (int32_t i = 0; i < objects.Count(); ++i)
        if (const Object* object = objects.At(i); object && object->template_id() == kLetter)
            letters.push_back(Where(object));
    EXPECT_EQ(letters, std::vector<std::string>{Spot(FourCharacterId("HOUS"), 6, 13)});
    EXPECT_TRUE(game->Map()->Cell(6, 13).objects().empty()) << "not in the town";

    // The whole party is selected.
    ASSERT_EQ(harness::PostedLog().size(), 1u);
    EXPECT_EQ(harness::PostedLog()[0].code, CommandCode::kSelect);
    EXPECT_EQ(harness::PostedLog()[0].b, -1);

    EXPECT_EQ(Messages(), (std::vector<std::string>{"P0 joined the party", "P1 joined the party",
                                                    "P2 joined the party", "Welcome to the town, adventurers!"}));
}

// The heroes are made on the town after it was entered, and are active at
// once, as a load that enters the town makes them; a save of the new game
// loads in place of it and saves again to the same bytes.
TEST_F(NewGameTest, ANewGameSavesLoadsInPlaceOfItselfAndSavesTheSameBytes) {
    CreateGame();
    const auto& party = CurrentGame()->Items()->Party();
    ASSERT_EQ(party.Count(), kHeroes);
    for (int32_t i = 0; i < kHeroes; ++i) EXPECT_TRUE(party.At(i)->IsActive()) << party.At(i)->name();
    const std::vector<uint8_t> first = SavedBytes("first.sav");
    ASSERT_EQ(LoadGame(directory_ + "first.sav"), LoadOutcome::kLoaded);
    EXPECT_EQ(SavedBytes("second.sav"), first);
}

// The heroes the player had selected belong to the game that ended: a new
// game selects nobody until its own selection comes through the queue.
TEST_F(NewGameTest, ANewGameHasNoneOfTheSelectionOfTheGameBeforeIt) {
    CreateGame();
    Party::SetSelection(0b101);
    ASSERT_EQ(Party::GetSelection(), 0b101u);
    CreateGame();
    EXPECT_EQ(Party::GetSelection(), 0u);
    EndCurrentGame();
    EXPECT_EQ(Party::GetSelection(), 0u) << "nobody is selected between games";
}

// How far the party has come in the merchant's task goes with the heroes
// into the saved game and comes back with them.
TEST_F(NewGameTest, TheTasksStepIsSavedWithTheHeroesAndLoadedBack) {
    const auto step = [] {
        lua_State* L = CurrentGame()->ScriptState();
        std::string error;
        EXPECT_TRUE(RunScriptText(L, "TaskStep = Task.step", "=test", &error)) << error;
        lua_getglobal(L, "TaskStep");
        const lua_Integer value = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return value;
    };
    CreateGame();
    EXPECT_EQ(step(), 0);
    std::string error;
    ASSERT_TRUE(RunScriptText(CurrentGame()->ScriptState(), "Task.Reach(Task.found)", "=test", &error)) << error;
    const std::vector<uint8_t> first = SavedBytes("task-first.sav");
    ASSERT_EQ(LoadGame(directory_ + "task-first.sav"), LoadOutcome::kLoaded);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(SavedBytes("task-second.sav"), first);
}

// Under the seed the end-to-end runs use, whatever the skies rolled: the
// town stays dry for the first minute of play, rain falls from then on, and
// half an hour of game time later it storms, striking at once with its
// thunder.
TEST_F(NewGameTest, RainSetsInAfterAMinuteOfPlayAndTurnsToAThunderstormWithLightning) {
    Game* game = SeededGameUnderHalsSky();
    ASSERT_NE(game, nullptr);
    const Calendar& calendar = *game->GetCalendar();
    ASSERT_EQ(calendar.GetRound(), kNoon);
    const PrecipitationField& field = ThePrecipitation();
    // The drops follow the round a tick begins with; Hal thinks once the
    // clock has moved on.
    int32_t first_rain = -1, first_flash = -1, thunder = -1;
    while (calendar.GetRound() < kStormFrom + 20) {
        const int32_t round = calendar.GetRound();
        game->Tick();
        if (first_rain < 0 && field.type() != Precipitation::kNone) first_rain = round;
        if (first_flash < 0 && TheLightning().running() >= 0) {
            first_flash = calendar.GetRound();
            const SoundList& playing = *game->Sounds();
            if (playing.Count() > 0) thunder = playing.At(playing.Count() - 1)->sample();
        }
    }
    EXPECT_EQ(first_rain, kRainFrom);
    EXPECT_EQ(field.type(), Precipitation::kRain);
    EXPECT_EQ(first_flash, kStormFrom);
    const Sky& sky = *game->GetSky(game->Map()->environment());
    EXPECT_TRUE(sky.storm());
    EXPECT_EQ(sky.precipitation_class(), Sky::kHeavy);
    EXPECT_EQ(field.target(), 2000) << "heavy rain";
    EXPECT_EQ(thunder, Lightning::kThunderSample) << "thunder with the stroke";
    // Three hours of storm, then dry again.
    EXPECT_EQ(sky.GetPrecipitationAt(kStormFrom + 3 * 3600 - 1), Precipitation::kRain);
    EXPECT_EQ(sky.GetPrecipitationAt(kStormFrom + 3 * 3600), Precipitation::kNone);
    TheLightning().Reset();
}

// The storm belongs to the first afternoon: with the clock set a year
// ahead before its time, the afternoon's watch ends without one.
TEST_F(NewGameTest, NoStormComesOnceTheFirstAfternoonHasPassed) {
    Game* game = SeededGameUnderHalsSky();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->GetCalendar()->SetDate(1, 0, 1, 12, 0, 0));
    bool flashed = false;
    for (int32_t tick = 0; tick < kStormFrom - kNoon + 20; ++tick) {
        game->Tick();
        flashed = flashed || TheLightning().running() >= 0;
    }
    EXPECT_FALSE(flashed);
    EXPECT_FALSE(game->GetSky(game->Map()->environment())->storm());
}

TEST_F(NewGameTest, PlayerCharactersTheScriptLeftOutOfThePartyJoinIt) {
    // Heroes made without the start script's fitting out are player
    // characters outside the party.
    world_fakes::Chunks()[0] = "for r = 0, 1 do CreateCharacter(r, 'TOWN', 5, 5) end";
    CreateGame();
    ASSERT_NE(CurrentGame(), nullptr);
    const auto& party = CurrentGame()->Items()->Party();
    ASSERT_EQ(party.Count(), 2);
    EXPECT_TRUE(party.At(0)->party_flag());
    EXPECT_TRUE(party.At(1)->party_flag());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"P0 joined the party", "P1 joined the party"}));
}

}  // namespace
