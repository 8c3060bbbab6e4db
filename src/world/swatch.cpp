#include "world/swatch.h"

#include "game/game.h"
#include "game/itemmngr.h"
#include "support/slicer.h"

namespace {

// Room for `count` watches: the initial capacity, doubled as often as needed.
uint32_t CapacityFor(size_t count) {
    uint32_t capacity = kStopWatchInitialCapacity;
    while (capacity < count) capacity *= 2;
    return capacity;
}

}  // namespace

void StopWatch::Init(uint32_t identifier, uint32_t time, StopWatchOwner* character) {
    static_cast<QueueNode&>(*this) = QueueNode();
    key = time;
    id = identifier;
    owner = character;
}

std::string StopWatchIdText(uint32_t id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xFF);
        if (c == '\0') break;
        text.push_back(c);
    }
    return text;
}

StopWatches::StopWatches(const Game* game) : game_(game), heap_(std::make_unique<Heap>(kStopWatchInitialCapacity)) {}

StopWatches::~StopWatches() { DeleteAll(); }

void StopWatches::DeleteAll() {
    while (QueueNode* node = heap_->RemoveLast()) delete static_cast<StopWatch*>(node);
    added_while_firing_.clear();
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
        if (!watch->owner) continue;
        if (watch->owner->IsActive()) watch->owner->CallOnEvent(StopWatchIdText(watch->id));
        watch->owner = nullptr;
        ++fired;
    }
    firing_ = false;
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

const ItemManager& StopWatches::Characters() const {
    if (!game_ || !game_->Items()) Fatal("%s (%d): Unexpected error", "src/swatch", __LINE__);
    return *game_->Items();
}

void StopWatches::Save(SaveStream& stream) {
    Persistent::Save(stream);
    const ItemManager& items = Characters();
    stream.Save32(heap_->Count());
    for (uint32_t i = 0; i < heap_->Count(); ++i) {
        const StopWatch& watch = *At(i);
        stream.Save32(watch.time());
        stream.Save32(watch.id);
        stream.Save32Signed(watch.owner ? items.IndexOfCharacter(dynamic_cast<const CharacterItem*>(watch.owner)) : -1);
    }
}

void StopWatches::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const ItemManager& items = Characters();
    const uint32_t count = stream.Load32();
    // A record is made only once the stream has yielded it, so a forged count
    // costs no more than the bytes really there; the watches in force are
    // replaced only by a whole list.
    std::vector<std::unique_ptr<StopWatch>> loaded;
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        const uint32_t time = stream.Load32();
        const uint32_t id = stream.Load32();
        const int32_t owner_index = stream.Load32Signed();
        // Characters are the owners; a position that names none is damage.
        auto* owner = dynamic_cast<StopWatchOwner*>(items.Characters().At(owner_index));
        if (owner_index != -1 && !owner) stream.Fail();
        if (!stream.ok()) return;
        loaded.push_back(std::make_unique<StopWatch>());
        loaded.back()->Init(id, time, owner);
    }
    if (!stream.ok()) return;
    DeleteAll();
    heap_ = std::make_unique<Heap>(CapacityFor(loaded.size()));
    for (std::unique_ptr<StopWatch>& watch : loaded) heap_->Insert(watch.release());
    // A saved heap is in order already; a forged one is put in order.
    heap_->Heapify();
}
