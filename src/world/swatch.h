// Stop watches: the scripts' timers. A watch tells its owner, at a game time
// counted in rounds, an event named by a four-character identifier. The
// game keeps the watches in a min-heap by due time and fires what is due once
// a tick. Cancelling only takes a watch's owner away; the watch stays in the
// heap until its time comes and is then dropped without effect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/heap.h"
#include "support/persistent.h"

class Game;
class ItemManager;

// What a stop watch calls back: characters.
class StopWatchOwner {
public:
    // Set by the owner's "onactivate"; the watches of an owner that is not
    // active are used up without effect.
    virtual bool IsActive() const = 0;
    // The owner's "onevent" hook with the identifier's characters.
    virtual void CallOnEvent(const std::string& identifier) = 0;

protected:
    ~StopWatchOwner() = default;
};

constexpr uint32_t kStopWatchInitialCapacity = 128;

struct StopWatch : QueueNode {
    // Fills a new record: the identifier (four characters, the first in the
    // top byte), the due time and the owner. The heap data start cleared.
    void Init(uint32_t identifier, uint32_t time, StopWatchOwner* character);
    uint32_t time() const { return key; }

    uint32_t id = 0;
    StopWatchOwner* owner = nullptr;  // null once fired or cancelled
};

// The characters of an identifier, up to its first NUL byte.
std::string StopWatchIdText(uint32_t id);

class StopWatches : public Persistent {
public:
    // The owners are characters of `game`, which saving and loading name by
    // their positions in its character list; watches made without a game
    // cannot be saved or loaded.
    explicit StopWatches(const Game* game = nullptr);
    ~StopWatches() override;
    StopWatches(const StopWatches&) = delete;
    StopWatches& operator=(const StopWatches&) = delete;

    // A full heap is first rebuilt with twice the room. A watch added while
    // watches fire waits for the next FireDue, so a watch that re-arms itself
    // for the same round cannot keep the tick from ending.
    void Add(std::unique_ptr<StopWatch> watch);
    // Fires every watch due at `now` in heap order: an owner that is active
    // gets "onevent". Answers how many of the watches taken off had an owner.
    int32_t FireDue(uint32_t now);
    // The watches with that identifier lose their owner.
    void CancelId(uint32_t id);
    // The watches of that owner with that identifier lose their owner.
    void Cancel(const StopWatchOwner* owner, uint32_t id);
    // Every watch of that owner loses it (the owner is being deleted).
    void CancelCharacter(const StopWatchOwner* owner);

    // The watches not yet fired, so that a saved game goes on counting down:
    // the tag, the count, then each watch in heap order: due time,
    // identifier, and the owner's position in the game's all-characters
    // list (-1 once cancelled).
    void Save(SaveStream& stream) override;
    // Replaces every watch by the saved ones, in the saved heap order. A
    // position that names no character that can own a watch fails the load.
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("SWAT"); }

    uint32_t Count() const { return heap_->Count() + static_cast<uint32_t>(added_while_firing_.size()); }
    uint32_t Capacity() const { return heap_->Capacity(); }
    // The record at a heap position, for tests and saving.
    const StopWatch* At(uint32_t index) const;

private:
    void Grow();
    const ItemManager& Characters() const;
    void DeleteAll();
    void AddToHeap(std::unique_ptr<StopWatch> watch);
    template <class Match>
    void ClearOwners(Match match);

    const Game* game_;
    std::unique_ptr<Heap> heap_;
    bool firing_ = false;
    std::vector<std::unique_ptr<StopWatch>> added_while_firing_;
};
