/*
 * Keeps, for each location, a list of watching characters and calls their scope hooks when a move
 * crosses that location's edge. WatcherRef pins each watcher's script table in the Lua registry
 * and looks up the bound object on every use, so a deleted character yields null instead of a
 * stale pointer. ScopeManager owns the scopes through shared pointers and hands each move to every
 * scope in turn. Scope decides whether the move entered or left its location and tells its
 * watchers. Backup and Restore carry scopes across map changes by location id, while Save and Load
 * write watchers as positions in the game's character list.
 */
#include "map/scope.h"

#include <lua5.4/lua.hpp>

#include <algorithm>
#include <string>

#include "game/game.h"
#include "game/itemmngr.h"
#include "script/luastate.h"
#include "support/slicer.h"
#include "world/objectargs.h"
#include "world/scripted.h"

namespace {

// The id's four characters, first character from the top byte.
std::string IdText(uint32_t id) {
    return std::string{static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                       static_cast<char>(id)};
}

// Does nothing when the table no longer binds an object or when the object lacks the hook's
// trigger bit.
void Tell(const WatcherRef& watcher, uint32_t trigger, const char* hook, const std::string& id,
          const ScriptedObject* mover) {
    ScriptedObject* object = watcher.Get();
    if (object && object->HasTrigger(trigger)) object->CallHook(hook, id, mover);
}

}  // namespace

// luaL_ref pops the pushed table and returns a fresh registry key for it; the guard keeps the Lua
// stack as it was.
WatcherRef::WatcherRef(const ScriptedObject* object) : state_(object->script_state()), reference_(LUA_NOREF) {
    ScriptStackGuard guard(state_);
    object->PushTable(state_);
    reference_ = luaL_ref(state_, LUA_REGISTRYINDEX);
}

WatcherRef::~WatcherRef() { Release(); }

// A copy takes its own registry key to the same table, so each ref releases only its own key and
// either one can outlive the other. An empty source gives an empty copy.
WatcherRef::WatcherRef(const WatcherRef& other) : state_(other.state_), reference_(LUA_NOREF) {
    if (other.reference_ == LUA_NOREF) return;
    ScriptStackGuard guard(state_);
    lua_rawgeti(state_, LUA_REGISTRYINDEX, other.reference_);
    reference_ = luaL_ref(state_, LUA_REGISTRYINDEX);
}

// Copies into a temporary and then moves that in, so the old key is released only after the new
// one exists.
WatcherRef& WatcherRef::operator=(const WatcherRef& other) {
    if (this != &other) *this = WatcherRef(other);
    return *this;
}

// The moved-from ref is left empty, so its destructor releases nothing.
WatcherRef::WatcherRef(WatcherRef&& other) noexcept : state_(other.state_), reference_(other.reference_) {
    other.reference_ = LUA_NOREF;
}

WatcherRef& WatcherRef::operator=(WatcherRef&& other) noexcept {
    if (this != &other) {
        Release();
        state_ = other.state_;
        reference_ = other.reference_;
        other.reference_ = LUA_NOREF;
    }
    return *this;
}

// Leaves the ref empty, so a second call, or the destructor after a move, does nothing.
void WatcherRef::Release() {
    if (reference_ != LUA_NOREF) luaL_unref(state_, LUA_REGISTRYINDEX, reference_);
    reference_ = LUA_NOREF;
}

// Pushes the referenced table and asks which object it is bound to; once deletion has unbound the
// table this gives null. The guard pops the table again before returning.
ScriptedObject* WatcherRef::Get() const {
    if (reference_ == LUA_NOREF) return nullptr;
    ScriptStackGuard guard(state_);
    lua_rawgeti(state_, LUA_REGISTRYINDEX, reference_);
    return BoundScripted(state_, -1);
}

// Refs into another Lua state never match. Identity is raw equality of the two tables, with no
// metamethods, so a character whose table was replaced no longer matches its old ref.
bool WatcherRef::Is(const ScriptedObject* object) const {
    if (reference_ == LUA_NOREF || object->script_state() != state_) return false;
    ScriptStackGuard guard(state_);
    lua_rawgeti(state_, LUA_REGISTRYINDEX, reference_);
    object->PushTable(state_);
    return lua_rawequal(state_, -1, -2) != 0;
}

Scope::Scope(const LocationTable* locations, const Game* game, const Location* location)
    : locations_(locations), game_(game), location_(location) {}

void Scope::AddWatcher(const ScriptedObject* watcher) { watchers_.emplace_back(watcher); }

bool Scope::RemoveWatcher(const ScriptedObject* watcher) {
    const auto found =
        std::find_if(watchers_.begin(), watchers_.end(), [watcher](const WatcherRef& ref) { return ref.Is(watcher); });
    if (found == watchers_.end()) return false;
    watchers_.erase(found);
    return true;
}

// Skips watchers whose objects are gone but keeps their refs, so watchers_ itself does not shrink
// here.
std::vector<ScriptedObject*> Scope::LiveWatchers() const {
    std::vector<ScriptedObject*> live;
    for (const WatcherRef& watcher : watchers_)
        if (ScriptedObject* object = watcher.Get()) live.push_back(object);
    return live;
}

void Scope::OnMove(const ScriptedObject* mover, int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y) const {
    // A square with a negative coordinate counts as outside, so arriving from off the map or
    // leaving it can trigger the hooks; the checks stop before Contains sees such a square.
    const bool was_inside = old_x >= 0 && old_y >= 0 && location_->Contains(old_x, old_y);
    const bool is_inside = new_x >= 0 && new_y >= 0 && location_->Contains(new_x, new_y);
    // Moves that stay inside the location, or stay outside it, tell no one.
    if (was_inside == is_inside) return;
    // The hooks may change this scope's watchers: tell those of this moment.
    const std::vector<WatcherRef> told = watchers_;
    const std::string id = IdText(location_->id());
    // Each watcher goes through its own ref, so one deleted by an earlier hook is passed over by
    // Tell.
    for (const WatcherRef& watcher : told) {
        if (was_inside)
            Tell(watcher, kOnLeaveScopeTrigger, "onleavescope", id, mover);
        else
            Tell(watcher, kOnEnterScopeTrigger, "onenterscope", id, mover);
    }
}

void Scope::Save(SaveStream& stream) {
    if (!game_ || !game_->Items()) Fatal("%s (%d): Unexpected error", "src/scope", __LINE__);
    const ItemManager& items = *game_->Items();
    std::vector<int32_t> positions;
    // Only live watchers that have a non-negative character position are saved. The count written
    // after the id is the count of these, so Load reads exactly that many.
    for (ScriptedObject* watcher : LiveWatchers()) {
        const int32_t position = items.IndexOfCharacter(dynamic_cast<const Character*>(watcher));
        if (position >= 0) positions.push_back(position);
    }
    Persistent::Save(stream);
    stream.Save32(location_->id());
    stream.Save32(static_cast<uint32_t>(positions.size()));
    for (int32_t position : positions) stream.Save32Signed(position);
}

void Scope::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const uint32_t id = stream.Load32();
    // The id is looked up only if it was read; otherwise location_ stays null and the stream is
    // failed.
    location_ = stream.ok() ? locations_->Find(id) : nullptr;
    if (!location_ || !game_ || !game_->Items()) return stream.Fail();
    const ItemManager& items = *game_->Items();
    const uint32_t count = stream.Load32();
    // Old watchers are dropped only once the location and the game are known. A failure partway
    // through keeps the watchers read up to that point.
    watchers_.clear();
    // Every watcher is an existing character, so a count beyond them is damage.
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        const auto* watcher = dynamic_cast<const ScriptedObject*>(items.Characters().At(stream.Load32Signed()));
        if (!watcher) return stream.Fail();
        AddWatcher(watcher);
    }
}

ScopeManager::ScopeManager(const LocationTable* locations, const Game* game)
    : locations_(locations), game_(game), generation_(std::make_shared<uint32_t>(0)) {}

// Bumping the shared counter lets an OnMove walk that is still running on its own copy see the
// change and stop before it reaches another scope.
ScopeManager::~ScopeManager() { ++*generation_; }

void ScopeManager::AddListener(const Location* location, const ScriptedObject* watcher) {
    const int32_t index = IndexOf(location);
    if (index >= 0) {
        scopes_[static_cast<size_t>(index)]->AddWatcher(watcher);
        return;
    }
    // A new location gets its scope at the end, so scopes stay in the order their first listeners
    // arrived.
    scopes_.push_back(std::make_shared<Scope>(locations_, game_, location));
    scopes_.back()->AddWatcher(watcher);
}

void ScopeManager::RemoveListener(const Location* location, const ScriptedObject* watcher) {
    const int32_t index = IndexOf(location);
    // No scope is created or removed here; a scope whose watchers have all been removed stays in
    // the list.
    if (index >= 0) scopes_[static_cast<size_t>(index)]->RemoveWatcher(watcher);
}

void ScopeManager::OnMove(const ScriptedObject* mover, int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y) {
    // The copies of the scope list and of the counter keep both alive for the whole walk, even if
    // a hook clears the scopes or deletes the manager. The counter is checked before each scope,
    // not between the watchers of one scope.
    const std::vector<std::shared_ptr<Scope>> scopes = scopes_;
    const std::shared_ptr<uint32_t> generation = generation_;
    const uint32_t started = *generation;
    for (const std::shared_ptr<Scope>& scope : scopes) {
        if (*generation != started) return;
        scope->OnMove(mover, old_x, old_y, new_x, new_y);
    }
}

int32_t ScopeManager::IndexOf(const Location* location) const {
    for (size_t i = 0; i < scopes_.size(); ++i)
        if (scopes_[i]->location() == location) return static_cast<int32_t>(i);
    return -1;
}

void ScopeManager::Clear() {
    // The counter is bumped before the scopes are dropped, so a walk in progress stops at its next
    // scope.
    ++*generation_;
    scopes_.clear();
}

std::unique_ptr<ScopeBackup> ScopeManager::Backup() const {
    auto backup = std::make_unique<ScopeBackup>();
    for (const std::shared_ptr<Scope>& scope : scopes_)
        backup->scopes.push_back(ScopeBackup::Entry{scope->location()->id(), scope->watchers()});
    return backup;
}

void ScopeManager::Restore(const ScopeBackup& backup) {
    Clear();
    for (const ScopeBackup::Entry& entry : backup.scopes) {
        const Location* location = locations_->Find(entry.location_id);
        // Entries whose location id the table no longer knows are dropped.
        if (!location) continue;
        auto scope = std::make_shared<Scope>(locations_, game_, location);
        for (const WatcherRef& watcher : entry.watchers)
            if (const ScriptedObject* object = watcher.Get()) scope->AddWatcher(object);
        scopes_.push_back(std::move(scope));
    }
}

void ScopeManager::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32(static_cast<uint32_t>(scopes_.size()));
    for (const std::shared_ptr<Scope>& scope : scopes_) scope->Save(stream);
}

void ScopeManager::Load(LoadStream& stream) {
    Persistent::Load(stream);
    // The existing scopes are cleared before any scope data is read.
    Clear();
    const uint32_t count = stream.Load32();
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        auto scope = std::make_shared<Scope>(locations_, game_);
        scope->Load(stream);
        // A scope that failed to load is discarded; the scopes before it are kept.
        if (!stream.ok()) return;
        scopes_.push_back(std::move(scope));
    }
}
