#include "chars/derived.h"

#include <algorithm>
#include <limits>

#include "chars/char.h"
#include "chars/inventory.h"
#include "items/object.h"
#include "map/isotile.h"
#include "map/tileflags.h"
#include "map/worldmap.h"

namespace {

// Statistics by the scripts' numbers.
constexpr int32_t kStrength = 0;
constexpr int32_t kDexterity = 1;
constexpr int32_t kConstitution = 2;
constexpr int32_t kIntelligence = 3;
constexpr int32_t kWisdom = 4;

// Skills by the scripts' numbers.
constexpr int32_t kUnarmedSkill = 0;
constexpr int32_t kDefendSkill = 7;
constexpr int32_t kMagicSkill = 22;

constexpr int32_t kHamperedPenalty = -40;
constexpr int32_t kBaseConRating = 40;
constexpr int32_t kConRatingPerBonus = 3;

// How attacks with each weapon class are made: the skill they train and the
// statistics whose bonuses help (the two averaged when they differ). The
// skills follow the names scripts and records give them, "thrown" 4 and
// "shafted" 5: a shafted weapon (class 3) trains "shafted", a thrown one
// (class 4) "thrown".
struct WeaponRule {
    int32_t skill;
    int32_t first_stat;
    int32_t second_stat;
};
constexpr WeaponRule kUnarmedRule{kUnarmedSkill, kStrength, kStrength};
constexpr WeaponRule kWeaponRules[] = {
    {1, kDexterity, kStrength},  // edged
    {2, kStrength, kStrength},   // blunt
    {3, kStrength, kStrength},   // two-handed
    {5, kStrength, kStrength},   // shafted
    {4, kDexterity, kDexterity}, // thrown
    {6, kDexterity, kDexterity}, // missile weapon
};

// A weapon of a class that is none of the weapon classes (a script may flag
// anything a weapon) is used as bare hands are.
const WeaponRule& RuleOf(const Object* weapon) {
    if (!weapon || !IsWeaponClass(weapon->item_class())) return kUnarmedRule;
    return kWeaponRules[weapon->item_class()];
}

int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t Penalties(const Character& character) {
    return int64_t{character.GetExhaustionMod()} + character.GetEncumbranceMod();
}

int64_t EquippedSum(const Character& character, ObjectField word) {
    return character.inventory().EquippedSum(word);
}

int64_t StatPart(const Character& character, const WeaponRule& rule) {
    if (rule.first_stat == rule.second_stat) return character.GetStatBonus(rule.first_stat);
    return (int64_t{character.GetStatBonus(rule.first_stat)} + character.GetStatBonus(rule.second_stat)) / 2;
}

// A bulky weapon (a spear, a halberd) is hampered where the terrain hampers
// (a thicket, a low ceiling). Off the current map there is no cell to ask.
bool IsHampered(const Character& character, const Object* weapon) {
    if (!weapon || !weapon->HasFlag(kObjBulky)) return false;
    const IsoTile* cell = CurrentCellAt(character.position());
    return cell && (cell->flags & kTileHampering) != 0;
}

}  // namespace

int32_t OffensiveBonus(const Character& character) {
    const Object* weapon = character.GetUsedWeapon();
    const WeaponRule& rule = RuleOf(weapon);
    int64_t bonus = int64_t{character.skill(rule.skill)} + StatPart(character, rule);
    if (IsHampered(character, weapon)) bonus += kHamperedPenalty;
    bonus += EquippedSum(character, kObjAttackBonus);
    bonus += character.AffectTotals().offence;
    return Saturated(bonus + Penalties(character));
}

int32_t DefensiveBonus(const Character& character) {
    const int64_t bonus = int64_t{character.skill(kDefendSkill)} + character.GetStatBonus(kDexterity) +
                          EquippedSum(character, kObjArmour) + character.AffectTotals().defence;
    return Saturated(bonus + Penalties(character));
}

int32_t SpellBonus(const Character& character, int32_t spell_target_kind) {
    const AffectModifiers affects = character.AffectTotals();
    const int64_t stats =
        (int64_t{character.GetStatBonus(kIntelligence)} + character.GetStatBonus(kWisdom)) / 2;
    const int64_t bonus = int64_t{character.skill(kMagicSkill)} + stats +
                          EquippedSum(character, kObjSpellBonus) +
                          (spell_target_kind == 0 ? affects.spell_without_target : affects.spell_with_target);
    return Saturated(bonus + Penalties(character));
}

int32_t ArmourClass(const Character& character) {
    return Saturated(EquippedSum(character, kObjArmour) + character.AffectTotals().armour_class);
}

int32_t ConRating(const Character& character) {
    return Saturated(kBaseConRating + int64_t{kConRatingPerBonus} * character.GetStatBonus(kConstitution));
}
