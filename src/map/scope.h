// Scopes: characters that watch an area of the current map and are told,
// through their "onenterscope" and "onleavescope" hooks, whenever any
// character moves into or out of it.
//
// Watchers are held as references to their script tables, never as bare
// pointers: deleting a character unbinds its table, so a watcher deleted
// while it watched, or while its map's scopes were backed up, is passed over
// and dropped instead of being called through a freed pointer. (A character
// whose table is replaced counts as gone in the same way.)
//
// Watchers and movers are the characters of the world; the scopes need
// nothing of them beyond their scripts, so they take any scripted object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "map/location.h"
#include "support/persistent.h"

class Game;
class ScriptedObject;
struct lua_State;

// The characters' hook bits for the two scope hooks; both get "sl": the
// location's id as its four characters, and the mover.
constexpr uint32_t kOnEnterScopeTrigger = 16384;
constexpr uint32_t kOnLeaveScopeTrigger = 32768;

// A scripted object held through its script table.
class WatcherRef {
public:
    explicit WatcherRef(const ScriptedObject* object);
    ~WatcherRef();
    WatcherRef(const WatcherRef& other);
    WatcherRef& operator=(const WatcherRef& other);
    WatcherRef(WatcherRef&& other) noexcept;
    WatcherRef& operator=(WatcherRef&& other) noexcept;

    // The object; null once it has been deleted.
    ScriptedObject* Get() const;
    // Whether this refers to that object's table.
    bool Is(const ScriptedObject* object) const;

private:
    void Release();

    lua_State* state_ = nullptr;
    int reference_;
};

class Scope : public Persistent {
public:
    // `locations` is the table a loaded scope finds its location in; the
    // watchers are characters of `game`, saved as their positions in its
    // all-characters list.
    Scope(const LocationTable* locations, const Game* game, const Location* location = nullptr);

    void AddWatcher(const ScriptedObject* watcher);
    // Removes the first entry of that watcher (one of two when it was added
    // twice); false when it is not watching.
    bool RemoveWatcher(const ScriptedObject* watcher);
    // The watchers that still exist, in order.
    std::vector<ScriptedObject*> LiveWatchers() const;

    // `mover` has moved from (old_x, old_y) to (new_x, new_y); a square with
    // a negative coordinate is off the map.
    void OnMove(const ScriptedObject* mover, int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y) const;

    // The tag, the location id, then the live watchers: their count and
    // each one's position in the game's all-characters list. Saving a scope
    // made without a game is fatal.
    void Save(SaveStream& stream) override;
    // Fails the stream when the id names no location of the table or a
    // position no character (of no game, when made without one).
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("SCOP"); }

    const Location* location() const { return location_; }
    const std::vector<WatcherRef>& watchers() const { return watchers_; }

private:
    const LocationTable* locations_;
    const Game* game_;
    const Location* location_;
    std::vector<WatcherRef> watchers_;
};

// The scopes of a map while the party is away: per scope the location id
// and the watchers.
struct ScopeBackup {
    struct Entry {
        uint32_t location_id;
        std::vector<WatcherRef> watchers;
    };
    std::vector<Entry> scopes;
};

// The scopes of the current map, over its location table.
class ScopeManager : public Persistent {
public:
    // The scopes' watchers are characters of `game` (Scope); a manager made
    // without one saves only while it has no scopes.
    explicit ScopeManager(const LocationTable* locations, const Game* game = nullptr);
    ~ScopeManager() override;
    ScopeManager(const ScopeManager&) = delete;
    ScopeManager& operator=(const ScopeManager&) = delete;

    // Finds the location's scope, or appends one, and appends the watcher
    // (a watcher may be added twice).
    void AddListener(const Location* location, const ScriptedObject* watcher);
    void RemoveListener(const Location* location, const ScriptedObject* watcher);
    // Tells every scope, in order, of a move. A hook may add and remove
    // watchers and scopes meanwhile: the scopes and watchers told are those
    // there were when the move began, less the deleted ones, and the walk
    // stops when the scopes are cleared or the manager deleted.
    void OnMove(const ScriptedObject* mover, int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y);
    int32_t IndexOf(const Location* location) const;
    void Clear();

    std::unique_ptr<ScopeBackup> Backup() const;
    // Clear, then one scope per entry whose location id the table knows,
    // with the entry's watchers that still exist.
    void Restore(const ScopeBackup& backup);

    // The tag, the scope count and each scope.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("SCPM"); }

    int32_t Count() const { return static_cast<int32_t>(scopes_.size()); }
    const Scope& At(int32_t index) const { return *scopes_[static_cast<size_t>(index)]; }

private:
    const LocationTable* locations_;
    const Game* game_;
    std::vector<std::shared_ptr<Scope>> scopes_;
    // Bumped by Clear and the destructor: a walk that began under another
    // generation stops.
    std::shared_ptr<uint32_t> generation_;
};
