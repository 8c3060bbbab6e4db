// A small house for the region tests: four rooms joined by four doors (the
// one into the cellar, room 3, closed) and two rooms walled off from the
// rest, joined by a door of their own.
#pragma once

#include <vector>

#include "harness/gridmap.h"
#include "map/regions.h"

namespace house_map {

// Links in the order the map lists them.
enum Link { kDoorA, kDoorB, kDoorC, kCellarDoor, kDoorE };

inline const std::vector<RegionLink>& Links() {
    static const std::vector<RegionLink> links = {
        {6, 2, 0, 1},   // A: room 0 - room 1
        {3, 4, 0, 2},   // B: room 0 - hall
        {11, 4, 1, 2},  // C: room 1 - hall
        {7, 7, 2, 3},   // the cellar door: hall - cellar
        {5, 11, 4, 5},  // E: the two walled-off rooms
    };
    return links;
}

constexpr int32_t kRegionCount = 6;

inline harness::GridMap Make() {
    harness::GridMap map = harness::GridMap::FromRows({
        "###############",
        "#.............#",
        "#.............#",
        "#.............#",
        "###.#######.###",
        "#.............#",
        "#.............#",
        "#######.#######",
        "#.............#",
        "#.............#",
        "###############",
        "#.............#",
        "###############",
    });
    // The wall between rooms 0 and 1, door A left open in it.
    for (int32_t y : {1, 3}) map.flags(6, y) |= harness::kGridBlocked;
    map.DrawRegions({
        "...............",
        ".00000.1111111.",
        ".00000.1111111.",
        ".00000.1111111.",
        "...............",
        ".2222222222222.",
        ".2222222222222.",
        "...............",
        ".3333333333333.",
        ".3333333333333.",
        "...............",
        ".4444.55555555.",
        "...............",
    });
    // The cellar door is shut.
    map.flags(7, 7) |= harness::kGridBlocked;
    return map;
}

}  // namespace house_map
