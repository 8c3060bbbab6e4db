// A damage ramp turns an attack's result into hit points.
#include <gtest/gtest.h>

#include "chars/damage.h"

namespace {

Damage Ramp(int16_t a, int16_t b, int16_t c, int16_t d) {
    Damage damage;
    damage.a = a;
    damage.b = b;
    damage.c = c;
    damage.d = d;
    return damage;
}

TEST(DamageTest, NothingBelowTheStartThenAStraightRampUpToTheTop) {
    const Damage ramp = Ramp(10, 2, 110, 12);
    struct Case {
        int32_t x, damage;
    };
    for (const Case& c : {Case{-500, 0}, Case{9, 0}, Case{10, 2}, Case{11, 2}, Case{20, 3}, Case{60, 7},
                          Case{109, 11}, Case{110, 12}, Case{111, 12}, Case{5000, 12}})
        EXPECT_EQ(ramp.At(c.x), c.damage) << c.x;
}

// A ramp without length (or running backwards) has only its two ends.
TEST(DamageTest, ARampWithoutLengthJumpsFromNothingToTheTop) {
    const Damage step = Ramp(50, 2, 50, 9);
    EXPECT_EQ(step.At(49), 0);
    EXPECT_EQ(step.At(50), 9);
    const Damage backwards = Ramp(50, 2, 20, 9);
    EXPECT_EQ(backwards.At(49), 0);
    EXPECT_EQ(backwards.At(50), 9);
}

// The widest values the record holds do not overflow.
TEST(DamageTest, ExtremeRampsStayExact) {
    const Damage wide = Ramp(-32768, 32767, 32767, -32768);
    EXPECT_EQ(wide.At(0), -1);  // (32767 x 32767 - 32768 x 32768) / 65535
}

}  // namespace
