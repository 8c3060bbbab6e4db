// The character database's records ("chars.dat"): the fixed block, the dice
// of the statistics and skills, the names, and the random tables of the
// starting inventory, money and spells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chars/affect.h"
#include "world/dbrecord.h"
#include "support/dice.h"

// The words of the fixed block, by index (byte offset = 4 x index). Words
// 4 to 6 are the ones the map view and sight read: the sight radius in
// squares, the light flag (drawn lit by the cell's light rather than by the
// characters' own light) and the distortion word (the view wavers while a
// member with it set is followed or in the party). Words 17 to 20 are kept
// and saved as they are.
enum CharacterField : int32_t {
    kCharSex,
    kCharAge,
    kCharGuild,
    kCharRace,
    kCharSightRadius,
    kCharLightFlag,
    kCharDistortion,
    kCharSpriteKind,
    kCharAffectCount,
    kCharInventoryEntryCount,
    kCharSpellEntryCount,
    kCharExhaustion,
    kCharMaxExhaustion,
    kCharHands,
    kCharExperience,
    kCharHitPoints,
    kCharMaxHitPoints,
    kCharSpare0,
    kCharResistance0 = 21,
    kCharFixedWords = 26,
};

constexpr int32_t kCharStatCount = 6;
constexpr int32_t kCharSkillCount = 24;
constexpr int32_t kCharResistanceCount = 5;

// One object template a starting-inventory entry may give, and how many.
struct InventoryChoice {
    DiceRecord count{};
    int32_t object_id = 0;
};

// Applies with a chance of (chance + 1) percent. Kind 0 gives objects: mode
// 1 one choice picked at random, any other mode every choice. Any other kind
// gives coins of the smallest denomination.
struct InventoryEntry {
    int32_t chance = 0;
    int32_t kind = 0;
    int32_t mode = 0;
    std::vector<InventoryChoice> choices;
    DiceRecord coins{};
};
constexpr int32_t kInventoryObjects = 0;
constexpr int32_t kInventoryPickOne = 1;

// Applies with a chance of (chance + 1) percent: one of the spells, picked at
// random, is learnt.
struct SpellEntry {
    int32_t chance = 0;
    std::vector<int32_t> spell_ids;
};

struct CharacterRecord {
    std::array<int32_t, kCharFixedWords> fixed{};
    ScriptHead script;
    std::array<DiceRecord, kCharStatCount> stats{};
    std::array<DiceRecord, kCharSkillCount> skills{};
    RecordNames names;
    // As many as the fixed block counts.
    std::vector<InventoryEntry> inventory;
    std::vector<SpellEntry> spells;
    std::vector<Affect> affects;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    DamageRecord attack;
};

constexpr size_t kCharFixedSize = 4 * kCharFixedWords;

// Parses a whole record. False when any field would pass the record's end,
// a count is negative or more than the rest of the record can hold, or an
// object entry has a negative number of choices. Bytes after the natural
// attack are ignored; `used` gets how many the record's fields took.
bool ParseCharacterRecord(const uint8_t* bytes, size_t size, CharacterRecord* record, size_t* used = nullptr);
