// The current map as the world sees it: its cells, sight and light grids,
// locations and scopes, exits, entry points and placed lights, encounters and
// ambient sounds, and the record of every map visited so far, with what was
// explored there and the map's script object.
//
// LoadMap makes a map of "maps.tpk" current (a full load), or only sets up a
// map's first visit (a preload: its script object and what it spawns) so
// that its world exists before the party arrives. The map view draws the
// current map; the rest of the world changes it through here.
//
// It is also where characters arrive on cells (exploring, walk triggers,
// exits, moving the party to another map), the path finder's map, and what
// the map does every game tick (its "onframe" hook and random encounters).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/ambience.h"
#include "map/isotile.h"
#include "map/lightgrid.h"
#include "map/lightsrc.h"
#include "map/location.h"
#include "map/los.h"
#include "map/mapfile.h"
#include "map/mapscript.h"
#include "map/pathfind.h"
#include "map/regions.h"
#include "map/scope.h"
#include "map/spriteusage.h"

class Character;
class Dmi;
class Entity;
class Game;
class Object;
class Position;

// What a map's first visit makes besides its script object: creatures,
// objects and map fixtures. Without a spawner the map makes them from the
// world's databases itself. Tests give the game a spawner that
// records. The chance roll of creatures and objects is the map's own and is
// made either way.
class MapSpawner {
public:
    virtual ~MapSpawner() = default;
    virtual void SpawnCreature(int32_t record, uint32_t map, int32_t x, int32_t y) = 0;
    virtual void SpawnObject(int32_t record, uint32_t map, int32_t x, int32_t y) = 0;
    virtual void SpawnFixture(int32_t record, uint32_t map, int32_t x, int32_t y, uint32_t extra) = 0;
};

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
using MapRegionLink = RegionLink;

// The message of a party move refused because the selected members are not
// together.
constexpr char kRegroupFirstMessage[] = "Vous devez reunir votre groupe avant d'aller plus loin";
// The most steps a selected member may be from the member at an exit.
constexpr int32_t kMaxStepsToFollow = 4;

// Whether a random encounter happens this tick with divisor d and a draw of
// the random source: one tick in d, every tick for d = 0 (which draws
// nothing).
bool EncounterRollHits(int32_t divisor, int32_t draw);
// The table a roll of 1 to 100 picks: the first whose running sum of
// weights reaches the roll; null when the roll is above the sum.
const EncounterTable* ChooseEncounterTable(const std::vector<EncounterTable>& tables, int32_t roll);

class LuaScriptManager;

class WorldMap : public TileFlagSource, public PathMap {
public:
    // A spawner, when given, makes what first visits place; it outlives the map.
    explicit WorldMap(Game& game, MapSpawner* spawner = nullptr);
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
    // A game thrown away half loaded goes without its scripts hearing of it:
    // leaving its map then calls no hook.
    void SuppressLeaveHooks() { leave_hooks_suppressed_ = true; }
    // Entering a map activates the characters on it, all at once, and
    // leaving it deactivates them. In between, a character that comes onto
    // the map from elsewhere (made on it, or beamed there) is activated as it
    // arrives, and one that goes to another map is deactivated as it goes;
    // `from_map` is where it stood before.
    void NoteMapChange(Character& character, uint32_t from_map);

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
    // The size of any map of the archive: the current one's, or another's
    // from its file's header, which is read for it; false when that map
    // cannot be read.
    bool SizeOfMap(uint32_t map, int32_t* width, int32_t* height) const;
    // Whether (x, y) is a square of that map, the current one or another.
    bool MapContains(uint32_t map, int32_t x, int32_t y) const;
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
    // Where the party listens: the first selected party member, when it
    // stands on this map. False otherwise.
    bool FindListeningMember(int32_t* x, int32_t* y) const;

    const SpriteUsage& floor_usage() const { return floor_usage_; }
    const SpriteUsage& fringe_usage() const { return fringe_usage_; }

    // The path finder over the current map; its grid and region graph are
    // made at every full load.
    PathFinder& Paths() { return paths_; }

    // The path finder's questions (pathfind.h), answered from the cells and
    // the sight grid's movement bits; every cell must be on the map.
    int32_t Width() const override { return map_.width; }
    int32_t Height() const override { return map_.height; }
    uint8_t MoveCost(int32_t x, int32_t y) const override { return Cell(x, y).cost; }
    int32_t Region(int32_t x, int32_t y) const override;
    int32_t BlocksMove(const Character* mover, int32_t x, int32_t y) const override;
    const Character* SoleOccupant(int32_t x, int32_t y) const override;
    int32_t IsBlockedFor(const Character* mover, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override;
    bool IsExit(int32_t x, int32_t y) const override { return (Cell(x, y).flags & kTileExit) != 0; }
    bool FindExitKey(int32_t x, int32_t y, ExitKey* key) const override;
    int32_t PathWeight() const override { return 1; }
    uint32_t MoveFlags(int32_t x, int32_t y) const override { return Cell(x, y).flags & kTileMoveFlags; }
    void SetMoveFlags(int32_t x, int32_t y, uint32_t flags) override;

    // The cell setters of the scripts. Each refuses (false, changing
    // nothing) a cell off the map; the fringe setter also a slot outside 0-7
    // and a sprite the fringe archive lacks, and references the sprite
    // through the map's fringe usage until the map is left. Every setter but
    // the exit's recomputes the sight grid around the cell.
    bool SetFringe(int32_t x, int32_t y, int32_t slot, int32_t sprite);
    // The same for a map fixture's picture, which changes nobody's sight.
    bool SetFixtureFringe(int32_t x, int32_t y, int32_t slot, int32_t sprite);
    bool SetTileBlockedFlags(int32_t x, int32_t y, uint32_t flags);
    bool SetTileOpaqueFlags(int32_t x, int32_t y, uint32_t flags);
    bool SetTileMissileBarrier(int32_t x, int32_t y, bool on);
    bool SetTileExit(int32_t x, int32_t y, bool on);

    // Characters and objects on the cells of the current map: each goes on
    // (or off) the cell of its position when that lies on the current map;
    // nothing otherwise.
    void AddToCell(Character& character);
    void RemoveFromCell(const Character& character);
    void AddToCell(Object& object);
    void RemoveFromCell(const Object& object);
    // The cell where a world object at `position` lies or stands; null when
    // no map is loaded, or the position is on another map or outside this one.
    IsoTile* CellAt(const Position& position);

    // What became of a character that arrived on a cell: it stays there; an
    // exit or a hook took it (or the game) elsewhere, so the mover must do
    // nothing more here; or the cell's exit refused to take the party, and
    // the mover goes back where it came from.
    enum class Arrival { kStays, kMovedOn, kRefused };
    // A character arrives on (x, y), its new square: it joins the cell's
    // occupants; a party member explores around it; then the cell's walk
    // trigger, exit or map edge may take it, and the party, elsewhere.
    Arrival OnCharacterEntersTile(Character& character, int32_t x, int32_t y);
    // Moves the party of `character` to an entry point of another map: every
    // selected member must be on this map within kMaxStepsToFollow steps of
    // `character` (who then counts 0), or nothing changes and the player is
    // told to regroup first. A character outside the party goes alone, and
    // the current map stays as it is. False when refused.
    bool MovePartyToMap(Character& character, uint32_t map, int32_t entry);
    // Beams the character (when given) to the current map's entry point of
    // that id (-1 the first; an id the map lacks the first too) on `map` (0
    // the current map); the view is centred there when that is the current
    // map.
    void PlaceAtEntryPoint(Character* character, int32_t entry, uint32_t map);
    // Once per game tick: the map's "onframe" hook, then perhaps a random
    // encounter.
    void OnFrame();
    // Creatures of an encounter table attack at the view's centre cell.
    void RandomEncounter();
    // The light placed on that cell (the first in the list), or null. A
    // script's handle of it is live until the map is left.
    LightSource* FindLightsource(int32_t x, int32_t y);

    const VisitedMaps& visited() const { return visited_; }
    VisitedMap* VisitedRecord(int32_t entry) const;

    // The map's part of a saved map view: the current map's explored state is
    // stored first, then the record count and, per record, 0 or 1 and the
    // record (width, height, explored box, 136, the script object, 1074, the
    // explored bytes).
    void SaveVisited(SaveStream& stream);
    // Reads what SaveVisited wrote into new records; the stream fails on a
    // wrong check word or an impossible size. Each map's script chunk runs
    // through `scripts` before its script object reads its class, since a
    // loaded game's script state has run none of them.
    static VisitedMaps LoadVisited(LoadStream& stream, lua_State* L, LuaScriptManager* scripts);
    // A loaded game's world: the records replace this one's, the current map
    // is dropped without its hooks (the world it would tell is being
    // replaced), and the saved map is loaded afresh, keeping the missiles
    // the loaded game has in flight.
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
        // From the activation on entry until the deactivation on leaving.
        bool entered = false;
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
    void CallFixtures(uint32_t map, void (Dmi::*hook)());
    bool leave_hooks_suppressed_ = false;
    bool keeping_missiles_ = false;  // a saved game's map loads under its missiles
    bool HasHook(uint32_t trigger) const { return script_ && script_->HasTrigger(trigger); }
    bool SetCellFlags(int32_t x, int32_t y, uint32_t mask, uint32_t flags, bool recompute_sight);
    // The first of the exits that may take a character arriving on (x, y):
    // the edge exits, or with the trigger flag the cell's walk trigger and
    // exit record.
    Arrival TakeEdgeExit(Character& character, int32_t x, int32_t y);
    Arrival TakeTriggerAndExitCell(Character& character, int32_t x, int32_t y);
    Arrival AfterExit(bool taken, const Character& character, int32_t x, int32_t y) const;
    bool StandsOn(const Character& character, int32_t x, int32_t y) const;
    bool SelectedMembersTogether(const Character& character, const std::vector<Character*>& members);
    std::vector<Character*> SelectedMembers() const;
    bool MoveAlone(Character& character, uint32_t map, int32_t entry);

    Game& game_;
    MapSpawner* spawner_;
    MapState map_;
    LosGrid sight_{*this};
    PathFinder paths_{*this};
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

// A game's map; null without a game, or before the game is built.
WorldMap* MapOf(const Game* game);
// The cell of a game's map at the position (WorldMap::CellAt); null without
// a game.
IsoTile* CellOf(const Game* game, const Position& position);

// The running game's WorldMap::CellAt, for the player's commands, which act
// on whatever game runs; null when no game runs.
IsoTile* CurrentCellAt(const Position& position);
