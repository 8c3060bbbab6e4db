/*
 * Turns a MapFile into the bytes of a map entry and packs entries into the maps archive.
 * EncodeMapFile packs the two usage blocks first, since the header records their packed sizes,
 * then writes the header, the script name, the blocks and the lists in a fixed order ending with
 * cells, templates and placements. SetMapCell and MakeBlankMap keep cell bytes and usage blocks in
 * step: each stored cell marks its floor and fringe indices, growing the blocks as needed.
 * BuildMapsArchive wraps the index and each map in a one-object datafile body for BuildVolume.
 */
#include "writers/mapwriter.h"

#include <algorithm>
#include <cstring>

#include "support/byteorder.h"
#include "support/lzss.h"
#include "support/volume.h"
#include "writers/dfwriter.h"

namespace {

void PutWord(std::vector<uint8_t>& header, size_t at, uint32_t value) { WriteLE32(header.data() + at, value); }

uint32_t Count(size_t size) { return static_cast<uint32_t>(size); }

std::vector<uint8_t> PackBlock(const uint8_t* bytes, size_t size) { return EncodeLzss(bytes, size, kLzssBlankFill); }

// The header starts zeroed, so every offset not written here stays zero; the name is cut to
// kMapNameSize - 1 bytes so byte kMapNameSize - 1 stays zero, and signed fields go in as their
// 32-bit patterns, -1 as 0xFFFFFFFF.
std::vector<uint8_t> EncodeHeader(const MapFile& map, size_t floor_packed, size_t fringe_packed) {
    std::vector<uint8_t> header(kMapHeaderSize, 0);
    std::copy_n(map.name.begin(), std::min<size_t>(map.name.size(), kMapNameSize - 1), header.begin());
    PutWord(header, 64, static_cast<uint32_t>(map.width));
    PutWord(header, 68, static_cast<uint32_t>(map.height));
    PutWord(header, 72, Count(map.placements.size()));
    PutWord(header, 76, Count(map.floor_usage.size()));
    PutWord(header, 80, Count(floor_packed));
    PutWord(header, 84, Count(map.fringe_usage.size()));
    PutWord(header, 88, Count(fringe_packed));
    PutWord(header, 92, Count(map.templates.size()));
    PutWord(header, 96, static_cast<uint32_t>(map.environment));
    PutWord(header, 100, map.kept_word_100);
    PutWord(header, 104, static_cast<uint32_t>(map.own_ambient));
    PutWord(header, 108, static_cast<uint32_t>(map.ambient_red));
    PutWord(header, 112, static_cast<uint32_t>(map.ambient_green));
    PutWord(header, 116, static_cast<uint32_t>(map.ambient_blue));
    PutWord(header, 120, Count(map.encounters.size()));
    PutWord(header, 124, static_cast<uint32_t>(map.encounter_divisor));
    PutWord(header, 136, map.kept_word_136);
    PutWord(header, 172, static_cast<uint32_t>(map.region_count));
    PutWord(header, 176, Count(map.locations.size()));
    return header;
}

void AppendBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendScriptReference(std::vector<uint8_t>& out, const std::string& script) {
    for (char c : script) out.push_back(static_cast<uint8_t>(c));
    // The NUL, then padding to a multiple of 4 bytes in all.
    const size_t written = script.size() + 1;
    // Counts the NUL plus padding: "abc" takes 4 bytes with no padding, "abcd" takes 8 with three
    // zeros after its NUL, and an empty name takes 4 zeros.
    out.insert(out.end(), written + (4 - written % 4) % 4 - script.size(), 0);
}

// A location is 16 bytes, 20 for a circle with its size, and 24 for a rectangle with its size and
// height.
void AppendLocation(std::vector<uint8_t>& out, const MapLocationRecord& location) {
    AppendLE(out, location.id);
    AppendLE(out, static_cast<uint32_t>(location.kind));
    AppendLE(out, static_cast<uint32_t>(location.x));
    AppendLE(out, static_cast<uint32_t>(location.y));
    if (location.kind == kLocationCircle || location.kind == kLocationRect)
        AppendLE(out, static_cast<uint32_t>(location.size));
    if (location.kind == kLocationRect) AppendLE(out, static_cast<uint32_t>(location.height));
}

// Each table is its weight and its entry count, then 16 bytes per entry; the number of tables is
// the header's word at 120.
void AppendEncounters(std::vector<uint8_t>& out, const std::vector<EncounterTable>& tables) {
    for (const EncounterTable& table : tables) {
        AppendLE(out, static_cast<uint32_t>(table.weight));
        AppendLE(out, Count(table.entries.size()));
        for (const EncounterEntry& entry : table.entries) {
            AppendLE(out, static_cast<uint32_t>(entry.dice.count));
            AppendLE(out, static_cast<uint32_t>(entry.dice.sides));
            AppendLE(out, static_cast<uint32_t>(entry.dice.bonus));
            AppendLE(out, static_cast<uint32_t>(entry.record));
        }
    }
}

// Cells lie column by column, so column x starts at x * column_size, and the column length comes
// from the cell bytes, not the height. A map 3 wide and 2 tall holds 288 bytes, 96 per column,
// each packed and written after its packed length. A width of zero or less writes nothing.
void AppendCells(std::vector<uint8_t>& out, const MapFile& map) {
    const size_t columns = static_cast<size_t>(std::max(map.width, 0));
    const size_t column_size = columns ? map.cells.size() / columns : 0;
    for (size_t x = 0; x < columns; ++x) {
        const std::vector<uint8_t> packed = PackBlock(map.cells.data() + x * column_size, column_size);
        AppendLE(out, Count(packed.size()));
        AppendBytes(out, packed);
    }
}

DatafileObject DataObject(std::vector<uint8_t> bytes) {
    DatafileObject object;
    object.type = MakeTypeId("DATA");
    object.data = std::move(bytes);
    return object;
}

// Grows with zeros up to the index: marking 5 in an empty block leaves 6 bytes, the last one set
// to 1.
void MarkUsage(std::vector<uint8_t>* usage, uint16_t index) {
    if (usage->size() <= index) usage->resize(size_t{index} + 1, 0);
    (*usage)[index] = 1;
}

void PutLE16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Zeroing first keeps every byte not set below at zero; the signed height goes in as its low 16
// bits.
void EncodeCellRecord(const CellRecord& cell, uint8_t* record) {
    std::memset(record, 0, kCellRecordSize);
    PutLE16(record + kCellFloorOffset, cell.floor);
    for (int i = 0; i < kFringeSlots; ++i)
        PutLE16(record + kCellFringeOffset + 2 * i, cell.fringe[static_cast<size_t>(i)]);
    PutLE16(record + kCellHeightOffset, static_cast<uint16_t>(cell.height));
    record[kCellCostOffset] = cell.cost;
    record[kCellRegionOffset] = cell.region;
    record[kCellReservedOffset] = cell.reserved[0];
    record[kCellReservedOffset + 1] = cell.reserved[1];
    WriteLE32(record + kCellFlagsOffset, cell.flags);
    std::memcpy(record + kCellAmbientOffset, cell.ambient_volume.data(), kCellAmbientSlots);
}

// The usage blocks are packed before the header is built because it records their packed sizes.
std::vector<uint8_t> EncodeMapFile(const MapFile& map) {
    const std::vector<uint8_t> floor_block = PackBlock(map.floor_usage.data(), map.floor_usage.size());
    const std::vector<uint8_t> fringe_block = PackBlock(map.fringe_usage.data(), map.fringe_usage.size());
    std::vector<uint8_t> out = EncodeHeader(map, floor_block.size(), fringe_block.size());
    AppendScriptReference(out, map.script);
    AppendBytes(out, floor_block);
    AppendBytes(out, fringe_block);
    // Each edge exit is 8 bytes, its map word then its entry.
    for (const MapEdgeExit& exit : map.edge_exits) {
        AppendLE(out, exit.map);
        AppendLE(out, static_cast<uint32_t>(exit.entry));
    }
    for (const MapLocationRecord& location : map.locations) AppendLocation(out, location);
    AppendLE(out, Count(map.linked_maps.size()));
    for (uint32_t linked : map.linked_maps) AppendLE(out, linked);
    AppendEncounters(out, map.encounters);
    for (int32_t sound : map.ambient_sounds) AppendLE(out, static_cast<uint32_t>(sound));
    // The skipped bytes are written after their own length.
    AppendLE(out, Count(map.skipped.size()));
    AppendBytes(out, map.skipped);
    AppendCells(out, map);
    // Templates and then placements take 16 bytes each, their numbers being the header's words at
    // 92 and 72.
    for (const MapTemplate& t : map.templates)
        for (uint32_t word : {t.reserved, t.kind, t.parameter, t.id}) AppendLE(out, word);
    for (const MapPlacement& p : map.placements)
        for (uint32_t word : {static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y), p.template_index, p.reserved})
            AppendLE(out, word);
    return out;
}

// Eight bytes per record, with no count in front.
std::vector<uint8_t> EncodeMapIndex(const std::vector<MapIndexRecord>& index) {
    std::vector<uint8_t> out;
    for (const MapIndexRecord& record : index) {
        AppendLE(out, record.map);
        AppendLE(out, static_cast<uint32_t>(record.entry));
    }
    return out;
}

// The index is entry 0, so the map given at position i becomes entry i + 1.
std::vector<uint8_t> BuildMapsArchive(const std::vector<MapIndexRecord>& index,
                                      const std::vector<std::vector<uint8_t>>& maps) {
    std::vector<std::vector<uint8_t>> entries;
    entries.push_back(EncodeDatafileBody({DataObject(EncodeMapIndex(index))}, ChunkStyle::kArchive));
    for (const std::vector<uint8_t>& map : maps)
        entries.push_back(EncodeDatafileBody({DataObject(map)}, ChunkStyle::kArchive));
    return BuildVolume(entries);
}

// The cells are sized before SetMapCell writes into them; since every cell is the same fill, the
// usage blocks end just long enough for its highest floor and fringe indices.
MapFile MakeBlankMap(int32_t width, int32_t height, const CellRecord& fill) {
    MapFile map;
    map.width = width;
    map.height = height;
    map.cells.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * kCellRecordSize);
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) SetMapCell(&map, x, y, fill);
    return map;
}

// Marks are only ever added: overwriting a cell leaves the old sprites marked. kNoFloor and fringe
// 0 mark nothing.
void SetMapCell(MapFile* map, int32_t x, int32_t y, const CellRecord& cell) {
    EncodeCellRecord(cell, map->CellBytes(x, y));
    if (cell.floor != kNoFloor) MarkUsage(&map->floor_usage, cell.floor);
    for (uint16_t fringe : cell.fringe)
        if (fringe != 0) MarkUsage(&map->fringe_usage, fringe);
}
