// Writes map entries, the map index and "maps.tpk": the exact inverse of the
// map loader's parser (mapread.h). The header's counts and sizes come
// from the map's lists; everything else is written as given, so tests can
// write malformed maps too.
#pragma once

#include <cstdint>
#include <vector>

#include "map/mapfile.h"

// One map entry. The cells are written as `width` columns of equal length,
// each LZSS-packed with the blank ring fill, as are the usage blocks.
std::vector<uint8_t> EncodeMapFile(const MapFile& map);

// A cell's fields as a 48-byte record (the inverse of DecodeCellRecord), its
// last twelve bytes zero.
void EncodeCellRecord(const CellRecord& cell, uint8_t* record);

std::vector<uint8_t> EncodeMapIndex(const std::vector<MapIndexRecord>& index);

// The archive: entry 0 the index, then each map entry as given, each entry
// one "DATA" object without properties.
std::vector<uint8_t> BuildMapsArchive(const std::vector<MapIndexRecord>& index,
                                      const std::vector<std::vector<uint8_t>>& maps);

// A map of width x height cells, every cell `fill`, with usage blocks just
// large enough for the fill's sprites.
MapFile MakeBlankMap(int32_t width, int32_t height, const CellRecord& fill = CellRecord{});

// Stores a cell and marks its sprites in the usage blocks, growing them.
void SetMapCell(MapFile* map, int32_t x, int32_t y, const CellRecord& cell);
