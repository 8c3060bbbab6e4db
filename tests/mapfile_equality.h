// Field-by-field equality of parsed maps, for round-trip tests.
#pragma once

#include <tuple>

#include "map/mapfile.h"

// Each compares every field that a round trip must keep. A field left out of a tie is ignored by
// the round-trip tests.
inline bool operator==(const MapEdgeExit& a, const MapEdgeExit& b) { return a.map == b.map && a.entry == b.entry; }
inline bool operator==(const MapLocationRecord& a, const MapLocationRecord& b) {
    return std::tie(a.id, a.kind, a.x, a.y, a.size, a.height) == std::tie(b.id, b.kind, b.x, b.y, b.size, b.height);
}
// Dice fields are compared one by one, so the dice type needs no operator== of its own.
inline bool operator==(const EncounterEntry& a, const EncounterEntry& b) {
    return std::tie(a.dice.count, a.dice.sides, a.dice.bonus, a.record) ==
           std::tie(b.dice.count, b.dice.sides, b.dice.bonus, b.record);
}
inline bool operator==(const EncounterTable& a, const EncounterTable& b) {
    return a.weight == b.weight && a.entries == b.entries;
}
inline bool operator==(const MapTemplate& a, const MapTemplate& b) {
    return std::tie(a.reserved, a.kind, a.parameter, a.id) == std::tie(b.reserved, b.kind, b.parameter, b.id);
}
inline bool operator==(const MapPlacement& a, const MapPlacement& b) {
    return std::tie(a.x, a.y, a.template_index, a.reserved) == std::tie(b.x, b.y, b.template_index, b.reserved);
}
// std::tie compares the fields pairwise in order. Vector members compare element by element with
// the operators above, so those operators must be declared before this one. A new MapFile field
// has to be added to both ties, or round-trip tests pass without checking it.
inline bool operator==(const MapFile& a, const MapFile& b) {
    return std::tie(a.name, a.width, a.height, a.environment, a.kept_word_100, a.kept_word_136, a.own_ambient,
                    a.ambient_red, a.ambient_green, a.ambient_blue, a.encounter_divisor, a.region_count, a.script,
                    a.floor_usage, a.fringe_usage, a.edge_exits, a.locations, a.linked_maps, a.encounters,
                    a.ambient_sounds, a.skipped, a.cells, a.templates, a.placements) ==
           std::tie(b.name, b.width, b.height, b.environment, b.kept_word_100, b.kept_word_136, b.own_ambient,
                    b.ambient_red, b.ambient_green, b.ambient_blue, b.encounter_divisor, b.region_count, b.script,
                    b.floor_usage, b.fringe_usage, b.edge_exits, b.locations, b.linked_maps, b.encounters,
                    b.ambient_sounds, b.skipped, b.cells, b.templates, b.placements);
}
