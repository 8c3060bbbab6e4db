// Stand-in world objects for game-core tests and fuzz targets: a scripted
// object that registers in any list of the current game's item manager, the
// world kinds that make it for loading and tick it, and script chunks given
// as text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game.h"
#include "itemmngr.h"
#include "lua/luachunks.h"
#include "scripted.h"

namespace world_fakes {

// What the fakes' ticks did, in order: "<list>:<value>".
inline std::vector<std::string>& TickLog() {
    static std::vector<std::string> log;
    return log;
}

class FakeWorldObject : public ScriptedObject {
public:
    explicit FakeWorldObject(WorldList list, uint32_t flags = 0) : list_(list), flags_(flags) {
        ItemManager* items = current_game->Items();
        if (list_ != WorldList::kCharacters)
            items->Add(list_, this);
        else if (flags_ & kWorldPlayerFlag)
            items->AddPC(this);
        else
            items->AddNPC(this);
        if (flags_ & kWorldPartyFlag) items->AddToParty(this);
    }
    ~FakeWorldObject() override {
        if (list_ == WorldList::kCharacters)
            current_game->Items()->RemoveCharacter(this);
        else
            current_game->Items()->Remove(list_, this);
    }

    void CacheLuaTriggers() override {
        CacheLuaTrigger("think", 1);
        CacheLuaTrigger("onuse", 2);
    }
    uint32_t GetTag() const override { return MakeTag("FAKE"); }

    void Save(SaveStream& stream) override {
        ScriptedObject::Save(stream);
        stream.Save32Signed(value);
        stream.Save32(flags_);
        SaveReference(stream, *current_game->Items(), WorldList::kCharacters, partner);
    }
    void Load(LoadStream& stream) override {
        ScriptedObject::Load(stream);
        value = stream.Load32Signed();
        flags_ = stream.Load32();
        partner = LoadReference(stream, *current_game->Items(), WorldList::kCharacters);
    }

    // One tick: logs, deletes the victim if any, answers 0 at the finishing tick.
    int32_t OnTick() {
        TickLog().push_back(std::to_string(static_cast<int>(list_)) + ":" + std::to_string(value));
        ++ticks;
        if (victim) {
            delete victim;
            victim = nullptr;
        }
        return ticks == finish_at_tick ? 0 : 1;
    }

    uint32_t flags() const { return flags_; }

    int32_t value = 0;
    int32_t ticks = 0;
    int32_t finish_at_tick = -1;
    Persistent* partner = nullptr;
    FakeWorldObject* victim = nullptr;

private:
    WorldList list_;
    uint32_t flags_;
};

template <WorldList kList>
Persistent* MakeFakeForLoad() {
    return new FakeWorldObject(kList);
}

inline int32_t TickFake(Persistent* member) { return static_cast<FakeWorldObject*>(member)->OnTick(); }
inline uint32_t FakeFlags(const Persistent* member) {
    return static_cast<const FakeWorldObject*>(member)->flags();
}

inline constexpr WorldList kOwningLists[] = {
    WorldList::kCharacters, WorldList::kObjects,       WorldList::kSpells,  WorldList::kPotions,
    WorldList::kMissiles,   WorldList::kGroundEffects, WorldList::kEffects, WorldList::kMapFixtures,
};

template <WorldList kList>
void InstallFakeKind() {
    SetWorldKind(kList, WorldKind{MakeFakeForLoad<kList>, TickFake, FakeFlags});
}

inline void InstallFakeKinds() {
    InstallFakeKind<WorldList::kCharacters>();
    InstallFakeKind<WorldList::kObjects>();
    InstallFakeKind<WorldList::kSpells>();
    InstallFakeKind<WorldList::kPotions>();
    InstallFakeKind<WorldList::kMissiles>();
    InstallFakeKind<WorldList::kGroundEffects>();
    InstallFakeKind<WorldList::kEffects>();
    InstallFakeKind<WorldList::kMapFixtures>();
}

inline void RemoveFakeKinds() {
    for (WorldList list : kOwningLists) SetWorldKind(list, WorldKind{});
}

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

}  // namespace world_fakes
