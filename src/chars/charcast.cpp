// Casting a spell: who may cast what, at what, and the time it costs the
// caster (a cast never tires).
// The spell's class does the rest in its "oncast" hook.
#include <algorithm>
#include <limits>

#include "chars/char.h"
#include "chars/combat.h"
#include "items/object.h"
#include "items/spell.h"
#include "world/playrmsg.h"

bool Character::IsInCastReach(const Spell& spell, const ActionTarget& target) const {
    switch (spell.target_kind()) {
        case kSpellCharacterTarget:
            return target.character && target.character->position_.map == position_.map &&
                   RangeDistance(position_, target.character->position_) <= spell.range();
        case kSpellSquareTarget:
            return RangeDistance(int64_t{target.x} - position_.x, int64_t{target.y} - position_.y) <= spell.range();
        default:
            return true;
    }
}

int32_t Character::PerformCast(Spell* spell, const ActionTarget& target) {
    if (!spell || !IsSpellKnown(spell->id())) {
        if (player_flag()) ShowPlayerMessage("%s does not know this spell", GetName().c_str());
        return kSpellNotKnown;
    }
    // A spell without a recovery cost is cast even while recovering.
    if (spell->time() >= 1 && recovery_ < 0) return kNotReady;
    const int32_t kind = spell->target_kind();
    if ((kind == kSpellCharacterTarget && !target.character) || (kind == kSpellObjectTarget && !target.object))
        return kOutOfReach;
    if (!IsInCastReach(*spell, target)) {
        if (party_flag())
            ShowPlayerMessage("%s is too far away to cast %s", GetName().c_str(),
                              spell->GetName().c_str());
        return kOutOfReach;
    }
    ShowPlayerMessage("%s casts %s", GetName().c_str(), spell->GetName().c_str());
    const int64_t cost = int64_t{spell->time()} * speed_ / 256;
    const WorldRef<Character> self(this);
    RunOnCast(*spell, target);
    if (Character* caster = self.Get())
        caster->recovery_ = static_cast<int32_t>(-std::clamp<int64_t>(cost, 0, std::numeric_limits<int32_t>::max()));
    return kActionDone;
}

// "oncast" in the form the target kind asks for: the caster alone, the
// caster and the character or object, or the caster and the square.
void Character::RunOnCast(Spell& spell, const ActionTarget& target) {
    if (!spell.HasTrigger(kSpellOnCast)) return;
    switch (spell.target_kind()) {
        case kSpellCharacterTarget: spell.CallHook("oncast", this, target.character); break;
        case kSpellSquareTarget: spell.CallHook("oncast", this, target.x, target.y); break;
        case kSpellObjectTarget: spell.CallHook("oncast", this, target.object); break;
        default: spell.CallHook("oncast", this); break;
    }
}
