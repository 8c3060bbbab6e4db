// Attacks: one character strikes another in melee, throws a weapon or
// shoots ammunition from a missile weapon. The roll is an open-ended
// percentile roll plus the attacker's offensive bonus less the target's
// defensive bonus; the weapon's damage ramp (the attacker's natural attack
// when unarmed) turns it into hit points, and the hooks of both sides may
// change them. A low roll may make the weapon break.
#pragma once

#include <cstdint>

#include "items/objrec.h"
#include "world/position.h"

class Character;
class Object;

// The whole squares between two squares as ranges count them: a straight
// step is 1, a diagonal one 7/5, rounded down. Maps are not compared.
int32_t RangeDistance(int64_t dx, int64_t dy);
int32_t RangeDistance(const Position& from, const Position& to);

// How an attack ended: its action result, and whether the friendly check
// called it off (the target is no enemy of the party and the player did not
// want it), which an order to attack must not ask again at every think.
struct AttackOutcome {
    int32_t result = 0;
    bool called_off = false;
};

// The attack of `attacker` on `target`; `forced` passes over the friendly
// check. Refusals are results: kNotReady, kNoAmmunition, kOutOfReach (also
// for a target on another map). The attacker, the target and the weapon may
// all be gone when it returns: the hooks may delete any of them.
AttackOutcome Attack(Character& attacker, Character* target, bool forced);

// Whether the target stands where the attacker could strike it now with the
// weapon it uses: on the same map, within the weapon's range.
bool IsInAttackReach(const Character& attacker, const Character& target);

// The attack is made known before it is rolled: the target's fight groups
// and their protectors hear of it and know the attacker as an enemy from now
// on, then the target's "onattack" hook hears of it (attacker, weapon). May
// delete anyone.
void NotifyAttacked(Character& attacker, Character& target, Object* weapon);

// The ranges a missile fired from `weapon` flies: the weapon's short and
// maximum range, each raised by the ammunition's range bonus.
struct MissileRanges {
    int32_t short_range = 0;
    int32_t max_range = 0;
};
MissileRanges FiredRanges(const Object& weapon, const Object& ammunition);

// Ammunition's range bonus is kept in the first spare word of the object's
// fixed block ("spare" in the records), the block having no word of its own
// for it.
constexpr ObjectField kObjAmmoRangeBonus = kObjSpare0;
