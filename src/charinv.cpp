// The character's inventory as the character record's loading fills it:
// adding objects with stacking, and money.
#include <algorithm>
#include <limits>

#include "char.h"
#include "itemmngr.h"
#include "object.h"
#include "support/slicer.h"

namespace {

// Adds in 64 bits and caps at the largest int32_t: 2,000,000,000 and 500,000,000 give
// 2,147,483,647 instead of wrapping. Sums below the int32_t range are not capped.
int32_t SaturatedSum(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Takes `object`, first split down to `count` unless that is -1. A stackable object merges into a
// carried stackable one of the same template: it takes the combined quantity and the old one's
// slot, keeping that slot's equipped mark, and the old object is deleted. Otherwise it is
// appended, equipped at once when it has the auto-equip flag. It answers 0 in both paths.
int32_t Character::AddToInventory(Object* object, int32_t count, bool stack) {
    // An object held anywhere else would be held twice.
    if (object->owner() || object->container()) Fatal("%s (%d): Unexpected error", "src/char", __LINE__);
    if (count != -1) object->Split(count);
    if (stack && object->HasFlag(kObjStackable)) {
        // The walk goes from the back, so the most recently added match is the one merged into.
        for (size_t i = carried_.size(); i-- > 0;) {
            Object* found = carried_[i];
            if (!found->HasFlag(kObjStackable) || found->template_id() != object->template_id()) continue;
            object->set_quantity(SaturatedSum(object->quantity(), found->quantity()));
            object->set_owner(this);
            carried_[i] = object;
            found->set_owner(nullptr);
            items_->Delete(found);
            ++change_counter_;
            return 0;
        }
    }
    const bool equipped = object->HasFlag(kObjAutoEquip);
    carried_.push_back(object);
    equipped_.push_back(equipped ? 1 : 0);
    // Hands count only for objects equipped here; ForgetCarried takes the same word back off.
    if (equipped) hands_in_use_ += object->Word(kObjHands);
    object->set_owner(this);
    ++change_counter_;
    return 0;
}

void Character::AddMoney(int32_t denomination, int32_t amount) {
    if (denomination < 0 || denomination >= kMoneyDenominations || amount < 1) return;
    // Coins are an ordinary object of the template kFirstMoneyTemplate plus the denomination, so
    // they merge with carried coins of that denomination whenever the template is stackable.
    auto* coins = new Object(script_state(), *items_, kFirstMoneyTemplate + denomination);
    coins->set_quantity(amount);
    AddToInventory(coins, -1, true);
}

void Character::ForgetCarried(const Object* object) {
    const auto found = std::find(carried_.rbegin(), carried_.rend(), object);
    if (found == carried_.rend()) return;
    // carried_ and equipped_ run in parallel, so one index serves both. With five carried and the
    // match one step from rbegin, 5 - 1 - 1 gives index 3; of duplicates, the last is removed.
    const size_t index = static_cast<size_t>(carried_.rend() - found - 1);
    if (equipped_[index]) hands_in_use_ -= object->Word(kObjHands);
    carried_.erase(carried_.begin() + static_cast<std::ptrdiff_t>(index));
    equipped_.erase(equipped_.begin() + static_cast<std::ptrdiff_t>(index));
    ++change_counter_;
}

bool Character::IsCarrying(const Object* object) const {
    return std::find(carried_.rbegin(), carried_.rend(), object) != carried_.rend();
}
