// A character's step from one cell of the current map to the next, and what
// it picks up where it arrives.
#include <algorithm>
#include <cstdint>

#include "chars/char.h"
#include "chars/schedule.h"
#include "game/itemmngr.h"
#include "map/isotile.h"
#include "items/itemclass.h"
#include "items/object.h"
#include "world/playrmsg.h"
#include "world/sprmngr.h"
#include "support/options.h"
#include "map/worldmap.h"

namespace {

// The step's share of the 5/7 distance.
constexpr int32_t kStraightStep = 5;
constexpr int32_t kDiagonalStep = 7;

constexpr int32_t kAmmoClass = 17;
constexpr int32_t kFirstArmourClass = 6;
constexpr int32_t kLastArmourClass = 12;

// Whether the options have objects of this item class picked up where a
// character steps.
bool AutoTakes(int32_t item_class) {
    if (IsWeaponClass(item_class) || item_class == kAmmoClass)
        return Options::autotake_weapons != 0;
    if (item_class >= kFirstArmourClass && item_class <= kLastArmourClass)
        return Options::autotake_armors_and_clothes != 0;
    if (item_class == kMoneyClass) return Options::autotake_money_and_gems != 0;
    return Options::autotake_misc_items != 0;
}

}  // namespace

int32_t Character::GetStepCost(const IsoTile& cell, bool occupied_allowed, bool exit_allowed) const {
    if ((cell.flags & kTileExit) && !exit_allowed) return kStepImpossible;
    const int32_t blocking = cell.BlocksMove(this);
    if (blocking == IsoTile::kBlockedCell) return kStepImpossible;
    if (blocking == IsoTile::kOccupied && !occupied_allowed) return kStepImpossible;
    return cell.cost;
}

// Walking while a walk goes on, and until the last step's recovery ends.
void Character::UpdateFigure() {
    if (recovery_ >= 0) stepping_ = false;
    figure_.SetWalking(schedule_->walk() != nullptr || stepping_);
    figure_.Tick(GetSprite(), CharSprites().generation());
}

bool Character::StandsOnCurrentMap() const {
    const WorldMap* world = MapOf(items_->game());
    return world && world->HasMap() && position_.map == world->map_id() && world->Contains(position_.x, position_.y);
}

int32_t Character::PerformMove(int32_t x, int32_t y, bool perform) {
    if (x == position_.x && y == position_.y) {
        ShowPlayerMessage(items_->game(), "%s: skipping null move", GetName().c_str());
        return kActionDone;
    }
    if (recovery_ < 0) return kNotReady;
    WorldMap* world = MapOf(items_->game());
    // Only the current map has cells to step on.
    if (!StandsOnCurrentMap() || !world->Contains(x, y)) return kActionDone;
    switch (world->Cell(x, y).BlocksMove(this)) {
        case IsoTile::kBlockedCell:
            if (party_flag()) ShowPlayerMessage(items_->game(), "%s is blocked", GetName().c_str());
            return kMoveBlocked;
        case IsoTile::kOccupied:
            return kMoveBlocked;
        default:
            break;
    }
    if (!perform) return kActionDone;
    figure_.Face(FigurePose::DirectionOf((x > position_.x) - (x < position_.x), (y > position_.y) - (y < position_.y)));
    stepping_ = true;

    const int32_t old_x = position_.x, old_y = position_.y;
    const WorldRef<Character> self(this);
    world->RemoveFromCell(*this);
    SetSquare(x, y);
    if (ScopeManager* scopes = world->scopes()) scopes->OnMove(this, old_x, old_y, x, y);
    if (!self.Get()) return kActionDone;
    // Arriving may take the character (and the party) to another map, or a
    // hook may move it on: a walk planned on this map ends there. An exit
    // that refused sends the walker back, its walk given up.
    switch (world->OnCharacterEntersTile(*this, x, y)) {
        case WorldMap::Arrival::kStays:
            break;
        case WorldMap::Arrival::kMovedOn:
            if (self.Get()) CancelScheduledActions();
            return kActionDone;
        case WorldMap::Arrival::kRefused:
            CancelScheduledActions();
            StepBack(*world, x, y, old_x, old_y);
            return kActionDone;
    }
    const int32_t length = (old_x == x || old_y == y) ? kStraightStep : kDiagonalStep;
    // The map's cells may have been made anew meanwhile (a hook that went
    // away and came back).
    const int64_t cost = int64_t{GetStepCost(world->Cell(x, y), true, true)} * length * speed_ / 256;
    recovery_ = static_cast<int32_t>(-std::min<int64_t>(cost, INT32_MAX));
    AutoTake();
    return kActionDone;
}

// Back from (x, y) to the square the character left, on its cell again;
// the areas it entered see it leave.
void Character::StepBack(WorldMap& world, int32_t x, int32_t y, int32_t old_x, int32_t old_y) {
    const WorldRef<Character> self(this);
    world.RemoveFromCell(*this);
    SetSquare(old_x, old_y);
    if (ScopeManager* scopes = world.scopes()) scopes->OnMove(this, x, y, old_x, old_y);
    if (self.Get()) world.AddToCell(*this);
}

// Every object of the cell whose class the options name is taken; a taken
// one leaves the cell's list, so the scan looks at the same place again.
void Character::AutoTake() {
    const WorldRef<Character> self(this);
    const Position here = position_;
    // Kept apart from the character, which a hook may delete.
    const Game* game = items_->game();
    const IsoTile* cell = CellOf(game, here);
    // Each look is at another object: what hooks keep adding cannot hold the
    // scan for ever.
    size_t looks = cell ? cell->objects().size() : 0;
    size_t index = 0;
    while (looks-- > 0) {
        cell = CellOf(game, here);
        // A hook may have moved the character or changed the map.
        if (!cell || !self.Get() || position_.map != here.map || position_.x != here.x || position_.y != here.y)
            return;
        if (index >= cell->objects().size()) return;
        Entity* lying = cell->objects()[index];
        auto* object = dynamic_cast<Object*>(lying);
        if (object && AutoTakes(object->item_class())) PerformGet(object, -1);
        if (!self.Get()) return;
        cell = CellOf(game, here);
        if (cell && index < cell->objects().size() && cell->objects()[index] == lying) ++index;
    }
}
