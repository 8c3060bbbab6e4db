// A character's inventory: one ordered list of carried objects, any of which
// may be equipped, with the hands the equipped ones take and a counter of
// changes for the widgets that show it. A carried object is found from the
// end of the list. The rules of stacking, equipping, ammunition, spare
// weapons and money live here; what the character itself adds (its hooks,
// telling the player, dropping onto its square) stays with the character.
#pragma once

#include <cstdint>
#include <vector>

#include "chars/charcodes.h"
#include "items/objrec.h"

class Character;
class ItemManager;
class LoadStream;
class Object;
class SaveStream;

class Inventory {
public:
    // The objects carried are `owner`'s; the ones that merge away or are
    // spent go back to `items`.
    Inventory(Character* owner, ItemManager& items) : owner_(owner), items_(&items) {}
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // Adds an object: `count` items of it (-1, or any count outside 1 to the
    // quantity, the whole quantity; otherwise the object keeps those items
    // and the rest, split off, stays where the object was). With `stack` a
    // stackable object joins the last carried stack of its template: it
    // takes that stack's items, place and equipped flag (an equipped place
    // is lit for it as equipping does), and the stack is deleted. A burning
    // stack (a lit torch) is never joined. Otherwise the object is appended,
    // equipped when its flag word says so. Either way the object passed is
    // the one carried afterwards. Answers kInventoryDone.
    int32_t Add(Object* object, int32_t count, bool stack);
    // Takes `count` items of a carried object out, unequipping it first: the
    // object passed is the one that leaves, holding `count` items (a count
    // outside 1 to the quantity takes all of it), and the rest, split off,
    // stays carried in its place. kInventoryDone, or kNotCarried.
    int32_t Remove(Object* object, int32_t count);
    // Remove, and the object that left is deleted: items used up or broken.
    // False when the object is not carried.
    bool Discard(Object* object, int32_t count);
    // Within `hands` hands: kInventoryDone (also when already equipped),
    // kNotEnoughHands, kWeaponAlreadyEquipped, kClassLimitReached,
    // kCannotBeEquipped or kNotCarried. The object is told, and may split a
    // stack to equip one.
    int32_t Equip(Object* object, int32_t hands);
    // kInventoryDone, also when it was not equipped; kNotCarried.
    int32_t Unequip(Object* object);
    // 1 or 0, or kNotCarried.
    int32_t IsEquipped(const Object* object) const;
    bool IsCarrying(const Object* object) const;
    // An object that ceases to exist leaves the list; an equipped one gives
    // its hands back.
    void Forget(const Object* object);
    // Empties the list and the hands without touching any object: for a
    // character that is given its starting objects afresh.
    void Clear();

    // The last equipped weapon, or null (unarmed).
    Object* UsedWeapon() const;
    // Ammunition for `weapon`: the last equipped object of the ammunition
    // class whose ammunition mask shares a bit with the weapon's; or, for
    // FindAmmoFor, the last carried one, equipped or not. Null when none.
    Object* EquippedAmmoFor(const Object* weapon) const;
    Object* FindAmmoFor(const Object* weapon) const;
    // The first object from `start` on, in list order, whose item class's
    // bit is set in `class_mask`, equipped only (filter 1), unequipped only
    // (filter 0) or either (any other filter); null for none.
    Object* FindCarried(int32_t start, int32_t equipped_filter, int32_t class_mask) const;
    // The first unequipped melee weapon; the first unequipped thrown or
    // missile weapon for which ammunition is equipped.
    Object* SpareMeleeWeapon() const;
    Object* SpareRangedWeapon() const;
    // With the option "clever_party" on, makes the weapon in use usable
    // again within `hands`: equips ammunition for it, or changes to a spare
    // ranged or melee weapon, or else puts it away. 1 when the change
    // succeeded; 0 for an unarmed owner.
    int32_t AutoSwitchWeapon(int32_t hands);

    // The number of coins of a denomination (0 copper, 1 silver, 2 gold), and
    // their worth in the smallest coin; of all three for -1, and 0 for any
    // other denomination.
    int64_t CoinCount(int32_t denomination) const;
    int32_t Money(int32_t denomination) const;
    // Takes `amount` coins of a denomination, the last carried first. False,
    // taking nothing, when there are not that many (or the amount is below 0).
    bool SubMoney(int32_t denomination, int32_t amount);

    // The sum of an object word over the equipped objects.
    int64_t EquippedSum(ObjectField word) const;
    // Weight times quantity of every object and its contents.
    int32_t CarriedWeight() const;

    const std::vector<Object*>& carried() const { return carried_; }
    bool equipped(size_t i) const { return equipped_[i] != 0; }
    int32_t hands_in_use() const { return hands_in_use_; }
    // Every change of the list or of an equipped flag counts, and so does a
    // drop the player asked for, taken or not: the item cells look again.
    // Widgets only compare it with what they last drew: it may wrap.
    int32_t change_counter() const { return change_counter_; }
    void NoteChange();
    void set_change_counter(int32_t counter) { change_counter_ = counter; }

    // The saved form in its two places: the objects by their positions in
    // the item manager's list; then the hands in use and the equipped flags.
    // Loading fails on an object that is not there or already owned, and on
    // a flag other than 0 or 1.
    void SaveObjects(SaveStream& stream) const;
    void SaveEquipped(SaveStream& stream) const;
    void LoadObjects(LoadStream& stream);
    void LoadEquipped(LoadStream& stream);

private:
    // The position in the list, searched from the end; -1.
    int32_t IndexOf(const Object* object) const;
    // The index of the last stack `object` may join; -1 for none.
    int32_t StackFor(const Object* object) const;
    void JoinStack(size_t index, Object* object);
    void Append(Object* object);
    void AddHandsInUse(int64_t hands);
    void EquipAt(size_t index);
    void UnequipAt(size_t index);
    int32_t EquippedOfClass(int32_t item_class) const;

    Character* owner_;
    ItemManager* items_;
    std::vector<Object*> carried_;
    std::vector<int32_t> equipped_;  // parallel to carried_
    int32_t hands_in_use_ = 0;
    int32_t change_counter_ = 0;
};
