#include "chars/combat.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "chars/char.h"
#include "chars/derived.h"
#include "chars/inventory.h"
#include "chars/party.h"
#include "host/dialog.h"
#include "items/object.h"
#include "support/dice.h"
#include "support/options.h"
#include "support/random.h"
#include "world/playrmsg.h"
#include "world/worldref.h"

namespace {

constexpr int32_t kThrownWeaponClass = 4;
constexpr int32_t kMissileWeaponClass = 5;

constexpr int32_t kUnarmedReach = 1;
constexpr int32_t kPhysicalWound = 0;
// Beyond a weapon's short range its attacks lose this much.
constexpr int32_t kLongRangePenalty = -20;

// The friendly_attack option.
constexpr int32_t kAttackFriends = 0;
constexpr int32_t kRefuseFriends = 1;

// The percentile roll opens upwards from 96 and downwards from 5.
constexpr int32_t kOpenUpwardFrom = 96;
constexpr int32_t kOpenDownwardTo = 5;

// The fumble table: the first row whose threshold the roll does not exceed
// decides, else the last. One table serves every weapon, whatever index its
// record names.
enum class Fumble { kFallAndBreak, kGoOn };
struct FumbleRow {
    int32_t threshold;
    Fumble fumble;
};
constexpr FumbleRow kFumbleRows[] = {{80, Fumble::kFallAndBreak}};
constexpr Fumble kFumbleOtherwise = Fumble::kGoOn;

Fumble FumbleOf(int32_t roll) {
    for (const FumbleRow& row : kFumbleRows)
        if (roll <= row.threshold) return row.fumble;
    return kFumbleOtherwise;
}

int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t RollAttack() {
    int32_t roll = 1 + RandomSource::Draw() % 100;
    if (roll >= kOpenUpwardFrom)
        roll += RollOpenEndedPercent();
    else if (roll <= kOpenDownwardTo)
        roll -= RollOpenEndedPercent();
    return roll;
}

// Whoever a hook may delete, looked at again afterwards.
struct Survivors {
    WorldRef<Character> attacker;
    WorldRef<Character> target;
    WorldRef<Object> weapon;
    WorldRef<Object> ammunition;
    bool Fighting(const Object* weapon_used, const Object* ammunition_used) const {
        return attacker.Get() && target.Get() && (!weapon_used || weapon.Get()) &&
               (!ammunition_used || ammunition.Get());
    }
};

// A party member does not strike someone the party has no quarrel with
// unless the option or the player says so.
bool CallsOffFriendlyAttack(const Character& attacker, const Character& target, bool forced) {
    if (!attacker.party_flag() || forced || Party::IsAnyMemberHostileTo(&target)) return false;
    const std::string name = target.GetName();
    switch (Options::friendly_attack) {
        case kAttackFriends:
            return false;
        case kRefuseFriends:
            ShowPlayerMessage("%s is friendly", name.c_str());
            return true;
        default:
            return AskYesNo("%s is not aggressive: attack anyway ?", name.c_str()) != kModalYes;
    }
}

int32_t CheckReach(const Character& attacker, const Character& target, const Object* weapon) {
    const Position& from = attacker.position();
    const Position& to = target.position();
    const int32_t distance = RangeDistance(from, to);
    const int32_t reach = weapon ? weapon->Word(kObjMaxRange) : kUnarmedReach;
    if (from.map != to.map || distance > reach) {
        if (attacker.party_flag()) ShowPlayerMessage("%s: Thy target is out of range", attacker.GetName().c_str());
        return kOutOfReach;
    }
    if (weapon && distance < weapon->Word(kObjMinRange)) {
        if (attacker.party_flag())
            ShowPlayerMessage("%s: Thy target is too close to use %s", attacker.GetName().c_str(),
                              weapon->GetName().c_str());
        return kOutOfReach;
    }
    return kActionDone;
}

// One item of a carried object is used up: a stack loses one and stays
// where it is, equipped or not; the last item is unequipped, leaves the
// inventory and is deleted.
void UseUpOne(Character& owner, Object* object) {
    if (object->quantity() > 1) {
        object->set_quantity(object->quantity() - 1);
        owner.inventory().NoteChange();
        return;
    }
    owner.inventory().Discard(object, -1);
}

// A broken weapon: unequipped, one item out of the inventory and deleted;
// the rest of a stack stays carried, put away.
void Break(Character& owner, Object* weapon) {
    if (owner.player_flag())
        ShowPlayerMessage("%s: Thy weapon, %s, broke !", owner.GetName().c_str(), weapon->GetName().c_str());
    owner.inventory().Discard(weapon, 1);
}

// Whether the attack goes on after a roll below the weapon's fumble range.
bool SurvivesFumble(Character& attacker, Object* weapon, int32_t roll) {
    if (FumbleOf(roll) == Fumble::kGoOn) {
        if (attacker.player_flag()) ShowPlayerMessage("%s fumbled", attacker.GetName().c_str());
        return true;
    }
    if (attacker.player_flag())
        ShowPlayerMessage("%s falls to the ground and loses 1 hit point !", attacker.GetName().c_str());
    attacker.Wound(kPhysicalWound, 1);
    Break(attacker, weapon);
    return false;
}

// The hit points of the blow before the target's own hook: from the natural
// attack, or from the weapon with the penalty beyond its short range and
// what the weapon's "onhit" makes of it.
int32_t BlowDamage(Character& attacker, Character& target, Object* weapon, int32_t result, int32_t distance) {
    if (!weapon) return attacker.natural_attack().At(result);
    if (distance > weapon->Word(kObjShortRange)) result = Saturated(int64_t{result} + kLongRangePenalty);
    int32_t damage = weapon->damage() ? weapon->damage()->At(result) : 0;
    if (weapon->HasTrigger(kObjectOnHit)) damage = weapon->CallHook("onhit", &attacker, &target, damage).value;
    return damage;
}

int32_t DamageKindOf(const Object* weapon) {
    if (!weapon) return kPhysicalWound;
    return weapon->damage() ? weapon->damage()->kind : kUnresistedWound;
}

void SetAttackRecovery(Character& attacker, const Object* weapon) {
    const int64_t speed = attacker.speed();
    const int64_t cost = weapon ? weapon->Word(kObjSpeed) : speed / 10;
    attacker.set_recovery(Saturated(-(cost * speed / 256)));
}

// What a throw or a shot sends flying: the thrown weapon's missile over its
// ranges, or the ammunition's over the weapon's ranges and its bonus. The
// blow has already been dealt: the missile shows the flight and runs its
// own hooks.
struct Flight {
    int32_t definition = -1;
    MissileRanges ranges;
};

Flight FlightOf(const Object* weapon, const Object* ammunition) {
    if (!weapon) return {};
    if (weapon->item_class() == kThrownWeaponClass)
        return {weapon->Word(kObjMissile), {weapon->Word(kObjShortRange), weapon->Word(kObjMaxRange)}};
    if (ammunition) return {ammunition->Word(kObjMissile), FiredRanges(*weapon, *ammunition)};
    return {};
}

// A thrown weapon leaves the hand, a missile weapon spends its ammunition.
void SpendMissile(Character& attacker, Object* weapon, Object* ammunition) {
    if (weapon && weapon->item_class() == kThrownWeaponClass) UseUpOne(attacker, weapon);
    if (!ammunition) return;
    // Unlimited ammunition (charges -1, an enchanted quiver) is never spent;
    // one with charges to spare loses one; at its last charge an item is used
    // up, so that a quiver of arrows of one shot each empties arrow by arrow.
    const int32_t charges = ammunition->charges();
    if (charges < 0) return;
    if (charges > 1) {
        ammunition->SetWord(kObjCharges, charges - 1);
        attacker.inventory().NoteChange();
        return;
    }
    UseUpOne(attacker, ammunition);
}

}  // namespace

int32_t RangeDistance(int64_t dx, int64_t dy) {
    const int64_t ax = std::min<int64_t>(std::llabs(dx), INT32_MAX), ay = std::min<int64_t>(std::llabs(dy), INT32_MAX);
    return Saturated((5 * std::max(ax, ay) + 2 * std::min(ax, ay)) / 5);
}

int32_t RangeDistance(const Position& from, const Position& to) {
    return RangeDistance(int64_t{to.x} - from.x, int64_t{to.y} - from.y);
}

bool IsInAttackReach(const Character& attacker, const Character& target) {
    const Position& from = attacker.position();
    const Position& to = target.position();
    if (from.map != to.map) return false;
    const Object* weapon = attacker.GetUsedWeapon();
    const int32_t distance = RangeDistance(from, to);
    if (!weapon) return distance <= kUnarmedReach;
    return distance >= weapon->Word(kObjMinRange) && distance <= weapon->Word(kObjMaxRange);
}

void NotifyAttacked(Character& attacker, Character& target, Object* weapon) {
    target.NotifyAttackedBy(&attacker);
    if (target.HasTrigger(kCharOnAttack)) target.CallHook("onattack", &attacker, weapon);
}

MissileRanges FiredRanges(const Object& weapon, const Object& ammunition) {
    const int64_t bonus = ammunition.Word(kObjAmmoRangeBonus);
    return {Saturated(weapon.Word(kObjShortRange) + bonus), Saturated(weapon.Word(kObjMaxRange) + bonus)};
}

AttackOutcome Attack(Character& attacker, Character* target, bool forced) {
    if (!target) return {};
    if (attacker.recovery() < 0) return {kNotReady};
    Survivors alive{WorldRef<Character>(&attacker), WorldRef<Character>(target), {}, {}};
    if (CallsOffFriendlyAttack(attacker, *target, forced)) return {kActionDone, true};
    // The question may have taken a while.
    if (!alive.Fighting(nullptr, nullptr)) return {};

    Object* weapon = attacker.GetUsedWeapon();
    Object* ammunition = nullptr;
    if (weapon && weapon->item_class() == kMissileWeaponClass) {
        ammunition = attacker.GetEquippedAmmoFor(weapon);
        if (!ammunition) {
            if (attacker.party_flag())
                ShowPlayerMessage("%s has no equipped ammo left for %s", attacker.GetName().c_str(),
                                  weapon->GetName().c_str());
            return {kNoAmmunition};
        }
    }
    if (const int32_t refused = CheckReach(attacker, *target, weapon); refused != kActionDone) return {refused};
    const int32_t distance = RangeDistance(attacker.position(), target->position());
    alive.weapon = WorldRef<Object>(weapon);
    alive.ammunition = WorldRef<Object>(ammunition);

    NotifyAttacked(attacker, *target, weapon);
    if (!alive.Fighting(weapon, ammunition)) return {};

    const int32_t roll = RollAttack();
    if (weapon && roll < weapon->Word(kObjFumbleRange) && !SurvivesFumble(attacker, weapon, roll)) return {};

    const int32_t result = Saturated(int64_t{roll} + OffensiveBonus(attacker) - DefensiveBonus(*target));
    int32_t damage = BlowDamage(attacker, *target, weapon, result, distance);
    if (!alive.Fighting(weapon, ammunition)) return {};
    int32_t wound = 0;
    if (damage != 0) {
        if (target->HasTrigger(kCharOnHit)) damage = target->CallHook("onhit", &attacker, weapon, damage).value;
        if (!alive.Fighting(weapon, ammunition)) return {};
        wound = target->Wound(DamageKindOf(weapon), damage);
    }
    if (wound != 0)
        ShowPlayerMessage("%s hits for %d hit points", attacker.GetName().c_str(), wound);
    else
        ShowPlayerMessage("%s misses", attacker.GetName().c_str());

    SetAttackRecovery(attacker, weapon);
    // The weapon or the ammunition may be used up by the throw or the shot.
    const Flight flight = FlightOf(weapon, ammunition);
    SpendMissile(attacker, weapon, ammunition);
    Character* aimed_at = alive.target.Get();
    if (flight.definition >= 0 && aimed_at && alive.attacker.Get())
        attacker.FireMissileAt(*aimed_at, flight.definition, flight.ranges.short_range, flight.ranges.max_range);
    return {};
}

int32_t Character::PerformAttack(Character* target, bool forced) { return Attack(*this, target, forced).result; }
