// Maps for tests, fuzz seeds and benchmarks, made with the map writer.
#pragma once

#include <cstdint>
#include <vector>

#include "map/mapfile.h"
#include "writers/mapwriter.h"

namespace harness {

// A small map with something in every section: a script, kept header words,
// its own ambient colour, edge exits, the three kinds of location, linked
// maps, two encounter tables, ambient sounds, a skipped block, varied cells
// and one placement of every kind (and one of an unknown kind).
inline MapFile MakeFullMap() {
    MapFile map = MakeBlankMap(6, 5, CellRecord{});
    map.name = "Full test map";
    map.environment = 2;
    map.kept_word_100 = 0xDEADBEEF;
    map.kept_word_136 = 0xFFFFFFFF;
    map.own_ambient = 1;
    map.ambient_red = 40;
    map.ambient_green = 40;
    map.ambient_blue = 60;
    map.encounter_divisor = 600;
    map.region_count = 3;
    map.script = "12:TestMap";
    for (int32_t x = 0; x < map.width; ++x) {
        for (int32_t y = 0; y < map.height; ++y) {
            CellRecord cell;
            cell.floor = static_cast<uint16_t>(1 + (x + y) % 3);
            cell.region = static_cast<uint8_t>(x < 2 ? 0 : x < 4 ? 1 : 2);
            cell.cost = static_cast<uint8_t>(y == 4 ? 3 : 1);
            SetMapCell(&map, x, y, cell);
        }
    }
    CellRecord wall;
    wall.floor = kNoFloor;
    wall.fringe = {7, 8, 0, 0, 0, 0, 0, 300};
    wall.height = -12;
    wall.region = kNoRegion;
    wall.reserved = {0xAB, 0xCD};
    wall.flags = kTileBlocked | kTileOpaque | kTileMoveWallX | kTileSightWallX | FrontFringeFlag(7);
    wall.ambient_volume = {255, 128, 0, 0, 0, 0, 0, 1};
    SetMapCell(&map, 3, 2, wall);
    map.edge_exits[kEdgeEast] = {FourCharacterId("CAVE"), 0};
    map.edge_exits[kEdgeWest] = {FourCharacterId("HOUS"), -1};
    map.locations = {{FourCharacterId("WELL"), kLocationCircle, 3, 3, 2, 0},
                     {FourCharacterId("GATE"), kLocationPoint, 0, 4, 0, 0},
                     {FourCharacterId("YARD"), kLocationRect, 1, 1, 4, 3}};
    map.linked_maps = {FourCharacterId("HOUS"), FourCharacterId("CAVE")};
    map.encounters = {{70, {{{1, 3, 0}, 5}, {{2, 6, 1}, 7}}}, {30, {{{0, 0, -1}, 2}}}};
    map.ambient_sounds = {3, -1, 9, -1, -1, -1, -1, 0};
    map.skipped = {1, 2, 3, 4, 5};
    map.templates = {
        {0, kPlaceEntryPoint, 0, 0},
        {0, kPlaceEntryPoint, 0, 0},
        {0, kPlaceCreature, 99, 4},
        {0, kPlaceExitCell, FourCharacterId("HOUS"), 1},
        {0, kPlaceWalkTrigger, 0, 0},
        {0, kPlaceObject, 10, 6},
        {0, kPlaceLight, 0x00FF8000, EncodeLightId(-3, 4, 1)},
        {0, kPlaceRegionLink, 0xFFFF0201, 0},
        {0, kPlaceFixture, 2, 6},
        {0x55, 9, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    map.placements = {{0, 0, 0, 0}, {5, 4, 1, 0}, {1, 2, 2, 0}, {4, 0, 3, 0}, {4, 1, 4, 0},
                      {2, 2, 5, 0}, {3, 3, 6, 0}, {2, 1, 7, 0}, {5, 0, 8, 0x77}, {1, 1, 9, 0}};
    return map;
}

}  // namespace harness
