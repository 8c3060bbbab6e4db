// A character's affects, run once per tick; wounds, bleeding and healing;
// and death, with what leaving the world takes.
#include <algorithm>
#include <limits>

#include "chars/char.h"
#include "chars/affectlist.h"
#include "chars/inventory.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "chars/party.h"
#include "world/playrmsg.h"
#include "support/random.h"
#include "map/worldmap.h"

namespace {

// Wound kinds for Wound: a kind from 0 up to kCharResistanceCount - 1 is cut by that resistance's
// percentage, and kind 0 (physical) also rolls for bleeding and shows a splash.
constexpr int32_t kPoisonWound = 3;
constexpr int32_t kDiseaseWound = 4;
constexpr int32_t kPhysicalWound = 0;
// A hemophiliac's physical wound starts bleeding one time in five, 1 a
// update for 40 updates.
constexpr int32_t kBleedChanceAbove = 80;
constexpr Affect kFreshBleeding{kAffectBleeding, 1, 0, 40};

// Clamps a 64-bit total into int32 range, so 3,000,000,000 becomes 2147483647 rather than
// wrapping.
int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Mirrors the list's size into fixed_; every add, remove and per-tick update calls it afterwards
// so the two never disagree.
void Character::SyncAffectCount() { fixed_[kCharAffectCount] = affects_->count(); }

const std::vector<Affect>& Character::affects() const { return affects_->affects(); }

// Takes duration before the parameters, while Affect holds it last.
int32_t Character::AddAffect(int32_t type, int32_t duration, uint8_t p1, uint8_t p2) {
    return AddAffect(Affect{type, p1, p2, duration});
}

int32_t Character::AddAffect(const Affect& affect) {
    const int32_t count = affects_->Add(affect);
    SyncAffectCount();
    return count;
}

int32_t Character::RemoveAffect(int32_t index) {
    const int32_t count = affects_->Remove(index);
    SyncAffectCount();
    return count;
}

int32_t Character::FindAffect(int32_t type, int32_t start) const { return affects_->Find(type, start); }

AffectModifiers Character::AffectTotals() const { return affects_->Totals(); }

// Poison and sickness wound at once; bleeding is only summed here and returned, scaled by
// hemophilia and scar-over. Expiry messages reach only party members.
int64_t Character::RunAffects() {
    int64_t bleeding = 0;
    int64_t multiplier = 0;
    const auto act = [&](const Affect& affect) {
        switch (affect.type) {
            case kAffectPoisoned:
                Wound(kPoisonWound, affect.p1);
                break;
            case kAffectSick:
                Wound(kDiseaseWound, affect.p1);
                break;
            case kAffectBleeding:
                bleeding += affect.p1;
                break;
            case kAffectHemophilia:
                ++multiplier;
                break;
            case kAffectScarOver:
                --multiplier;
                break;
            default:
                break;
        }
    };
    const auto expired = [this](int32_t type) {
        const char* message = AffectExpiryMessage(type);
        if (message && party_flag()) ShowPlayerMessage(items_->game(), message, GetName().c_str());
    };
    affects_->Update(act, expired);
    SyncAffectCount();
    // Each hemophilia multiplies and each scar-over divides: bleeding 6 with two hemophilia and
    // one scar-over gives multiplier 1, so 12; with multiplier -2 it gives 6 / 3 = 2, rounded
    // toward zero.
    return multiplier < 0 ? bleeding / (1 - multiplier) : bleeding * (multiplier + 1);
}

bool Character::UpdateAffects() {
    const int64_t bleeding = RunAffects();
    // Bleeding is applied after all affects have run, as one unresisted wound.
    if (bleeding != 0) Wound(kUnresistedWound, Saturated(bleeding));
    // Negative recovery_ counts up by one per update until it reaches 0.
    if (recovery_ < 0) ++recovery_;
    RecomputeSpeed();
    back_effects_.Tick();
    front_effects_.Tick();
    return GetHP() > 0;
}

int32_t Character::Wound(int32_t kind, int32_t amount) {
    if (amount == 0) return 0;
    int64_t taken = amount;
    // A resistance of 25 turns 40 into 30.
    if (kind >= 0 && kind < kCharResistanceCount) taken -= taken * resistance(kind) / 100;
    // Any nonzero amount takes at least 1, a negative one included.
    taken = std::max<int64_t>(taken, 1);
    // Down to where the equipped objects' bonus no longer keeps it alive.
    const int64_t bonus = inventory_->EquippedSum(kObjHitPointBonus);
    // Hit points stop at minus the equipped bonus: with 5 hit points, a bonus of 10 and 30 taken,
    // they end at -10, not -25. Points already below that floor stay where they are.
    const int64_t lowest = std::min<int64_t>(-std::max<int64_t>(bonus, 0), fixed_[kCharHitPoints]);
    fixed_[kCharHitPoints] = Saturated(std::max(int64_t{fixed_[kCharHitPoints]} - taken, lowest));
    if (kind == kPhysicalWound) {
        // A draw landing on 81 to 100 makes a hemophiliac bleed; the splash is shown on the front
        // list only.
        const bool bleeds = 1 + RandomSource::Draw() % 100 > kBleedChanceAbove;
        if (bleeds && FindAffect(kAffectHemophilia) >= 0) AddAffect(kFreshBleeding);
        AddEffect(kSplashEffect, -1, -1);
    }
    // Returns what was taken after resistance, not the hit points actually lost.
    return Saturated(taken);
}

void Character::Heal(int32_t amount) {
    // The affects' healing total adds to the amount, and a negative sum heals nothing.
    const int64_t healed = std::max<int64_t>(0, int64_t{amount} + AffectTotals().healing);
    const int64_t hit_points = fixed_[kCharHitPoints];
    const int64_t maximum = fixed_[kCharMaxHitPoints];
    // Never above the maximum, nor lower than it was.
    fixed_[kCharHitPoints] = Saturated(std::max(hit_points, std::min(hit_points + healed, maximum)));
}

int32_t Character::Die() {
    const int32_t flags = HasTrigger(kCharOnDeath) ? CallHook("ondeath").value : kDefaultDeathFlags;
    if (party_flag()) ShowPlayerMessage(items_->game(), "%s died", GetName().c_str());
    return flags;
}

// Returns 0 only when the character left the world this tick. death_reported_ lets Die run once
// per death until hit points rise above 0 again.
int32_t Character::Tick() {
    UpdateFigure();
    // Alive again, by whatever means, since the last update.
    if (GetHP() > 0) death_reported_ = false;
    if (UpdateAffects() || death_reported_) return 1;
    death_reported_ = true;
    const int32_t flags = Die();
    // "ondeath" may have deleted it already.
    if (dead() || !(flags & kDeathLeavesWorld)) return 1;
    LeaveWorld(flags);
    return 0;
}

void Character::LeaveWorld(int32_t flags) {
    if (flags & kDeathDropsObjects) DropEverything();
    if (WorldMap* world = MapOf(items_->game())) world->RemoveFromCell(*this);
    // Membership is read before removal so portraits are refreshed, after deactivation, only when
    // a party member left.
    const bool was_member = items_->IsInParty(this);
    if (was_member) items_->RemoveFromParty(this);
    set_party_flag(false);
    LeaveAllFightGroups();
    CallOnDeactivate();
    if (was_member) Party::RefreshPortraits(items_->game());
}

// -1 leaves that list untouched.
void Character::AddEffect(int32_t front, int32_t back, int32_t colour) {
    if (front != -1) front_effects_.Add(front, colour);
    if (back != -1) back_effects_.Add(back, colour);
}

namespace {

// Removes only the first effect with that id; any later ones stay.
void RemoveFirstOf(VisualEffectList& list, int32_t id) {
    const auto& effects = list.effects();
    for (size_t i = 0; i < effects.size(); ++i) {
        if (effects[i]->id() == id) {
            list.Remove(i);
            return;
        }
    }
}

}  // namespace

void Character::RemoveEffect(int32_t front, int32_t back) {
    if (front != -1) RemoveFirstOf(front_effects_, front);
    if (back != -1) RemoveFirstOf(back_effects_, back);
}
