/*
 * Holds the objects a character carries in two parallel arrays: the objects, and a 0/1 equipped
 * flag for each one. It keeps a running count of hands in use and a counter that changes on every
 * edit. Adding either joins a carried stack of the same template or appends; equipping and
 * unequipping tell the object and adjust the hand count. Weapon, ammo and money queries scan the
 * arrays, mostly from the last entry to the first. Saving writes the objects and the flags
 * separately, and loading reads them back in that same order: objects first, then flags.
 */
#include "chars/inventory.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "chars/char.h"
#include "game/itemmngr.h"
#include "items/itemclass.h"
#include "items/object.h"
#include "support/options.h"
#include "support/persistent.h"
#include "support/slicer.h"

namespace {

constexpr char kUnit[] = "src/char";
constexpr int32_t kAmmoClass = 17;
constexpr int32_t kMeleeWeaponClasses = 0x0F;   // edged, blunt, two-handed, shafted
constexpr int32_t kRangedWeaponClasses = 0x30;  // thrown, missile

int32_t SaturatedSum(int32_t a, int32_t b) {
    // Only the upper end is capped, so two large quantities cannot wrap into a negative total.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::max()));
}

int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The item class's bit of a class mask; none for a class a mask cannot hold.
int32_t ClassBit(int32_t item_class) {
    // Classes 31 and above, and negative ones, give no bit, so no mask matches them.
    return item_class >= 0 && item_class < 31 ? int32_t{1} << item_class : 0;
}

bool IsAmmoFor(const Object* ammo, const Object* weapon) {
    return ammo->item_class() == kAmmoClass && (ammo->Word(kObjAmmoMask) & weapon->Word(kObjAmmoMask)) != 0;
}

bool IsCoinOf(const Object* object, int32_t denomination) {
    return object->item_class() == kMoneyClass && object->template_id() == kFirstMoneyTemplate + denomination;
}

bool IsDenomination(int32_t denomination) { return denomination >= 0 && denomination < kMoneyDenominations; }

}  // namespace

// The increment is done in unsigned arithmetic, so it wraps to the lowest value instead of
// overflowing a signed integer.
void Inventory::NoteChange() { change_counter_ = static_cast<int32_t>(static_cast<uint32_t>(change_counter_) + 1); }

// Saturated, so repeated additions or removals stay within int32_t.
void Inventory::AddHandsInUse(int64_t hands) { hands_in_use_ = Saturated(int64_t{hands_in_use_} + hands); }

int32_t Inventory::IndexOf(const Object* object) const {
    // The search runs from the last entry, so a duplicate address would be found at its later
    // place; -1 means not carried.
    for (size_t i = carried_.size(); i-- > 0;)
        if (carried_[i] == object) return static_cast<int32_t>(i);
    return -1;
}

bool Inventory::IsCarrying(const Object* object) const { return IndexOf(object) >= 0; }

int32_t Inventory::Add(Object* object, int32_t count, bool stack) {
    // An object held anywhere else would be held twice.
    if (object->owner() || object->container()) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    // A count of -1 takes the whole object without splitting it.
    if (count != -1) object->Split(count);
    const int32_t found = stack ? StackFor(object) : -1;
    // Stacking happens only when the caller asks for it and a carried stack accepts the object;
    // otherwise the object goes to the end of the list.
    if (found >= 0)
        JoinStack(static_cast<size_t>(found), object);
    else
        Append(object);
    return kInventoryDone;
}

int32_t Inventory::StackFor(const Object* object) const {
    // The new object must be stackable, and so must the carried one of the same template.
    if (!object->HasFlag(kObjStackable)) return -1;
    for (size_t i = carried_.size(); i-- > 0;) {
        const Object* found = carried_[i];
        if (!found->HasFlag(kObjStackable) || found->template_id() != object->template_id()) continue;
        // A lit torch burns its own charges; the new ones make a stack of
        // their own. A stack deleted during a walk only waits for the walk's
        // end.
        if ((found->active() && found->HasFlag(kObjBurns)) || found->dead()) continue;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// The object carried from now on is the one that came, with its own
// charges and notes; the stack it joins goes.
void Inventory::JoinStack(size_t index, Object* object) {
    Object* found = carried_[index];
    // The two quantities are added with a cap, so a full stack stays at the int32_t maximum
    // instead of wrapping.
    object->set_quantity(SaturatedSum(found->quantity(), object->quantity()));
    // Items of one template are alike: what was known of the stack is known
    // of the items that joined it.
    object->SetKnowledgeLevel(found->knowledge_level());
    object->set_owner(owner_);
    object->position() = owner_->position();
    carried_[index] = object;
    // The stack leaves the list before it goes, so that its end finds
    // nothing to forget.
    found->set_owner(nullptr);
    if (equipped_[index]) {
        // The hand count moves by the difference between the two objects. For example, a stack
        // using 1 hand replaced by an object using 2 adds 1.
        AddHandsInUse(int64_t{object->Word(kObjHands)} - found->Word(kObjHands));
        found->OnUnequipped();
        // Equipped, it is told so as equipping tells it; it may split, and
        // the rest joins the end of the list.
        object->OnEquipped();
    }
    // The old stack is deleted last, after the new object holds its place and its equipped state.
    items_->Delete(found);
    NoteChange();
}

void Inventory::Append(Object* object) {
    const bool equipped = object->HasFlag(kObjAutoEquip);
    carried_.push_back(object);
    equipped_.push_back(equipped ? 1 : 0);
    // Auto-equipped objects skip the checks that Equip makes, such as the hand and class limits.
    if (equipped) AddHandsInUse(object->Word(kObjHands));
    object->set_owner(owner_);
    // What a character carries is where the character is (a torch's light
    // with it), as it stays while the character moves.
    object->position() = owner_->position();
    NoteChange();
}

int32_t Inventory::Remove(Object* object, int32_t count) {
    int32_t index = IndexOf(object);
    if (index < 0) return kNotCarried;
    // The object is unequipped first, so its hands are given back before it leaves.
    UnequipAt(static_cast<size_t>(index));
    // The rest, split off, joins the end of the list and takes the object's
    // place.
    if (Object* rest = object->Split(count); rest != object && carried_.back() == rest) {
        const size_t last = carried_.size() - 1;
        std::swap(carried_[static_cast<size_t>(index)], carried_[last]);
        std::swap(equipped_[static_cast<size_t>(index)], equipped_[last]);
        index = static_cast<int32_t>(last);
    }
    // The owner is cleared here, but any container is not set; the caller decides where the object
    // goes.
    object->set_owner(nullptr);
    carried_.erase(carried_.begin() + index);
    equipped_.erase(equipped_.begin() + index);
    NoteChange();
    return kInventoryDone;
}

bool Inventory::Discard(Object* object, int32_t count) {
    if (Remove(object, count) != kInventoryDone) return false;
    // Delete runs only after a successful removal, so an object that is not carried is never
    // deleted.
    items_->Delete(object);
    return true;
}

int32_t Inventory::EquippedOfClass(int32_t item_class) const {
    int32_t count = 0;
    for (size_t k = 0; k < carried_.size(); ++k)
        if (equipped_[k] && carried_[k]->item_class() == item_class) ++count;
    return count;
}

int32_t Inventory::Equip(Object* object, int32_t hands) {
    const int32_t index = IndexOf(object);
    if (index < 0) return kNotCarried;
    // Equipping an object that is already equipped succeeds without any further checks.
    if (equipped_[static_cast<size_t>(index)]) return kInventoryDone;
    if (!object->HasFlag(kObjEquippable)) return kCannotBeEquipped;
    // The sum is taken in 64 bits. For example, with 2 hands, 1 already in use and an object that
    // needs 2, the total of 3 is more than 2, so the call refuses.
    if (int64_t{hands_in_use_} + object->Word(kObjHands) > hands) return kNotEnoughHands;
    if (object->HasFlag(kObjWeapon)) {
        // At most one weapon may be equipped at a time. Other objects count against their item
        // class's limit, which kLimitIsHands turns into the number of hands.
        if (UsedWeapon()) return kWeaponAlreadyEquipped;
    } else {
        int32_t limit = ItemClassLimit(object->item_class());
        if (limit == kLimitIsHands) limit = hands;
        if (EquippedOfClass(object->item_class()) >= limit) return kClassLimitReached;
    }
    EquipAt(static_cast<size_t>(index));
    return kInventoryDone;
}

void Inventory::EquipAt(size_t index) {
    Object* object = carried_[index];
    equipped_[index] = 1;
    // It may split a stack, appending the rest: the index stays good.
    object->OnEquipped();
    // Hands are counted after OnEquipped, using the object's own hand value.
    AddHandsInUse(object->Word(kObjHands));
    NoteChange();
}

int32_t Inventory::Unequip(Object* object) {
    const int32_t index = IndexOf(object);
    if (index < 0) return kNotCarried;
    UnequipAt(static_cast<size_t>(index));
    return kInventoryDone;
}

void Inventory::UnequipAt(size_t index) {
    // An object that is not equipped is passed over, so Remove may call this for any carried
    // object.
    if (!equipped_[index]) return;
    Object* object = carried_[index];
    equipped_[index] = 0;
    object->OnUnequipped();
    AddHandsInUse(-int64_t{object->Word(kObjHands)});
    NoteChange();
}

int32_t Inventory::IsEquipped(const Object* object) const {
    const int32_t index = IndexOf(object);
    if (index < 0) return kNotCarried;
    return equipped_[static_cast<size_t>(index)] != 0 ? 1 : 0;
}

// Unlike Remove, the object is not told it was unequipped and its owner is not cleared. Only the
// arrays and the hand count change.
void Inventory::Forget(const Object* object) {
    const int32_t index = IndexOf(object);
    if (index < 0) return;
    if (equipped_[static_cast<size_t>(index)]) AddHandsInUse(-int64_t{object->Word(kObjHands)});
    carried_.erase(carried_.begin() + index);
    equipped_.erase(equipped_.begin() + index);
    NoteChange();
}

// The objects and the change counter are not touched; only the lists and the hand count are reset.
void Inventory::Clear() {
    carried_.clear();
    equipped_.clear();
    hands_in_use_ = 0;
}

Object* Inventory::UsedWeapon() const {
    // The weapon at the later index wins, though Equip keeps only one weapon equipped.
    for (size_t i = carried_.size(); i-- > 0;)
        if (equipped_[i] && carried_[i]->HasFlag(kObjWeapon)) return carried_[i];
    return nullptr;
}

Object* Inventory::EquippedAmmoFor(const Object* weapon) const {
    for (size_t i = carried_.size(); i-- > 0;)
        if (equipped_[i] && IsAmmoFor(carried_[i], weapon)) return carried_[i];
    return nullptr;
}

Object* Inventory::FindAmmoFor(const Object* weapon) const {
    // Equipped or not, the latest carried ammo that matches the weapon's ammo mask is returned.
    for (size_t i = carried_.size(); i-- > 0;)
        if (IsAmmoFor(carried_[i], weapon)) return carried_[i];
    return nullptr;
}

Object* Inventory::FindCarried(int32_t start, int32_t equipped_filter, int32_t class_mask) const {
    // A negative start is taken as 0. The equipped filter 0 keeps only unequipped objects, 1 keeps
    // only equipped ones, and any other value keeps both.
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < carried_.size(); ++i) {
        if ((ClassBit(carried_[i]->item_class()) & class_mask) == 0) continue;
        const bool equipped = equipped_[i] != 0;
        if ((equipped_filter == 0 && equipped) || (equipped_filter == 1 && !equipped)) continue;
        return carried_[i];
    }
    return nullptr;
}

Object* Inventory::SpareMeleeWeapon() const { return FindCarried(0, 0, kMeleeWeaponClasses); }

Object* Inventory::SpareRangedWeapon() const {
    for (size_t i = 0; i < carried_.size(); ++i) {
        const Object* weapon = carried_[i];
        // A ranged weapon is a spare only when ammo for it is already equipped.
        if (equipped_[i] || (ClassBit(weapon->item_class()) & kRangedWeaponClasses) == 0) continue;
        if (EquippedAmmoFor(weapon)) return carried_[i];
    }
    return nullptr;
}

int32_t Inventory::AutoSwitchWeapon(int32_t hands) {
    if (!Options::clever_party) return 0;
    Object* weapon = UsedWeapon();
    if (!weapon) return 0;
    // Carried ammo is tried first. Ammo that is already equipped counts as success, since Equip
    // answers done at once.
    if (Object* ammo = FindAmmoFor(weapon)) return Equip(ammo, hands) == kInventoryDone ? 1 : 0;
    Object* spare = SpareRangedWeapon();
    if (!spare) spare = SpareMeleeWeapon();
    // With no spare to switch to, the empty weapon is still put away, and the call answers 0.
    if (!spare) {
        Unequip(weapon);
        return 0;
    }
    const bool put_away = Unequip(weapon) == kInventoryDone;
    // The spare is equipped only when putting the weapon away succeeded; 1 means a switch was
    // made.
    return put_away && Equip(spare, hands) == kInventoryDone ? 1 : 0;
}

int64_t Inventory::CoinCount(int32_t denomination) const {
    int64_t coins = 0;
    for (const Object* object : carried_)
        if (IsCoinOf(object, denomination)) coins += object->quantity();
    return coins;
}

int32_t Inventory::Money(int32_t denomination) const {
    // A denomination of -1 sums the value of every denomination. An unknown denomination answers
    // 0.
    if (denomination == -1) {
        int64_t total = 0;
        for (int32_t d = 0; d < kMoneyDenominations; ++d) total += CoinCount(d) * GetCoinValue(d);
        return Saturated(total);
    }
    return IsDenomination(denomination) ? Saturated(CoinCount(denomination) * GetCoinValue(denomination)) : 0;
}

bool Inventory::SubMoney(int32_t denomination, int32_t amount) {
    // Nothing is taken unless enough coins of that denomination are carried, so the walk below
    // always covers the amount.
    if (!IsDenomination(denomination) || amount < 0 || CoinCount(denomination) < amount) return false;
    int32_t owed = amount;
    // The walk runs downward, so the entries that Remove shifts lie above i and the next index
    // stays valid.
    for (size_t i = carried_.size(); i-- > 0 && owed > 0;) {
        Object* coins = carried_[i];
        if (!IsCoinOf(coins, denomination)) continue;
        // Only the last stack touched is split. Every stack before it is removed whole and
        // deleted.
        if (coins->quantity() > owed) {
            coins->set_quantity(coins->quantity() - owed);
            NoteChange();
            return true;
        }
        owed -= coins->quantity();
        Remove(coins, -1);
        items_->Delete(coins);
    }
    return true;
}

int64_t Inventory::EquippedSum(ObjectField word) const {
    int64_t sum = 0;
    for (size_t i = 0; i < carried_.size(); ++i)
        if (equipped_[i]) sum += carried_[i]->Word(word);
    return sum;
}

int32_t Inventory::CarriedWeight() const {
    int64_t weight = 0;
    for (const Object* object : carried_) weight += object->GetTotalWeight();
    return Saturated(weight);
}

void Inventory::SaveObjects(SaveStream& stream) const {
    stream.Save32Signed(static_cast<int32_t>(carried_.size()));
    // Each object is saved as its index in the item manager's list, which LoadObjects looks up
    // again.
    for (const Object* object : carried_) stream.Save32Signed(items_->IndexOfObject(object));
}

void Inventory::SaveEquipped(SaveStream& stream) const {
    stream.Save32Signed(hands_in_use_);
    // One flag is written per carried object, in list order, after the hand count.
    for (int32_t flag : equipped_) stream.Save32Signed(flag);
}

void Inventory::LoadObjects(LoadStream& stream) {
    carried_.clear();
    equipped_.clear();
    // The loop stops at the first failed read, so a forged count cannot go past the end of the
    // stream.
    const uint32_t count = stream.Load32();
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        Object* object = items_->Objects().At(stream.Load32Signed());
        // Each object is carried by one character, once.
        if (!object || object->owner()) return stream.Fail();
        object->set_owner(owner_);
        carried_.push_back(object);
        // The zeros only hold places; LoadEquipped must follow and overwrite one flag per object.
        equipped_.push_back(0);
    }
}

void Inventory::LoadEquipped(LoadStream& stream) {
    // The hand count is taken as saved and not recomputed from the flags.
    hands_in_use_ = stream.Load32Signed();
    for (int32_t& flag : equipped_) {
        flag = stream.Load32Signed();
        if (flag != 0 && flag != 1) stream.Fail();
    }
}
