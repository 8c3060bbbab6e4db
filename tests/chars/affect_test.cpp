/*
 * Checks the per-type effect table of affects. Each row pairs an affect type with the modifiers
 * ModifiersOf gives for an affect whose P1 is 30, and with the text AffectExpiryMessage gives for
 * that type. A second test sums several affects with += and compares the total both as text and
 * with ==. Describe puts all eight fields into one string, so a failed comparison shows every
 * field at once.
 */
#include "chars/affect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One table row: the type, its modifiers at P1 30, and its expiry text, or null when the type has
// none.
struct Row {
    int32_t type;
    AffectModifiers expected;
    const char* expiry;
};

// {offence, defence, spell with a target, spell without, speed, armour
// class, weight allowance, healing}, for an affect of P1 30.
AffectModifiers M(int32_t offence, int32_t defence, int32_t spell, int32_t untargeted, int32_t speed = 0,
                  int32_t armour = 0, int32_t weight = 0, int32_t healing = 0) {
    AffectModifiers m;
    m.offence = offence;
    m.defence = defence;
    m.spell_with_target = spell;
    m.spell_without_target = untargeted;
    m.speed = speed;
    m.armour_class = armour;
    m.weight_allowance = weight;
    m.healing = healing;
    return m;
}

std::string Describe(const AffectModifiers& m) {
    return std::to_string(m.offence) + " " + std::to_string(m.defence) + " " + std::to_string(m.spell_with_target) +
           " " + std::to_string(m.spell_without_target) + " " + std::to_string(m.speed) + " " +
           std::to_string(m.armour_class) + " " + std::to_string(m.weight_allowance) + " " +
           std::to_string(m.healing);
}

// The last three rows, types 15, -1 and 1000, are outside the named types and must give all-zero
// modifiers and a null message.
TEST(AffectTest, EachTypesEffectOnTheDerivedValuesAndItsMessage) {
    const Row rows[] = {
        {kAffectPoisoned, M(-10, -10, -15, -15), "%s is cured"},
        {kAffectSick, M(-10, -10, -15, -15, 5), "%s is cured"},
        {kAffectBlind, M(-70, -100, -100, 10), "%s can see now"},
        {kAffectNightVision, M(0, 0, 0, 0), nullptr},
        {kAffectAddicted, M(0, 0, 0, 0), nullptr},
        {kAffectDrunk, M(-30, -30, -30, -30, 20), "%s is not drunk any more"},
        {kAffectBleeding, M(0, 0, 0, 0), "%s does not bleed any more"},
        {kAffectInnateMagic, M(0, 0, 5, 5), nullptr},
        {kAffectWeightAllowance, M(0, 0, 0, 0, 0, 0, 30), nullptr},
        {kAffectFastHealer, M(0, 0, 0, 0, 0, 0, 0, 30), nullptr},
        {kAffectSlowHealer, M(0, 0, 0, 0, 0, 0, 0, -30), nullptr},
        {kAffectHemophilia, M(0, 0, 0, 0), nullptr},
        {kAffectScarOver, M(0, 0, 0, 0), nullptr},
        {kAffectFastReflexes, M(5, 15, 0, 0, 0, 1), nullptr},
        {kAffectSlowReflexes, M(-5, -15, 0, 0, 0, -1), nullptr},
        {15, M(0, 0, 0, 0), nullptr},
        {-1, M(0, 0, 0, 0), nullptr},
        {1000, M(0, 0, 0, 0), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // P1 is 30, as the table assumes. P2 is 7 and the duration is 100, both non-zero, so the
        // rows show that neither one alters the modifiers.
        const Affect affect{row.type, 30, 7, 100};
        EXPECT_EQ(Describe(ModifiersOf(affect)), Describe(row.expected));
        if (row.expiry)
            EXPECT_STREQ(AffectExpiryMessage(row.type), row.expiry);
        else
            EXPECT_EQ(AffectExpiryMessage(row.type), nullptr);
    }
}

TEST(AffectTest, ModifiersAddUp) {
    AffectModifiers total;
    for (const Affect& affect : {Affect{kAffectDrunk, 12, 0, 0}, Affect{kAffectBlind, 0, 0, 0},
                                 Affect{kAffectFastReflexes, 0, 0, 0}, Affect{kAffectFastHealer, 4, 0, 0},
                                 Affect{kAffectSlowHealer, 9, 0, 0}})
        total += ModifiersOf(affect);
    // Drunk's first four values follow its P1: -12 here, against -30 at P1 30. Its speed stays 20.
    // Blind and fast reflexes at P1 0 still give their full table values, and the two healers give
    // their P1, so healing is 4 - 9 = -5.
    EXPECT_EQ(Describe(total), Describe(M(-12 - 70 + 5, -12 - 100 + 15, -12 - 100, -12 + 10, 20, 1, 0, -5)));
    // Checks that operator== agrees with the field-by-field text comparison above.
    EXPECT_TRUE(total == M(-77, -97, -112, -2, 20, 1, 0, -5));
}

}  // namespace
