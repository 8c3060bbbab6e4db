// What a character's load, tiredness, equipment and affects make of it: the
// weight it carries and may carry, the penalties of too much and of
// exhaustion, and its speed.
#include <algorithm>
#include <iterator>
#include <limits>

#include "chars/char.h"
#include "chars/inventory.h"
#include "items/object.h"

namespace {

// The penalty by how tired, in steps of 5 percent of the maximum.
constexpr int32_t kExhaustionPenalties[] = {0,   0,   0,   0,   0,   -5,  -5,  -5,  -10, -10,
                                            -15, -15, -20, -20, -25, -30, -40, -50, -60, -80};
constexpr int32_t kExhausted = -100;

constexpr int32_t kBaseAllowance = 350;
constexpr int32_t kLeastAllowance = 10;
constexpr int32_t kBaseSpeed = 256;

int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t Character::GetCarriedWeight() const { return inventory_->CarriedWeight(); }

int32_t Character::GetWeightAllowance() const {
    const int64_t allowance =
        int64_t{GetStatBonus(2) + GetStatBonus(0)} * 4 + kBaseAllowance + AffectTotals().weight_allowance;
    return Saturated(std::max<int64_t>(allowance, kLeastAllowance));
}

int32_t Character::GetEncumbranceMod() const {
    const int64_t allowance = GetWeightAllowance();
    const int64_t excess = int64_t{GetCarriedWeight()} - allowance;
    return excess < 1 ? 0 : Saturated(-(10 * excess / allowance));
}

// Without a maximum there is nothing to be tired against.
int32_t Character::GetExhaustionMod() const {
    const int64_t maximum = fixed_[kCharMaxExhaustion];
    if (maximum <= 0) return 0;
    const int64_t percent = std::max<int64_t>(0, 100 * int64_t{fixed_[kCharExhaustion]} / maximum);
    if (percent >= 100) return kExhausted;
    return kExhaustionPenalties[static_cast<size_t>(percent / 5)];
}

// The penalties are negative and larger is slower: they are subtracted, so
// that a tired or loaded character acts later, not sooner.
void Character::RecomputeSpeed() {
    const int64_t speed = kBaseSpeed - 4 * int64_t{GetStatBonus(1)} - inventory_->EquippedSum(kObjSpeedBonus) +
                          AffectTotals().speed - GetExhaustionMod() - GetEncumbranceMod();
    speed_ = Saturated(std::max<int64_t>(speed, 1));
}
