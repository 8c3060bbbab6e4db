// The map converter: Tiled sources to "maps.tpk", the demonstration maps it
// makes, Tiled's own re-saving, and the messages for broken sources.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness/cellmap.h"
#include "harness/headless.h"
#include "harness/shellrun.h"
#include "path_checks.h"
#include "map/pathfind.h"
#include "support/dfload.h"
#include "map/mapread.h"
#include "writers/mapwriter.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Bytes = std::vector<uint8_t>;

// The three demonstration sources, in the order they are given to the converter; the index test
// expects the maps in this order.
const char* const kDemoMaps[] = {"town.tmj", "cave.tmj", "hous.tmj"};

using harness::Shell;
using harness::ShellRun;

// Ends with a slash so that a file name can be appended directly.
std::string MapsDir() { return std::string(TAMREL_SOURCE_DIR) + "/data/maps/"; }

// Makes a fresh temporary directory from the name and returns its path with a trailing slash; a
// failure to make it is recorded as a test failure.
std::string ScratchDir(const char* name) {
    std::string pattern = ::testing::TempDir() + name + "_XXXXXX";
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    return pattern + "/";
}

// Reads the whole file; a file that cannot be opened yields no bytes.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Converts the maps and answers the archive's bytes.
Bytes Convert(const std::string& archive, const std::vector<std::string>& maps) {
    // The archive comes first on the command line, then every source. A failing run is recorded,
    // but the archive is still read, so a caller gets an empty vector when nothing was written.
    std::string command = std::string(TAMREL_MAPCONV_BINARY) + " " + archive;
    for (const std::string& map : maps) command += " " + map;
    const ShellRun run = Shell(command);
    EXPECT_EQ(run.status, 0) << run.out;
    return ReadBytes(archive);
}

// Reads one entry of a datafile archive byte by byte until EOF; an entry that cannot be opened is
// recorded and yields no bytes.
Bytes EntryPayload(const std::string& archive, int32_t entry) {
    PACKFILE* chunk = OpenDatafileChunk(archive.c_str(), entry);
    EXPECT_NE(chunk, nullptr) << "entry " << entry;
    Bytes bytes;
    if (!chunk) return bytes;
    int c;
    while ((c = pack_getc(chunk)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    CloseDatafileChunk(chunk);
    return bytes;
}

// One parsed map together with the id its index record gives it.
struct DemoMap {
    uint32_t id;
    MapFile map;
};

class DemoMapsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite: the three maps go into one archive, entry 0 is the index, and
    // each index record's entry is parsed. A map that fails to parse is still kept, so maps_ stays
    // in index order and position i holds the map of index record i.
    static void SetUpTestSuite() {
        harness::InstallHeadless();
        dir_ = ScratchDir("demo_maps");
        std::vector<std::string> sources;
        for (const char* name : kDemoMaps) sources.push_back(MapsDir() + name);
        Convert(dir_ + "maps.tpk", sources);
        const Bytes index_bytes = EntryPayload(dir_ + "maps.tpk", 0);
        index_ = ParseMapIndex(index_bytes.data(), index_bytes.size());
        for (const MapIndexRecord& record : index_) {
            const Bytes bytes = EntryPayload(dir_ + "maps.tpk", record.entry);
            DemoMap demo{record.map, {}};
            MapReadError error;
            EXPECT_TRUE(ParseMapFile(bytes.data(), bytes.size(), &demo.map, &error)) << error.line;
            maps_.push_back(std::move(demo));
        }
    }
    static void TearDownTestSuite() {
        fs::remove_all(dir_);
        maps_.clear();
    }

    // Looks a map up by its four-character id; an unknown id is recorded and a static empty map is
    // returned, so callers still get a valid reference.
    static const MapFile& Map(const char* id) {
        for (const DemoMap& demo : maps_)
            if (demo.id == FourCharacterId(id)) return demo.map;
        ADD_FAILURE() << "no map " << id;
        static MapFile none;
        return none;
    }
    // Splits a map's raw cell bytes into records of kCellRecordSize bytes each, in stored order.
    static std::vector<CellRecord> Cells(const MapFile& map) {
        std::vector<CellRecord> cells;
        for (size_t at = 0; at < map.cells.size(); at += kCellRecordSize)
            cells.push_back(DecodeCellRecord(map.cells.data() + at));
        return cells;
    }
    // True when any cell of any of the three maps passes the test.
    template <class Test>
    static bool AnyCell(Test test) {
        for (const DemoMap& demo : maps_)
            for (const CellRecord& cell : Cells(demo.map))
                if (test(cell)) return true;
        return false;
    }
    // Yields one template per placement, so a template placed twice appears twice; placements of
    // other kinds are left out.
    static std::vector<MapTemplate> PlacedOfKind(const MapFile& map, uint32_t kind) {
        std::vector<MapTemplate> found;
        for (const MapPlacement& placement : map.placements)
            if (map.templates[placement.template_index].kind == kind) found.push_back(map.templates[placement.template_index]);
        return found;
    }

    static std::string dir_;
    static std::vector<MapIndexRecord> index_;
    static std::vector<DemoMap> maps_;
};

std::string DemoMapsTest::dir_;
std::vector<MapIndexRecord> DemoMapsTest::index_;
std::vector<DemoMap> DemoMapsTest::maps_;

TEST_F(DemoMapsTest, TheIndexNamesTheTownTheCaveAndTheHouseInOrder) {
    // Entry 0 is the index, so the maps follow at entries 1, 2 and 3 in the order the sources were
    // given.
    ASSERT_EQ(index_.size(), 3u);
    EXPECT_EQ(index_[0].map, FourCharacterId("TOWN"));
    EXPECT_EQ(index_[1].map, FourCharacterId("CAVE"));
    EXPECT_EQ(index_[2].map, FourCharacterId("HOUS"));
    for (size_t i = 0; i < index_.size(); ++i) EXPECT_EQ(index_[i].entry, static_cast<int32_t>(i + 1));
}

// Entry ids are template indices, so an exit's entry must be the index of an
// entry point template of its target.
TEST_F(DemoMapsTest, EveryExitLeadsToAnEntryPointOfAMapInTheSet) {
    int exits = 0;
    // FindMapEntry returns the archive entry of the target, 1 for the first map, so found - 1 is
    // the target's position in maps_, which the suite setup keeps in index order. The exit's entry
    // is a template index of the target, and that template must be an entry point. A failed ASSERT
    // here leaves only this lambda.
    const auto check = [](const char* from, uint32_t map, int32_t entry) {
        SCOPED_TRACE(std::string(from) + " to " + FourCharacterText(map) + ":" + std::to_string(entry));
        const int32_t found = FindMapEntry(index_, map);
        ASSERT_GT(found, 0);
        const MapFile& target = maps_[static_cast<size_t>(found - 1)].map;
        ASSERT_GE(entry, 0);
        ASSERT_LT(static_cast<size_t>(entry), target.templates.size());
        EXPECT_EQ(target.templates[static_cast<size_t>(entry)].kind, kPlaceEntryPoint);
    };
    std::set<std::pair<uint32_t, uint32_t>> links;
    for (const DemoMap& demo : maps_) {
        const std::string from = FourCharacterText(demo.id);
        // Every map must have at least two entry points placed.
        EXPECT_GE(PlacedOfKind(demo.map, kPlaceEntryPoint).size(), 2u) << from;
        for (const MapEdgeExit& exit : demo.map.edge_exits) {
            // An edge whose map is 0 leads nowhere and is not counted.
            if (exit.map == 0) continue;
            check(from.c_str(), exit.map, exit.entry);
            links.insert({demo.id, exit.map});
            ++exits;
        }
        for (const MapTemplate& exit : PlacedOfKind(demo.map, kPlaceExitCell)) {
            // An exit cell keeps its target map in the template's parameter and the entry in the
            // template's id.
            check(from.c_str(), exit.parameter, static_cast<int32_t>(exit.id));
            links.insert({demo.id, exit.parameter});
            ++exits;
        }
    }
    EXPECT_GE(exits, 5);
    // Each string gives a source id from its start and a target id from its fifth character:
    // "CAVECAVE" asks for an exit from the cave back into the cave.
    for (const char* pair : {"TOWNCAVE", "CAVETOWN", "TOWNHOUS", "HOUSTOWN", "CAVECAVE"})
        EXPECT_TRUE(links.count({FourCharacterId(pair), FourCharacterId(pair + 4)})) << pair;
}

TEST_F(DemoMapsTest, ExitCellsAndWalkTriggersCarryTheirCellFlags) {
    for (const DemoMap& demo : maps_) {
        for (const MapPlacement& placement : demo.map.placements) {
            // The flags are read at each placement's own cell.
            const uint32_t kind = demo.map.templates[placement.template_index].kind;
            const CellRecord cell = DecodeCellRecord(demo.map.CellBytes(placement.x, placement.y));
            if (kind == kPlaceExitCell) {
                // An exit cell needs both the trigger and the exit flag; a walk trigger needs only
                // the trigger flag.
                EXPECT_EQ(cell.flags & (kTileTrigger | kTileExit), kTileTrigger | kTileExit);
            }
            if (kind == kPlaceWalkTrigger) {
                EXPECT_TRUE(cell.flags & kTileTrigger);
            }
        }
    }
}

TEST_F(DemoMapsTest, TheMapsHoldEveryKindOfLocationAndTheCellsThePlacesNeed) {
    std::set<int32_t> location_kinds;
    for (const DemoMap& demo : maps_)
        for (const MapLocationRecord& location : demo.map.locations) location_kinds.insert(location.kind);
    // The locations must be of exactly these three kinds, no fewer and none other.
    EXPECT_EQ(location_kinds, (std::set<int32_t>{kLocationPoint, kLocationCircle, kLocationRect}));
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.flags & kTileBlocked; })) << "blocked";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.flags & kTileMoveWallX; })) << "x-edge walls";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.flags & kTileMoveWallY; })) << "y-edge walls";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.flags & kTileMovePost; })) << "posts";
    // Sight and movement walls are separate flags: a curtain sets the sight wall without the
    // movement wall, and a window sets the movement wall without the sight wall.
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return (c.flags & kTileSightWallY) && !(c.flags & kTileMoveWallY); }))
        << "a curtain: sight only";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return (c.flags & kTileMoveWallX) && !(c.flags & kTileSightWallX); }))
        << "a window: movement only";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.flags & kTileOpaque; })) << "opaque";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.flags & kTileSunken; })) << "sunken";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.flags & kTileHampering; })) << "hampering";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.height > 0; })) << "raised";
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.floor == kNoFloor; })) << "no floor";
    // Any bit set in the top byte of the flags counts.
    EXPECT_TRUE(AnyCell([](const CellRecord& c) { return c.flags & 0xFF000000u; })) << "front fringes";
    // Each fringe layer must be used by at least one cell somewhere.
    for (size_t slot = 0; slot < kFringeSlots; ++slot)
        EXPECT_TRUE(AnyCell([slot](const CellRecord& c) { return c.fringe[slot] != 0; })) << "fringe layer " << slot;
}

TEST_F(DemoMapsTest, TheTownsRoadHasMudBesideIt) {
    const MapFile& town = Map("TOWN");
    // The floor numbers of road and mud in the town.
    constexpr uint16_t kRoad = 2, kMud = 3;
    int beside = 0;
    for (int32_t x = 0; x < town.width; ++x) {
        // y starts at 1 so that each cell has a cell above it; every mud cell directly below road
        // must cost 3 and the road above it 1, and there must be at least 10 such pairs.
        for (int32_t y = 1; y < town.height; ++y) {
            const CellRecord above = DecodeCellRecord(town.CellBytes(x, y - 1));
            const CellRecord cell = DecodeCellRecord(town.CellBytes(x, y));
            if (cell.floor == kMud && above.floor == kRoad) {
                EXPECT_EQ(cell.cost, 3);
                EXPECT_EQ(above.cost, 1);
                ++beside;
            }
        }
    }
    EXPECT_GE(beside, 10);
}

// The town's ambient sounds: the waterfall by the pond (entry 8 of
// "sfx.tpk") louder the nearer the cell, the wind (entry 7) everywhere.
TEST_F(DemoMapsTest, TheTownHearsTheWaterfallByThePondAndTheWindEverywhere) {
    const MapFile& town = Map("TOWN");
    // Slot 0 is the waterfall and slot 1 the wind; each other slot is -1 and holds no sound.
    EXPECT_EQ(town.ambient_sounds, (std::array<int32_t, kAmbientSoundSlots>{8, 7, -1, -1, -1, -1, -1, -1}));
    std::vector<int> across;
    // The waterfall volume of each cell across row 6.
    for (int32_t x = 0; x < town.width; ++x) across.push_back(DecodeCellRecord(town.CellBytes(x, 6)).ambient_volume[0]);
    // max_element gives the first maximum; the row must never fall up to that point and never rise
    // after it, so 0, 40, 255, 255, 120, 0 passes. It must reach 255 and end at 0 in the last
    // column.
    const auto loudest = std::max_element(across.begin(), across.end());
    EXPECT_EQ(*loudest, 255);
    EXPECT_TRUE(std::is_sorted(across.begin(), loudest + 1));
    EXPECT_TRUE(std::is_sorted(loudest, across.end(), std::greater<int>()));
    EXPECT_EQ(across.back(), 0);
    // The wind plays at 60 on every cell of the town.
    for (int32_t x = 0; x < town.width; ++x)
        for (int32_t y = 0; y < town.height; ++y) EXPECT_EQ(DecodeCellRecord(town.CellBytes(x, y)).ambient_volume[1], 60);
}

TEST_F(DemoMapsTest, LightsComeInEveryRadiusSteadyFlickeringAndSwitchedOff) {
    std::set<int32_t> radii;
    bool steady = false, flickering = false, off = false;
    for (const DemoMap& demo : maps_) {
        for (const MapTemplate& t : PlacedOfKind(demo.map, kPlaceLight)) {
            // Each light counts as either steady or flickering, and separately as switched off
            // when it is not on; the radius indices used must be exactly 0 to 4.
            const LightTemplate light = DecodeLightTemplate(t);
            radii.insert(light.radius_index);
            (light.flicker ? flickering : steady) = true;
            off = off || !light.on;
        }
    }
    EXPECT_EQ(radii, (std::set<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(steady);
    EXPECT_TRUE(flickering);
    EXPECT_TRUE(off);
}

TEST_F(DemoMapsTest, TheHouseHasRoomsJoinedByDoorsAndOneRoomWithoutADoor) {
    const MapFile& house = Map("HOUS");
    ASSERT_GE(house.region_count, 4);
    std::map<int32_t, int> links;
    for (const MapTemplate& door : PlacedOfKind(house, kPlaceRegionLink)) {
        // A door's parameter names the two regions it joins in its lowest two bytes: 0x0201 joins
        // regions 1 and 2. A region named by no door is isolated, and exactly one must be.
        ++links[static_cast<int32_t>(door.parameter & 0xFF)];
        ++links[static_cast<int32_t>((door.parameter >> 8) & 0xFF)];
    }
    EXPECT_GE(PlacedOfKind(house, kPlaceRegionLink).size(), 3u);
    int isolated = 0;
    for (int32_t region = 0; region < house.region_count; ++region) isolated += links.count(region) ? 0 : 1;
    EXPECT_EQ(isolated, 1);
    // At least four distinct region numbers must appear among the cells.
    std::set<uint8_t> regions;
    for (const CellRecord& cell : Cells(house)) regions.insert(cell.region);
    EXPECT_GE(regions.size(), 4u);
}

// The path finder on the house as the map gives it: every door reaches every
// other, each room with a door reaches the others through them, and a goal
// in the room without a door is answered by the region graph alone.
TEST_F(DemoMapsTest, TheHouseDoorsJoinItsRoomsForThePathFinder) {
    const MapFile& house = Map("HOUS");
    // The path finder works on the house's cells through CellMap and is given the region count and
    // the door links.
    harness::CellMap map(house);
    PathFinder finder(map);
    finder.InitPathFinding(house.region_count, harness::RegionLinksOf(house));
    const RegionGraph& graph = *finder.region_graph();
    // Every door link must reach every other, itself included.
    for (int32_t i = 0; i < graph.link_count(); ++i) {
        for (int32_t j = 0; j < graph.link_count(); ++j) EXPECT_TRUE(graph.Route(i, j).reachable()) << i << "," << j;
    }
    // A free tile of each region.
    std::vector<PathStep> rooms(static_cast<size_t>(house.region_count), PathStep{-1, -1});
    // Scans x then y and keeps the first unblocked tile; an x of -1 marks a region with none found
    // yet, and cells of a negative region are passed over.
    for (int32_t x = 0; x < map.Width(); ++x) {
        for (int32_t y = 0; y < map.Height(); ++y) {
            const int32_t region = map.Region(x, y);
            if (region >= 0 && rooms[static_cast<size_t>(region)].x < 0 && map.BlocksMove(nullptr, x, y) == 0)
                rooms[static_cast<size_t>(region)] = {x, y};
        }
    }
    for (int32_t from = 0; from < house.region_count; ++from) {
        for (int32_t to = 0; to < house.region_count; ++to) {
            const PathStep a = rooms[static_cast<size_t>(from)], b = rooms[static_cast<size_t>(to)];
            // Pairs within one region, and starts in the room without a door, are skipped.
            if (from == to || graph.LinksOf(from).empty()) continue;
            SCOPED_TRACE(testing::Message() << "region " << from << " to " << to);
            // The expansion count before the search: a goal in the doorless room must give kNoPath
            // without a single expansion, which shows the region graph answered before any tile
            // was searched.
            const uint64_t before = finder.expansions();
            PathResult result = finder.FindPath(a.x, a.y, b.x, b.y, nullptr, false);
            if (graph.LinksOf(to).empty()) {
                EXPECT_EQ(result.code, kNoPath);
                EXPECT_EQ(finder.expansions(), before);
                continue;
            }
            ASSERT_EQ(result.code, kPathFound);
            // Step 0 of a found path is the goal tile, and the whole path must be walkable from
            // the start.
            EXPECT_EQ(result.path->step(0), b);
            EXPECT_TRUE(path_checks::Walkable(map, a.x, a.y, *result.path));
        }
    }
}

// The town's house is entered by its door: the door stands where a hero
// walking the road sees it (within the shortest sight of the three, 8
// squares by the 5/7 distance), and its square and every square inside
// the walls lead into the house's own map, so a click on either goes in.
TEST_F(DemoMapsTest, TheTownsHouseIsEnteredByItsDoorOrItsInsideAndItsDoorIsSeenFromTheRoad) {
    const MapFile& town = Map("TOWN");
    // The fringe numbers of an open door on an x edge and on a y edge, and the road's floor
    // number.
    constexpr uint16_t kOpenDoorX = 16, kOpenDoorY = 18, kRoad = 2;
    constexpr int32_t kShortestSight = 8;
    const auto cell = [&town](int32_t x, int32_t y) { return DecodeCellRecord(town.CellBytes(x, y)); };
    std::set<std::pair<int32_t, int32_t>> into_house;
    // Collects every square whose exit cell leads into the house's map.
    for (const MapPlacement& placement : town.placements) {
        const MapTemplate& t = town.templates[placement.template_index];
        if (t.kind == kPlaceExitCell && t.parameter == FourCharacterId("HOUS")) into_house.insert({placement.x, placement.y});
    }
    int32_t door_x = -1, door_y = -1;
    // The door is the last cell, in x then y order, with the y-edge open door fringe in any of its
    // layers.
    for (int32_t x = 0; x < town.width; ++x)
        for (int32_t y = 0; y < town.height; ++y)
            for (uint16_t fringe : cell(x, y).fringe)
                if (fringe == kOpenDoorY) door_x = x, door_y = y;
    ASSERT_GE(door_x, 0) << "no open door on a y edge";
    EXPECT_TRUE(into_house.count({door_x, door_y})) << "the door's square";

    // Inside: what lies behind the door, up to the walls.
    std::set<std::pair<int32_t, int32_t>> inside{{door_x, door_y}};
    // The fill starts at the square north of the door; the door is already in the set, so the fill
    // cannot walk back out through it.
    std::vector<std::pair<int32_t, int32_t>> open{{door_x, door_y - 1}};
    // A cell's own wall flag stands for its edge toward the lower coordinate: its y wall blocks
    // the step to y - 1, and the y wall of the cell below blocks the step to y + 1; x works the
    // same way.
    const auto wall_y = [&](int32_t x, int32_t y) { return (cell(x, y).flags & kTileMoveWallY) != 0; };
    const auto wall_x = [&](int32_t x, int32_t y) { return (cell(x, y).flags & kTileMoveWallX) != 0; };
    // The fill stops at 400 cells, so walls that leak into the rest of the town end it, and the
    // size check below then fails.
    while (!open.empty() && inside.size() < 400) {
        const auto [x, y] = open.back();
        open.pop_back();
        // Squares off the map or already inside are dropped here, which is what lets the pushes
        // below go to x - 1 or y - 1 unchecked.
        if (x < 0 || y < 0 || x >= town.width || y >= town.height || !inside.insert({x, y}).second) continue;
        if (!wall_y(x, y)) open.push_back({x, y - 1});
        if (y + 1 < town.height && !wall_y(x, y + 1)) open.push_back({x, y + 1});
        if (!wall_x(x, y)) open.push_back({x - 1, y});
        if (x + 1 < town.width && !wall_x(x + 1, y)) open.push_back({x + 1, y});
    }
    // The door is taken out so that only the squares behind it remain; there must be more than 20,
    // and every one must lead into the house.
    inside.erase({door_x, door_y});
    ASSERT_GT(inside.size(), 20u);
    ASSERT_LT(inside.size(), 400u) << "the house's walls are open";
    for (const auto& [x, y] : inside) EXPECT_TRUE(into_house.count({x, y})) << "inside at " << x << ", " << y;
    // The door's square must carry no x-edge open door fringe.
    for (uint16_t fringe : cell(door_x, door_y).fringe) EXPECT_NE(fringe, kOpenDoorX);

    // The road the heroes come in on, the row of the town's first entry point.
    const MapPlacement* entry = nullptr;
    // The first entry point in placement order.
    for (const MapPlacement& placement : town.placements)
        if (town.templates[placement.template_index].kind == kPlaceEntryPoint && !entry) entry = &placement;
    ASSERT_NE(entry, nullptr);
    int32_t nearest = 1000;
    for (int32_t x = 0; x < town.width; ++x) {
        if (cell(x, entry->y).floor != kRoad) continue;
        const int32_t dx = std::abs(x - door_x), dy = std::abs(entry->y - door_y);
        // Only road squares on that row count. The distance is the larger offset plus two fifths
        // of the smaller, rounded down: dx 6 and dy 5 give (30 + 10) / 5 = 8, just within the
        // shortest sight.
        nearest = std::min(nearest, (5 * std::max(dx, dy) + 2 * std::min(dx, dy)) / 5);
    }
    EXPECT_LE(nearest, kShortestSight);
}

TEST_F(DemoMapsTest, TheCaveHasItsOwnLightAndKeepsItsHeaderWords) {
    const MapFile& cave = Map("CAVE");
    // The cave sets its own ambient light and the town does not, and the two environments differ.
    EXPECT_NE(cave.own_ambient, 0);
    EXPECT_EQ(Map("TOWN").own_ambient, 0);
    EXPECT_NE(cave.environment, Map("TOWN").environment);
    // kept_word_100 must be non-zero in the cave and kept_word_136 must have every bit set.
    EXPECT_NE(cave.kept_word_100, 0u);
    EXPECT_EQ(cave.kept_word_136, 0xFFFFFFFFu);
    // The town links to the house map alone.
    EXPECT_EQ(Map("TOWN").linked_maps, std::vector<uint32_t>{FourCharacterId("HOUS")});
}

// Tiled itself re-saves each source; the converter must give the same bytes
// from what Tiled writes as from the sources.
TEST(TiledResaveTest, TiledsOwnSavingOfEachMapConvertsToTheSameArchive) {
    // Needs Tiled on the path; the failure message says how to get it.
    const ShellRun found = Shell("command -v tiled");
    ASSERT_EQ(found.status, 0) << "tiled is not installed; ./check installs it";
    const std::string dir = ScratchDir("tiled_resave");
    std::vector<std::string> sources, resaved;
    for (const char* name : kDemoMaps) {
        sources.push_back(MapsDir() + name);
        resaved.push_back(dir + name);
        // HOME and XDG_RUNTIME_DIR point at the scratch directory, so Tiled's per-user files land
        // there and are removed with it; Qt's offscreen platform lets it run without a display,
        // and --export-map json writes each map as Tiled saves it.
        const ShellRun run = Shell("env HOME=" + dir + " XDG_RUNTIME_DIR=" + dir + " QT_QPA_PLATFORM=offscreen tiled --export-map json " +
                              sources.back() + " " + resaved.back());
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_TRUE(fs::exists(resaved.back())) << run.out;
    }
    const Bytes from_sources = Convert(dir + "sources.tpk", sources);
    const Bytes from_tiled = Convert(dir + "resaved.tpk", resaved);
    EXPECT_FALSE(from_sources.empty());
    // The two archives must match byte for byte; comparing with == keeps a failure from printing
    // both byte vectors.
    EXPECT_TRUE(from_sources == from_tiled);
    fs::remove_all(dir);
}

// A small good source map, with its tileset inside it.
json GoodSource() {
    // A Tiled custom property: its name, type and value.
    const auto property = [](const char* name, const char* type, json value) {
        return json{{"name", name}, {"type", type}, {"value", value}};
    };
    // Two 48 by 24 tiles in one row; with firstgid 1, gid 1 is tile 0, a floor numbered 0, and gid
    // 2 is tile 1, a fringe numbered 27. Any other non-zero gid is no tile of the set.
    json tileset = {{"firstgid", 1}, {"name", "t"}, {"tilewidth", 48}, {"tileheight", 24}, {"tilecount", 2},
                    {"columns", 2}, {"image", "t.png"}, {"imagewidth", 96}, {"imageheight", 24}, {"margin", 0},
                    {"spacing", 0},
                    {"tiles", json::array({json{{"id", 0}, {"properties", json::array({property("floor", "int", 0)})}},
                                           json{{"id", 1}, {"properties", json::array({property("fringe", "int", 27)})}}})}};
    // Entry point 0, a point object placed in pixel coordinates.
    json entry = {{"id", 1}, {"name", ""}, {"type", "entry"}, {"point", true}, {"x", 12}, {"y", 12}, {"width", 0},
                  {"height", 0}, {"rotation", 0}, {"visible", true},
                  {"properties", json::array({property("entry", "int", 0)})}};
    // A 3 by 2 map whose layer data runs row by row, so element y * 3 + x is cell (x, y): data[4]
    // is cell (1, 1), data[5] cell (2, 1) and data[1] cell (1, 0), as the messages below name
    // them. The fringe layer puts gid 2 on cell (2, 0), and 0 leaves a cell empty.
    return {{"type", "map"}, {"orientation", "isometric"}, {"width", 3}, {"height", 2}, {"tilewidth", 48},
            {"tileheight", 24}, {"infinite", false},
            {"properties", json::array({property("id", "string", "TEST")})},
            {"tilesets", json::array({tileset})},
            {"layers", json::array({json{{"name", "floor"}, {"type", "tilelayer"}, {"width", 3}, {"height", 2},
                                         {"data", {1, 1, 1, 1, 1, 1}}},
                                    json{{"name", "fringe0"}, {"type", "tilelayer"}, {"width", 3}, {"height", 2},
                                         {"data", {0, 0, 2, 0, 0, 0}}},
                                    json{{"name", "objects"}, {"type", "objectgroup"}, {"objects", {entry}}}})}};
}

// spoil changes the good source in place; expected is null when the spoiled source must still
// convert.
struct BrokenSource {
    const char* name;
    std::function<void(json&)> spoil;
    const char* expected;  // what the message must hold after "FILE: "
};

TEST(MapconvErrorTest, ABrokenSourceIsReportedWithItsFileAndPlaceAndNothingIsWritten) {
    // The first object of the objects layer, which is the entry point.
    const auto object = [](json& j) -> json& { return j["layers"][2]["objects"][0]; };
    // Tiled keeps flip and rotation in the top bits of a gid, so 0x80000001 is gid 1 flipped. Gid
    // 7 is no tile of the two-tile set. The lone entry point renumbered 1 leaves a gap at 0.
    const BrokenSource cases[] = {
        {"good", [](json&) {}, nullptr},
        {"no map id", [](json& j) { j["properties"] = json::array(); },
         "$: needs the map property \"id\""},
        {"map id of three characters", [](json& j) { j["properties"][0]["value"] = "TOW"; },
         "$: \"TOW\" is not a four-character id"},
        {"unknown map property", [](json& j) { j["properties"].push_back({{"name", "colour"}, {"type", "string"}, {"value", "x"}}); },
         "$.properties[\"colour\"]: unknown property \"colour\""},
        {"property of the wrong type",
         [](json& j) { j["properties"].push_back({{"name", "regions"}, {"type", "string"}, {"value", "3"}}); },
         "$.properties[\"regions\"]: must be a property of type \"int\", not \"string\""},
        {"orthogonal map", [](json& j) { j["orientation"] = "orthogonal"; }, "$.orientation: must be \"isometric\""},
        {"flipped tile", [](json& j) { j["layers"][0]["data"][4] = 0x80000001u; },
         "$.layers[0].data[4]: flipped or rotated tiles cannot be drawn (cell 1, 1)"},
        {"tile without a number", [](json& j) { j["layers"][0]["data"][5] = 7; },
         "$.layers[0].data[5]: tile 7 has no floor or fringe number (cell 2, 1)"},
        {"fringe in the floor layer", [](json& j) { j["layers"][0]["data"][1] = 2; },
         "$.layers[0].data[1]: a fringe tile in the floor layer (cell 1, 0)"},
        {"layer of an unknown name", [](json& j) { j["layers"][1]["name"] = "walls"; },
         "$.layers[1].name: tile layers are named \"floor\" or \"fringe0\" to \"fringe7\", not \"walls\""},
        {"layer data short of the map", [](json& j) { j["layers"][0]["data"].erase(0); },
         "$.layers[0].data: must hold one tile per cell"},
        {"object of an unknown type", [&object](json& j) { object(j)["type"] = "chest"; },
         "$.layers[2].objects[0]: objects are of type location"},
        {"exit without a map",
         [&object](json& j) {
             // A copy of the entry point turned into an exit with no properties, so it has no
             // "map".
             j["layers"][2]["objects"].push_back(object(j));
             j["layers"][2]["objects"][1]["type"] = "exit";
             j["layers"][2]["objects"][1]["properties"] = json::array();
         },
         "$.layers[2].objects[1]: an exit needs the property \"map\""},
        {"light of radius 5",
         [&object](json& j) {
             // A light with radius 5, one past the largest allowed.
             json light = object(j);
             light["type"] = "light";
             light["properties"] = {{{"name", "color"}, {"type", "color"}, {"value", "#ffffffff"}},
                                    {{"name", "radius"}, {"type", "int"}, {"value", 5}}};
             j["layers"][2]["objects"].push_back(light);
         },
         "$.layers[2].objects[1].properties[\"radius\"]: must be from 0 to 4, not 5"},
        {"point outside the map", [&object](json& j) { object(j)["x"] = 80; }, "$.layers[2].objects[0]: lies outside the map"},
        {"rectangle off the grid",
         [&object](json& j) {
             // An area whose x of 10 is not a multiple of 24.
             json area = object(j);
             area.erase("point");
             area["type"] = "area";
             area["properties"] = json::array();
             area["x"] = 10;
             area["width"] = 24;
             area["height"] = 24;
             j["layers"][2]["objects"].push_back(area);
         },
         "$.layers[2].objects[1].x: must lie on the cell grid (a multiple of 24)"},
        {"entry points with a gap", [&object](json& j) { object(j)["properties"][0]["value"] = 1; },
         "$.layers[2].objects[0]: entry points must be numbered 0, 1, 2 ... without gaps"},
        {"no entry point", [](json& j) { j["layers"][2]["objects"] = json::array(); },
         "$: the map needs at least one entry point"},
        {"misspelt object member", [&object](json& j) { object(j)["elipse"] = true; },
         "$.layers[2].objects[0]: unknown field \"elipse\""},
        {"misspelt layer member", [](json& j) { j["layers"][1]["visable"] = false; },
         "$.layers[1]: unknown field \"visable\""},
        {"misspelt tileset member", [](json& j) { j["tilesets"][0]["imagewidht"] = 96; },
         "$.tilesets[0]: unknown field \"imagewidht\""},
        {"misspelt property member", [](json& j) { j["properties"][0]["vaule"] = "TOWN"; },
         "$.properties[0]: unknown field \"vaule\""},
        {"misspelt map member", [](json& j) { j["renderordr"] = "right-down"; }, "$: unknown field \"renderordr\""},
        {"region past the count",
         [](json& j) {
             // No "regions" map property is set, so the only region number allowed is -1, and 0 is
             // refused.
             j["tilesets"][0]["tiles"][0]["properties"].push_back({{"name", "region"}, {"type", "int"}, {"value", 0}});
         },
         "$.tilesets[0].tiles[0].properties[\"region\"]: must be from -1 to -1, not 0"},
    };
    const std::string dir = ScratchDir("mapconv_errors");
    // Each case writes the same source file and removes the archive first, so the check that
    // nothing was written sees only this run.
    for (const BrokenSource& c : cases) {
        SCOPED_TRACE(c.name);
        json source = GoodSource();
        c.spoil(source);
        const std::string path = dir + "broken.tmj";
        // Written with one-space indentation; the messages give JSON paths, not text lines.
        std::ofstream(path) << source.dump(1);
        fs::remove(dir + "maps.tpk");
        const ShellRun run = Shell(std::string(TAMREL_MAPCONV_BINARY) + " " + dir + "maps.tpk " + path);
        if (!c.expected) {
            EXPECT_EQ(run.status, 0) << run.out;
            continue;
        }
        EXPECT_EQ(run.status, 1);
        // Every message starts with the tool's name and the source path.
        EXPECT_NE(run.out.find("mapconv: " + path + ": " + c.expected), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(dir + "maps.tpk"));
    }
    const std::string bad_json = dir + "syntax.tmj";
    // The second comma is the 16th byte of this text, and the message must name that byte.
    std::ofstream(bad_json) << "{\"type\": \"map\",, }";
    const ShellRun run = Shell(std::string(TAMREL_MAPCONV_BINARY) + " " + dir + "maps.tpk " + bad_json);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(bad_json + ": not JSON: byte 16"), std::string::npos) << run.out;
    fs::remove_all(dir);
}

}  // namespace
