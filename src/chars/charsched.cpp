// A character's queue of scheduled actions, run once per think: walking a
// found path step by step, dropping finished records, and searching the
// head's way to its target or carrying it out once within reach.
#include <cstdlib>
#include <utility>

#include "chars/char.h"
#include "chars/combat.h"
#include "chars/schedule.h"
#include "game/itemmngr.h"
#include "map/dmi.h"
#include "items/object.h"
#include "items/spell.h"
#include "map/pathfind.h"
#include "support/random.h"
#include "map/worldmap.h"

namespace {

// A blocked walk this near its square (5/7 distance below 11: one straight
// or diagonal step, or two straight ones) counts as arrived.
constexpr int32_t kCloseEnough = 10;
// The bands around a target that each kind walks into, in whole squares.
constexpr int32_t kUnarmedRange = 1;
constexpr int32_t kGiveReach = 1;
constexpr int32_t kTalkReach = 2;
// A spell is not cast at the caster's own square.
constexpr int32_t kLeastCastDistance = 1;

int32_t StepDistance57(int32_t dx, int32_t dy) {
    const int64_t ax = dx < 0 ? -int64_t{dx} : dx, ay = dy < 0 ? -int64_t{dy} : dy;
    const int64_t larger = ax > ay ? ax : ay, smaller = ax > ay ? ay : ax;
    const int64_t distance = 5 * larger + 2 * smaller;
    return distance > INT32_MAX ? INT32_MAX : static_cast<int32_t>(distance);
}

PathFinder* PathsOf(WorldMap* world) {
    return world && world->HasMap() ? &world->Paths() : nullptr;
}

}  // namespace

void Character::ScheduleAction(ScheduledKind kind, const ActionTarget& target) { schedule_->Add(kind, target); }
void Character::CancelScheduledActions() { schedule_->Cancel(); }
void Character::PopScheduledAction() { schedule_->Pop(); }
void Character::RetargetScheduledWalk(int32_t x, int32_t y) { schedule_->RetargetWalk(x, y); }
const std::deque<ScheduledAction>& Character::scheduled_actions() const { return schedule_->records(); }
const Path* Character::path() const { return schedule_->walk(); }

void Character::CallThink() {
    if (HasTrigger(kCharThink)) {
        const WorldRef<Character> self(this);
        const int32_t allowed = CallHook("think").value;
        if (!self.Get() || allowed == 0) return;
    }
    PerformScheduledActions();
}

void Character::CallFarThink() {
    if (HasTrigger(kCharFarThink)) CallHook("farthink");
}

void Character::PerformScheduledActions() {
    if (recovery_ < 0) return;
    const WorldRef<Character> self(this);
    if (schedule_->walk()) {
        const int32_t result = WalkPath();
        if (!self.Get() || result == kActionDone) return;
        schedule_->EndWalk();
    }
    DropFinishedScheduled();
    if (schedule_->empty()) return;
    ScheduledAction& head = schedule_->head();
    if (head.delay_budget > 0) {
        if ((RandomSource::Draw() & 3) != 0) return;
        --head.delay_budget;
    }
    ActOnHead();
}

bool Character::IsScheduledFinished(const ScheduledAction& action) const {
    if (action.delay_budget == 0) return true;
    switch (action.kind) {
        case ScheduledKind::kGoTo:
            return position_.x == action.x && position_.y == action.y;
        case ScheduledKind::kAttack: {
            const Character* target = action.target.Get();
            return !target || target->position_.map != position_.map;
        }
        case ScheduledKind::kGive: {
            const Character* target = action.target.Get();
            const Object* object = action.object.Get();
            return !target || !object || !IsCarrying(object) || target->position_.map != position_.map;
        }
        default:
            return false;
    }
}

void Character::DropFinishedScheduled() {
    schedule_->DropFinished([this](const ScheduledAction& action) { return IsScheduledFinished(action); });
}

// One step of the walk under way. A step taken that reaches its square moves
// on to the next, and the last one ends the walk; a blocked walk close to
// its square counts as arrived there.
int32_t Character::WalkPath() {
    if (recovery_ < 0) return kNotReady;
    const PathStep next = schedule_->walk()->NextStep();
    // A path handed over by a script may start elsewhere, and a beamed
    // walker's path lies behind it: a step is never a jump.
    if (std::abs(int64_t{next.x} - position_.x) > 1 || std::abs(int64_t{next.y} - position_.y) > 1)
        return kMoveBlocked;
    const uint32_t map = position_.map;
    const WorldRef<Character> self(this);
    const int32_t result = PerformMove(next.x, next.y, true);
    if (!self.Get()) return result;
    if (result == kActionDone) {
        // Arriving may have ended the walk (an exit, a hook).
        Path* walk = schedule_->walk();
        if (walk && position_.map == map && position_.x == next.x && position_.y == next.y) {
            walk->Advance();
            if (walk->current() < 0) schedule_->EndWalk();
        }
        return result;
    }
    if (!schedule_->empty()) {
        const ScheduledAction& head = schedule_->head();
        if (head.kind == ScheduledKind::kGoTo &&
            StepDistance57(head.x - position_.x, head.y - position_.y) <= kCloseEnough)
            RetargetScheduledWalk(position_.x, position_.y);
    }
    return result;
}

void Character::StartWalking(std::unique_ptr<Path> path) {
    schedule_->SetWalk(std::move(path));
    const WorldRef<Character> self(this);
    if (WalkPath() != kActionDone && self.Get()) CancelScheduledActions();
}

int32_t Character::FollowPath(std::unique_ptr<Path> path) {
    if (!path || path->current() < 0) {
        StopMoving();
        return kActionDone;
    }
    schedule_->SetWalk(std::move(path));
    if (recovery_ < 0) return kNotReady;
    const WorldRef<Character> self(this);
    const int32_t result = WalkPath();
    if (result != kActionDone && self.Get()) StopMoving();
    return result;
}

void Character::StopMoving() { schedule_->EndWalk(); }

// The way the head order must walk before it acts; none needed (kPathFound
// without a path) when it acts from where the character stands.
PathResult Character::FindWayForHead(const ScheduledAction& head, PathFinder& paths) const {
    PathResult none;
    none.code = kPathFound;
    const Character* target = head.target.Get();
    switch (head.kind) {
        case ScheduledKind::kGoTo:
            return paths.FindPath(position_.x, position_.y, head.x, head.y, this, false);
        case ScheduledKind::kAttack: {
            // The attack's own rule decides, not the band the walk aims at:
            // a diagonal neighbour is within a reach of 1.
            if (!target || IsInAttackReach(*this, *target)) return none;
            const Object* weapon = GetUsedWeapon();
            const int32_t low = weapon ? weapon->Word(kObjMinRange) : kUnarmedRange;
            const int32_t high = weapon ? weapon->Word(kObjMaxRange) : kUnarmedRange;
            return paths.FindPathAround(position_.x, position_.y, target->position_.x, target->position_.y, low,
                                        high, this, false);
        }
        case ScheduledKind::kGive:
        case ScheduledKind::kTalk: {
            if (!target) return none;
            const int32_t high = head.kind == ScheduledKind::kGive ? kGiveReach : kTalkReach;
            return paths.FindPathAround(position_.x, position_.y, target->position_.x, target->position_.y, 0, high,
                                        this, false);
        }
        case ScheduledKind::kCast:
            return FindWayToCast(head, paths);
        case ScheduledKind::kUseFixture:
            return FindWayToFixture(head, paths);
        default:
            return none;
    }
}

// A spell aimed at a character or a square is cast from 1 to its range
// away; one without a target or aimed at an object needs no way.
PathResult Character::FindWayToCast(const ScheduledAction& head, PathFinder& paths) const {
    PathResult none;
    none.code = kPathFound;
    const Spell* spell = head.spell.Get();
    if (!spell) return none;
    int32_t x = head.x, y = head.y;
    if (spell->target_kind() == kSpellCharacterTarget) {
        const Character* target = head.target.Get();
        if (!target || target->position_.map != position_.map) return none;
        x = target->position_.x;
        y = target->position_.y;
    } else if (spell->target_kind() != kSpellSquareTarget) {
        return none;
    }
    return paths.FindPathAround(position_.x, position_.y, x, y, kLeastCastDistance, spell->range(), this, false);
}

// A fixture is used from a square of its footprint; one on another map
// needs no way (it is out of reach from here).
PathResult Character::FindWayToFixture(const ScheduledAction& head, PathFinder& paths) const {
    PathResult none;
    none.code = kPathFound;
    const Dmi* fixture = head.fixture.Get();
    if (!fixture || fixture->position().map != position_.map) return none;
    const auto covers = [fixture](int32_t x, int32_t y) { return fixture->Covers(x, y) != 0; };
    return paths.FindPathToDmi(position_.x, position_.y, covers, fixture->position().x, fixture->position().y, this,
                               false);
}

bool Character::WalkIntoReach(PathResult way, ScheduledKind kind) {
    if (way.code == kPartialPath && kind == ScheduledKind::kGoTo) {
        if (way.path)
            RetargetScheduledWalk(way.path->step(0).x, way.path->step(0).y);
        else
            RetargetScheduledWalk(position_.x, position_.y);
    }
    // Stuck short of the target's reach: no way there at all.
    if (way.code == kNoPath || (way.code == kPartialPath && !way.path && kind != ScheduledKind::kGoTo)) {
        CancelScheduledActions();
        return false;
    }
    if (!way.path) return true;
    StartWalking(std::move(way.path));
    return false;
}

// The head's way to its target, or, when it needs none, the head carried
// out.
void Character::ActOnHead() {
    const ScheduledAction head = schedule_->head();
    PathFinder* paths = PathsOf(MapOf(items_->game()));
    // Off the current map there is no way to find: the order acts from where
    // the character stands.
    if (paths && StandsOnCurrentMap() && !WalkIntoReach(FindWayForHead(head, *paths), head.kind)) return;
    if (head.kind == ScheduledKind::kAttack) {
        StrikeScheduled(head);
        return;
    }
    // Within reach: the record goes, then the action runs, whatever its hooks
    // do to the queue.
    schedule_->Pop();
    switch (head.kind) {
        case ScheduledKind::kGive:
            PerformGive(head.object.Get(), head.target.Get());
            break;
        case ScheduledKind::kCast: {
            ActionTarget aim;
            aim.x = head.x;
            aim.y = head.y;
            aim.character = head.target.Get();
            aim.object = head.object.Get();
            PerformCast(head.spell.Get(), aim);
            break;
        }
        case ScheduledKind::kTalk:
            PerformTalk(head.target.Get());
            break;
        case ScheduledKind::kUseFixture:
            PerformUseFixture(head.fixture.Get());
            break;
        case ScheduledKind::kAttack:
        case ScheduledKind::kGoTo:
        case ScheduledKind::kNothing:
            break;
    }
}

// An order to attack strikes each time it may and stays until its target is
// gone or elsewhere. Called off by the friendly check, without ammunition
// that a change of weapons cannot bring, or out of reach with no way to walk
// (off the current map), it goes: asked again at every think, the player
// would see the same question or message over and over.
void Character::StrikeScheduled(const ScheduledAction& order) {
    const WorldRef<Character> self(this);
    const AttackOutcome outcome = Attack(*this, order.target.Get(), false);
    if (!self.Get()) return;
    bool drop = outcome.called_off || outcome.result == kOutOfReach;
    if (outcome.result == kNoAmmunition) drop = AutoSwitchWeapon() != 1;
    if (!self.Get() || !drop || schedule_->empty()) return;
    // The hooks may have changed the queue: only the same order goes.
    const ScheduledAction& head = schedule_->head();
    if (head.kind == ScheduledKind::kAttack && head.target.Is(order.target.Get())) schedule_->Pop();
}
