/*
 * Maps the script's names for statistics, skills, resistances, affects, object modifiers and spell
 * target kinds to indices and back, each through one fixed array whose order is the index order.
 * Index lookups check the range before reading the array. Name lookups scan the array with a
 * case-insensitive compare. So a name's position in its array is the only thing that ties it to a
 * number.
 */
#include "script/luanames.h"

#include <strings.h>

#include <iterator>

namespace {

// Position is the index: moving a name changes both what GetStatName answers for a number and what
// FindStatIndex answers for the name.
const char* const kStatNames[] = {"STR", "DEX", "CON", "INT", "WIS", "CHA"};

const char* const kSkillNames[] = {
    "unarmed",       "blades",         "blunt",          "twohanded",   "thrown",        "shafted",
    "missile",       "defend",         "disarmtrap",     "disarmmagictrap", "lockpick",  "magiclockpick",
    "pickpocket",    "alchemy",        "herblore",       "poisonlore",  "valuableitemlore", "weaponlore",
    "magicitemlore", "craftitemlore",  "healing",        "runes",       "magic",         "convince",
};

const char* const kResistanceNames[] = {"physical", "fire", "cold", "poison", "disease"};

// Names are matched as spelled here, only case aside, so scripts must write them exactly so.
const char* const kAffectNames[] = {
    "poisonned",   "sick",        "blind",     "nightvision", "addicted",
    "drunk",       "bleeding",    "innatemagicability", "weightallowance", "fasthealer",
    "slowhealer",  "hemophilia",  "scarover",  "fastreflexes", "slowreflexes",
};

const char* const kModifierNames[] = {"str", "dex", "con", "int", "wis", "cha", "hp", "moves", "tohit"};

const char* const kTargetKindNames[] = {"none", "char", "loc", "obj"};

// Each array must hold exactly the header's count of names or the build fails, so adding a name
// means raising its count too.
static_assert(std::size(kStatNames) == kStatCount);
static_assert(std::size(kSkillNames) == kSkillCount);
static_assert(std::size(kResistanceNames) == kResistanceCount);
static_assert(std::size(kAffectNames) == kAffectCount);
static_assert(std::size(kModifierNames) == kModifierCount);
static_assert(std::size(kTargetKindNames) == kTargetKindCount);

template <size_t N>
const char* NameAt(const char* const (&names)[N], int32_t index) {
    // The sign check comes first, so the cast to size_t cannot turn a negative index into a huge
    // one. For example, index 6 on the six stat names gives null.
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : nullptr;
}

template <size_t N>
int32_t IndexOf(const char* const (&names)[N], const char* name) {
    // A null name answers -1 without reaching strcasecmp.
    if (!name) return -1;
    // A linear scan where the first match wins. For example, "str" finds "STR" at 0, since case is
    // ignored.
    for (size_t i = 0; i < N; ++i)
        if (strcasecmp(names[i], name) == 0) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

const char* GetStatName(int32_t index) { return NameAt(kStatNames, index); }
const char* GetSkillName(int32_t index) { return NameAt(kSkillNames, index); }
const char* GetResistanceName(int32_t index) { return NameAt(kResistanceNames, index); }
const char* GetAffectName(int32_t index) { return NameAt(kAffectNames, index); }
const char* GetModifierName(int32_t index) { return NameAt(kModifierNames, index); }
const char* GetTargetKindName(int32_t index) { return NameAt(kTargetKindNames, index); }

int32_t FindStatIndex(const char* name) { return IndexOf(kStatNames, name); }
int32_t FindSkillIndex(const char* name) { return IndexOf(kSkillNames, name); }
int32_t FindResistanceIndex(const char* name) { return IndexOf(kResistanceNames, name); }
int32_t FindAffectIndex(const char* name) { return IndexOf(kAffectNames, name); }
int32_t FindModifierIndex(const char* name) { return IndexOf(kModifierNames, name); }
int32_t FindTargetKindIndex(const char* name) { return IndexOf(kTargetKindNames, name); }
