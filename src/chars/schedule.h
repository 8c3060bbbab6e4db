// A character's scheduled actions: the queue of orders it carries out once
// within reach, and the walk under way towards the head's target. The queue
// keeps what each kind of order reads, through safe references; what an
// order means, when it is finished and how the walk goes are the
// character's to say.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "chars/charact.h"

class ItemManager;
class LoadStream;
class Path;
class SaveStream;

class ScheduledActions {
public:
    ScheduledActions();
    ~ScheduledActions();
    ScheduledActions(const ScheduledActions&) = delete;
    ScheduledActions& operator=(const ScheduledActions&) = delete;

    // Appends a record of `kind` with what that kind reads of the target; a
    // walk (kGoTo) gets a delay budget of 6 to 25 thinks.
    void Add(ScheduledKind kind, const ActionTarget& target);
    // Empties the queue and ends the walk under way.
    void Cancel();
    // Drops the head record (none: nothing).
    void Pop();
    // A walk at the head goes to (x, y) instead.
    void RetargetWalk(int32_t x, int32_t y);
    // Drops records from the head for as long as `finished` says so.
    void DropFinished(const std::function<bool(const ScheduledAction&)>& finished);

    bool empty() const { return records_.empty(); }
    ScheduledAction& head() { return records_.front(); }
    const std::deque<ScheduledAction>& records() const { return records_; }

    // The walk under way, or null.
    Path* walk() const { return walk_.get(); }
    void SetWalk(std::unique_ptr<Path> path);
    void EndWalk();

    // The saved form: per record a word 1, the kind, the delay budget, the
    // square, and the target character, object, spell and map fixture by
    // their positions in `items`' lists (-1 none), then a word 0. Loading
    // fails on a kind outside the known ones and a position naming nothing.
    void SaveRecords(SaveStream& stream, const ItemManager& items) const;
    void LoadRecords(LoadStream& stream, const ItemManager& items);
    // The walk: 0 for none, or 1 and its path. A loaded path with nothing
    // left to walk is no walk.
    void SaveWalk(SaveStream& stream) const;
    void LoadWalk(LoadStream& stream);

private:
    std::deque<ScheduledAction> records_;
    std::unique_ptr<Path> walk_;
};
