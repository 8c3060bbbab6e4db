// What the character adds to its inventory: its hands, telling a party
// member what a refusal means, and dropping everything onto its square.
#include "chars/char.h"
#include "chars/inventory.h"
#include "items/itemclass.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "world/playrmsg.h"
#include "map/worldmap.h"
#include "support/slicer.h"

// These accessors and operations forward to the inventory object; the character keeps no carried
// list, equipped flags or money of its own.
const std::vector<Object*>& Character::carried() const { return inventory_->carried(); }
bool Character::equipped(size_t i) const { return inventory_->equipped(i); }
int32_t Character::hands_in_use() const { return inventory_->hands_in_use(); }
int32_t Character::change_counter() const { return inventory_->change_counter(); }
void Character::NoteChange() { inventory_->NoteChange(); }

int32_t Character::AddToInventory(Object* object, int32_t count, bool stack) {
    return inventory_->Add(object, count, stack);
}
int32_t Character::RemoveFromInventory(Object* object, int32_t count) { return inventory_->Remove(object, count); }
// The character's hand count goes along so the inventory can judge hands for this character; Equip
// and AutoSwitchWeapon are the only forwards here that pass it.
int32_t Character::Equip(Object* object) { return inventory_->Equip(object, hands()); }
int32_t Character::Unequip(Object* object) { return inventory_->Unequip(object); }
int32_t Character::IsEquipped(const Object* object) const { return inventory_->IsEquipped(object); }
bool Character::IsCarrying(const Object* object) const { return inventory_->IsCarrying(object); }
Object* Character::GetUsedWeapon() const { return inventory_->UsedWeapon(); }
Object* Character::GetEquippedAmmoFor(const Object* weapon) const { return inventory_->EquippedAmmoFor(weapon); }
Object* Character::FindAmmoFor(const Object* weapon) const { return inventory_->FindAmmoFor(weapon); }
Object* Character::FindCarriedObject(int32_t start, int32_t equipped_filter, int32_t class_mask) const {
    return inventory_->FindCarried(start, equipped_filter, class_mask);
}
Object* Character::GetSpareMeleeWeapon() const { return inventory_->SpareMeleeWeapon(); }
Object* Character::GetSpareRangedWeapon() const { return inventory_->SpareRangedWeapon(); }
int32_t Character::AutoSwitchWeapon() { return inventory_->AutoSwitchWeapon(hands()); }
void Character::ForgetCarried(const Object* object) { inventory_->Forget(object); }

int32_t Character::GetMoney(int32_t denomination) const { return inventory_->Money(denomination); }
bool Character::SubMoney(int32_t denomination, int32_t amount) { return inventory_->SubMoney(denomination, amount); }

void Character::AddMoney(int32_t denomination, int32_t amount) {
    // A denomination outside 0 to kMoneyDenominations - 1, or an amount below 1, adds nothing.
    // Otherwise a new coin object is built from the template kFirstMoneyTemplate + denomination,
    // so denomination 2 uses the template two after the first. Its quantity is set before it is
    // added with stacking asked for.
    if (denomination < 0 || denomination >= kMoneyDenominations || amount < 1) return;
    auto* coins = new Object(script_state(), *items_, kFirstMoneyTemplate + denomination);
    coins->set_quantity(amount);
    AddToInventory(coins, -1, true);
}

void Character::DropEverything() {
    // The list is read afresh on each pass rather than iterated, because each removal changes it;
    // the front object is taken every time.
    while (!carried().empty()) {
        Object* object = carried().front();
        RemoveFromInventory(object, -1);
        // The object takes the character's square before it is handed to the cell. Where that
        // square has no cell, the object leaves the inventory without being placed anywhere.
        object->position() = position_;
        if (IsoTile* cell = CellOf(items_->game(), position_)) cell->AddObject(object);
    }
}

void Character::ReportInventoryResult(int32_t result, const Object* object) const {
    // Only a party member's results are shown, and a result with no text shows nothing.
    if (!party_flag()) return;
    const std::string text = InventoryResultText(result, object);
    // The text goes in as the argument to "%s", so a percent sign in a name is not read as a
    // format directive.
    if (!text.empty()) ShowPlayerMessage(items_->game(), "%s", text.c_str());
}

std::string Character::InventoryResultText(int32_t result, const Object* object) const {
    // Done, not carried and any unlisted code give an empty text.
    switch (result) {
        case kNotEnoughHands: return FormatString("%s does not have that many hands", GetName().c_str());
        case kWeaponAlreadyEquipped: return FormatString("%s already has a weapon equipped", GetName().c_str());
        case kClassLimitReached: {
            if (!object) return {};
            // A limit of kLimitIsHands shows the character's hand count instead, so a two-handed
            // character reads "more than 2". The class name gets a plain s appended.
            const int32_t limit = ItemClassLimit(object->item_class());
            return FormatString("You can't have more than %d %ss equipped at the same time",
                                limit == kLimitIsHands ? hands() : limit,
                                GetItemClassName(object->item_class()).c_str());
        }
        case kCannotBeEquipped:
            return object ? FormatString("%s cannot be equipped", object->GetName().c_str()) : std::string();
        default: return {};
    }
}
