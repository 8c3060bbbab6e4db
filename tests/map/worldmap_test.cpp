/*
 * Tests WorldMap against three small maps, TOWN, CAVE and HOUS, which SetUp writes into a scratch
 * data directory together with floor, fringe and sound archives and the Lua chunks 30 and 31 that
 * define the map classes. Each test drives LoadMap as a full load or a preload, along with
 * Explore, SaveVisited, LoadVisited and AdoptLoaded. It then checks the current map's sections,
 * the per-map visited records, the hook strings the scripts append to the Lua global hooks, sprite
 * reference counts, missiles and spawns. RecordingSpawner catches every spawn together with the
 * timer's suspend count at that moment. A second fixture, with no spawner, checks that a first
 * visit makes characters and objects from the world's databases.
 */
#include "map/worldmap.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "harness/savefile.h"
#include "harness/mapworld.h"
#include "harness/scripteddraws.h"
#include "world/isosprit.h"
#include "world/lsmngr.h"
#include "maf/sprite.h"
#include "support/byteorder.h"
#include "support/dfload.h"
#include "support/gametimer.h"
#include "support/slicer.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"
#include "world/sprmngr.h"
#include "support/volume.h"
#include "world_fakes.h"
#include "world_records.h"

namespace {

using world_fakes::FakeList;
using world_fakes::FakeWorldObject;

// Map ids used by the load calls, the exits and the links below.
const uint32_t kTown = FourCharacterId("TOWN");
const uint32_t kCave = FourCharacterId("CAVE");
const uint32_t kHous = FourCharacterId("HOUS");

// One call the map made on the spawner, with its arguments; extra is zero except for fixtures.
struct Spawn {
    std::string kind;
    int32_t record;
    uint32_t map;
    int32_t x, y;
    uint32_t extra;
    int32_t suspend_count;  // the game timer's while it was made
};

// Turns each spawn call into a Spawn, stamped with GameTimer::suspend_count so a test can tell
// whether the timer was held while the spawn ran.
class RecordingSpawner : public MapSpawner {
public:
    void SpawnCreature(int32_t record, uint32_t map, int32_t x, int32_t y) override {
        spawns.push_back({"creature", record, map, x, y, 0, GameTimer::suspend_count.load()});
    }
    void SpawnObject(int32_t record, uint32_t map, int32_t x, int32_t y) override {
        spawns.push_back({"object", record, map, x, y, 0, GameTimer::suspend_count.load()});
    }
    void SpawnFixture(int32_t record, uint32_t map, int32_t x, int32_t y, uint32_t extra) override {
        spawns.push_back({"fixture", record, map, x, y, extra, GameTimer::suspend_count.load()});
    }
    std::vector<Spawn> spawns;
};

// A cell with only the floor index set and every other field at its default.
CellRecord Floor(uint16_t floor) {
    CellRecord cell;
    cell.floor = floor;
    return cell;
}

// TOWN, 8 x 6 on floors 1 and 2, a wall fringe, a script with enter and
// leave hooks, a location, two entry points, one placement of every other
// kind, and HOUS linked. CAVE, 5 x 5 on floors 2 and 3 with its own light and
// script. HOUS, 3 x 3 without floors or script, with a creature.
MapFile Town() {
    // Every cell starts on floor 1, and the loop below moves columns 4 to 7 to floor 2, so TOWN
    // uses floors 1 and 2 and CAVE shares floor 2.
    MapFile map = MakeBlankMap(8, 6, Floor(1));
    map.name = "Town";
    map.environment = 1;
    map.kept_word_100 = 7;
    // All bits set, so the test sees the full 32-bit word come through unchanged.
    map.kept_word_136 = 0xFFFFFFFF;
    // Two regions, 0 and 1, which the region link placement below joins.
    map.region_count = 2;
    // Chunk 30 with class Town; SetUp maps chunk 30 to kTownScript.
    map.script = "30:Town";
    for (int32_t x = 4; x < 8; ++x)
        for (int32_t y = 0; y < 6; ++y) SetMapCell(&map, x, y, Floor(2));
    // The only wall, at (3, 2): fringe 1 plus the opaque and blocked flags, which the test expects
    // to find as kLosOpaque and kLosBlocked in the sight grid.
    CellRecord wall = Floor(1);
    wall.fringe[1] = 1;
    wall.height = -12;
    wall.flags = kTileOpaque | kTileBlocked;
    SetMapCell(&map, 3, 2, wall);
    // The east edge leads to CAVE's entry 0.
    map.edge_exits[kEdgeEast] = {kCave, 0};
    // WELL is a circle of size 1 at (2, 3), so (2, 4) lies inside it.
    map.locations = {{FourCharacterId("WELL"), kLocationCircle, 2, 3, 1, 0},
                     {FourCharacterId("GATE"), kLocationPoint, 7, 5, 0, 0}};
    // Loading TOWN also runs HOUS's first visit; TOWN's link to itself adds no spawns, since the
    // full-load test sees exactly three.
    map.linked_maps = {kHous, kTown};
    // Slots 0 and 7 hold samples 4 and 2, and -1 leaves a slot without a sound.
    map.ambient_sounds = {4, -1, -1, -1, -1, -1, -1, 2};
    // Placements get template indices in the order they are added: the entry points are 0 and 1,
    // and the walk trigger is 6.
    harness::AddPlacement(&map, 1, 1, kPlaceEntryPoint);
    harness::AddPlacement(&map, 6, 4, kPlaceEntryPoint);
    // Creature with chance 99 and record 4: with 99 the roll always succeeds, since 99 plus a draw
    // of 0 already reaches 99.
    harness::AddPlacement(&map, 2, 2, kPlaceCreature, 99, 4);
    // Object with chance 0: it spawns only when a draw of at least 99 comes up.
    harness::AddPlacement(&map, 5, 1, kPlaceObject, 0, 6);
    harness::AddPlacement(&map, 4, 4, kPlaceFixture, 2, 5);
    harness::AddPlacement(&map, 7, 3, kPlaceExitCell, kHous, 1);
    harness::AddPlacement(&map, 0, 5, kPlaceWalkTrigger);
    // The light id packs flicker -3, radius index 4 and the on state, and the test reads each of
    // them back from the LightSource.
    harness::AddPlacement(&map, 5, 5, kPlaceLight, 0x00FF8000, EncodeLightId(-3, 4, 1));
    // Parameter 0x0100 comes out as region_a 0 and region_b 1.
    harness::AddPlacement(&map, 3, 4, kPlaceRegionLink, 0x0100, 0);
    // Kind 9 lands in none of the kind lists, so the counts the test expects are unchanged by it.
    harness::AddPlacement(&map, 1, 2, 9, 1, 1);  // an unknown kind
    return map;
}

MapFile Cave() {
    // Floor 2 everywhere except column 4, which is floor 3, so CAVE needs floor 3 while TOWN does
    // not.
    MapFile map = MakeBlankMap(5, 5, Floor(2));
    for (int32_t y = 0; y < 5; ++y) SetMapCell(&map, 4, y, Floor(3));
    map.name = "Cave";
    // Only CAVE sets its own ambient light; TOWN leaves own_ambient at its default, so
    // HasOwnAmbient is false there.
    map.own_ambient = 1;
    map.ambient_red = 40;
    map.ambient_green = 40;
    map.ambient_blue = 60;
    map.script = "31:Cave";
    harness::AddPlacement(&map, 2, 2, kPlaceEntryPoint);
    return map;
}

MapFile Hous() {
    MapFile map = MakeBlankMap(3, 3);
    map.name = "House";
    // Chance 99, so HOUS's creature, record 9, spawns on its first visit whatever the draw.
    harness::AddPlacement(&map, 1, 1, kPlaceCreature, 99, 9);
    harness::AddPlacement(&map, 0, 0, kPlaceEntryPoint);
    return map;
}

const char kTownScript[] = R"(
    hooks = hooks or {}
    function Town(t)
        t.onenter = function(self) hooks[#hooks + 1] = "enter TOWN" end
        t.onleave = function(self) hooks[#hooks + 1] = "leave TOWN" end
    end
)";
// Same hooks as TOWN's, but entering CAVE also calls the global on_cave_enter if one is set, which
// is how the reentry test runs a load from inside a hook.
const char kCaveScript[] = R"(
    hooks = hooks or {}
    function Cave(t)
        t.onenter = function(self)
            hooks[#hooks + 1] = "enter CAVE"
            if on_cave_enter then on_cave_enter() end
        end
        t.onleave = function(self) hooks[#hooks + 1] = "leave CAVE" end
    end
)";

// TestLoadMap("CAVE", preload): the map's LoadMap, as a map hook's script
// would reach it.
int TestLoadMap(lua_State* L) {
    // A C function gets only the Lua state, so it reaches the map through CurrentGame().
    // luaL_checkstring raises a Lua error when argument 1 is not a string, and a missing argument
    // 2 reads as false, which means a full load.
    CurrentGame()->Map()->LoadMap(FourCharacterId(luaL_checkstring(L, 1)), lua_toboolean(L, 2));
    return 0;
}

class WorldMapTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        harness::InstallHeadless(16);
        InitSprites(16);
        data_ = std::make_unique<harness::ScratchDataDir>();
        // Four floor objects, indices 0 to 3, and two fringe objects; the maps use floors 1 to 3
        // and fringe 1.
        data_->Write("floors.tpk", harness::SpriteArchive({harness::FloorObject({0, 0, 0}),
                                                          harness::FloorObject({255, 255, 255}),
                                                          harness::FloorObject({0, 0, 255}),
                                                          harness::FloorObject({0, 255, 0})}));
        data_->Write("fringes.tpk", harness::SpriteArchive({harness::FloorObject({0, 0, 0}),
                                                           harness::SolidSpriteObject(8, 40, -4, -40, {90, 90, 90})}));
        data_->Write("maps.tpk", harness::MapsArchive({{"TOWN", Town()}, {"CAVE", Cave()}, {"HOUS", Hous()}}));
        std::vector<std::vector<uint8_t>> tones;
        // Five tones, each encoded as an archive chunk, make up the sound volume.
        for (const auto& entry : sound_fakes::ToneEntries(5)) tones.push_back(EncodeDatafileBody(entry, ChunkStyle::kArchive));
        data_->Write("sfx.tpk", BuildVolume(tones));
        world_fakes::GameTest::SetUp();
        // Scripts are registered after the base SetUp, under the chunk numbers that the maps'
        // script references name.
        world_fakes::Chunks()[30] = kTownScript;
        world_fakes::Chunks()[31] = kCaveScript;
        lua_register(L(), "TestLoadMap", TestLoadMap);
    }
    void TearDown() override {
        // The base fixture goes first, then the sprite managers and datafile objects, then the
        // directory their files came from.
        world_fakes::GameTest::TearDown();
        ClearAllSpriteManagers();
        UnloadAllDatafileObjects();
        data_.reset();
    }

    MapSpawner* Spawner() override { return &spawner_; }
    WorldMap& Map() { return *game_->Map(); }
    // Collects the strings in hooks[1], hooks[2] and so on, stopping at the first entry that is
    // not a string. The value that stops the loop is still on the stack, and lua_settop(0) drops
    // it together with the table. Without a hooks table the result is empty.
    std::vector<std::string> Hooks() {
        std::vector<std::string> hooks;
        lua_getglobal(L(), "hooks");
        if (lua_istable(L(), -1))
            for (lua_Integer i = 1; lua_rawgeti(L(), -1, i) == LUA_TSTRING; ++i) {
                hooks.push_back(lua_tostring(L(), -1));
                lua_pop(L(), 1);
            }
        lua_settop(L(), 0);
        return hooks;
    }
    bool Explored(int32_t x, int32_t y) { return (Map().Sight().Word(x, y) & kLosExplored) != 0; }
    // loaded_ok_ reports whether the harness load through a file succeeded; the returned records
    // are whatever LoadVisited left before that.
    VisitedMaps LoadRecords(const std::vector<uint8_t>& bytes) {
        VisitedMaps records;
        loaded_ok_ = harness::LoadThroughFile(
            bytes, [this, &records](LoadStream& stream) { records = WorldMap::LoadVisited(stream, L(), nullptr); });
        return records;
    }

    std::unique_ptr<harness::ScratchDataDir> data_;
    RecordingSpawner spawner_;
    bool loaded_ok_ = false;
};

TEST_F(WorldMapTest, AFullLoadMakesEverySectionOfTheMapCurrent) {
    // Draws are taken in order: 0 lets TOWN's creature spawn (99 + 0), 98 fails TOWN's object (0 +
    // 98), and 0 lets HOUS's creature spawn. The fixture takes no draw.
    harness::ScriptedDraws draws({0, 98, 0});  // TOWN's creature and object, HOUS's creature
    Map().LoadMap(kTown, false);
    EXPECT_EQ(Map().map_id(), kTown);
    EXPECT_EQ(Map().entry(), 1);
    EXPECT_EQ(Map().name(), "Town");
    EXPECT_EQ(Map().width(), 8);
    EXPECT_EQ(Map().height(), 6);
    EXPECT_EQ(Map().environment(), 1);
    EXPECT_EQ(Map().kept_word_100(), 7u);
    EXPECT_EQ(Map().kept_word_136(), 0xFFFFFFFFu);
    EXPECT_FALSE(Map().HasOwnAmbient());
    EXPECT_EQ(Map().edge_exits()[kEdgeEast].map, kCave);
    EXPECT_EQ(Map().ambient_sounds()[0], 4);
    EXPECT_EQ(Map().ambient_sounds()[7], 2);
    ASSERT_NE(Map().locations(), nullptr);
    EXPECT_EQ(Map().locations()->Count(), 2);
    // (2, 4) is one cell from WELL's centre at (2, 3), inside its size-1 circle.
    EXPECT_TRUE(Map().locations()->Find(FourCharacterId("WELL"))->Contains(2, 4));
    ASSERT_NE(Map().scopes(), nullptr);
    // The scope list exists but stays empty until a listener is added.
    EXPECT_EQ(Map().scopes()->Count(), 0);

    // Cells, and their walls in the sight grid.
    EXPECT_EQ(Map().Cell(3, 2).fringe[1], 1);
    EXPECT_EQ(Map().Cell(3, 2).height, -12);
    EXPECT_EQ(Map().Cell(6, 0).floor, 2);
    EXPECT_NE(Map().Sight().Word(3, 2) & kLosOpaque, 0u);
    EXPECT_NE(Map().Sight().Word(3, 2) & kLosBlocked, 0u);
    // The neighbour (2, 2) is an ordinary floor cell, so it is not opaque.
    EXPECT_EQ(Map().Sight().Word(2, 2) & kLosOpaque, 0u);
    EXPECT_EQ(Map().Lights().width(), 8);

    // Placements by kind; entry ids are the templates' indices.
    ASSERT_EQ(Map().entry_points().size(), 2u);
    // -1 yields the first entry point, at x 1; id 1 yields the second, and id 2 matches no entry
    // point.
    EXPECT_EQ(Map().FindEntryPoint(-1)->x, 1);
    EXPECT_EQ(Map().FindEntryPoint(1)->x, 6);
    EXPECT_EQ(Map().FindEntryPoint(2), nullptr);
    ASSERT_EQ(Map().exit_cells().size(), 1u);
    EXPECT_EQ(Map().exit_cells()[0].map, kHous);
    EXPECT_EQ(Map().exit_cells()[0].entry, 1);
    ASSERT_EQ(Map().walk_triggers().size(), 1u);
    EXPECT_EQ(Map().walk_triggers()[0].template_index, 6);
    ASSERT_EQ(Map().placed_lights().size(), 1u);
    const LightSource& light = Map().placed_lights()[0].light;
    EXPECT_EQ(light.colour(), 0x00FF8000u);
    EXPECT_EQ(light.radius_index(), 4);
    EXPECT_TRUE(light.IsOn());
    EXPECT_EQ(light.flicker(), static_cast<uint32_t>(-3));
    ASSERT_EQ(Map().region_links().size(), 1u);
    EXPECT_EQ(Map().region_links()[0].region_a, 0);
    EXPECT_EQ(Map().region_links()[0].region_b, 1);

    // First visit: the script object with its class, and the spawns that
    // won their rolls, TOWN's and then the linked HOUS's.
    ASSERT_NE(Map().script(), nullptr);
    EXPECT_EQ(Map().script()->class_name(), "Town");
    EXPECT_TRUE(game_->Scripts()->HasRun(30));
    // The object lost its roll, so the spawns are TOWN's creature, then TOWN's fixture, then the
    // linked HOUS's creature.
    ASSERT_EQ(spawner_.spawns.size(), 3u);
    EXPECT_EQ(spawner_.spawns[0].kind, "creature");
    EXPECT_EQ(spawner_.spawns[0].record, 4);
    EXPECT_EQ(spawner_.spawns[0].map, kTown);
    EXPECT_EQ(spawner_.spawns[1].kind, "fixture");
    EXPECT_EQ(spawner_.spawns[1].extra, 5u);
    EXPECT_EQ(spawner_.spawns[2].map, kHous);
    EXPECT_EQ(draws.taken(), 3u);
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"enter TOWN"}));
}

// Each ambient sample loops, silent until the view gives it a volume, for as
// long as its map is current.
TEST_F(WorldMapTest, AMapsAmbientSoundsLoopWhileItIsCurrent) {
    Map().LoadMap(kTown, false);
    // A fresh load starts each sound at volume 0, with no position, looping in its voice.
    Sound* first = Map().ambience().sound(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sample(), 4);
    EXPECT_EQ(first->volume(), 0);
    EXPECT_TRUE(first->loops_in_voice());
    EXPECT_EQ(first->position(), nullptr);
    ASSERT_NE(Map().ambience().sound(7), nullptr);
    EXPECT_EQ(Map().ambience().sound(7)->sample(), 2);
    EXPECT_EQ(Map().ambience().sound(3), nullptr);
    Map().LoadMap(kCave, false);
    // Loading another map stops the old sounds. CAVE sets no samples, so every slot is empty
    // afterwards.
    EXPECT_TRUE(first->stopped());
    for (int slot = 0; slot < kAmbientSoundCount; ++slot) EXPECT_EQ(Map().ambience().sound(slot), nullptr) << slot;
}

// From these cases a spawn happens when chance + draw reaches 99: 50 + 49 = 99 spawns, 50 + 48 =
// 98 does not, and -1 + 99 = 98 does not.
TEST_F(WorldMapTest, SpawnChancesAddTheRollToTheChance) {
    struct Case {
        int32_t chance, draw;
        bool spawns;
    };
    const Case cases[] = {{99, 0, true}, {99, 99, true}, {0, 98, false}, {0, 99, true},
                          {0, 199, true}, {50, 48, false}, {50, 49, true}, {-1, 99, false}};
    for (const Case& c : cases)
        EXPECT_EQ(SpawnRollSucceeds(c.chance, c.draw), c.spawns) << c.chance << " " << c.draw;
}

TEST_F(WorldMapTest, LoadingTheCurrentMapDoesNothingInEitherMode) {
    Map().LoadMap(kTown, false);
    Map().Explore(1, 1, 2);
    MakeMissile();
    const size_t spawns = spawner_.spawns.size();
    // Both modes are used on the map that is already current, and neither fires a hook, clears
    // missiles or exploration, nor spawns.
    Map().LoadMap(kTown, false);
    Map().LoadMap(kTown, true);
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"enter TOWN"}));
    EXPECT_EQ(Items().Missiles().Count(), 1);
    EXPECT_TRUE(Explored(1, 1));
    EXPECT_EQ(spawner_.spawns.size(), spawns);
}

TEST_F(WorldMapTest, APreloadRunsOnlyTheFirstVisitAndLeavesTheCurrentMap) {
    Map().LoadMap(kTown, false);
    auto* missile = MakeMissile();
    spawner_.spawns.clear();
    const int32_t suspended = GameTimer::suspend_count.load();

    // Preloading CAVE builds its visited record, with its script object, its width and an empty
    // explored box, while TOWN stays current along with its missile.
    Map().LoadMap(kCave, true);
    EXPECT_EQ(Map().map_id(), kTown);
    EXPECT_EQ(Map().width(), 8);
    EXPECT_EQ(Items().Missiles().IndexOf(missile), 0);
    // Record indices follow the map order in maps.tpk: TOWN 1, CAVE 2, HOUS 3.
    ASSERT_NE(Map().VisitedRecord(2), nullptr);
    EXPECT_EQ(Map().VisitedRecord(2)->script->class_name(), "Cave");
    EXPECT_EQ(Map().VisitedRecord(2)->width, 5);
    EXPECT_TRUE(Map().VisitedRecord(2)->box.Empty());
    EXPECT_EQ(Map().script()->class_name(), "Town");
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"enter TOWN"})) << "a preload fires no map hook";

    // HOUS, preloaded by TOWN's load, spawned while the timer was held.
    Map().LoadMap(kCave, false);
    Map().LoadMap(kHous, false);
    EXPECT_TRUE(spawner_.spawns.empty()) << "spawns happen on a first visit only";
    EXPECT_EQ(GameTimer::suspend_count.load(), suspended);
    EXPECT_EQ(Items().Missiles().Count(), 0) << "a full load deletes every missile";
}

TEST_F(WorldMapTest, FirstVisitSpawnsHappenWithTheTimerSuspended) {
    const int32_t suspended = GameTimer::suspend_count.load();
    // With no current map, a preload of HOUS runs its first visit. The spawn sees the suspend
    // count one higher, and the count drops back afterwards.
    Map().LoadMap(kHous, true);
    ASSERT_EQ(spawner_.spawns.size(), 1u);
    EXPECT_EQ(spawner_.spawns[0].record, 9);
    EXPECT_EQ(spawner_.spawns[0].suspend_count, suspended + 1);
    EXPECT_EQ(GameTimer::suspend_count.load(), suspended);
    EXPECT_FALSE(Map().HasMap());
    // A second preload of the same map spawns nothing more.
    Map().LoadMap(kHous, true);
    EXPECT_EQ(spawner_.spawns.size(), 1u);
}

TEST_F(WorldMapTest, AnEmptyScriptReferenceMakesAClasslessObjectAndRunsNoChunk) {
    const int32_t chunks = game_->Scripts()->count();
    Map().LoadMap(kHous, false);
    ASSERT_NE(Map().script(), nullptr);
    EXPECT_TRUE(Map().script()->class_name().empty());
    EXPECT_EQ(Map().script()->map(), kHous);
    // An unchanged chunk count shows that no script chunk ran.
    EXPECT_EQ(game_->Scripts()->count(), chunks);
}

TEST_F(WorldMapTest, HooksFireLeaveThenEnterAndEachMapKeepsItsScriptObject) {
    Map().LoadMap(kTown, false);
    MapScriptHandler* town = Map().script();
    Map().LoadMap(kCave, false);
    Map().LoadMap(kTown, false);
    // Returning to TOWN brings back the same handler object, not a new one.
    EXPECT_EQ(Map().script(), town);
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"enter TOWN", "leave TOWN", "enter CAVE", "leave CAVE",
                                                  "enter TOWN"}));
    // Map id 0 unloads: the current map's leave hook fires, and no map or script remains.
    Map().LoadMap(0, false);
    EXPECT_FALSE(Map().HasMap());
    EXPECT_EQ(Map().script(), nullptr);
    EXPECT_EQ(Hooks().back(), "leave TOWN");
}

TEST_F(WorldMapTest, LeavingAndComingBackKeepsWhatWasExplored) {
    Map().LoadMap(kTown, false);
    EXPECT_TRUE(Map().explored_box().Empty());
    // Radius 2 around (1, 1) gives a box from (-1, -1) to (3, 3), clipped at the low edges to 0
    // through 3.
    Map().Explore(1, 1, 2);
    EXPECT_TRUE(Explored(1, 1));
    EXPECT_TRUE(Explored(2, 1));
    EXPECT_FALSE(Explored(6, 4));
    const ExploredBox box = Map().explored_box();
    EXPECT_EQ(box.min_x, 0);
    EXPECT_EQ(box.min_y, 0);
    EXPECT_EQ(box.max_x, 3);
    EXPECT_EQ(box.max_y, 3);

    Map().LoadMap(kCave, false);
    EXPECT_TRUE(Map().explored_box().Empty());
    EXPECT_FALSE(Explored(1, 1));
    Map().LoadMap(kTown, false);
    EXPECT_TRUE(Explored(1, 1));
    EXPECT_TRUE(Explored(2, 1));
    EXPECT_FALSE(Explored(6, 4));
    // The seen bit is not restored; only the explored bits come back.
    EXPECT_EQ(Map().Sight().Word(1, 1) & kLosSeen, 0u) << "seen only in the frame that looked";
    EXPECT_EQ(Map().explored_box().max_x, 3);
}

TEST_F(WorldMapTest, ExploringClipsTheBoxToTheMap) {
    Map().LoadMap(kTown, false);
    // Radius 3 around (7, 5) gives 4 to 10 and 2 to 8, clipped to the map's last column 7 and last
    // row 5.
    Map().Explore(7, 5, 3);
    const ExploredBox box = Map().explored_box();
    EXPECT_EQ(box.min_x, 4);
    EXPECT_EQ(box.min_y, 2);
    EXPECT_EQ(box.max_x, 7);
    EXPECT_EQ(box.max_y, 5);
    // A square lying wholly off the map leaves the box as it was.
    Map().Explore(-10, -10, 2);
    EXPECT_EQ(Map().explored_box().min_x, 4) << "nothing of the square lies on the map";
}

// The floor sprites are held once each while a map uses them; one that both
// maps use is never let go in between (the same object, with the frame this
// test added, is still loaded), and leaving lets go of everything.
TEST_F(WorldMapTest, SpriteReferencesFollowTheMapsThroughLoadingLeavingAndReloading) {
    Map().LoadMap(kTown, false);
    EXPECT_EQ(FloorSprites().GetRefCount(1), 1);
    EXPECT_EQ(FloorSprites().GetRefCount(2), 1);
    EXPECT_EQ(FloorSprites().GetRefCount(3), 0);
    EXPECT_EQ(FringeSprites().GetRefCount(1), 1);
    IsoSprite* shared = FloorSprites().Get(2);
    ASSERT_NE(shared, nullptr);
    const int32_t frames = shared->GetFrameCount();
    shared->AddFrameSprite(new Sprite(SpriteKind::Rle), 0, 0);

    Map().LoadMap(kCave, false);
    EXPECT_EQ(FloorSprites().GetRefCount(1), 0);
    EXPECT_EQ(FloorSprites().Get(1), nullptr);
    EXPECT_EQ(FloorSprites().GetRefCount(2), 1);
    EXPECT_EQ(FloorSprites().GetRefCount(3), 1);
    EXPECT_EQ(FringeSprites().GetRefCount(1), 0);
    ASSERT_EQ(FloorSprites().Get(2), shared);
    EXPECT_EQ(shared->GetFrameCount(), frames + 1);

    // TOWN's floor block (3 bytes) is shorter than CAVE's (4): CAVE's floor
    // 3, beyond it, is let go all the same.
    Map().LoadMap(kTown, false);
    EXPECT_EQ(FloorSprites().GetRefCount(3), 0);
    EXPECT_EQ(FloorSprites().GetRefCount(1), 1);

    // After an unload every floor and fringe reference is back to zero, and a reload takes them
    // again.
    Map().LoadMap(0, false);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(FloorSprites().GetRefCount(i), 0) << i;
    EXPECT_EQ(FringeSprites().GetRefCount(1), 0);
    Map().LoadMap(kTown, false);
    EXPECT_EQ(FloorSprites().GetRefCount(1), 1);
    EXPECT_EQ(FloorSprites().GetRefCount(2), 1);
    EXPECT_EQ(FringeSprites().GetRefCount(1), 1);
}

TEST_F(WorldMapTest, ScopesComeBackWithTheMapWithoutWatchersDeletedMeanwhile) {
    Map().LoadMap(kTown, false);
    world_fakes::FakeCharacter* staying = MakeFakeCharacter();
    world_fakes::FakeCharacter* leaving = MakeFakeCharacter();
    const Location* well = Map().locations()->Find(FourCharacterId("WELL"));
    // Two watchers on WELL; the scopes are stored away when TOWN is left, so CAVE shows none.
    Map().scopes()->AddListener(well, staying);
    Map().scopes()->AddListener(well, leaving);
    Map().LoadMap(kCave, false);
    EXPECT_EQ(Map().scopes()->Count(), 0);
    // Deleting one watcher while TOWN is away means that on return the scope holds only the one
    // still alive.
    Items().Delete(leaving);
    Map().LoadMap(kTown, false);
    ASSERT_EQ(Map().scopes()->Count(), 1);
    EXPECT_EQ(Map().scopes()->At(0).location(), Map().locations()->Find(FourCharacterId("WELL")));
    EXPECT_EQ(Map().scopes()->At(0).LiveWatchers(), (std::vector<ScriptedObject*>{staying}));
    EXPECT_EQ(Map().VisitedRecord(1)->scopes, nullptr) << "the backup is used up";
}

// A hook of a load may preload another map, but not load one: the load under
// way would be torn down beneath it.
TEST_F(WorldMapTest, AHookCanPreloadButNotLoadAnotherMap) {
    // The old log is removed so that the first line read back comes from this load; the path is
    // reset to ./log.txt afterwards.
    const std::string log = ::testing::TempDir() + "worldmap_reentry.log";
    std::remove(log.c_str());
    SetLogFile(log.c_str());
    // From CAVE's enter hook, a full load of TOWN is refused while the preload of HOUS goes ahead.
    Run("on_cave_enter = function() TestLoadMap('TOWN', false) TestLoadMap('HOUS', true) end");
    Map().LoadMap(kCave, false);
    SetLogFile("./log.txt");
    EXPECT_EQ(Map().map_id(), kCave);
    EXPECT_EQ(Map().width(), 5);
    EXPECT_EQ(Map().VisitedRecord(1), nullptr) << "TOWN was not loaded";
    EXPECT_NE(Map().VisitedRecord(3), nullptr) << "HOUS was preloaded";
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"enter CAVE"}));
    FILE* file = std::fopen(log.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    // The refused load writes a line containing "refused" to the log.
    EXPECT_NE(std::string(line).find("refused"), std::string::npos) << line;
    std::remove(log.c_str());
}

// A loaded game's missiles are already in the item manager when its map is
// loaded: they fly on over it.
TEST_F(WorldMapTest, AdoptingALoadedWorldKeepsTheMissilesInFlight) {
    Map().LoadMap(kTown, false);
    bool saved = false;
    const std::vector<uint8_t> bytes =
        harness::SaveThroughFile([this](SaveStream& stream) { Map().SaveVisited(stream); }, &saved);
    ASSERT_TRUE(saved);
    VisitedMaps records = LoadRecords(bytes);
    ASSERT_TRUE(loaded_ok_);
    // The missile is made after the records are read and before AdoptLoaded, the same order as a
    // loaded game, and the adopted map leaves it in place.
    auto* missile = MakeMissile();
    Map().AdoptLoaded(std::move(records), kTown);
    EXPECT_EQ(Map().map_id(), kTown);
    EXPECT_EQ(Items().Missiles().IndexOf(missile), 0);
    Map().LoadMap(kCave, false);
    EXPECT_EQ(Items().Missiles().Count(), 0) << "leaving the map still ends their flights";
}

TEST_F(WorldMapTest, RecordsSaveAndLoadWithTheirCheckWords) {
    Map().LoadMap(kTown, false);
    // Radius 2 at (2, 2) spans 0 to 4 on each axis, which is why the saved box has max_x 4.
    Map().Explore(2, 2, 2);
    Map().LoadMap(kCave, true);
    bool saved = false;
    const std::vector<uint8_t> bytes =
        harness::SaveThroughFile([this](SaveStream& stream) { Map().SaveVisited(stream); }, &saved);
    ASSERT_TRUE(saved);
    VisitedMaps records = LoadRecords(bytes);
    ASSERT_TRUE(loaded_ok_);
    // Slot 0 is always empty, then TOWN, CAVE and HOUS, with HOUS classless.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], nullptr);
    ASSERT_NE(records[1], nullptr);
    EXPECT_EQ(records[1]->script->class_name(), "Town");
    EXPECT_EQ(records[1]->box.max_x, 4);
    // The explored bytes are indexed x * height + y with TOWN's height 6: (2, 2) is explored and
    // (7, 5) is not.
    EXPECT_EQ(records[1]->explored[2 * 6 + 2], 1);
    EXPECT_EQ(records[1]->explored[7 * 6 + 5], 0);
    EXPECT_EQ(records[2]->script->map(), kCave);
    EXPECT_TRUE(records[3]->script->class_name().empty());

    // The words after the record count: present, width, height, the box,
    // then 136 before the script object.
    const size_t check_136 = 4 + 4 + 4 + 4 + 4 + 16;
    ASSERT_EQ(ReadBE32(bytes.data() + check_136), 136u);
    // For both the word 136 and the word at offset 8, flipping the low bit of its last byte must
    // make LoadVisited fail.
    for (size_t at : {check_136, size_t{8}}) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at + 3] ^= 1;
        LoadRecords(damaged);
        EXPECT_FALSE(loaded_ok_) << at;
    }
}

}  // namespace

namespace {

// Without a spawner the map makes the characters and objects of the world's
// databases on their cells.
class WorldMapSpawnTest : public world_records::WorldTest {};

TEST_F(WorldMapSpawnTest, AFirstVisitMakesTheDatabasesCreaturesAndObjects) {
    WriteCharacters({world_records::Person("Wolf")});
    WriteObjects({world_records::Template(kLastWeaponClass + 1, "bone")});
    MapFile map = MakeBlankMap(3, 3);
    // Chance 99 with record 0, the first entry of each database, so the wolf and the bone appear
    // whatever the draw.
    harness::AddPlacement(&map, 1, 2, kPlaceCreature, 99, 0);
    harness::AddPlacement(&map, 2, 1, kPlaceObject, 99, 0);
    harness::AddPlacement(&map, 0, 0, kPlaceEntryPoint);
    ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"DENS", map}})));
    written_.push_back("maps.tpk");
    game_->Map()->LoadMap(FourCharacterId("DENS"), false);
    ASSERT_EQ(Items().Characters().Count(), 1);
    const Character* wolf = Items().Characters().At(0);
    EXPECT_EQ(wolf->name(), "Wolf");
    EXPECT_EQ(wolf->position().map, FourCharacterId("DENS"));
    EXPECT_EQ(wolf->position().x, 1);
    EXPECT_EQ(wolf->position().y, 2);
    ASSERT_EQ(Items().Objects().Count(), 1);
    EXPECT_EQ(Items().Objects().At(0)->position().x, 2);
    EXPECT_EQ(Items().Objects().At(0)->position().y, 1);
    // Unloading and coming back is a second visit, so no second wolf is made.
    game_->Map()->LoadMap(0, false);
    game_->Map()->LoadMap(FourCharacterId("DENS"), false);
    EXPECT_EQ(Items().Characters().Count(), 1) << "a second visit makes nothing";
}

}  // namespace
