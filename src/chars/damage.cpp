/*
 * Writes and reads a damage ramp in save streams and evaluates it for an attack result.
 */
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
    // A failed read leaves the kind and all four values as they were, never half loaded.
    if (!stream.ok()) return;
    kind = loaded_kind;
    a = values[0];
    b = values[1];
    c = values[2];
    d = values[3];
}

int32_t Damage::At(int32_t x) const {
    if (x < a) return 0;
    // Also where c is not above a: the ramp has no length to divide by.
    if (x >= c) return d;
    const int64_t from_a = int64_t{x} - a, to_c = int64_t{c} - x;
    // Weighted blend of b and d by distance to each end. For a=10, b=2, c=30, d=12 and x=20: (2*10
    // + 12*10) / 20 = 7.
    return static_cast<int32_t>((b * to_c + d * from_a) / (int64_t{c} - a));
}
