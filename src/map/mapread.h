// Reading maps from "maps.tpk": the map index and the map entries.
//
// The parser trusts nothing in the file: every count is held against the
// bytes that are really there, every index against what it indexes, and a
// map that breaks any rule of docs/map-format.md is refused as a whole. The
// map view's loading goes through the fatal forms, which end the program
// with "Error reading file" and the line of the check that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/mapfile.h"

constexpr char kMapsArchive[] = "maps.tpk";

// Where a parse failed: the line of the check in the loader's source.
struct MapReadError {
    int line = 0;
};

// The map entry's bytes into `map`. False, with the failing check's line,
// when the entry is malformed; `map` is then unspecified.
bool ParseMapFile(const uint8_t* bytes, size_t size, MapFile* map, MapReadError* error);

// The index entry's records; trailing bytes short of a record are ignored.
std::vector<MapIndexRecord> ParseMapIndex(const uint8_t* bytes, size_t size);

// The entry number of the first record with that map id; -1 when there is
// none or the map is marked absent.
int32_t FindMapEntry(const std::vector<MapIndexRecord>& index, uint32_t map);

// The entry number of a map in the archive found through the file manager;
// -1 when its index lacks the map: for checking a map id that comes from
// outside (a script, a saved game). An archive or index that cannot be read
// is fatal, naming the archive: the game cannot run without it.
int32_t FindMapInArchive(uint32_t map);

// The width and height a map entry's header gives, checked as the parser
// checks them; false when the bytes hold no header or a side is out of range.
bool ParseMapSize(const uint8_t* bytes, size_t size, int32_t* width, int32_t* height);

// The size of a map in the archive found through the file manager, from its
// header alone (the map is not loaded); false when the archive, the map or
// its header is missing or malformed. Nothing is fatal.
bool ReadMapSizeInArchive(uint32_t map, int32_t* width, int32_t* height);

// The fatal forms, over the archive found through the file manager: the
// entry number of a map, and a map entry parsed.
int32_t LookUpMapEntry(uint32_t map);
void LoadMapFile(int32_t entry, MapFile* map);
// The script chunk that the map at archive entry `entry` names, or -1 when
// it names none, or the archive holds no readable map there (a saved game
// may name any entry).
int32_t MapScriptChunkAt(int32_t entry);
// Parses bytes already read from archive entry `entry`; a malformed map is
// fatal, naming the archive, the entry and the line of the failing check.
void ParseMapFileOrDie(const uint8_t* bytes, size_t size, MapFile* map, int32_t entry);
