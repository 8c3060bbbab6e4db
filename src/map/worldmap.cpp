/*
 * Keeps one map current at a time, plus a visited record for each archive entry ever entered,
 * holding that map's exploration, box, scope backup and script handler across loads and saves.
 * LoadMap refuses a full load while one runs and hands the work to RunLoad. RunLoad reads the
 * file, runs leave hooks, stores the old map into its record and tears it down, takes the new
 * file's state, does first-visit setup and spawns, builds cells and markers, finishes sight,
 * exploration and paths, then runs enter hooks. A preload does only the first-visit part, for a
 * map not yet visited. SaveVisited, LoadVisited and AdoptLoaded carry the records through a saved
 * game.
 */
#include "map/worldmap.h"

#include <lua5.4/lua.hpp>

#include <algorithm>
#include <utility>

#include "script/luabind.h"
#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "world/lsmngr.h"
#include "map/mapread.h"
#include "map/dmi.h"
#include "items/object.h"
#include "chars/party.h"
#include "world/position.h"
#include "world/sprmngr.h"
#include "world/worldref.h"
#include "support/gametimer.h"
#include "support/random.h"
#include "support/slicer.h"

namespace {

// Check words of a saved visited-map record.
constexpr uint32_t kBeforeScriptWord = 136;
constexpr uint32_t kAfterScriptWord = 1074;
// More records than any archive of maps has entries is a damaged save.
constexpr uint32_t kMaxVisitedRecords = 4096;

// Counts the loads in progress for as long as one runs.
class LoadScope {
public:
    // Raises the depth for the object's lifetime, so it drops again on every return from RunLoad,
    // early ones included; nested preloads stack on it.
    explicit LoadScope(int32_t* depth) : depth_(depth) { ++*depth_; }
    ~LoadScope() { --*depth_; }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    int32_t* depth_;
};

// No game ticks are counted while a map loads.
class SuspendedTimer {
public:
    // Resumes in the destructor, so the early return for map 0 inside RunLoad's block still
    // restarts the timer.
    SuspendedTimer() { GameTimer::Suspend(); }
    ~SuspendedTimer() { GameTimer::Resume(); }
    SuspendedTimer(const SuspendedTimer&) = delete;
    SuspendedTimer& operator=(const SuspendedTimer&) = delete;
};

// Kinds other than circle and rect become points, and their size and height are not used.
std::unique_ptr<Location> MakeLocation(const MapLocationRecord& record, uint32_t map) {
    switch (record.kind) {
        case kLocationCircle:
            return std::make_unique<CircleLocation>(record.id, map, record.x, record.y, record.size);
        case kLocationRect:
            return std::make_unique<RectLocation>(record.id, map, record.x, record.y, record.size, record.height);
        default:
            return std::make_unique<PointLocation>(record.id, map, record.x, record.y);
    }
}

// Each of the four edges must be a cell coordinate: for a 10 by 5 map, box (0, 0, 9, 4) passes and
// (0, 0, 10, 4) fails.
bool BoxInside(const ExploredBox& box, int32_t width, int32_t height) {
    const auto in = [](int32_t v, int32_t size) { return v >= 0 && v < size; };
    return in(box.min_x, width) && in(box.max_x, width) && in(box.min_y, height) && in(box.max_y, height);
}

}  // namespace

WorldMap* MapOf(const Game* game) { return game ? game->Map() : nullptr; }

IsoTile* CellOf(const Game* game, const Position& position) {
    WorldMap* map = MapOf(game);
    return map ? map->CellAt(position) : nullptr;
}

IsoTile* CurrentCellAt(const Position& position) {
    return CellOf(CurrentGame(), position);
}

// For a nonnegative draw, draw % 100 + 1 runs 1 to 100, and the roll needs chance plus it above
// 99: chance 0 succeeds on 1 draw in 100, chance 50 on 51 (remainders 49 to 99), chance 99 or more
// always. The 64-bit sum keeps a huge chance from overflowing.
bool SpawnRollSucceeds(int32_t chance, int32_t draw) { return int64_t{chance} + (draw % 100 + 1) > 99; }

// Null unless a map is loaded, the position names it and its square lies inside.
IsoTile* WorldMap::CellAt(const Position& position) {
    if (!HasMap() || map_id() != position.map || !Contains(position.x, position.y)) return nullptr;
    return &Cell(position.x, position.y);
}

WorldMap::WorldMap(Game& game, MapSpawner* spawner) : game_(game), spawner_(spawner), floor_usage_(FloorSprites()), fringe_usage_(FringeSprites()) {}

WorldMap::~WorldMap() {
    // Loading map 0 runs the leave hooks and tears the map down, releasing both sprite usages,
    // before the records and their script handlers go.
    LoadMap(0, false);
    visited_.clear();
}

void WorldMap::LoadMap(uint32_t map, bool preload) {
    // Reloading the current map does nothing, for full loads and preloads alike.
    if (map == map_.id || (map == 0 && preload)) return;
    if (!preload && loading()) {
        // A hook of the load under way asked for another map: the load in
        // progress holds this map's state, so the request goes.
        Log("LoadMap of map 0x%08X refused: a map load is under way\n", map);
        return;
    }
    LoadScope scope(&load_depth_);
    RunLoad(map, preload);
}

void WorldMap::RunLoad(uint32_t map, bool preload) {
    int32_t entry = -1;
    MapFile file;
    if (map != 0) {
        entry = LookUpMapEntry(map);
        // A visited map has already had its first-visit setup and spawns, which is all a preload
        // does.
        if (preload && VisitedRecord(entry)) return;
        // The whole entry is read and checked before anything is torn down.
        LoadMapFile(entry, &file);
    }
    if (!preload && HasMap()) CallOnLeave();
    {
        SuspendedTimer suspended;
        if (!preload) {
            // Missiles are deleted on a full load except while AdoptLoaded brings in a saved
            // game's.
            if (!keeping_missiles_) game_.Items()->DeleteAllMissiles();
            // Must precede TearDown, which clears the sight grid and map state this copies from.
            StoreCurrentIntoRecord();
        }
        // New slots are null, which is what marks an entry as never visited.
        if (map != 0 && static_cast<size_t>(entry) >= visited_.size()) visited_.resize(static_cast<size_t>(entry) + 1);
        const bool first_visit = map != 0 && !visited_[static_cast<size_t>(entry)];
        if (!preload) {
            TearDown();
            map_.id = map;
            map_.entry = entry;
        }
        // No map is current now: both usages are released and, returning here, no enter hooks run.
        if (map == 0) {
            floor_usage_.Clear();
            fringe_usage_.Clear();
            return;
        }
        if (!preload) TakeFileState(map, entry, file);
        if (first_visit) FirstVisit(map, entry, file);
        if (!preload) BuildCells(file);
        Place(map, file, first_visit, !preload);
        // Reads the record FirstVisit may just have made: RestoreExplored takes the map's script
        // handler from it.
        if (!preload) FinishFullLoad(file);
    }
    if (!preload) CallOnEnter();
}

// The characters standing on the cells are told, cell by cell, that the
// map goes; a hook may delete any of them, so each is looked at only while
// it lives. The cells' lists go with the map; then the map's fixtures are
// deactivated.
void WorldMap::CallOnLeave() {
    // With leave hooks suppressed only the entered flag drops; no character or fixture is
    // deactivated.
    if (leave_hooks_suppressed_) {
        map_.entered = false;
        return;
    }
    if (HasHook(kMapOnLeaveTrigger)) script_->CallHook("onleave");
    // From here on the occupants go together; one sent elsewhere by the
    // "onleave" hook went on its own.
    map_.entered = false;
    // Gathered before any call, because a deactivation hook may change the cells' occupant lists
    // while they would be walked.
    std::vector<WorldRef<Character>> leaving;
    for (const IsoTile& cell : map_.cells)
        for (Entity* occupant : cell.occupants())
            if (auto* character = dynamic_cast<Character*>(occupant)) leaving.emplace_back(character);
    for (const WorldRef<Character>& one : leaving)
        if (Character* character = one.Get()) character->CallOnDeactivate();
    CallFixtures(map_.id, &Dmi::CallOnDeactivate);
}

// Each fixture of `map` that is there when the calls begin, while it lives
// and stays there: a hook may delete or add any of them.
void WorldMap::CallFixtures(uint32_t map, void (Dmi::*hook)()) {
    ItemManager& items = *game_.Items();
    std::vector<WorldRef<Dmi>> fixtures;
    items.Walk(items.Dmis(), WalkOrder::kFirstToLast, [map, &fixtures](Dmi* fixture) {
        if (fixture->position().map == map) fixtures.emplace_back(fixture);
    });
    for (const WorldRef<Dmi>& one : fixtures)
        if (Dmi* fixture = one.Get(); fixture && fixture->position().map == map) (fixture->*hook)();
}

// The world's characters and objects that are on this map take their cells,
// and the characters are activated, then the map's fixtures. Those on the map when the activation begins are the ones
// it activates; any a hook brings later is activated as it arrives.
void WorldMap::CallOnEnter() {
    // The hook runs while entered is still false, so NoteMapChange activates nobody it moves;
    // whoever it leaves on the map is gathered next and activated once below.
    if (HasHook(kMapOnEnterTrigger)) script_->CallHook("onenter");
    ItemManager& items = *game_.Items();
    const uint32_t map = map_.id;
    std::vector<WorldRef<Character>> arriving;
    items.Walk(items.Characters(), WalkOrder::kLastToFirst, [map, &arriving](Character* character) {
        if (character->position().map == map) arriving.emplace_back(character);
    });
    // Set before the loop, so a character that an activation hook moves onto or off this map is
    // handled by NoteMapChange.
    map_.entered = true;
    for (const WorldRef<Character>& one : arriving) {
        Character* character = one.Get();
        // Skips a character deleted or moved away by an earlier hook, and every one once another
        // map is current.
        if (!character || map_.id != map || character->position().map != map) continue;
        AddToCell(*character);
        character->CallOnActivate();
    }
    // Only objects neither owned nor inside a container go to AddToCell; objects get no activation
    // call.
    items.Walk(items.Objects(), WalkOrder::kFirstToLast, [this, map](Object* object) {
        if (map_.id == map && !object->owner() && !object->container()) AddToCell(*object);
    });
    if (map_.id == map) CallFixtures(map, &Dmi::CallOnActivate);
}

// from_map is the character's map before the change. Once this map is entered, arriving on it
// activates and leaving it deactivates; a move within one map or between two others does nothing.
void WorldMap::NoteMapChange(Character& character, uint32_t from_map) {
    const uint32_t to_map = character.position().map;
    if (!map_.entered || from_map == to_map) return;
    if (to_map == map_.id) character.CallOnActivate();
    else if (from_map == map_.id) character.CallOnDeactivate();
}

// The backup stays in the record until FinishFullLoad restores and drops it when the map is next
// loaded.
void WorldMap::StoreCurrentIntoRecord() {
    VisitedMap* record = VisitedRecord(map_.entry);
    if (!HasMap() || !record) return;
    SaveExploredState();
    if (map_.scopes) record->scopes = map_.scopes->Backup();
}

// The visited records and the sprite usages survive; TakeFileState or a Clear replaces the usages
// later.
void WorldMap::TearDown() {
    // The scripts' handles of this map's lights go with the map.
    for (const PlacedLight& placed : map_.lights) UnregisterHandle(&placed.light);
    paths_.FreePathFinding();
    ambience_.Stop();
    // Reset before map_, whose location table the scope manager points into.
    map_.scopes.reset();
    map_ = MapState{};
    sight_.Init(0, 0);
    lights_.Init(0, 0);
    explored_box_ = ExploredBox{};
    script_ = nullptr;
}

void WorldMap::TakeFileState(uint32_t map, int32_t entry, const MapFile& file) {
    map_.id = map;
    map_.entry = entry;
    map_.name = file.name;
    map_.width = file.width;
    map_.height = file.height;
    map_.environment = file.environment;
    map_.kept_word_100 = file.kept_word_100;
    map_.kept_word_136 = file.kept_word_136;
    map_.own_ambient = file.own_ambient;
    map_.ambient = {file.ambient_red, file.ambient_green, file.ambient_blue};
    // Done after TearDown left the old usage held, so a sprite both maps use is never dropped in
    // between.
    floor_usage_.Replace(file.floor_usage);
    fringe_usage_.Replace(file.fringe_usage);
    map_.edge_exits = file.edge_exits;
    // Locations first: the scope manager built next keeps a pointer to this table.
    map_.locations = std::make_unique<LocationTable>();
    for (const MapLocationRecord& record : file.locations) map_.locations->Insert(MakeLocation(record, map));
    map_.scopes = std::make_unique<ScopeManager>(map_.locations.get(), &game_);
    map_.encounters = file.encounters;
    map_.encounter_divisor = file.encounter_divisor;
    // Each sample other than -1 loops, silent until the view sets its volume.
    map_.ambient_sounds = file.ambient_sounds;
    if (game_.Sounds()) ambience_.Start(game_.Sounds(), map_.ambient_sounds);
    map_.region_count = file.region_count;
}

VisitedMap* WorldMap::FirstVisit(uint32_t map, int32_t entry, const MapFile& file) {
    // Sized from the file and with nothing explored, so the size checks in SaveExploredState and
    // RestoreExplored pass.
    auto record = std::make_unique<VisitedMap>();
    record->width = file.width;
    record->height = file.height;
    record->box = ExploredBox::Nothing(file.width, file.height);
    record->explored.assign(static_cast<size_t>(file.width) * static_cast<size_t>(file.height), 0);
    int32_t chunk = -1;
    std::string class_name;
    if (!file.script.empty()) SplitScriptReference(file.script, &chunk, &class_name);
    record->script = std::make_unique<MapScriptHandler>(game_.ScriptState(), map, class_name);
    VisitedMap* visited = record.get();
    // In the table before any script runs, so that a preload asked for by
    // the map's own class finds the map visited.
    visited_[static_cast<size_t>(entry)] = std::move(record);
    game_.Scripts()->Require(chunk);
    visited->script->SetClass(class_name.c_str());
    return visited;
}

void WorldMap::BuildCells(const MapFile& file) {
    map_.cells.resize(static_cast<size_t>(file.width) * static_cast<size_t>(file.height));
    for (int32_t x = 0; x < file.width; ++x)
        for (int32_t y = 0; y < file.height; ++y) {
            IsoTile& cell = Cell(x, y);
            cell.Reset();
            cell.Decode(file.CellBytes(x, y));
        }
    lights_.Init(file.width, file.height);
    sight_.Init(file.width, file.height);
}

// Spawns happen only on a first visit, full load or preload; markers go into map_ only on a full
// load, so a preload leaves the current map alone.
void WorldMap::Place(uint32_t map, const MapFile& file, bool first_visit, bool full) {
    for (const MapPlacement& p : file.placements) {
        const MapTemplate& t = file.templates[p.template_index];
        const int32_t index = static_cast<int32_t>(p.template_index);
        switch (t.kind) {
            case kPlaceCreature:
            case kPlaceObject:
                // Creatures and objects take the record from id and the chance from parameter;
                // fixtures swap them, passing id as the extra value, with no roll.
                if (first_visit && SpawnRollSucceeds(static_cast<int32_t>(t.parameter), RandomSource::Draw()))
                    Spawn(t.kind, static_cast<int32_t>(t.id), map, p.x, p.y, 0);
                break;
            case kPlaceFixture:
                if (first_visit) Spawn(t.kind, static_cast<int32_t>(t.parameter), map, p.x, p.y, t.id);
                break;
            case kPlaceExitCell:
                if (full) map_.exit_cells.push_back({p.x, p.y, t.parameter, static_cast<int32_t>(t.id)});
                break;
            case kPlaceWalkTrigger:
                if (full) map_.walk_triggers.push_back({p.x, p.y, index});
                break;
            case kPlaceEntryPoint:
                if (full) map_.entry_points.push_back({p.x, p.y, index});
                break;
            case kPlaceLight:
                if (full) {
                    const LightTemplate l = DecodeLightTemplate(t);
                    map_.lights.push_back({p.x, p.y,
                                           LightSource(l.red, l.green, l.blue, l.radius_index,
                                                       static_cast<uint32_t>(l.flicker), l.on)});
                }
                break;
            case kPlaceRegionLink:
                if (full)
                    map_.region_links.push_back({p.x, p.y, static_cast<int32_t>(t.parameter & 0xFF),
                                                 static_cast<int32_t>((t.parameter >> 8) & 0xFF)});
                break;
            default:
                break;
        }
    }
}

void WorldMap::Spawn(uint32_t kind, int32_t record, uint32_t map, int32_t x, int32_t y, uint32_t extra) {
    // An installed spawner takes every spawn; world objects are made here only without one.
    if (spawner_) {
        if (kind == kPlaceCreature) spawner_->SpawnCreature(record, map, x, y);
        if (kind == kPlaceObject) spawner_->SpawnObject(record, map, x, y);
        if (kind == kPlaceFixture) spawner_->SpawnFixture(record, map, x, y, extra);
        return;
    }
    // Both register with the item manager as they are made.
    if (kind == kPlaceCreature) {
        auto* creature = new Character(game_.ScriptState(), *game_.Items(), record);
        creature->SetMap(map);
        creature->SetSquare(x, y);
    } else if (kind == kPlaceObject) {
        auto* object = new Object(game_.ScriptState(), *game_.Items(), record);
        object->position() = Position(map, x, y);
    } else if (kind == kPlaceFixture) {
        game_.Items()->AddDmi(
            new Dmi(game_.ScriptState(), *game_.Scripts(), record, map, x, y, static_cast<int32_t>(extra)));
    }
}

void WorldMap::FinishFullLoad(const MapFile& file) {
    // Nested preloads, which LoadMap lets through during this load, give each linked map its
    // first-visit spawns now.
    for (uint32_t linked : file.linked_maps) LoadMap(linked, true);
    lua_gc(game_.ScriptState(), LUA_GCCOLLECT, 0);
    // Computed before RestoreExplored ORs the saved explored bits into the same columns.
    sight_.ComputeAll();
    RestoreExplored();
    if (VisitedMap* record = VisitedRecord(map_.entry); record && record->scopes) {
        // Applied once and dropped, so it is not applied again while the map stays current.
        map_.scopes->Restore(*record->scopes);
        record->scopes.reset();
    }
    paths_.InitPathFinding(map_.region_count, map_.region_links);
}

bool WorldMap::SizeOfMap(uint32_t map, int32_t* width, int32_t* height) const {
    if (HasMap() && map == map_.id) {
        *width = map_.width;
        *height = map_.height;
        return true;
    }
    return ReadMapSizeInArchive(map, width, height);
}

bool WorldMap::MapContains(uint32_t map, int32_t x, int32_t y) const {
    int32_t width = 0, height = 0;
    return SizeOfMap(map, &width, &height) && x >= 0 && y >= 0 && x < width && y < height;
}

void WorldMap::Explore(int32_t x, int32_t y, int32_t radius) {
    if (!HasMap()) return;
    // A negative radius counts as 0; 64-bit bounds keep x plus or minus radius from overflowing.
    // On a 10 by 10 map, (1, 8) with radius 3 clips to x 0 to 4, y 5 to 9.
    radius = std::max(radius, 0);
    const int64_t x0 = std::max<int64_t>(0, int64_t{x} - radius);
    const int64_t x1 = std::min<int64_t>(map_.width - 1, int64_t{x} + radius);
    const int64_t y0 = std::max<int64_t>(0, int64_t{y} - radius);
    const int64_t y1 = std::min<int64_t>(map_.height - 1, int64_t{y} + radius);
    // A square wholly off the map leaves the box as it is, but Unveil still gets the raw centre
    // and radius.
    if (x0 <= x1 && y0 <= y1) {
        explored_box_.min_x = std::min(explored_box_.min_x, static_cast<int32_t>(x0));
        explored_box_.min_y = std::min(explored_box_.min_y, static_cast<int32_t>(y0));
        explored_box_.max_x = std::max(explored_box_.max_x, static_cast<int32_t>(x1));
        explored_box_.max_y = std::max(explored_box_.max_y, static_cast<int32_t>(y1));
    }
    sight_.Unveil(x, y, radius);
}

void WorldMap::SaveExploredState() {
    VisitedMap* record = VisitedRecord(map_.entry);
    // Skipped when the record's size differs from the map's, since the cell indices would not
    // match.
    if (!HasMap() || !record || record->width != map_.width || record->height != map_.height) return;
    for (int32_t x = 0; x < map_.width; ++x) {
        const uint32_t* column = sight_.Column(x);
        for (int32_t y = 0; y < map_.height; ++y) record->explored[CellIndex(x, y)] = (column[y] & kLosExplored) ? 1 : 0;
    }
    record->box = explored_box_;
}

void WorldMap::RestoreExplored() {
    VisitedMap* record = VisitedRecord(map_.entry);
    if (!HasMap() || !record) return;
    script_ = record->script.get();
    // Reset first, so on a size mismatch the map starts with nothing explored and the box Nothing
    // gives.
    explored_box_ = ExploredBox::Nothing(map_.width, map_.height);
    if (record->width != map_.width || record->height != map_.height) return;
    for (int32_t x = 0; x < map_.width; ++x) {
        uint32_t* column = sight_.Column(x);
        for (int32_t y = 0; y < map_.height; ++y)
            if (record->explored[CellIndex(x, y)]) column[y] |= kLosExplored;
    }
    explored_box_ = record->box;
}

bool WorldMap::FindListeningMember(int32_t* x, int32_t* y) const {
    if (!HasMap()) return false;
    const Character* member = Party::GetFirstSelected();
    if (!member || member->position().map != map_.id) return false;
    *x = member->position().x;
    *y = member->position().y;
    return true;
}

const MarkedCell* WorldMap::FindEntryPoint(int32_t entry_id) const {
    // -1 takes the first entry point; otherwise the first whose template index matches; null when
    // none does.
    for (const MarkedCell& point : map_.entry_points)
        if (entry_id == -1 || point.template_index == entry_id) return &point;
    return nullptr;
}

VisitedMap* WorldMap::VisitedRecord(int32_t entry) const {
    if (entry < 0 || static_cast<size_t>(entry) >= visited_.size()) return nullptr;
    return visited_[static_cast<size_t>(entry)].get();
}

void WorldMap::SaveVisited(SaveStream& stream) {
    // Refreshes the current map's record first, so the save holds its latest exploration.
    SaveExploredState();
    // Per slot: a present flag, then for a record its size, box, the script between two check
    // words, and width times height explored bytes.
    stream.Save32(static_cast<uint32_t>(visited_.size()));
    for (const std::unique_ptr<VisitedMap>& record : visited_) {
        stream.Save32(record ? 1 : 0);
        if (!record) continue;
        stream.Save32Signed(record->width);
        stream.Save32Signed(record->height);
        for (int32_t word : {record->box.min_x, record->box.min_y, record->box.max_x, record->box.max_y})
            stream.Save32Signed(word);
        stream.Save32(kBeforeScriptWord);
        record->script->Save(stream);
        stream.Save32(kAfterScriptWord);
        for (uint8_t byte : record->explored) stream.Save8(byte);
    }
}

VisitedMaps WorldMap::LoadVisited(LoadStream& stream, lua_State* L, LuaScriptManager* scripts) {
    VisitedMaps records;
    const uint32_t count = stream.Load32();
    // A count past the limit fails the stream, which ends the loop before any slot is read.
    if (count > kMaxVisitedRecords) stream.Fail();
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        const uint32_t present = stream.Load32();
        if (present > 1) stream.Fail();
        // An absent slot keeps its place as a null record, so later slots keep their entry
        // numbers.
        if (present != 1 || !stream.ok()) {
            records.emplace_back();
            continue;
        }
        auto record = std::make_unique<VisitedMap>();
        record->width = stream.Load32Signed();
        record->height = stream.Load32Signed();
        record->box.min_x = stream.Load32Signed();
        record->box.min_y = stream.Load32Signed();
        record->box.max_x = stream.Load32Signed();
        record->box.max_y = stream.Load32Signed();
        const auto side_ok = [](int32_t side) { return side >= 1 && side <= kMaxMapSide; };
        // Each side must be 1 to kMaxMapSide and every box edge inside it, and the first check
        // word must follow.
        if (!side_ok(record->width) || !side_ok(record->height) ||
            !BoxInside(record->box, record->width, record->height) || stream.Load32() != kBeforeScriptWord)
            stream.Fail();
        // The record read so far is dropped and no later slot is read.
        if (!stream.ok()) break;
        record->script = std::make_unique<MapScriptHandler>(L, 0, std::string());
        // The chunk of slot i is required before the handler's state is loaded.
        if (scripts) scripts->Require(MapScriptChunkAt(static_cast<int32_t>(i)));
        record->script->Load(stream);
        stream.ExpectWord(kAfterScriptWord);
        record->explored.resize(static_cast<size_t>(record->width) * static_cast<size_t>(record->height));
        for (size_t at = 0; at < record->explored.size() && stream.ok(); ++at) record->explored[at] = stream.Load8();
        records.push_back(std::move(record));
    }
    return records;
}

void WorldMap::AdoptLoaded(VisitedMaps records, uint32_t map) {
    if (loading()) {
        Log("Loading a saved map state refused: a map load is under way\n");
        return;
    }
    // The missiles in flight are the loaded game's, already in the item
    // manager: they fly on over the map they were saved on.
    if (HasMap()) TearDown();
    visited_ = std::move(records);
    // Set only around this load, so RunLoad spares the missiles just this once.
    keeping_missiles_ = true;
    LoadMap(map, false);
    keeping_missiles_ = false;
    // LoadMap does nothing for map 0 when the torn-down state's id is already 0, and TearDown
    // keeps the usages, so they are released here.
    if (map == 0) {
        floor_usage_.Clear();
        fringe_usage_.Clear();
    }
}
