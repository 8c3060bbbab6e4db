#include "position.h"

bool Position::Save(PACKFILE* stream) {
    return Persistent::Save(stream) && Save32(stream, static_cast<uint32_t>(map)) == 0 &&
           Save32(stream, static_cast<uint32_t>(x)) == 0 && Save32(stream, static_cast<uint32_t>(y)) == 0;
}

bool Position::Load(PACKFILE* stream) {
    if (!Persistent::Load(stream)) return false;
    const int32_t loaded_map = Load32Signed(stream);
    const int32_t loaded_x = Load32Signed(stream);
    const int32_t loaded_y = Load32Signed(stream);
    if (!StreamOk(stream)) return false;
    map = loaded_map;
    x = loaded_x;
    y = loaded_y;
    return true;
}
