// The adventure's way on the demonstration maps as the map converter makes
// them from their Tiled sources: from the town's west gate along the road to
// its east edge, which leads into the cave; in the cave from its mouth to
// the deep chamber where the locket lies, and back to the west edge, which
// leads out onto the town's east road.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/cellmap.h"
#include "harness/shellrun.h"
#include "map/mapread.h"
#include "map/pathfind.h"
#include "map/tileflags.h"
#include "support/dfload.h"

namespace {

const uint32_t kTown = FourCharacterId("TOWN");
const uint32_t kCave = FourCharacterId("CAVE");

// The places the start script and the maps name.
constexpr PathStep kWestGate{2, 19};    // the town's first entry point
constexpr PathStep kCaveMouth{4, 15};   // the cave's first entry point
constexpr PathStep kLocket{33, 9};      // where the start script lays the locket
// Where the scripts put the merchant, the wolves' pack once the task is
// given (task.lua), and the skeleton.
constexpr PathStep kMerchant{10, 18};
const std::vector<PathStep> kPack = {{40, 23}, {42, 23}, {41, 24}};
constexpr PathStep kSkeleton{31, 7};

class DemonstrationRouteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Tests run side by side: each suite converts into a directory of its own.
        std::string dir = ::testing::TempDir() + "demo_route_XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        const std::string archive = dir + "/maps.tpk";
        const std::string source = std::string(TAMREL_SOURCE_DIR) + "/data/maps/";
        const harness::ShellRun run = harness::Shell(std::string(TAMREL_MAPCONV_BINARY) + " '" + archive + "' " +
                                                     source + "town.tmj " + source + "cave.tmj " + source + "hous.tmj");
        ASSERT_EQ(run.status, 0) << run.out;
        town_ = new MapFile(Read(archive, kTown));
        cave_ = new MapFile(Read(archive, kCave));
        std::filesystem::remove_all(dir);
    }
    static void TearDownTestSuite() {
        delete town_;
        delete cave_;
    }

    static std::vector<uint8_t> Chunk(const std::string& archive, int32_t entry) {
        std::vector<uint8_t> bytes;
        PACKFILE* chunk = OpenDatafileChunk(archive.c_str(), entry);
        EXPECT_NE(chunk, nullptr);
        if (!chunk) return bytes;
        for (int c; (c = pack_getc(chunk)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        CloseDatafileChunk(chunk);
        return bytes;
    }
    static MapFile Read(const std::string& archive, uint32_t id) {
        const std::vector<uint8_t> index = Chunk(archive, 0);
        const std::vector<uint8_t> bytes = Chunk(archive, FindMapEntry(ParseMapIndex(index.data(), index.size()), id));
        MapFile map;
        MapReadError error;
        EXPECT_TRUE(ParseMapFile(bytes.data(), bytes.size(), &map, &error)) << error.line;
        return map;
    }

    // The squares of the edge at column `x` that a walk onto leads over it:
    // open, and not marked to keep the edge from leading anywhere.
    static std::vector<PathStep> LeadingSquares(const harness::CellMap& cells, int32_t x) {
        std::vector<PathStep> squares;
        for (int32_t y = 0; y < cells.Height(); ++y) {
            const uint32_t flags = cells.TileFlags(x, y);
            if (!(flags & (kTileBlocked | kTileTrigger))) squares.push_back({x, y});
        }
        return squares;
    }

    // The squares of the map's exit cells that lead to `to`.
    static std::vector<PathStep> ExitSquares(const MapFile& map, uint32_t to) {
        std::vector<PathStep> squares;
        for (const MapPlacement& placement : map.placements) {
            const MapTemplate& made = map.templates[placement.template_index];
            if (made.kind == kPlaceExitCell && made.parameter == to) squares.push_back({placement.x, placement.y});
        }
        return squares;
    }

    // Whether a walk from `from` reaches one of `goals`.
    static bool Reaches(const MapFile& map, PathStep from, const std::vector<PathStep>& goals) {
        harness::CellMap cells(map);
        PathFinder finder(cells);
        finder.InitPathFinding(map.region_count, harness::RegionLinksOf(map));
        for (const PathStep& goal : goals)
            if (finder.FindPath(from.x, from.y, goal.x, goal.y, nullptr, false).code == kPathFound) return true;
        return false;
    }

    static inline MapFile* town_ = nullptr;
    static inline MapFile* cave_ = nullptr;
};

TEST_F(DemonstrationRouteTest, TheRoadFromTheWestGateLeadsOverTheEastEdgeIntoTheCave) {
    ASSERT_NE(town_, nullptr);
    EXPECT_EQ(town_->edge_exits[kEdgeEast].map, kCave);
    EXPECT_EQ(town_->edge_exits[kEdgeEast].entry, 0);
    harness::CellMap cells(*town_);
    const std::vector<PathStep> edge = LeadingSquares(cells, town_->width - 1);
    ASSERT_FALSE(edge.empty());
    EXPECT_TRUE(Reaches(*town_, kWestGate, edge));
}

TEST_F(DemonstrationRouteTest, FromTheCavesMouthTheLocketIsReachedAndTheWayBackLeadsOntoTheTownsRoad) {
    ASSERT_NE(cave_, nullptr);
    EXPECT_TRUE(Reaches(*cave_, kCaveMouth, {kLocket}));
    EXPECT_EQ(cave_->edge_exits[kEdgeWest].map, kTown);
    // The mouth, where the floor runs off the west edge, is the way out:
    // its squares are exit cells to the town.
    const std::vector<PathStep> mouth = ExitSquares(*cave_, kTown);
    ASSERT_FALSE(mouth.empty());
    for (const PathStep& square : mouth) EXPECT_LE(square.x, 1) << square.y;
    // The path finder keeps out of trigger cells; the walk onto them is the
    // demonstration's own test. The way back reaches the square before them.
    EXPECT_TRUE(Reaches(*cave_, kLocket, {{2, 15}}));
}

TEST_F(DemonstrationRouteTest, TheMerchantThePackAndTheSkeletonStandWhereTheHeroesCanReachThem) {
    ASSERT_NE(town_, nullptr);
    ASSERT_NE(cave_, nullptr);
    const struct {
        const MapFile* map;
        PathStep from, square;
    } cases[] = {
        {town_, kWestGate, kMerchant}, {town_, kWestGate, kPack[0]}, {town_, kWestGate, kPack[1]},
        {town_, kWestGate, kPack[2]},  {cave_, kCaveMouth, kSkeleton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.square.x << ", " << c.square.y);
        harness::CellMap cells(*c.map);
        EXPECT_EQ(cells.TileFlags(c.square.x, c.square.y) & kTileBlocked, 0u);
        EXPECT_TRUE(Reaches(*c.map, c.from, {c.square}));
    }
}

}  // namespace

// A party arriving at an entry point stands on it and the squares around
// it. An edge square leads off the map at the first step onto it, so none
// of them may lie on the map's edge: a hero placed there and stepping along
// it took the whole party back to the map it came from.
TEST_F(DemonstrationRouteTest, NoSquareAroundAnEntryPointLiesOnTheMapsEdge) {
    ASSERT_NE(town_, nullptr);
    ASSERT_NE(cave_, nullptr);
    for (const MapFile* map : {town_, cave_}) {
        int entries = 0;
        for (const MapPlacement& p : map->placements) {
            if (map->templates.at(p.template_index).kind != kPlaceEntryPoint) continue;
            ++entries;
            SCOPED_TRACE(::testing::Message() << map->name << " entry at " << p.x << ", " << p.y);
            EXPECT_GE(p.x - 1, 1);
            EXPECT_GE(p.y - 1, 1);
            EXPECT_LE(p.x + 1, map->width - 2);
            EXPECT_LE(p.y + 1, map->height - 2);
        }
        EXPECT_GT(entries, 0) << map->name;
    }
}
