// The script's vocabulary: index-to-name tables for statistics, skills,
// resistances, affects, object modifiers and spell target kinds, and their
// case-insensitive reverse lookups. The names are the keys of the fill-in
// tables and the values of a spell's target field.
#pragma once

#include <cstdint>

// Null for an index outside the table.
const char* GetStatName(int32_t index);
const char* GetSkillName(int32_t index);
const char* GetResistanceName(int32_t index);
const char* GetAffectName(int32_t index);
const char* GetModifierName(int32_t index);
const char* GetTargetKindName(int32_t index);

// -1 for a name the table lacks.
int32_t FindStatIndex(const char* name);
int32_t FindSkillIndex(const char* name);
int32_t FindResistanceIndex(const char* name);
int32_t FindAffectIndex(const char* name);
int32_t FindModifierIndex(const char* name);
int32_t FindTargetKindIndex(const char* name);

constexpr int32_t kStatCount = 6;
constexpr int32_t kSkillCount = 24;
constexpr int32_t kResistanceCount = 5;
constexpr int32_t kAffectCount = 15;
constexpr int32_t kModifierCount = 9;
constexpr int32_t kTargetKindCount = 4;
