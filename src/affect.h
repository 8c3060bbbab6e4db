// An affect: a lasting condition of a character (poison, drunkenness, a
// blessing), as the character keeps it and as character records hold the
// starting ones.
#pragma once

#include <cstdint>

struct Affect {
    int32_t type = 0;
    uint8_t p1 = 0;
    uint8_t p2 = 0;
    // Updates left; 0 or below is for ever.
    int32_t duration = 0;
};

// The record form: type, P1, P2, two reserved bytes, duration.
constexpr size_t kAffectRecordSize = 12;
