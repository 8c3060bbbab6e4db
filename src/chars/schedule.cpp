/*
 * Keeps a character's queue of scheduled orders and the path it is walking, and writes both to a
 * save and reads them back. Add fills only the fields a record's kind reads, so the other
 * references of that record stay empty. Pop, DropFinished and RetargetWalk work on the head alone,
 * while Cancel clears both the queue and the walk. Saving names each referenced thing by its
 * position in the item manager's lists, and loading turns each position back into a reference
 * through the matching list's At.
 */
#include "chars/schedule.h"

#include <utility>

#include "chars/char.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "map/path.h"
#include "support/persistent.h"
#include "support/random.h"

namespace {

// A walk's delay budget: 6 to 25 thinks on which it acts.
constexpr int32_t kWalkBudgetBase = 6;
// Draw() % 20 gives 0 to 19, so with the base of 6 the budget runs from 6 to 25.
constexpr int32_t kWalkBudgetSpread = 20;

// A saved reference: -1 for none, else a member the list holds.
template <class T, class List>
bool LoadReference(LoadStream& stream, const List& list, WorldRef<T>* ref) {
    // -1 leaves the reference as it is and still counts as success. Any other index must be one
    // for which At gives a member; otherwise the caller fails the whole load.
    const int32_t index = stream.Load32Signed();
    if (index == -1) return true;
    T* member = list.At(index);
    if (!member) return false;
    *ref = WorldRef<T>(member);
    return true;
}

}  // namespace

ScheduledActions::ScheduledActions() = default;
ScheduledActions::~ScheduledActions() = default;

void ScheduledActions::Add(ScheduledKind kind, const ActionTarget& target) {
    ScheduledAction action;
    action.kind = kind;
    switch (kind) {
        case ScheduledKind::kGoTo:
            action.x = target.x;
            action.y = target.y;
            // For example, a draw of 47 gives 47 % 20 = 7, so the budget is 6 + 7 = 13.
            action.delay_budget = kWalkBudgetBase + RandomSource::Draw() % kWalkBudgetSpread;
            break;
        case ScheduledKind::kAttack:
        case ScheduledKind::kTalk:
            action.target = WorldRef<Character>(target.character);
            break;
        case ScheduledKind::kGive:
            action.object = WorldRef<Object>(target.object);
            action.target = WorldRef<Character>(target.character);
            break;
        case ScheduledKind::kCast:
            // What the spell aims at is for the spell to say: every target
            // given is kept.
            action.spell = WorldRef<Spell>(target.spell);
            action.x = target.x;
            action.y = target.y;
            action.target = WorldRef<Character>(target.character);
            action.object = WorldRef<Object>(target.object);
            break;
        case ScheduledKind::kUseFixture:
            action.fixture = WorldRef<Dmi>(target.fixture);
            break;
        // A kNothing record fills no field, but it still takes a place in the queue.
        case ScheduledKind::kNothing:
            break;
    }
    records_.push_back(std::move(action));
}

void ScheduledActions::Cancel() {
    records_.clear();
    walk_.reset();
}

void ScheduledActions::Pop() {
    // On an empty queue Pop does nothing, so callers need not check first.
    if (!records_.empty()) records_.pop_front();
}

void ScheduledActions::RetargetWalk(int32_t x, int32_t y) {
    // Only the head's square changes. Its delay budget and walk_ are left as they are.
    if (records_.empty() || records_.front().kind != ScheduledKind::kGoTo) return;
    records_.front().x = x;
    records_.front().y = y;
}

void ScheduledActions::DropFinished(const std::function<bool(const ScheduledAction&)>& finished) {
    while (!records_.empty() && finished(records_.front())) records_.pop_front();
}

void ScheduledActions::SetWalk(std::unique_ptr<Path> path) { walk_ = std::move(path); }

void ScheduledActions::EndWalk() { walk_.reset(); }

void ScheduledActions::SaveRecords(SaveStream& stream, const ItemManager& items) const {
    for (const ScheduledAction& action : records_) {
        // A 1 goes before each record and a 0 ends the queue, so the reader needs no count up
        // front.
        stream.Save32(1);
        stream.Save32Signed(static_cast<int32_t>(action.kind));
        stream.Save32Signed(action.delay_budget);
        stream.Save32Signed(action.x);
        stream.Save32Signed(action.y);
        stream.Save32Signed(items.IndexOfCharacter(action.target.Get()));
        stream.Save32Signed(items.IndexOfObject(action.object.Get()));
        stream.Save32Signed(items.IndexOfSpell(action.spell.Get()));
        stream.Save32Signed(items.IndexOfDmi(action.fixture.Get()));
    }
    stream.Save32(0);
}

void ScheduledActions::LoadRecords(LoadStream& stream, const ItemManager& items) {
    records_.clear();
    // Read one by one, so that a forged queue ends where the stream does.
    while (stream.ok()) {
        const uint32_t more = stream.Load32();
        if (more == 0) return;
        // A word other than 0 or 1 makes the stream fail; a 0 ends reading with the records read
        // so far.
        if (more != 1) return stream.Fail();
        ScheduledAction action;
        const int32_t kind = stream.Load32Signed();
        // Only kinds numbered from kGoTo to kUseFixture in the enum are accepted.
        if (kind < static_cast<int32_t>(ScheduledKind::kGoTo) || kind > static_cast<int32_t>(ScheduledKind::kUseFixture))
            return stream.Fail();
        action.kind = static_cast<ScheduledKind>(kind);
        action.delay_budget = stream.Load32Signed();
        action.x = stream.Load32Signed();
        action.y = stream.Load32Signed();
        // The || stops at the first reference that fails, so the rest of that record is not read.
        if (!LoadReference(stream, items.Characters(), &action.target) ||
            !LoadReference(stream, items.Objects(), &action.object) ||
            !LoadReference(stream, items.Spells(), &action.spell) ||
            !LoadReference(stream, items.Dmis(), &action.fixture))
            return stream.Fail();
        records_.push_back(std::move(action));
    }
}

void ScheduledActions::SaveWalk(SaveStream& stream) const {
    stream.Save32(walk_ ? 1 : 0);
    if (walk_) walk_->Save(stream);
}

void ScheduledActions::LoadWalk(LoadStream& stream) {
    walk_.reset();
    const uint32_t has_path = stream.Load32();
    if (has_path == 0) return;
    if (has_path != 1) return stream.Fail();
    auto path = std::make_unique<Path>();
    path->Load(stream);
    // The path is kept only if the stream is still good and its current step is not negative;
    // otherwise walk_ stays empty.
    if (stream.ok() && path->current() >= 0) walk_ = std::move(path);
}
