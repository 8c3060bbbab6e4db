// The current map as the world sees it: its cells, sight and light grids,
// locations and scopes, exits, entry points and placed lights, encounters and
// ambient sounds, and the record of every map visited so far, with what was
// explored there and the map's script object.
//
// LoadMap makes a map of "maps.tpk" current (a full load), or only sets up a
// map's first visit (a preload: its script object and what it spawns) so
// that its world exists before the party arrives. The map view draws the
// current map; the rest of the world changes it through here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ambience.h"
#include "isotile.h"
#include "lightgrid.h"
#include "lightsrc.h"
#include "location.h"
#include "los.h"
#include "mapfile.h"
#include "mapscript.h"
#include "scope.h"
#include "spriteusage.h"

class Game;
class Position;

// What a map's first visit makes besides its script object: creatures,
// objects and map fixtures. Without a spawner installed the map makes the
// characters and objects of the world's databases itself; map fixtures are
// made once their class is part of the program. Tests install a spawner that
// records. The chance roll of creatures and objects is the map's own and is
// made either way.
class MapSpawner {
public:
    virtual ~MapSpawner() = default;
    virtual void SpawnCreature(int32_t record, uint32_t map, int32_t x, int32_t y) = 0;
    virtual void SpawnObject(int32_t record, uint32_t map, int32_t x, int32_t y) = 0;
    virtual void SpawnFixture(int32_t record, uint32_t map, int32_t x, int32_t y, uint32_t extra) = 0;
};
void SetMapSpawner(MapSpawner* spawner);

// A spawn of chance c happens when c + (draw % 100 + 1) > 99: always for 99,
// one time in a hundred for 0, never for a negative chance.
bool SpawnRollSucceeds(int32_t chance, int32_t draw);

// The box around everything explored on a map: empty while min > max.
struct ExploredBox {
    int32_t min_x = 0, min_y = 0, max_x = -1, max_y = -1;
    bool Empty() const { return min_x > max_x || min_y > max_y; }
    // The box of nothing explored on a map of that size.
    static ExploredBox Nothing(int32_t width, int32_t height) { return {width - 1, height - 1, 0, 0}; }
};

// One map's record, made at its first visit and kept for the game.
struct VisitedMap {
    std::unique_ptr<MapScriptHandler> script;
    int32_t width = 0, height = 0;
    ExploredBox box;
    // The map's scopes while the party is away.
    std::unique_ptr<ScopeBackup> scopes;
    // Byte x * height + y is 1 where the cell was explored.
    std::vector<uint8_t> explored;
};

// The visited-map records by entry number of "maps.tpk"; null for a map not
// visited.
using VisitedMaps = std::vector<std::unique_ptr<VisitedMap>>;

struct ExitCell {
    int32_t x, y;
    uint32_t map;
    int32_t entry;
};

// Walk triggers and entry points name their template: an entry point's
// template index is its entry id.
struct MarkedCell {
    int32_t x, y;
    int32_t template_index;
};

struct PlacedLight {
    int32_t x, y;
    LightSource light;
};

// A door of the region graph: the cell and the two regions it joins.
struct MapRegionLink {
    int32_t x, y;
    int32_t region_a, region_b;
};

class WorldMap : public TileFlagSource {
public:
    explicit WorldMap(Game& game);
    // Leaves the current map (LoadMap of 0) and drops every record.
    ~WorldMap() override;
    WorldMap(const WorldMap&) = delete;
    WorldMap& operator=(const WorldMap&) = delete;

    // Makes the map current (full load), or runs its first visit only
    // (preload, which never changes the current map). Map id 0 leaves the
    // current map for none. Loading the current map, or preloading a visited
    // one, does nothing. The map must be in the archive and well formed: the
    // loader's errors are fatal. A full load asked for while a load is
    // running (by a hook the load fires) is refused and logged; preloads may
    // nest.
    void LoadMap(uint32_t map, bool preload);
    bool loading() const { return load_depth_ > 0; }

    // The square (x +- radius, y +- radius), clipped to the map, joins the
    // explored box, and the sight grid is unveiled around (x, y).
    void Explore(int32_t x, int32_t y, int32_t radius);
    // The current map's explored marks and box into its record, and back.
    // Restoring also makes the record's script object the current one; a
    // record of another size than the map restores nothing explored.
    void SaveExploredState();
    void RestoreExplored();

    // The current map.
    uint32_t map_id() const { return map_.id; }
    int32_t entry() const { return map_.entry; }
    bool HasMap() const { return map_.id != 0; }
    const std::string& name() const { return map_.name; }
    int32_t width() const { return map_.width; }
    int32_t height() const { return map_.height; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < map_.width && y < map_.height; }
    // A cell of the map (Contains must hold).
    IsoTile& Cell(int32_t x, int32_t y) { return map_.cells[CellIndex(x, y)]; }
    const IsoTile& Cell(int32_t x, int32_t y) const { return map_.cells[CellIndex(x, y)]; }
    uint32_t TileFlags(int32_t x, int32_t y) const override { return Cell(x, y).flags; }

    LosGrid& Sight() { return sight_; }
    LightGrid& Lights() { return lights_; }
    const ExploredBox& explored_box() const { return explored_box_; }
    void SetExploredBox(const ExploredBox& box) { explored_box_ = box; }

    int32_t environment() const { return map_.environment; }
    uint32_t kept_word_100() const { return map_.kept_word_100; }
    uint32_t kept_word_136() const { return map_.kept_word_136; }
    // The map's own ambient light instead of the sky's.
    bool HasOwnAmbient() const { return map_.own_ambient != 0; }
    // Red, green, blue, each 0 to 255.
    const std::array<int32_t, 3>& own_ambient() const { return map_.ambient; }
    const std::array<MapEdgeExit, kMapEdgeCount>& edge_exits() const { return map_.edge_exits; }
    const LocationTable* locations() const { return map_.locations.get(); }
    ScopeManager* scopes() { return map_.scopes.get(); }
    const std::vector<EncounterTable>& encounters() const { return map_.encounters; }
    int32_t encounter_divisor() const { return map_.encounter_divisor; }
    const std::array<int32_t, kAmbientSoundSlots>& ambient_sounds() const { return map_.ambient_sounds; }
    const std::vector<ExitCell>& exit_cells() const { return map_.exit_cells; }
    const std::vector<MarkedCell>& walk_triggers() const { return map_.walk_triggers; }
    const std::vector<MarkedCell>& entry_points() const { return map_.entry_points; }
    std::vector<PlacedLight>& placed_lights() { return map_.lights; }
    int32_t region_count() const { return map_.region_count; }
    const std::vector<MapRegionLink>& region_links() const { return map_.region_links; }
    // The entry point of that id, or the first for -1; null when none.
    const MarkedCell* FindEntryPoint(int32_t entry_id) const;
    // The current map's script object; null without a map.
    MapScriptHandler* script() const { return script_; }

    // The map's ambient sounds, looping while it is current.
    MapAmbience& ambience() { return ambience_; }
    // Where the party listens: the first party member standing on this map.
    // (The first selected one once the party keeps a selection.) False when
    // no member stands here.
    bool FindListeningMember(int32_t* x, int32_t* y) const;

    const SpriteUsage& floor_usage() const { return floor_usage_; }
    const SpriteUsage& fringe_usage() const { return fringe_usage_; }

    const VisitedMaps& visited() const { return visited_; }
    VisitedMap* VisitedRecord(int32_t entry) const;

    // The map's part of a saved map view: the current map's explored state is
    // stored first, then the record count and, per record, 0 or 1 and the
    // record (width, height, explored box, 136, the script object, 1074, the
    // explored bytes).
    void SaveVisited(SaveStream& stream);
    // Reads what SaveVisited wrote into new records; the stream fails on a
    // wrong check word or an impossible size.
    static VisitedMaps LoadVisited(LoadStream& stream, lua_State* L);
    // A loaded game's world: the records replace this one's, the current map
    // is dropped without its hooks (the world it would tell is being
    // replaced), and the saved map is loaded afresh.
    void AdoptLoaded(VisitedMaps records, uint32_t map);

private:
    // The state of the current map, dropped as a whole when it is left.
    struct MapState {
        uint32_t id = 0;
        int32_t entry = -1;
        std::string name;
        int32_t width = 0, height = 0;
        int32_t environment = 0;
        uint32_t kept_word_100 = 0, kept_word_136 = 0;
        int32_t own_ambient = 0;
        std::array<int32_t, 3> ambient{};
        std::array<MapEdgeExit, kMapEdgeCount> edge_exits{};
        // The scopes refer to the locations, so they go first.
        std::unique_ptr<LocationTable> locations;
        std::unique_ptr<ScopeManager> scopes;
        std::vector<EncounterTable> encounters;
        int32_t encounter_divisor = 0;
        std::array<int32_t, kAmbientSoundSlots> ambient_sounds{-1, -1, -1, -1, -1, -1, -1, -1};
        std::vector<IsoTile> cells;  // column by column
        std::vector<ExitCell> exit_cells;
        std::vector<MarkedCell> walk_triggers;
        std::vector<MarkedCell> entry_points;
        std::vector<PlacedLight> lights;
        int32_t region_count = 0;
        std::vector<MapRegionLink> region_links;
    };

    size_t CellIndex(int32_t x, int32_t y) const {
        return static_cast<size_t>(x) * static_cast<size_t>(map_.height) + static_cast<size_t>(y);
    }
    void RunLoad(uint32_t map, bool preload);
    void Leave();
    void StoreCurrentIntoRecord();
    void TearDown();
    VisitedMap* FirstVisit(uint32_t map, int32_t entry, const MapFile& file);
    void TakeFileState(uint32_t map, int32_t entry, const MapFile& file);
    void BuildCells(const MapFile& file);
    void Place(uint32_t map, const MapFile& file, bool first_visit, bool full);
    void Spawn(uint32_t kind, int32_t record, uint32_t map, int32_t x, int32_t y, uint32_t extra);
    void FinishFullLoad(const MapFile& file);
    void CallOnEnter();
    void CallOnLeave();

    Game& game_;
    MapState map_;
    LosGrid sight_{*this};
    LightGrid lights_;
    ExploredBox explored_box_;
    MapScriptHandler* script_ = nullptr;
    SpriteUsage floor_usage_;
    SpriteUsage fringe_usage_;
    MapAmbience ambience_;
    VisitedMaps visited_;
    int32_t load_depth_ = 0;
    bool full_load_running_ = false;
};

// The cell of the current game's map where a world object at `position`
// lies or stands; null when no game runs, or the position is on another map
// or outside this one.
IsoTile* CurrentCellAt(const Position& position);
