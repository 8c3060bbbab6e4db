/*
 * Keeps timed events: StopWatch records sit in a heap ordered by key, their due time, and FireDue
 * takes out each one that is due and passes its id, as text, to its owner. Cancelling only clears
 * a record's owner, so the record is dropped unseen when its time comes. Records added during
 * FireDue wait in a side list and join the heap when that pass ends.
 */
#include "swatch.h"

#include "support/slicer.h"

void StopWatch::Init(uint32_t identifier, uint32_t time, StopWatchOwner* character) {
    static_cast<QueueNode&>(*this) = QueueNode();
    key = time;
    id = identifier;
    owner = character;
}

// The id's four bytes are read from the high one down, stopping at the first zero byte: 0x41420000
// gives "AB", and an id of 0 gives an empty text.
std::string StopWatchIdText(uint32_t id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xFF);
        if (c == '\0') break;
        text.push_back(c);
    }
    return text;
}

StopWatches::StopWatches() : heap_(std::make_unique<Heap>(kStopWatchInitialCapacity)) {}

StopWatches::~StopWatches() {
    while (QueueNode* node = heap_->RemoveLast()) delete static_cast<StopWatch*>(node);
}

const StopWatch* StopWatches::At(uint32_t index) const {
    return index < heap_->Count() ? static_cast<const StopWatch*>(heap_->At(index)) : nullptr;
}

void StopWatches::Add(std::unique_ptr<StopWatch> watch) {
    if (firing_) {
        added_while_firing_.push_back(std::move(watch));
        return;
    }
    AddToHeap(std::move(watch));
}

void StopWatches::AddToHeap(std::unique_ptr<StopWatch> watch) {
    if (heap_->Count() == heap_->Capacity()) Grow();
    StopWatch* record = watch.release();
    heap_->Insert(record);
    heap_->MoveUp(record);
}

// The records move to a heap of twice the room, taken from the end of the
// old one; the new one is then put in order as a whole.
void StopWatches::Grow() {
    // Doubling a capacity above half of UINT32_MAX would overflow it.
    if (heap_->Capacity() > UINT32_MAX / 2) Fatal("%s (%d): Not enough memory", "src/swatch", __LINE__);
    auto grown = std::make_unique<Heap>(heap_->Capacity() * 2);
    while (QueueNode* node = heap_->RemoveLast()) grown->Insert(node);
    heap_ = std::move(grown);
    heap_->Heapify();
}

int32_t StopWatches::FireDue(uint32_t now) {
    int32_t fired = 0;
    firing_ = true;
    while (!heap_->Empty() && heap_->Top()->key <= now) {
        std::unique_ptr<StopWatch> watch(static_cast<StopWatch*>(heap_->ExtractMin()));
        // A cancelled record is deleted here without a call and is not counted in the result.
        if (!watch->owner) continue;
        if (watch->owner->IsActive()) watch->owner->CallOnEvent(StopWatchIdText(watch->id));
        watch->owner = nullptr;
        ++fired;
    }
    firing_ = false;
    // These join only now, so a record that a callback adds with a time already due fires in the
    // next pass, not this one; a callback that re-adds itself cannot keep the loop going.
    std::vector<std::unique_ptr<StopWatch>> added = std::move(added_while_firing_);
    added_while_firing_.clear();
    for (std::unique_ptr<StopWatch>& watch : added) AddToHeap(std::move(watch));
    return fired;
}

template <class Match>
void StopWatches::ClearOwners(Match match) {
    for (uint32_t i = 0; i < heap_->Count(); ++i) {
        auto* watch = static_cast<StopWatch*>(heap_->At(i));
        if (watch->owner && match(*watch)) watch->owner = nullptr;
    }
    // Records added during a FireDue pass are searched too, so a callback can cancel them before
    // they join the heap.
    for (const std::unique_ptr<StopWatch>& watch : added_while_firing_)
        if (watch->owner && match(*watch)) watch->owner = nullptr;
}

void StopWatches::CancelId(uint32_t id) {
    ClearOwners([id](const StopWatch& watch) { return watch.id == id; });
}

void StopWatches::Cancel(const StopWatchOwner* owner, uint32_t id) {
    ClearOwners([owner, id](const StopWatch& watch) { return watch.owner == owner && watch.id == id; });
}

void StopWatches::CancelCharacter(const StopWatchOwner* owner) {
    ClearOwners([owner](const StopWatch& watch) { return watch.owner == owner; });
}
