#include "chars/damage.h"

void Damage::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32Signed(kind);
    for (int16_t value : {a, b, c, d}) stream.Save32Signed(value);
}

void Damage::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const int32_t loaded_kind = stream.Load32Signed();
    int16_t values[4];
    for (int16_t& value : values) value = static_cast<int16_t>(stream.Load32Signed());
    if (!stream.ok()) return;
    kind = loaded_kind;
    a = values[0];
    b = values[1];
    c = values[2];
    d = values[3];
}
