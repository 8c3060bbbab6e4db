// A damage ramp: the natural attack of every character and the attack of
// every weapon. The kind is a resistance index (-1 none); a, b, c and d are
// the ramp's 16-bit values.
#pragma once

#include <cstdint>

#include "world/dbrecord.h"
#include "support/persistent.h"

class Damage : public Persistent {
public:
    Damage() = default;
    explicit Damage(const DamageRecord& record)
        : kind(record.kind), a(record.a), b(record.b), c(record.c), d(record.d) {}

    // The tag, then the kind and the four values as words.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("DAMG"); }

    // The hit points an attack result of `x` is worth: nothing below a, d
    // from c on, and in between a straight ramp from b at a to d at c.
    int32_t At(int32_t x) const;

    int32_t kind = -1;
    int16_t a = 0;
    int16_t b = 0;
    int16_t c = 0;
    int16_t d = 0;
};
