// The object database's records ("objs.dat", "objsa.dat"): the fixed block of
// an object template, its icon, names, weapon damage and light, and the
// description pieces of its script part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "world/dbrecord.h"

// The words of the fixed block, by index (byte offset = 4 x index).
enum ObjectField : int32_t {
    kObjClass,
    kObjWeight,
    kObjValue,  // for money the coin value
    kObjFlags,
    kObjArmour,
    kObjHands,
    kObjMaxCharges,
    kObjCharges,  // -1 unlimited
    kObjSprite,   // drawn on the map, in the objects' sprite cache
    kObjMinRange,
    kObjShortRange,
    kObjMaxRange,
    kObjSpeed,
    kObjMaxContents,
    kObjMaxContentWeight,
    kObjSpellBonus,
    kObjAmmoMask,
    kObjMissile,
    kObjProtection0,  // five, by damage kind
    kObjStatBonus0 = 23,  // six, by statistic
    kObjHitPointBonus = 29,
    kObjSpeedBonus,
    kObjAttackBonus,
    kObjSound,  // -1 none
    kObjSpare0,
    kObjSpare1,
    kObjFumbleTable,
    kObjFumbleRange,
    kObjFixedWords,
};

// Bits of the flag word.
constexpr int32_t kObjEquippable = 0x01;
constexpr int32_t kObjAutoEquip = 0x04;  // equipped when added to an inventory
constexpr int32_t kObjContainerFlag = 0x08;
constexpr int32_t kObjWeapon = 0x10;
constexpr int32_t kObjBulky = 0x20;  // hampered on cells with cell flag 8
constexpr int32_t kObjBurns = 0x40;  // burns its charges while active
constexpr int32_t kObjStackable = 0x80;
constexpr int32_t kObjCostFixed = 0x100;

// Item classes the objects' own rules name; the inventory's table has all 20.
constexpr int32_t kLastWeaponClass = 5;
constexpr int32_t kContainerClass = 18;
constexpr int32_t kMoneyClass = 19;
constexpr int32_t kItemClassCount = 20;

// Money: three denominations, each an object template whose value word is
// its worth in the smallest coin.
constexpr int32_t kMoneyDenominations = 3;
constexpr int32_t kFirstMoneyTemplate = 4000;
constexpr int32_t kCoinValues[kMoneyDenominations] = {1, 12, 144};
// The coins a character record's purse is counted in.
constexpr int32_t kStartingMoneyDenomination = 1;

// Only weapons' records hold a damage ramp.
constexpr bool IsWeaponClass(int32_t item_class) { return item_class >= 0 && item_class <= kLastWeaponClass; }

struct LightRecord {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t radius_index = 0;
    int32_t intensity = 0;
    int32_t always_lit = 0;
};

struct ObjectRecord {
    std::array<int32_t, kObjFixedWords> fixed{};
    ScriptHead script;
    int32_t icon = 0;
    // The gender text is the fifth text.
    RecordNames names;
    std::optional<DamageRecord> damage;
    std::optional<LightRecord> light;
};

constexpr size_t kObjFixedSize = 4 * kObjFixedWords;

// Parses a whole record; false when a field would pass the record's end.
// Bytes after the light are ignored; `used` gets how many the fields took.
bool ParseObjectRecord(const uint8_t* bytes, size_t size, ObjectRecord* record, size_t* used = nullptr);

// The description pieces of a script part: texts separated by NULs, ended by
// an empty one. A part cut off before its end gives the pieces it holds.
std::vector<std::string> ParseDescriptionPieces(const uint8_t* bytes, size_t size);
