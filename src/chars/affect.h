// An affect: a lasting condition of a character (poison, drunkenness, a
// blessing), as the character keeps it and as character records hold the
// starting ones. The engine knows what the types below do; scripts may add
// any other type for their own use, which is only kept, saved and shown.
#pragma once

#include <cstddef>
#include <cstdint>

struct Affect {
    int32_t type = 0;
    uint8_t p1 = 0;
    uint8_t p2 = 0;
    // Updates left; 0 or below is for ever.
    int32_t duration = 0;
};

// The record form: type, P1, P2, two reserved bytes, duration.
constexpr size_t kAffectRecordSize = 12;

// The types the engine reads, by the scripts' names for them.
enum AffectType : int32_t {
    kAffectPoisoned = 0,      // wounds of kind 3 (poison) by P1 each update
    kAffectSick = 1,          // wounds of kind 4 (disease) by P1 each update
    kAffectBlind = 2,
    kAffectNightVision = 3,   // read by the map view, as drunkenness is
    kAffectAddicted = 4,
    kAffectDrunk = 5,         // P1 is how drunk
    kAffectBleeding = 6,      // bleeds P1 each update
    kAffectInnateMagic = 7,
    kAffectWeightAllowance = 8,  // carries P1 more
    kAffectFastHealer = 9,    // heals P1 more
    kAffectSlowHealer = 10,   // heals P1 less
    kAffectHemophilia = 11,   // bleeds more; physical wounds may start bleeding
    kAffectScarOver = 12,     // bleeds less
    kAffectFastReflexes = 13,
    kAffectSlowReflexes = 14,
    kAffectRedLight = 15,     // read by the map view
};

// What affects add to the values derived from a character. Larger speed is
// slower. A spell bonus depends on whether the spell has a target.
struct AffectModifiers {
    int32_t offence = 0;
    int32_t defence = 0;
    int32_t spell_with_target = 0;
    int32_t spell_without_target = 0;  // spells of target kind 0
    int32_t speed = 0;
    int32_t armour_class = 0;
    int32_t weight_allowance = 0;
    int32_t healing = 0;

    AffectModifiers& operator+=(const AffectModifiers& other);
    bool operator==(const AffectModifiers& other) const;
};

// What one affect adds; nothing for a type the engine does not read.
AffectModifiers ModifiersOf(const Affect& affect);

// The printf format (one "%s": the character's name) a party member is told
// when an affect of the type runs out; null for types that end silently.
const char* AffectExpiryMessage(int32_t type);
