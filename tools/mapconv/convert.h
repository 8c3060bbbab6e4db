// Tiled maps to map files.
//
// A source map is a Tiled JSON map, isometric with 48 x 24 tiles, whose
// tilesets, layers, objects and custom properties carry everything the map
// file holds; docs/maps-in-tiled.md describes them.
#pragma once

#include <cstdint>
#include <string>

#include "map/mapfile.h"

namespace mapconv {

struct ConvertedMap {
    uint32_t id = 0;
    MapFile map;
};

// Throws SourceError, naming the file and the JSON path of the mistake.
ConvertedMap ConvertTiledMap(const std::string& path);

}  // namespace mapconv
