// The current map as the path finder's map, on the demonstration house: the
// world map answers as the cells and their sight grid do, makes the path
// finding at every full load from the map's regions and doors, and drops it
// when the map goes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/cellmap.h"
#include "harness/headless.h"
#include "harness/mapworld.h"
#include "harness/shellrun.h"
#include "map/mapread.h"
#include "path_checks.h"
#include "map/pathfind.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/dfload.h"
#include "world_fakes.h"
#include "map/worldmap.h"

namespace {

const uint32_t kHouse = FourCharacterId("HOUS");

// First visits make nothing here: the house's creatures and objects would
// need their databases.
class NoSpawns : public MapSpawner {
public:
    void SpawnCreature(int32_t, uint32_t, int32_t, int32_t) override {}
    void SpawnObject(int32_t, uint32_t, int32_t, int32_t) override {}
    void SpawnFixture(int32_t, uint32_t, int32_t, int32_t, uint32_t) override {}
};

// The house as the map converter makes it from its Tiled source, without
// the maps it links.
MapFile DemonstrationHouse() {
    // Tests run side by side: each converts into a directory of its own.
    std::string dir = ::testing::TempDir() + "house_paths_XXXXXX";
    EXPECT_NE(mkdtemp(dir.data()), nullptr);
    const std::string archive = dir + "/maps.tpk";
    const std::string source = std::string(TAMREL_SOURCE_DIR) + "/data/maps/";
    const harness::ShellRun run = harness::Shell(std::string(TAMREL_MAPCONV_BINARY) + " '" + archive + "' " + source +
                                                 "town.tmj " + source + "cave.tmj " + source + "hous.tmj");
    EXPECT_EQ(run.status, 0) << run.out;
    struct Cleanup {
        std::string dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{dir};
    MapFile house;
    PACKFILE* index = OpenDatafileChunk(archive.c_str(), 0);
    EXPECT_NE(index, nullptr);
    if (!index) return house;
    std::vector<uint8_t> bytes;
    for (int c; (c = pack_getc(index)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    CloseDatafileChunk(index);
    const int32_t entry = FindMapEntry(ParseMapIndex(bytes.data(), bytes.size()), kHouse);
    PACKFILE* chunk = OpenDatafileChunk(archive.c_str(), entry);
    EXPECT_NE(chunk, nullptr);
    if (!chunk) return house;
    bytes.clear();
    for (int c; (c = pack_getc(chunk)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    CloseDatafileChunk(chunk);
    MapReadError error;
    EXPECT_TRUE(ParseMapFile(bytes.data(), bytes.size(), &house, &error)) << error.line;
    house.linked_maps.clear();
    house.script.clear();
    return house;
}

class HousePathsTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        harness::InstallHeadless(16);
        InitSprites(16);
        house_ = DemonstrationHouse();
        data_ = std::make_unique<harness::ScratchDataDir>();
        data_->Write("maps.tpk", harness::MapsArchive({{"HOUS", house_}}));
        // Stand-ins for every sprite the house uses: no cell is drawn here.
        const harness::Rgb grey{128, 128, 128};
        data_->Write("floors.tpk", harness::SpriteArchive(std::vector<DatafileObject>(
                                        house_.floor_usage.size(), harness::FloorObject(grey))));
        data_->Write("fringes.tpk", harness::SpriteArchive(std::vector<DatafileObject>(
                                         house_.fringe_usage.size(), harness::FloorObject(grey))));
        world_fakes::GameTest::SetUp();
        Map().LoadMap(kHouse, false);
    }
    void TearDown() override {
        world_fakes::GameTest::TearDown();
        ClearAllSpriteManagers();
        UnloadAllDatafileObjects();
        data_.reset();
    }
    MapSpawner* Spawner() override { return &no_spawns_; }
    WorldMap& Map() { return *game_->Map(); }

    // A free cell of each region, -1, -1 where none.
    std::vector<PathStep> Rooms() {
        std::vector<PathStep> rooms(static_cast<size_t>(house_.region_count), PathStep{-1, -1});
        for (int32_t x = 0; x < Map().Width(); ++x)
            for (int32_t y = 0; y < Map().Height(); ++y) {
                const int32_t region = Map().Region(x, y);
                if (region >= 0 && rooms[static_cast<size_t>(region)].x < 0 && Map().BlocksMove(nullptr, x, y) == 0 &&
                    !Map().IsExit(x, y))
                    rooms[static_cast<size_t>(region)] = {x, y};
            }
        return rooms;
    }
    // Every search between two rooms finds on the world map what the finder
    // finds over the house's cells themselves, step for step.
    void ExpectTheSamePathsAs(harness::CellMap& cells) {
        PathFinder reference(cells);
        reference.InitPathFinding(house_.region_count, harness::RegionLinksOf(house_));
        const std::vector<PathStep> rooms = Rooms();
        int found = 0;
        for (const PathStep& a : rooms)
            for (const PathStep& b : rooms) {
                if (a.x < 0 || b.x < 0 || (a.x == b.x && a.y == b.y)) continue;
                SCOPED_TRACE(testing::Message() << a << " to " << b);
                PathResult world = Map().Paths().FindPath(a.x, a.y, b.x, b.y, nullptr, false);
                PathResult expected = reference.FindPath(a.x, a.y, b.x, b.y, nullptr, false);
                ASSERT_EQ(world.code, expected.code);
                ASSERT_EQ(world.path != nullptr, expected.path != nullptr);
                if (!world.path) continue;
                EXPECT_EQ(world.path->steps(), expected.path->steps());
                EXPECT_TRUE(path_checks::Walkable(Map(), a.x, a.y, *world.path));
                found += world.code == kPathFound;
            }
        EXPECT_GT(found, 0);
    }

    MapFile house_;
    std::unique_ptr<harness::ScratchDataDir> data_;
    NoSpawns no_spawns_;
};

TEST_F(HousePathsTest, TheLoadedHouseFindsThePathsItsCellsGive) {
    ASSERT_NE(Map().Paths().region_graph(), nullptr);
    EXPECT_EQ(Map().Paths().region_graph()->link_count(), static_cast<int32_t>(Map().region_links().size()));
    harness::CellMap cells(house_);
    ExpectTheSamePathsAs(cells);
}

// A door shut by a script (the cell setter) is shut for the finder too.
TEST_F(HousePathsTest, ADoorShutOnTheMapIsShutForTheSearches) {
    ASSERT_FALSE(Map().region_links().empty());
    const RegionLink door = Map().region_links()[0];
    const PathStep a = Rooms()[static_cast<size_t>(door.region_a)], b = Rooms()[static_cast<size_t>(door.region_b)];
    const auto through_door = [&] {
        PathResult result = Map().Paths().FindPath(a.x, a.y, b.x, b.y, nullptr, false);
        if (result.code != kPathFound || !result.path) return false;
        for (const PathStep& step : result.path->steps())
            if (step.x == door.x && step.y == door.y) return true;
        return false;
    };
    EXPECT_TRUE(through_door());
    ASSERT_TRUE(Map().SetTileBlockedFlags(door.x, door.y, kTileBlocked));
    EXPECT_FALSE(through_door());
    EXPECT_EQ(Map().BlocksMove(nullptr, door.x, door.y), 1);
    harness::CellMap cells(house_);
    cells.SetMoveFlags(door.x, door.y, kTileBlocked);
    ExpectTheSamePathsAs(cells);
}

// The exit tiles lead where the exit list says: the last record for the
// tile; other tiles lead nowhere.
TEST_F(HousePathsTest, ExitTilesTellWhereTheyLead) {
    ASSERT_FALSE(Map().exit_cells().empty());
    for (const ExitCell& exit : Map().exit_cells()) {
        EXPECT_TRUE(Map().IsExit(exit.x, exit.y));
        ExitKey key{};
        ASSERT_TRUE(Map().FindExitKey(exit.x, exit.y, &key));
        EXPECT_EQ(key, (ExitKey{FourCharacterId("TOWN"), exit.entry}));
    }
    ExitKey key{};
    const MarkedCell* inside = Map().FindEntryPoint(-1);
    ASSERT_NE(inside, nullptr);
    EXPECT_FALSE(Map().FindExitKey(inside->x, inside->y, &key));
}

// Leaving the map drops its path finding; coming back makes it again.
TEST_F(HousePathsTest, PathFindingGoesWithTheMapAndComesBackWithIt) {
    const PathStep a = Rooms()[0], b = Rooms()[1];
    Map().LoadMap(0, false);
    EXPECT_EQ(Map().Paths().region_graph(), nullptr);
    EXPECT_EQ(Map().Paths().FindPath(a.x, a.y, b.x, b.y, nullptr, false).code, kNoPath);
    Map().LoadMap(kHouse, false);
    ASSERT_NE(Map().Paths().region_graph(), nullptr);
    EXPECT_EQ(Map().Paths().FindPath(a.x, a.y, b.x, b.y, nullptr, false).code, kPathFound);
}

}  // namespace
