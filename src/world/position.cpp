/*
 * Writes and reads the base's tag, then map, x and y, in the same order on both sides.
 */
#include "world/position.h"

void Position::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32(map);
    stream.Save32Signed(x);
    stream.Save32Signed(y);
}

void Position::Load(LoadStream& stream) {
    Persistent::Load(stream);
    map = stream.Load32();
    x = stream.Load32Signed();
    y = stream.Load32Signed();
}
