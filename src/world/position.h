// Where something is: a map and a square, in its saved form.
#pragma once

#include <cstdint>

#include "support/persistent.h"

class Position : public Persistent {
public:
    Position() = default;
    Position(uint32_t map, int32_t x, int32_t y) : map(map), x(x), y(y) {}

    // The tag, then the map id, x and y.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("POS "); }

    uint32_t map = 0;
    int32_t x = -1;
    int32_t y = -1;
};
