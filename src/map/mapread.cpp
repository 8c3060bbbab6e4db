/*
 * Turns the bytes of a map entry of the maps archive into a MapFile, and finds and opens those
 * entries through the archive's index. A MapReader walks the bytes front to back, and each Read
 * function takes one section in file order. The first check that fails stops the chain and records
 * its source line. Later sections are checked against earlier ones: cells against the usage blocks
 * and the header's region count, and placements against the map's size and the templates. The
 * archive functions come in fatal forms, which end in ArchiveError, and quiet forms that return
 * false or -1.
 */
#include "map/mapread.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>

#include "support/byteorder.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/lzss.h"
#include "support/slicer.h"

namespace {

// The unit name printed first in every fatal archive message.
constexpr char kUnit[] = "src/t2wdgts/loader";

// Header word offsets.
constexpr size_t kWidthAt = 64;
constexpr size_t kHeightAt = 68;
constexpr size_t kPlacementCountAt = 72;
// Each usage block takes two words: its unpacked size here, then its packed size four bytes on.
constexpr size_t kFloorUsageAt = 76;
constexpr size_t kFringeUsageAt = 84;
constexpr size_t kTemplateCountAt = 92;
constexpr size_t kEnvironmentAt = 96;
constexpr size_t kKeptWord100At = 100;
constexpr size_t kOwnAmbientAt = 104;
// Three words, red then green then blue, each checked to lie in 0-255.
constexpr size_t kAmbientColourAt = 108;
constexpr size_t kEncounterCountAt = 120;
constexpr size_t kEncounterDivisorAt = 124;
constexpr size_t kKeptWord136At = 136;
constexpr size_t kRegionCountAt = 172;
constexpr size_t kLocationCountAt = 176;

// Record sizes in bytes; each of these records is four words.
constexpr size_t kTemplateSize = 16;
constexpr size_t kPlacementSize = 16;
constexpr size_t kEncounterEntrySize = 16;

// The counts the header gives for the sections that follow it.
struct HeaderCounts {
    // Unchecked as read; each count is held against the remaining bytes by Fits when its section
    // is reached.
    uint32_t placements, templates, encounters, locations;
    uint32_t floor_usage_size, floor_usage_packed;
    uint32_t fringe_usage_size, fringe_usage_packed;
};

// Reads words from the entry's bytes; the first check that fails keeps its
// line and every later read fails too.
class MapReader {
public:
    // The reader does not own the bytes or the error; both must outlive it.
    MapReader(const uint8_t* bytes, size_t size, MapReadError* error) : bytes_(bytes), size_(size), error_(error) {}

    // Returns false so a check can end a chain of && directly; only the first failure's line is
    // written, so error->line names the check that first went wrong.
    bool Fail(int line) {
        if (ok_) error_->line = line;
        ok_ = false;
        return false;
    }
    bool Check(bool condition, int line) { return condition || Fail(line); }
    bool ok() const { return ok_; }
    // Once failed, nothing is left, so a search bounded by left() sees zero bytes.
    size_t left() const { return ok_ ? size_ - position_ : 0; }
    const uint8_t* here() const { return bytes_ + position_; }

    // `count` bytes, or a failure at `line` when fewer are left.
    const uint8_t* Take(size_t count, int line) {
        // Compared against the remaining size rather than adding to position_, so a huge count
        // cannot wrap around.
        if (!ok_ || count > size_ - position_) {
            Fail(line);
            return nullptr;
        }
        const uint8_t* taken = bytes_ + position_;
        position_ += count;
        return taken;
    }
    uint32_t Word(int line) {
        const uint8_t* p = Take(4, line);
        // A failed read yields 0, so loops can run on while later reads fail too, and the caller
        // tests ok() at the end.
        return p ? ReadLE32(p) : 0;
    }
    int32_t Signed(int line) { return static_cast<int32_t>(Word(line)); }
    // Whether `count` records of `record_size` bytes can still be there.
    bool Fits(uint64_t count, size_t record_size, int line) {
        // Dividing the remaining bytes keeps count * record_size from overflowing: with 100 bytes
        // left and 16-byte records at most 6 fit, so a claimed count of 7 fails before any vector
        // is resized.
        return Check(ok_ && count <= (size_ - position_) / record_size, line);
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t position_ = 0;
    MapReadError* error_;
    bool ok_ = true;
};

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

bool ReadHeader(MapReader& in, MapFile* map, HeaderCounts* counts) {
    // The whole header is taken at once, so every word read below lies inside it.
    const uint8_t* h = in.Take(kMapHeaderSize, __LINE__);
    if (!h) return false;
    const void* end_of_name = std::memchr(h, 0, kMapNameSize);
    // The name must end within its field; the assign below then stops at that NUL.
    if (!in.Check(end_of_name != nullptr, __LINE__)) return false;
    map->name.assign(reinterpret_cast<const char*>(h));
    const auto word = [h](size_t at) { return ReadLE32(h + at); };
    const auto signed_word = [h](size_t at) { return static_cast<int32_t>(ReadLE32(h + at)); };
    map->width = signed_word(kWidthAt);
    map->height = signed_word(kHeightAt);
    map->environment = signed_word(kEnvironmentAt);
    map->kept_word_100 = word(kKeptWord100At);
    map->kept_word_136 = word(kKeptWord136At);
    map->own_ambient = signed_word(kOwnAmbientAt);
    map->ambient_red = signed_word(kAmbientColourAt);
    map->ambient_green = signed_word(kAmbientColourAt + 4);
    map->ambient_blue = signed_word(kAmbientColourAt + 8);
    map->encounter_divisor = signed_word(kEncounterDivisorAt);
    map->region_count = signed_word(kRegionCountAt);
    *counts = HeaderCounts{word(kPlacementCountAt),  word(kTemplateCountAt),  word(kEncounterCountAt),
                           word(kLocationCountAt),   word(kFloorUsageAt),     word(kFloorUsageAt + 4),
                           word(kFringeUsageAt),     word(kFringeUsageAt + 4)};
    // Each check short-circuits the next, so the line of the first out-of-range field is the one
    // recorded; the section counts are left for their own readers.
    return in.Check(InRange(map->width, 1, kMaxMapSide), __LINE__) &&
           in.Check(InRange(map->height, 1, kMaxMapSide), __LINE__) &&
           in.Check(InRange(map->environment, 0, kEnvironmentCount - 1), __LINE__) &&
           in.Check(InRange(map->ambient_red, 0, 255) && InRange(map->ambient_green, 0, 255) &&
                        InRange(map->ambient_blue, 0, 255),
                    __LINE__) &&
           in.Check(InRange(map->region_count, 0, kMaxMapRegions), __LINE__) &&
           in.Check(counts->floor_usage_size <= kMaxUsageSize && counts->fringe_usage_size <= kMaxUsageSize,
                    __LINE__);
}

// The text up to its NUL, then padding to a multiple of 4 bytes in all.
bool ReadScriptReference(MapReader& in, MapFile* map) {
    // The NUL is searched for only within the bytes left, and within at most kMaxScriptReference
    // of them, so a reference with no NUL in that span fails.
    const size_t room = std::min(in.left(), kMaxScriptReference);
    const void* end = std::memchr(in.here(), 0, room);
    if (!in.Check(end != nullptr, __LINE__)) return false;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - in.here());
    map->script.assign(reinterpret_cast<const char*>(in.here()), length);
    // The text plus its NUL, rounded up to whole words: a 5-byte text takes 8 bytes, an empty one
    // 4.
    if (!in.Take((length + 1 + 3) / 4 * 4, __LINE__)) return false;
    int32_t chunk = 0;
    std::string class_name;
    // A non-empty reference must split into a chunk and a class name; the parts are only checked
    // here, and MapScriptChunkAt splits the reference again when it needs the chunk.
    return in.Check(map->script.empty() || SplitScriptReference(map->script, &chunk, &class_name), __LINE__);
}

// A block that must unpack to exactly its decoded size.
bool ReadUsageBlock(MapReader& in, uint32_t size, uint32_t packed, std::vector<uint8_t>* usage) {
    const uint8_t* bytes = in.Take(packed, __LINE__);
    if (!bytes) return false;
    // One spare byte: a block that unpacks longer than `size` fills it and returns more than size,
    // failing the check below; the byte is dropped again before the check.
    usage->assign(size + 1, 0);
    const size_t decoded = DecodeLzss(bytes, packed, usage->data(), usage->size(), kLzssBlankFill);
    usage->pop_back();
    return in.Check(decoded == size, __LINE__);
}

bool ReadEdgeExits(MapReader& in, MapFile* map) {
    // The number of exits is fixed by the MapFile's array, not by the file; each exit is a map id
    // and a signed entry.
    for (MapEdgeExit& exit : map->edge_exits) {
        exit.map = in.Word(__LINE__);
        exit.entry = in.Signed(__LINE__);
    }
    return in.ok();
}

bool InsideMap(const MapFile& map, int64_t x, int64_t y) {
    return InRange(x, 0, map.width - 1) && InRange(y, 0, map.height - 1);
}

// An area may reach past the map's edge, or lie beside it: whatever looks
// for squares in it stays on the map itself. Only its size must make sense.
bool ValidLocation(const MapLocationRecord& location) {
    switch (location.kind) {
        case kLocationPoint:
            return true;
        case kLocationCircle:
            return InRange(location.size, 0, kMaxMapSide);
        case kLocationRect:
            return InRange(location.size, 0, kMaxMapSide) && InRange(location.height, 0, kMaxMapSide);
        default:
            return false;
    }
}

bool ReadLocations(MapReader& in, uint32_t count, MapFile* map) {
    // 16 bytes is the shortest record, a point's id, kind, x and y; circles and rectangles add one
    // or two words and are bounded word by word as they are read.
    if (!in.Fits(count, 16, __LINE__)) return false;
    map->locations.resize(count);
    for (MapLocationRecord& location : map->locations) {
        location.id = in.Word(__LINE__);
        location.kind = in.Signed(__LINE__);
        // Without a known kind the record's length is unknown.
        if (!in.Check(InRange(location.kind, kLocationPoint, kLocationRect), __LINE__)) return false;
        location.x = in.Signed(__LINE__);
        location.y = in.Signed(__LINE__);
        // Circles and rectangles carry a size; only rectangles add a height.
        if (location.kind != kLocationPoint) location.size = in.Signed(__LINE__);
        if (location.kind == kLocationRect) location.height = in.Signed(__LINE__);
        // in.ok() makes a short record fail here even though ValidLocation would pass its zeroed
        // fields.
        if (!in.Check(in.ok() && ValidLocation(location), __LINE__)) return false;
    }
    return true;
}

bool ReadLinkedMaps(MapReader& in, MapFile* map) {
    const uint32_t count = in.Word(__LINE__);
    if (!in.Fits(count, 4, __LINE__)) return false;
    map->linked_maps.resize(count);
    for (uint32_t& linked : map->linked_maps) linked = in.Word(__LINE__);
    return in.ok();
}

bool ReadEncounters(MapReader& in, uint32_t count, MapFile* map) {
    // Each table is at least its weight and entry-count words, 8 bytes, before its 16-byte
    // entries.
    if (!in.Fits(count, 8, __LINE__)) return false;
    map->encounters.resize(count);
    for (EncounterTable& table : map->encounters) {
        table.weight = in.Signed(__LINE__);
        const uint32_t entries = in.Word(__LINE__);
        if (!in.Fits(entries, kEncounterEntrySize, __LINE__)) return false;
        table.entries.resize(entries);
        for (EncounterEntry& entry : table.entries) {
            entry.dice.count = in.Signed(__LINE__);
            entry.dice.sides = in.Signed(__LINE__);
            entry.dice.bonus = in.Signed(__LINE__);
            entry.record = in.Signed(__LINE__);
        }
    }
    return in.ok();
}

// Sample ids of "sfx.tpk", -1 for an empty slot.
bool ReadAmbientSounds(MapReader& in, MapFile* map) {
    // The number of slots is fixed by the MapFile's array.
    for (int32_t& sound : map->ambient_sounds) {
        sound = in.Signed(__LINE__);
        if (!in.Check(sound >= -1, __LINE__)) return false;
    }
    return true;
}

bool ReadSkippedBlock(MapReader& in, MapFile* map) {
    // Kept byte for byte in map->skipped, uninterpreted.
    const uint32_t length = in.Word(__LINE__);
    const uint8_t* bytes = in.Take(length, __LINE__);
    if (!bytes) return false;
    map->skipped.assign(bytes, bytes + length);
    return true;
}

// A sprite index beyond the end of the usage block counts as not loaded.
bool UsageHas(const std::vector<uint8_t>& usage, uint16_t index) { return index < usage.size() && usage[index]; }

// Every sprite a cell names is one the usage blocks make the map load, and
// its region is one the map has. Only those fields are read.
bool ValidCell(const MapFile& map, const uint8_t* record) {
    const uint16_t floor = ReadLE16(record + kCellFloorOffset);
    // kNoFloor marks a cell without floor and needs no usage entry; in the same way, a fringe slot
    // of 0 is empty.
    if (floor != kNoFloor && !UsageHas(map.floor_usage, floor)) return false;
    for (int slot = 0; slot < kFringeSlots; ++slot) {
        const uint16_t fringe = ReadLE16(record + kCellFringeOffset + 2 * slot);
        if (fringe != 0 && !UsageHas(map.fringe_usage, fringe)) return false;
    }
    const uint8_t region = record[kCellRegionOffset];
    // Regions are counted from 0, so with region_count 3 only 0, 1, 2 or kNoRegion pass.
    return region == kNoRegion || region < map.region_count;
}

// Each column unpacks to exactly height records, no more and no less. The
// cells grow column by column, so a map is only as large as its bytes make it.
bool ReadCells(MapReader& in, MapFile* map) {
    // Cells are stored column by column: column x starts at x * column_size bytes.
    const size_t column_size = static_cast<size_t>(map->height) * kCellRecordSize;
    map->cells.clear();
    for (int32_t x = 0; x < map->width; ++x) {
        const uint32_t packed = in.Word(__LINE__);
        const uint8_t* bytes = in.Take(packed, __LINE__);
        if (!bytes) return false;
        // One byte of room beyond the column shows a column that unpacks long.
        const size_t start = map->cells.size();
        map->cells.resize(start + column_size + 1);
        const size_t decoded =
            DecodeLzss(bytes, packed, map->cells.data() + start, column_size + 1, kLzssBlankFill);
        // The spare byte is dropped so that the next column starts right after this one's records.
        map->cells.pop_back();
        if (!in.Check(decoded == column_size, __LINE__)) return false;
    }
    // Checking waits until every column is in, and then tests each record against the usage blocks
    // read earlier.
    for (size_t at = 0; at < map->cells.size(); at += kCellRecordSize)
        if (!in.Check(ValidCell(*map, map->cells.data() + at), __LINE__)) return false;
    return true;
}

bool ValidTemplate(const MapFile& map, const MapTemplate& t) {
    switch (t.kind) {
        case kPlaceLight:
            // A light template is decoded to find its radius index, which must name one of the
            // kLightRadiusCount radii.
            return InRange(DecodeLightTemplate(t).radius_index, 0, kLightRadiusCount - 1);
        case kPlaceRegionLink:
            // The low two bytes of the parameter name two regions: parameter 0x0201 links regions
            // 1 and 2 and needs a region_count of at least 3.
            return (t.parameter & 0xFF) < static_cast<uint32_t>(map.region_count) &&
                   ((t.parameter >> 8) & 0xFF) < static_cast<uint32_t>(map.region_count);
        case kPlaceFixture:
            // The extra word is the fringe slot that pictures the fixture.
            return t.id < static_cast<uint32_t>(kFringeSlots);
        default:
            // Other kinds carry nothing that is checked here.
            return true;
    }
}

// Read after the cells and before the placements: region links use the header's region count, and
// placements index these templates.
bool ReadTemplates(MapReader& in, uint32_t count, MapFile* map) {
    if (!in.Fits(count, kTemplateSize, __LINE__)) return false;
    map->templates.resize(count);
    for (MapTemplate& t : map->templates) {
        t.reserved = in.Word(__LINE__);
        t.kind = in.Word(__LINE__);
        t.parameter = in.Word(__LINE__);
        t.id = in.Word(__LINE__);
        if (!in.Check(ValidTemplate(*map, t), __LINE__)) return false;
    }
    return in.ok();
}

bool ReadPlacements(MapReader& in, uint32_t count, MapFile* map) {
    if (!in.Fits(count, kPlacementSize, __LINE__)) return false;
    map->placements.resize(count);
    for (MapPlacement& p : map->placements) {
        p.x = in.Signed(__LINE__);
        p.y = in.Signed(__LINE__);
        p.template_index = in.Word(__LINE__);
        p.reserved = in.Word(__LINE__);
        // A placement must stand on the map and name a template already read; the first check also
        // catches a short record.
        if (!in.Check(in.ok() && InsideMap(*map, p.x, p.y), __LINE__) ||
            !in.Check(p.template_index < map->templates.size(), __LINE__))
            return false;
    }
    return true;
}

// Never returns; callers pass entry 0 when the failure concerns the index rather than a map.
[[noreturn]] void ArchiveError(int line, int32_t entry, const std::string& what) {
    Fatal("%s (%d): Error reading file: %s, entry %d: %s", kUnit, line, kMapsArchive, static_cast<int>(entry),
          what.c_str());
}

// A missing archive, or one that is no regular file, is the file manager's
// fatal error, naming it.
const char* ArchivePath() { return FileManager::FindPackFile(kMapsArchive, 1, 0); }

// Entry 0, the index of the maps: an archive that cannot give it is fatal.
std::vector<MapIndexRecord> ReadMapIndex() {
    // The message kept when the first entry is an end marker, so the archive has no index object.
    std::string problem = "holds no map index";
    DATAFILE* index_object = LoadDatafileObject(ArchivePath(), 0, &problem);
    // A loaded object whose first entry is DAT_END holds no index; it is unloaded and treated like
    // a failed load.
    if (index_object && index_object[0].type == DAT_END) {
        UnloadDatafileObject(index_object);
        index_object = nullptr;
    }
    if (!index_object) ArchiveError(__LINE__, 0, problem);
    std::vector<MapIndexRecord> index =
        ParseMapIndex(static_cast<const uint8_t*>(index_object[0].dat), static_cast<size_t>(index_object[0].size));
    // The records are built from the bytes before the object is unloaded, so the returned index
    // does not depend on it.
    UnloadDatafileObject(index_object);
    return index;
}

}  // namespace

// Sections are read in file order, each starting where the last stopped; && stops at the first
// that fails, and error->line then holds the line of its check.
bool ParseMapFile(const uint8_t* bytes, size_t size, MapFile* map, MapReadError* error) {
    MapReader in(bytes, size, error);
    HeaderCounts counts{};
    return ReadHeader(in, map, &counts) && ReadScriptReference(in, map) &&
           ReadUsageBlock(in, counts.floor_usage_size, counts.floor_usage_packed, &map->floor_usage) &&
           ReadUsageBlock(in, counts.fringe_usage_size, counts.fringe_usage_packed, &map->fringe_usage) &&
           ReadEdgeExits(in, map) && ReadLocations(in, counts.locations, map) && ReadLinkedMaps(in, map) &&
           ReadEncounters(in, counts.encounters, map) && ReadAmbientSounds(in, map) && ReadSkippedBlock(in, map) &&
           ReadCells(in, map) && ReadTemplates(in, counts.templates, map) &&
           ReadPlacements(in, counts.placements, map);
}

std::vector<MapIndexRecord> ParseMapIndex(const uint8_t* bytes, size_t size) {
    // Eight bytes per record, map id then signed entry: 20 bytes give 2 records and 4 ignored
    // bytes.
    std::vector<MapIndexRecord> index(size / 8);
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = MapIndexRecord{ReadLE32(bytes + 8 * i), static_cast<int32_t>(ReadLE32(bytes + 8 * i + 4))};
    return index;
}

int32_t FindMapEntry(const std::vector<MapIndexRecord>& index, uint32_t map) {
    const auto found =
        std::find_if(index.begin(), index.end(), [map](const MapIndexRecord& record) { return record.map == map; });
    return found == index.end() ? -1 : found->entry;
}

// Reads and parses the whole index on each call.
int32_t FindMapInArchive(uint32_t map) { return FindMapEntry(ReadMapIndex(), map); }

bool ParseMapSize(const uint8_t* bytes, size_t size, int32_t* width, int32_t* height) {
    // Only the two size words are read; the rest of the header is not checked.
    if (size < static_cast<size_t>(kMapHeaderSize)) return false;
    *width = static_cast<int32_t>(ReadLE32(bytes + kWidthAt));
    *height = static_cast<int32_t>(ReadLE32(bytes + kHeightAt));
    return InRange(*width, 1, kMaxMapSide) && InRange(*height, 1, kMaxMapSide);
}

bool ReadMapSizeInArchive(uint32_t map, int32_t* width, int32_t* height) {
    // Called with 0 where ArchivePath passes 1, and a null path is turned into false here.
    const char* path = FileManager::FindPackFile(kMapsArchive, 0, 0);
    const int32_t entry = path ? FindMapInArchive(map) : -1;
    // Entry 0 is the index, never a map.
    PACKFILE* chunk = entry > 0 ? OpenDatafileChunk(path, entry) : nullptr;
    if (!chunk) return false;
    uint8_t header[kMapHeaderSize];
    // Only the header's bytes are read; a shorter entry yields fewer bytes and fails.
    const long got = pack_fread(header, kMapHeaderSize, chunk);
    CloseDatafileChunk(chunk);
    return got == kMapHeaderSize && ParseMapSize(header, sizeof header, width, height);
}

int32_t LookUpMapEntry(uint32_t map) {
    const int32_t entry = FindMapInArchive(map);
    // The map id is shown as eight hex digits, and the entry in the message is 0, as for other
    // index failures.
    if (entry < 0) ArchiveError(__LINE__, 0, FormatString("no map %08X in the index of maps", map));
    return entry;
}

void LoadMapFile(int32_t entry, MapFile* map) {
    std::string problem;
    PACKFILE* chunk = OpenDatafileChunk(ArchivePath(), entry, &problem);
    if (!chunk) ArchiveError(__LINE__, entry, problem);
    std::vector<uint8_t> bytes;
    uint8_t piece[1 << 14];
    long got = 0;
    while ((got = pack_fread(piece, sizeof piece, chunk)) > 0) bytes.insert(bytes.end(), piece, piece + got);
    CloseDatafileChunk(chunk);
    ParseMapFileOrDie(bytes.data(), bytes.size(), map, entry);
}

int32_t MapScriptChunkAt(int32_t entry) {
    const char* path = FileManager::FindPackFile(kMapsArchive, 0, 0);
    // Entry 0 is the index and negative entries name nothing, so neither is opened.
    PACKFILE* chunk = path && entry > 0 ? OpenDatafileChunk(path, entry) : nullptr;
    if (!chunk) return -1;
    std::vector<uint8_t> bytes;
    uint8_t piece[1 << 14];
    long got = 0;
    while ((got = pack_fread(piece, sizeof piece, chunk)) > 0) bytes.insert(bytes.end(), piece, piece + got);
    CloseDatafileChunk(chunk);
    MapFile map;
    MapReadError error;
    int32_t script_chunk = -1;
    std::string class_name;
    // Every failure, from a malformed map to an empty or unsplittable script reference, gives -1
    // rather than a fatal error.
    if (!ParseMapFile(bytes.data(), bytes.size(), &map, &error) || map.script.empty() ||
        !SplitScriptReference(map.script, &script_chunk, &class_name))
        return -1;
    return script_chunk;
}

void ParseMapFileOrDie(const uint8_t* bytes, size_t size, MapFile* map, int32_t entry) {
    MapReadError error;
    // The failing check's line goes into the message, in place of this function's own line.
    if (!ParseMapFile(bytes, size, map, &error)) ArchiveError(error.line, entry, "a damaged map");
}
