/*
 * Turns an affect into what it adds to a character's derived values, and names the message for one
 * that runs out. ModifiersOf maps each engine-read type to fixed or P1-scaled values, setting the
 * three combat bonuses through Bonuses. AffectModifiers sums field by field with += and compares
 * all eight fields with ==. Types ModifiersOf does not list add nothing.
 */
#include "chars/affect.h"

AffectModifiers& AffectModifiers::operator+=(const AffectModifiers& other) {
    offence += other.offence;
    defence += other.defence;
    spell_with_target += other.spell_with_target;
    spell_without_target += other.spell_without_target;
    speed += other.speed;
    armour_class += other.armour_class;
    weight_allowance += other.weight_allowance;
    healing += other.healing;
    return *this;
}

bool AffectModifiers::operator==(const AffectModifiers& other) const {
    return offence == other.offence && defence == other.defence && spell_with_target == other.spell_with_target &&
           spell_without_target == other.spell_without_target && speed == other.speed &&
           armour_class == other.armour_class && weight_allowance == other.weight_allowance &&
           healing == other.healing;
}

namespace {

// The three combat bonuses, the spell bonus the same with or without a target.
AffectModifiers Bonuses(int32_t offence, int32_t defence, int32_t spell) {
    AffectModifiers m;
    m.offence = offence;
    m.defence = defence;
    m.spell_with_target = spell;
    m.spell_without_target = spell;
    return m;
}

}  // namespace

AffectModifiers ModifiersOf(const Affect& affect) {
    // P1 is a byte, so 0 to 255; drunk with P1 40 gives -40 to offence, defence and both spell
    // bonuses.
    const int32_t p1 = affect.p1;
    AffectModifiers m;
    switch (affect.type) {
        case kAffectPoisoned:
            return Bonuses(-10, -10, -15);
        case kAffectSick:
            m = Bonuses(-10, -10, -15);
            m.speed = 5;
            return m;
        case kAffectBlind:
            // A blind caster still casts what needs no aim.
            m = Bonuses(-70, -100, -100);
            // This replaces the -100 that Bonuses set, so blindness ends with -100 for aimed
            // spells and +10 for spells of target kind 0.
            m.spell_without_target = 10;
            return m;
        case kAffectDrunk:
            m = Bonuses(-p1, -p1, -p1);
            m.speed = 20;
            return m;
        case kAffectInnateMagic:
            return Bonuses(0, 0, 5);
        case kAffectWeightAllowance:
            m.weight_allowance = p1;
            return m;
        case kAffectFastHealer:
            m.healing = p1;
            return m;
        case kAffectSlowHealer:
            // Negated, so a slow and a fast healer of the same P1 cancel once Totals sums them.
            m.healing = -p1;
            return m;
        case kAffectFastReflexes:
            m = Bonuses(5, 15, 0);
            m.armour_class = 1;
            return m;
        case kAffectSlowReflexes:
            m = Bonuses(-5, -15, 0);
            m.armour_class = -1;
            return m;
        // Bleeding, night vision, addiction, hemophilia, scar-over, red light and script-made
        // types land here and add nothing.
        default:
            return m;
    }
}

const char* AffectExpiryMessage(int32_t type) {
    switch (type) {
        case kAffectPoisoned:
        case kAffectSick:
            return "%s is cured";
        case kAffectBlind:
            return "%s can see now";
        case kAffectDrunk:
            return "%s is not drunk any more";
        // Bleeding has a message although ModifiersOf gives it nothing; poisoned and sick share
        // one.
        case kAffectBleeding:
            return "%s does not bleed any more";
        default:
            return nullptr;
    }
}
