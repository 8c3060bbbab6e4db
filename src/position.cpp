/*
 * Saves and loads a Position as the base record, then map, x and y as 32-bit values.
 */
#include "position.h"

bool Position::Save(PACKFILE* stream) {
    // The && chain stops at the first failed write.
    return Persistent::Save(stream) && Save32(stream, map) != -1 && Save32(stream, static_cast<uint32_t>(x)) != -1 &&
           Save32(stream, static_cast<uint32_t>(y)) != -1;
}

bool Position::Load(PACKFILE* stream) {
    if (!Persistent::Load(stream)) return false;
    map = Load32(stream);
    x = Load32Signed(stream);
    y = Load32Signed(stream);
    return StreamOk(stream);
}
