// The map file: one entry of "maps.tpk", as the map loader reads it and the
// data tools write it. docs/map-format.md gives the bytes; every word is a
// 32-bit little-endian word read through explicit fixed-width helpers. Its
// cells are 48-byte cell records (isotile.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "map/isotile.h"
#include "map/lightsrc.h"
#include "support/dice.h"
#include "map/tileflags.h"

constexpr int32_t kMapHeaderSize = 256;
constexpr int32_t kMapNameSize = 64;
// Limits of what the loader accepts. A side of up to 512 cells keeps every
// picture coordinate of the map within the 16 bits that the screen
// conversions and the path finder's nodes hold.
constexpr int32_t kMaxMapSide = 512;
// Tiles hold their region as a signed byte, -1 for none.
constexpr int32_t kMaxMapRegions = 128;
// Usage blocks have one byte per 16-bit sprite index.
constexpr uint32_t kMaxUsageSize = 65536;
// The script reference's text and its NUL.
constexpr size_t kMaxScriptReference = 256;
constexpr int32_t kEnvironmentCount = 5;
constexpr int32_t kAmbientSoundSlots = kCellAmbientSlots;
constexpr int32_t kMapEdgeCount = 4;

// Edge exits in file order: over x = width - 1, y = 0, x = 0, y = height - 1.
enum MapEdge : int32_t { kEdgeEast = 0, kEdgeNorth = 1, kEdgeWest = 2, kEdgeSouth = 3 };

struct MapEdgeExit {
    uint32_t map = 0;  // 0 = no exit over this edge
    int32_t entry = 0;
};

enum MapLocationKind : int32_t { kLocationPoint = 1, kLocationCircle = 2, kLocationRect = 3 };

struct MapLocationRecord {
    uint32_t id = 0;
    int32_t kind = kLocationPoint;
    int32_t x = 0, y = 0;
    int32_t size = 0;    // the circle's radius or the rectangle's width
    int32_t height = 0;  // the rectangle's height
};

struct EncounterEntry {
    DiceRecord dice{};
    int32_t record = 0;  // in the character database
};

struct EncounterTable {
    int32_t weight = 0;  // percent
    std::vector<EncounterEntry> entries;
};

// What a placement's template makes; other kinds are ignored.
enum PlacementKind : uint32_t {
    kPlaceCreature = 0,     // parameter chance, id character record; first visit
    kPlaceExitCell = 1,     // parameter target map, id target entry
    kPlaceWalkTrigger = 2,  //
    kPlaceEntryPoint = 3,   // the template's index is the entry id
    kPlaceObject = 4,       // parameter chance, id object record; first visit
    kPlaceLight = 5,        // parameter 0x00RRGGBB, id bytes flicker, radius index, on
    kPlaceRegionLink = 6,   // parameter bytes region a, region b
    kPlaceFixture = 7,      // parameter fixture record, id extra word (its fringe slot 0-7); first visit
};

struct MapTemplate {
    uint32_t reserved = 0;
    uint32_t kind = 0;
    uint32_t parameter = 0;
    uint32_t id = 0;
};

struct MapPlacement {
    int32_t x = 0, y = 0;
    uint32_t template_index = 0;
    uint32_t reserved = 0;
};

// The light of a kind 5 template: the id word's bytes, first byte first,
// each a signed byte.
struct LightTemplate {
    int32_t red, green, blue;
    int32_t flicker, radius_index, on;
};
LightTemplate DecodeLightTemplate(const MapTemplate& light);
uint32_t EncodeLightId(int32_t flicker, int32_t radius_index, int32_t on);

struct MapFile {
    std::string name;
    int32_t width = 0, height = 0;
    int32_t environment = 0;  // which of the game's weather states serves it
    uint32_t kept_word_100 = 0, kept_word_136 = 0;
    int32_t own_ambient = 0;  // non-zero: the colour below instead of the sky's
    int32_t ambient_red = 0, ambient_green = 0, ambient_blue = 0;
    int32_t encounter_divisor = 0;
    int32_t region_count = 0;
    // "chunk:Class", the script chunk of "lscripts.tpk" to run and the class
    // of the map's script object; empty for a map without a script.
    std::string script;
    std::vector<uint8_t> floor_usage;   // byte i non-zero: floor sprite i is used
    std::vector<uint8_t> fringe_usage;  // the same for fringe sprites
    std::array<MapEdgeExit, kMapEdgeCount> edge_exits{};
    std::vector<MapLocationRecord> locations;
    std::vector<uint32_t> linked_maps;
    std::vector<EncounterTable> encounters;
    std::array<int32_t, kAmbientSoundSlots> ambient_sounds{-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<uint8_t> skipped;
    // Width columns of height cell records: cell (x, y) at (x * height + y) * 48.
    std::vector<uint8_t> cells;
    std::vector<MapTemplate> templates;
    std::vector<MapPlacement> placements;

    const uint8_t* CellBytes(int32_t x, int32_t y) const {
        return cells.data() + (static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y)) *
                                  kCellRecordSize;
    }
    uint8_t* CellBytes(int32_t x, int32_t y) {
        return const_cast<uint8_t*>(static_cast<const MapFile*>(this)->CellBytes(x, y));
    }
};

// A four-character code packed big-endian, first character in the top byte,
// as scripts and the map index name maps and locations.
uint32_t FourCharacterId(const char* text);
std::string FourCharacterText(uint32_t id);

// Splits a script reference "chunk:Class": the part before the first ':'
// must be a whole decimal number; the rest is the class name (empty without
// a ':'). False when the number part is not one.
bool SplitScriptReference(const std::string& reference, int32_t* chunk, std::string* class_name);

// Entry 0 of "maps.tpk": records {map id, entry number}; -1 = map absent.
struct MapIndexRecord {
    uint32_t map = 0;
    int32_t entry = -1;
};
