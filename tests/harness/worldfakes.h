// Stand-in world objects for game-core tests and fuzz targets: stand-ins
// for every list of an item manager (blank characters and objects for the
// characters' and objects' lists, scripted objects for the others), the
// makers that make them for loading, and script chunks given as text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/itemmngr.h"
#include "script/luachunks.h"
#include "support/host.h"
#include "world/scripted.h"
#include "world/swatch.h"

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

// What a stand-in does and remembers, in whichever list it stands.
class FakeState {
public:
    FakeState(FakeList list, uint32_t flags) : list_(list), flags_(flags) {}
    virtual ~FakeState() = default;
    FakeState(const FakeState&) = delete;
    FakeState& operator=(const FakeState&) = delete;

    virtual WorldObject* AsWorldObject() = 0;

    std::string Label() const { return std::to_string(static_cast<int>(list_)) + ":" + std::to_string(value); }
    FakeList list() const { return list_; }
    uint32_t flags() const { return flags_; }

    int32_t value = 0;
    int32_t ticks = 0;
    int32_t finish_at_tick = -1;
    WorldObject* partner = nullptr;
    WorldObject* victim = nullptr;
    std::function<void()> on_tick;
    bool think_on_tick = false;
    bool active = true;  // as a stop watches' owner

protected:
    FakeList list_;
    uint32_t flags_;
};

// A stand-in of a world object class: a scripted object, a character or an
// object whose tick, save and load are the fake's.
template <class Base>
class Fake : public Base, public FakeState {
public:
    template <class... BaseArgs>
    Fake(FakeList list, uint32_t flags, BaseArgs&&... base_args)
        : Base(std::forward<BaseArgs>(base_args)...), FakeState(list, flags) {}
    ~Fake() override { DeletionLog().push_back(Label()); }

    WorldObject* AsWorldObject() override { return this; }

    void CacheLuaTriggers() override {
        this->CacheLuaTrigger("think", 1);
        this->CacheLuaTrigger("onuse", 2);
    }
    uint32_t GetTag() const override { return MakeTag("FAKE"); }
    uint32_t CharacterFlags() const override { return flags_; }

    // The scripted object's part, the value, the flags, and the partner as a
    // position in the current game's all-characters list.
    void Save(SaveStream& stream) override {
        ScriptedObject::Save(stream);
        stream.Save32Signed(value);
        stream.Save32(flags_);
        stream.Save32Signed(CurrentGame()->Items()->IndexOfCharacter(dynamic_cast<Character*>(partner)));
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
        if (think_on_tick) this->CallHook("think");
        if (victim) {
            WorldObject* const doomed = victim;
            victim = nullptr;
            CurrentGame()->Items()->Delete(doomed);
        }
        return ticks == finish_at_tick ? 0 : 1;
    }
};

// Stands in any list but the characters' and the objects'.
class FakeWorldObject : public Fake<ScriptedObject> {
public:
    FakeWorldObject(lua_State* L, FakeList list, uint32_t flags = 0) : Fake(list, flags, L) {}
};

// Stands in the effect lists: an Fx of no sprite whose tick, save and load
// are the fake's.
template <class Base>
class FakeFx : public Base, public FakeState {
public:
    explicit FakeFx(FakeList list, uint32_t flags = 0) : FakeState(list, flags) {}
    ~FakeFx() override { DeletionLog().push_back(Label()); }

    WorldObject* AsWorldObject() override { return this; }
    uint32_t CharacterFlags() const override { return flags_; }

    // The effect's part, the value, the flags, and the partner as a position
    // in the current game's all-characters list.
    void Save(SaveStream& stream) override {
        Base::Save(stream);
        stream.Save32Signed(value);
        stream.Save32(flags_);
        stream.Save32Signed(CurrentGame()->Items()->IndexOfCharacter(dynamic_cast<Character*>(partner)));
    }
    void Load(LoadStream& stream) override {
        Base::Load(stream);
        value = stream.Load32Signed();
        flags_ = stream.Load32();
        partner = CurrentGame()->Items()->Characters().At(stream.Load32Signed());
    }

    // As a Fake's tick, without hooks.
    int32_t Tick() override {
        TickLog().push_back(Label());
        ++ticks;
        if (on_tick) on_tick();
        if (victim) {
            WorldObject* const doomed = victim;
            victim = nullptr;
            CurrentGame()->Items()->Delete(doomed);
        }
        return ticks == finish_at_tick ? 0 : 1;
    }
};

// A blank character, for the characters' lists, held for `items`. As the
// owner of stop watches it logs their events.
class FakeCharacter : public Fake<Character> {
public:
    FakeCharacter(lua_State* L, ItemManager& items, uint32_t flags = 0)
        : Fake(FakeList::kCharacters, flags, L, items) {}

    bool IsActive() const override { return active; }
    void CallOnEvent(const std::string& identifier) override { EventLog().push_back(Label() + ":" + identifier); }
};

// A blank object, for the objects' list, held for `items`.
class FakeObject : public Fake<Object> {
public:
    FakeObject(lua_State* L, ItemManager& items) : Fake(FakeList::kObjects, 0, L, items) {}
};

// A blank map fixture, for the fixtures' list, held for `items`.
class FakeDmi : public Fake<Dmi> {
public:
    FakeDmi(lua_State* L, ItemManager& items)
        : Fake(FakeList::kDmis, 0, L, items.game() ? items.game()->Scripts() : nullptr) {}
};
// A blank spell and a blank potion, for their lists, held for `items`.
class FakeSpell : public Fake<Spell> {
public:
    FakeSpell(lua_State* L, ItemManager&) : Fake(FakeList::kSpells, 0, L, nullptr) {}
};
class FakePotion : public Fake<Potion> {
public:
    FakePotion(lua_State* L, ItemManager&) : Fake(FakeList::kPotions, 0, L, nullptr) {}
};
class FakeMissile : public Fake<Missile> {
public:
    FakeMissile(lua_State* L, ItemManager& items, uint32_t flags = 0) : Fake(FakeList::kMissiles, flags, L, items) {}
};

// A stand-in for `list`, not yet given to it.
inline FakeState* NewFake(lua_State* L, ItemManager& items, FakeList list, uint32_t flags = 0) {
    switch (list) {
        case FakeList::kCharacters:
            return new FakeCharacter(L, items, flags);
        case FakeList::kObjects:
            return new FakeObject(L, items);
        case FakeList::kSpells:
            return new FakeSpell(L, items);
        case FakeList::kPotions:
            return new FakePotion(L, items);
        case FakeList::kMissiles:
            return new FakeMissile(L, items, flags);
        case FakeList::kGroundEffects:
            return new FakeFx<GroundFx>(list, flags);
        case FakeList::kEffects:
            return new FakeFx<Effect>(list, flags);
        case FakeList::kDmis:
            return new FakeDmi(L, items);
        default:
            return new FakeWorldObject(L, list, flags);
    }
}

// Gives a stand-in to its list through the manager's add for that list; a
// character with the party flag joins the party too.
inline void AddToItems(ItemManager& items, FakeState* fake) {
    switch (fake->list()) {
        case FakeList::kCharacters: {
            auto* character = static_cast<FakeCharacter*>(fake);
            if (fake->flags() & kWorldPlayerFlag)
                items.AddPC(character);
            else
                items.AddNPC(character);
            if (fake->flags() & kWorldPartyFlag) items.AddToParty(character);
            break;
        }
        case FakeList::kObjects:
            items.AddObject(static_cast<FakeObject*>(fake));
            break;
        case FakeList::kSpells:
            items.AddSpell(static_cast<FakeSpell*>(fake));
            break;
        case FakeList::kPotions:
            items.AddPotion(static_cast<FakePotion*>(fake));
            break;
        case FakeList::kMissiles:
            items.AddMissile(static_cast<FakeMissile*>(fake));
            break;
        case FakeList::kGroundEffects:
            items.AddGroundFx(static_cast<FakeFx<GroundFx>*>(fake));
            break;
        case FakeList::kEffects:
            items.AddEffect(static_cast<FakeFx<Effect>*>(fake));
            break;
        case FakeList::kDmis:
            items.AddDmi(static_cast<FakeDmi*>(fake));
            break;
    }
}

// Calls `f` with the manager's list that holds the stand-ins of `list`.
template <class F>
auto WithList(const ItemManager& items, FakeList list, F&& f) {
    switch (list) {
        case FakeList::kCharacters:
            return f(items.Characters());
        case FakeList::kObjects:
            return f(items.Objects());
        case FakeList::kSpells:
            return f(items.Spells());
        case FakeList::kPotions:
            return f(items.Potions());
        case FakeList::kMissiles:
            return f(items.Missiles());
        case FakeList::kGroundEffects:
            return f(items.GroundEffects());
        case FakeList::kEffects:
            return f(items.Effects());
        case FakeList::kDmis:
            break;
    }
    return f(items.Dmis());
}

inline int32_t CountIn(const ItemManager& items, FakeList list) {
    return WithList(items, list, [](const auto& members) { return members.Count(); });
}

// The member at `index`, null outside the list and at a hole.
inline WorldObject* AtIn(const ItemManager& items, FakeList list, int32_t index) {
    return WithList(items, list, [index](const auto& members) -> WorldObject* { return members.At(index); });
}

inline int32_t IndexIn(const ItemManager& items, FakeList list, FakeState* fake) {
    WorldObject* object = fake ? fake->AsWorldObject() : nullptr;
    return WithList(items, list, [object](const auto& members) {
        using Member = std::remove_pointer_t<decltype(members.At(0))>;
        return members.IndexOf(dynamic_cast<const Member*>(object));
    });
}

// The stand-in a member is.
inline FakeState* AsFake(WorldObject* member) { return dynamic_cast<FakeState*>(member); }

template <FakeList kList>
std::unique_ptr<WorldObject> MakeFakeForLoad(lua_State* L, ItemManager&) {
    return std::make_unique<FakeWorldObject>(L, kList);
}
template <class Base, FakeList kList>
std::unique_ptr<Base> MakeFakeFxForLoad(lua_State*, ItemManager&) {
    return std::make_unique<FakeFx<Base>>(kList);
}
inline std::unique_ptr<Character> MakeFakeCharacterForLoad(lua_State* L, ItemManager& items) {
    return std::make_unique<FakeCharacter>(L, items);
}
inline std::unique_ptr<Object> MakeFakeObjectForLoad(lua_State* L, ItemManager& items) {
    return std::make_unique<FakeObject>(L, items);
}
inline std::unique_ptr<Dmi> MakeFakeDmiForLoad(lua_State* L, ItemManager& items) {
    return std::make_unique<FakeDmi>(L, items);
}
inline std::unique_ptr<Spell> MakeFakeSpellForLoad(lua_State* L, ItemManager& items) {
    return std::make_unique<FakeSpell>(L, items);
}
inline std::unique_ptr<Potion> MakeFakePotionForLoad(lua_State* L, ItemManager& items) {
    return std::make_unique<FakePotion>(L, items);
}
inline std::unique_ptr<Missile> MakeFakeMissileForLoad(lua_State* L, ItemManager& items) {
    return std::make_unique<FakeMissile>(L, items);
}

// Makers of the stand-ins, for a game whose saved members load as fakes.
inline WorldMakers FakeMakers() {
    return WorldMakers{
        MakeFakeCharacterForLoad,
        MakeFakeObjectForLoad,
        MakeFakeSpellForLoad,
        MakeFakePotionForLoad,
        MakeFakeMissileForLoad,
        MakeFakeFxForLoad<GroundFx, FakeList::kGroundEffects>,
        MakeFakeFxForLoad<Effect, FakeList::kEffects>,
        MakeFakeDmiForLoad,
    };
}

// Chunks given as text; the shared chunks default to empty ones.
inline std::map<int32_t, std::string>& Chunks() {
    static std::map<int32_t, std::string> chunks;
    return chunks;
}

// A chunk source for the host that serves Chunks(), which it starts again
// from the empty shared chunks.
inline ScriptChunkSource FreshTextChunks() {
    Chunks() = {{7, ""}, {3, ""}, {4, ""}, {15, ""}, {16, ""}};
    return [](int32_t n, std::string* text) {
        const auto found = Chunks().find(n);
        if (found == Chunks().end()) return false;
        *text = found->second;
        return true;
    };
}

// For a run that sets up once (a fuzz target): fresh text chunks, installed
// until the process ends.
inline void InstallTextChunksForTheRun() {
    static const HostScope* const chunks = new HostScope(HostWith(&Host::script_chunks, FreshTextChunks()));
    (void)chunks;
}

// A new game, built while it is the current one; it is not current after.
inline std::unique_ptr<Game> StartGame(const WorldMakers& makers = WorldMakers{}, MapSpawner* spawner = nullptr) {
    auto game = std::make_unique<Game>(makers, spawner);
    CurrentGameScope current(game.get());
    game->Init();
    return game;
}

}  // namespace world_fakes
