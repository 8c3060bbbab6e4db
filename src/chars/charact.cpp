// What characters do with objects and with each other: taking, dropping,
// equipping, using and giving objects, talking; and the action that waits
// for map fixtures.
#include "chars/char.h"
#include "chars/inventory.h"
#include "host/dialog.h"
#include "game/itemmngr.h"
#include "map/dmi.h"
#include "items/object.h"
#include "world/playrmsg.h"
#include "map/worldmap.h"

namespace {

// Whether an "allow" hook of `hooked` lets the action go on: 1 without the
// hook, otherwise its answer (nil refuses).
template <class... Args>
bool Allows(ScriptedObject& hooked, uint32_t bit, const char* hook, const Args&... args) {
    return !hooked.HasTrigger(bit) || hooked.CallHook(hook, args...).value != 0;
}

// Whether a world object outlives what runs while this lives: a hook that
// deletes it (at once, or at the end of a walk) leaves it gone.
class Survival {
public:
    explicit Survival(const WorldObject* object) : ref_(object) {}
    bool alive() const { return ref_.Get() != nullptr; }

private:
    WorldRef<const WorldObject> ref_;
};

}  // namespace

int32_t Character::PerformGet(Object* object, int32_t count) {
    // Taking what someone holds would have two inventories hold it.
    if (!object || object->owner() || object->container()) return kActionDone;
    const Survival self(this), taken(object);
    if (!Allows(*this, kCharOnGet, "onget", object) || !self.alive() || !taken.alive()) return kActionDone;
    if (!Allows(*object, kObjectOnTaken, "ontaken", this) || !self.alive() || !taken.alive()) return kActionDone;
    // Someone else may have taken it meanwhile.
    if (object->owner() || object->container()) return kActionDone;
    if (IsoTile* cell = CellOf(items_->game(), object->position())) cell->RemoveObject(object);
    // The object goes on with what is taken, and what is not stays on the
    // ground; the message names what is taken.
    object->Split(count);
    if (party_flag()) ShowPlayerMessage(items_->game(), "%s got %s", GetName().c_str(), object->GetName().c_str());
    AddToInventory(object, -1, true);
    recovery_ = 0;
    return kActionDone;
}

int32_t Character::PerformDrop(Object* object, int32_t count) {
    if (!object) return kNotCarried;
    const Survival self(this), dropped(object);
    if (!Allows(*object, kObjectOnDropped, "ondropped", this) || !self.alive() || !dropped.alive())
        return kActionDone;
    const int32_t result = RemoveFromInventory(object, count);
    if (result != kInventoryDone) {
        ReportInventoryResult(result, object);
        return result;
    }
    // Off the current map the object lies where the character stands, on no
    // cell.
    object->position() = position_;
    if (IsoTile* cell = CellOf(items_->game(), position_)) cell->AddObject(object);
    if (player_flag()) ShowPlayerMessage(items_->game(), "%s dropped %s", GetName().c_str(), object->GetName().c_str());
    recovery_ = 0;
    return kActionDone;
}

int32_t Character::PerformEquip(Object* object) {
    if (!object) return kNotCarried;
    const Survival self(this), equipped(object);
    if (!Allows(*object, kObjectOnEquip, "onequip", this) || !self.alive() || !equipped.alive()) return kActionDone;
    if (!Allows(*this, kCharOnEquip, "onequip", object) || !self.alive() || !equipped.alive()) return kActionDone;
    const int32_t result = Equip(object);
    ReportInventoryResult(result, object);
    recovery_ = 0;
    return result;
}

int32_t Character::PerformUnequip(Object* object) {
    if (!object) return kNotCarried;
    const Survival self(this), unequipped(object);
    if (!Allows(*object, kObjectOnUnequip, "onunequip", this) || !self.alive() || !unequipped.alive())
        return kActionDone;
    if (!Allows(*this, kCharOnUnequip, "onunequip", object) || !self.alive() || !unequipped.alive())
        return kActionDone;
    const int32_t result = Unequip(object);
    ReportInventoryResult(result, object);
    recovery_ = 0;
    return result;
}

int32_t Character::PerformGive(Object* object, Character* receiver) {
    if (!object || !receiver) return kGiftRefused;
    const Survival self(this), given(object), other(receiver);
    if (!Allows(*this, kCharOnGive, "ongive", receiver, object)) return kGiftRefused;
    if (!self.alive() || !given.alive() || !other.alive()) return kGiftRefused;
    const int32_t result = RemoveFromInventory(object, object->quantity());
    if (result != kInventoryDone) {
        ReportInventoryResult(result, object);
        return result;
    }
    const bool accepted = Allows(*receiver, kCharOnGiven, "ongiven", this, object);
    if (!given.alive()) return accepted ? kActionDone : kGiftRefused;
    // Whoever the hooks left standing keeps it: the receiver when it
    // accepted, else the giver; with neither, it lies where the giver stood.
    Character* keeper = accepted && other.alive() ? receiver : self.alive() ? this : nullptr;
    if (object->owner() || object->container()) return accepted ? kActionDone : kGiftRefused;
    if (keeper) keeper->AddToInventory(object, -1, true);
    return accepted ? kActionDone : kGiftRefused;
}

int32_t Character::PerformUse(Object* object) {
    if (!object || !object->HasTrigger(kObjectOnUse)) return kActionDone;
    const Survival self(this), used(object);
    const HookResult answer = object->CallHook("onuse", this);
    if (answer.value != 0 || !self.alive() || !used.alive()) return kActionDone;
    // The hook may have given the object away or put it down: only what is
    // still carried is used up.
    if (!IsCarrying(object)) return kActionDone;
    inventory().Discard(object, 1);
    return kActionDone;
}

int32_t Character::PerformTalk(Character* other) {
    if (GameDialogs* dialogs = GetGameDialogs()) dialogs->Converse(this, other, std::string(), {}, 0);
    return kActionDone;
}

int32_t Character::PerformUseFixture(Dmi* fixture) {
    // A fixture of another map covers none of this map's squares.
    if (!fixture || fixture->position().map != position_.map || !fixture->Covers(position_.x, position_.y))
        return kOutOfReach;
    fixture->CallOnUse(this);
    return kActionDone;
}
