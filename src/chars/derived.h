// What a character's statistics, skills, equipment, affects and state add up
// to in a fight and in casting: the offensive bonus (OB) that its attack
// rolls add, the defensive bonus (DB) that attacks on it subtract, the spell
// bonus (SB), its armour class and its constitution rating. Each counts the
// tiredness and load penalties where the rules say so; speed is the
// character's own (Character::RecomputeSpeed).
#pragma once

#include <cstdint>

class Character;

// With the weapon it uses (none: unarmed), on the square it stands on.
int32_t OffensiveBonus(const Character& character);
int32_t DefensiveBonus(const Character& character);
// For a spell of that target kind (0: one that needs no target).
int32_t SpellBonus(const Character& character, int32_t spell_target_kind);
int32_t ArmourClass(const Character& character);
int32_t ConRating(const Character& character);
