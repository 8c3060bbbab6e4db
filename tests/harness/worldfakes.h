// Stand-in world objects for game-core tests and fuzz targets: a scripted
// object that can stand in any list of an item manager, the makers that make
// it for loading, and script chunks given as text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "itemmngr.h"
#include "lua/luachunks.h"
#include "scripted.h"
#include "swatch.h"

namespace world_fakes {

// The owning lists, in save order.
enum class FakeList : int32_t {
    kCharacters,
    kObjects,
    kSpells,
    kPotions,
    kMissiles,
    kGroundEffects,
    kEffects,
    kDmis,
};
inline constexpr FakeList kOwningLists[] = {
    FakeList::kCharacters, FakeList::kObjects,       FakeList::kSpells,  FakeList::kPotions,
    FakeList::kMissiles,   FakeList::kGroundEffects, FakeList::kEffects, FakeList::kDmis,
};

// The fakes ticked and deleted, in order, each as "<list>:<value>".
inline std::vector<std::string>& TickLog() {
    static std::vector<std::string> log;
    return log;
}
inline std::vector<std::string>& DeletionLog() {
    static std::vector<std::string> log;
    return log;
}
// The stop-watch events the fakes heard, in order, each as "<label>:<identifier>".
inline std::vector<std::string>& EventLog() {
    static std::vector<std::string> log;
    return log;
}

// As a character, it may own stop watches: its watches go with it.
class FakeWorldObject : public ScriptedObject, public StopWatchOwner {
public:
    FakeWorldObject(lua_State* L, FakeList list, uint32_t flags = 0) : ScriptedObject(L), list_(list), flags_(flags) {}
    ~FakeWorldObject() override {
        DeletionLog().push_back(Label());
        if (CurrentGame() && CurrentGame()->Watches()) CurrentGame()->Watches()->CancelCharacter(this);
    }

    bool IsActive() const override { return active; }
    void CallOnEvent(const std::string& identifier) override { EventLog().push_back(Label() + ":" + identifier); }

    void CacheLuaTriggers() override {
        CacheLuaTrigger("think", 1);
        CacheLuaTrigger("onuse", 2);
    }
    uint32_t GetTag() const override { return MakeTag("FAKE"); }
    uint32_t CharacterFlags() const override { return flags_; }

    // The scripted object's part, the value, the flags, and the partner as a
    // position in the current game's all-characters list.
    void Save(SaveStream& stream) override {
        ScriptedObject::Save(stream);
        stream.Save32Signed(value);
        stream.Save32(flags_);
        stream.Save32Signed(CurrentGame()->Items()->IndexOfCharacter(partner));
    }
    void Load(LoadStream& stream) override {
        ScriptedObject::Load(stream);
        value = stream.Load32Signed();
        flags_ = stream.Load32();
        partner = CurrentGame()->Items()->Characters().At(stream.Load32Signed());
    }

    // One tick: logs, runs on_tick and (when asked) the "think" hook, deletes
    // the victim if any (itself included), answers 0 at the finishing tick.
    int32_t Tick() override {
        TickLog().push_back(Label());
        ++ticks;
        if (on_tick) on_tick();
        if (think_on_tick) CallHook("think");
        if (victim) {
            WorldObject* const doomed = victim;
            victim = nullptr;
            CurrentGame()->Items()->Delete(doomed);
        }
        return ticks == finish_at_tick ? 0 : 1;
    }

    std::string Label() const { return std::to_string(static_cast<int>(list_)) + ":" + std::to_string(value); }
    FakeList list() const { return list_; }

    int32_t value = 0;
    int32_t ticks = 0;
    int32_t finish_at_tick = -1;
    WorldObject* partner = nullptr;
    WorldObject* victim = nullptr;
    bool active = true;
    std::function<void()> on_tick;
    bool think_on_tick = false;

private:
    FakeList list_;
    uint32_t flags_;
};

// Gives `object` to its list through the manager's add for that list; a
// character with the party flag joins the party too.
inline void AddToItems(ItemManager& items, FakeWorldObject* object) {
    switch (object->list()) {
        case FakeList::kCharacters:
            if (object->CharacterFlags() & kWorldPlayerFlag)
                items.AddPC(object);
            else
                items.AddNPC(object);
            if (object->CharacterFlags() & kWorldPartyFlag) items.AddToParty(object);
            break;
        case FakeList::kObjects:
            items.AddObject(object);
            break;
        case FakeList::kSpells:
            items.AddSpell(object);
            break;
        case FakeList::kPotions:
            items.AddPotion(object);
            break;
        case FakeList::kMissiles:
            items.AddMissile(object);
            break;
        case FakeList::kGroundEffects:
            items.AddGroundFx(object);
            break;
        case FakeList::kEffects:
            items.AddEffect(object);
            break;
        case FakeList::kDmis:
            items.AddDmi(object);
            break;
    }
}

// The manager's list that holds the fakes of `list`.
inline const OwningList<WorldObject>& ListOf(const ItemManager& items, FakeList list) {
    switch (list) {
        case FakeList::kCharacters:
            return items.Characters();
        case FakeList::kObjects:
            return items.Objects();
        case FakeList::kSpells:
            return items.Spells();
        case FakeList::kPotions:
            return items.Potions();
        case FakeList::kMissiles:
            return items.Missiles();
        case FakeList::kGroundEffects:
            return items.GroundEffects();
        case FakeList::kEffects:
            return items.Effects();
        case FakeList::kDmis:
            break;
    }
    return items.Dmis();
}

template <FakeList kList>
std::unique_ptr<WorldObject> MakeFakeForLoad(lua_State* L) {
    return std::make_unique<FakeWorldObject>(L, kList);
}

inline void InstallFakeMakers() {
    SetWorldMakers(WorldMakers{
        MakeFakeForLoad<FakeList::kCharacters>,
        MakeFakeForLoad<FakeList::kObjects>,
        MakeFakeForLoad<FakeList::kSpells>,
        MakeFakeForLoad<FakeList::kPotions>,
        MakeFakeForLoad<FakeList::kMissiles>,
        MakeFakeForLoad<FakeList::kGroundEffects>,
        MakeFakeForLoad<FakeList::kEffects>,
        MakeFakeForLoad<FakeList::kDmis>,
    });
}

inline void RemoveFakeMakers() { SetWorldMakers(WorldMakers{}); }

// Chunks given as text; the shared chunks default to empty ones.
inline std::map<int32_t, std::string>& Chunks() {
    static std::map<int32_t, std::string> chunks;
    return chunks;
}

inline void InstallTextChunks() {
    Chunks() = {{7, ""}, {3, ""}, {4, ""}, {15, ""}, {16, ""}};
    SetScriptChunkSource([](int32_t n, std::string* text) {
        const auto found = Chunks().find(n);
        if (found == Chunks().end()) return false;
        *text = found->second;
        return true;
    });
}

// A new game, built while it is the current one; it is not current after.
inline std::unique_ptr<Game> StartGame() {
    auto game = std::make_unique<Game>();
    CurrentGameScope current(game.get());
    game->Init();
    return game;
}

}  // namespace world_fakes
