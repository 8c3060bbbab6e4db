// The records of the potion database ("potions.idx", "potions.dat") and the
// spell database ("spells.idx", "spells.dat", "spellsa.dat"). The two keep
// their fields in different orders: a potion's name comes before its icon, a
// spell's icon before its name. A potion's description lies in "potions.dat"
// too, where the index's second column points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "world/dbrecord.h"

enum PotionField : int32_t {
    kPotionIngredients,  // bit n set: the potion uses ingredient n
    kPotionAddiction,
    kPotionFixedWords,
};

enum SpellField : int32_t {
    kSpellEffort,  // what a cast takes out of the caster
    kSpellTime,    // the recovery a cast costs
    kSpellTarget,  // a SpellTargetKind
    kSpellRange,   // how near, in whole squares, a caster must come
    kSpellHostile,
    kSpellFixedWords,
};

enum SpellTargetKind : int32_t {
    kSpellNoTarget = 0,  // the caster itself
    kSpellCharacterTarget = 1,
    kSpellSquareTarget = 2,
    kSpellObjectTarget = 3,
};

struct PotionRecord {
    std::array<int32_t, kPotionFixedWords> fixed{};
    ScriptHead script;
    std::string name;
    int32_t icon = -1;
};

struct SpellRecord {
    std::array<int32_t, kSpellFixedWords> fixed{};
    ScriptHead script;
    int32_t icon = -1;
    std::string name;
};

// Each parses a whole record; false when a field would pass the record's
// end. Bytes after the last field are ignored; `used` gets how many the
// fields took.
bool ParsePotionRecord(const uint8_t* bytes, size_t size, PotionRecord* record, size_t* used = nullptr);
bool ParseSpellRecord(const uint8_t* bytes, size_t size, SpellRecord* record, size_t* used = nullptr);
