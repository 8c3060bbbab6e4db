#include "position.h"

void Position::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32(map);
    stream.Save32Signed(x);
    stream.Save32Signed(y);
}

void Position::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const uint32_t loaded_map = stream.Load32();
    const int32_t loaded_x = stream.Load32Signed();
    const int32_t loaded_y = stream.Load32Signed();
    if (!stream.ok()) return;
    map = loaded_map;
    x = loaded_x;
    y = loaded_y;
}
