// Where something is: a map and a square on it. Characters, objects,
// missiles and map fixtures each keep one, and the sounds attached to them
// follow it.
#pragma once

#include <cstdint>

#include "support/persistent.h"

class Position : public Persistent {
public:
    Position() = default;
    Position(int32_t map_id, int32_t square_x, int32_t square_y) : map(map_id), x(square_x), y(square_y) {}

    // The tag, then map, x and y.
    bool Save(PACKFILE* stream) override;
    bool Load(PACKFILE* stream) override;
    uint32_t GetTag() const override { return MakeTag("POS "); }

    int32_t map = 0;  // the map's four-character id; 0 = on no map
    int32_t x = -1;
    int32_t y = -1;
};
