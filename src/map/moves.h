// One-step paths for scripted movement: a step in a random direction, a
// step towards a tile and a step away from one. Each looks at the map and the
// character's tile (x, y) and answers a path of one step, or null when the
// step it would take is off the map or not free.
#pragma once

#include <cstdint>
#include <memory>

#include "map/path.h"
#include "map/pathfind.h"

// One draw of the random source picks the direction; there is no second try.
std::unique_ptr<Path> MakeRandomStep(const PathMap& map, const Character* mover, int32_t x, int32_t y);
// The step straight towards (to_x, to_y), else the directions beside it:
// one turn either way, then two. Null when (to_x, to_y) is the own tile.
std::unique_ptr<Path> MakeStepTowards(const PathMap& map, const Character* mover, int32_t x, int32_t y,
                                      int32_t to_x, int32_t to_y);
// As MakeStepTowards, in the direction from (from_x, from_y) to the own tile.
std::unique_ptr<Path> MakeStepAwayFrom(const PathMap& map, const Character* mover, int32_t x, int32_t y,
                                       int32_t from_x, int32_t from_y);
