// A game with chunks given as text, and a stand-in world object that
// registers in any list of the item manager, for the game-core tests.
#pragma once

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "harness/memstream.h"
#include "itemmngr.h"
#include "lsmngr.h"
#include "lua/luachunks.h"
#include "lua/luastate.h"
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

    bool Save(PACKFILE* stream) override {
        return ScriptedObject::Save(stream) && Save32(stream, static_cast<uint32_t>(value)) != -1 &&
               Save32(stream, flags_) != -1 &&
               SaveReference(stream, *current_game->Items(), WorldList::kCharacters, partner) != -1;
    }
    bool Load(PACKFILE* stream) override {
        if (!ScriptedObject::Load(stream)) return false;
        value = Load32Signed(stream);
        flags_ = Load32(stream);
        partner = LoadReference(stream, *current_game->Items(), WorldList::kCharacters);
        return StreamOk(stream);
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

// A started game that is the current one, with fake world kinds.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTextChunks();
        InstallFakeKinds();
        TickLog().clear();
        game_ = StartGame();
    }
    void TearDown() override {
        EndGame(std::move(game_));
        RemoveFakeKinds();
        SetScriptChunkSource(nullptr);
    }

    static std::unique_ptr<Game> StartGame() {
        auto game = std::make_unique<Game>();
        current_game = game.get();
        game->Init();
        return game;
    }
    static void EndGame(std::unique_ptr<Game> game) {
        if (!game) return;
        current_game = game.get();
        game.reset();
        current_game = nullptr;
    }

    lua_State* L() const { return game_->ScriptState(); }
    ItemManager& Items() const { return *game_->Items(); }

    // Runs script text that must succeed.
    void Run(const std::string& text) {
        std::string error;
        ASSERT_TRUE(RunScriptText(L(), text, "=test", &error)) << error;
    }
    // Runs script text that must fail; answers the message.
    std::string RunFailing(const std::string& text) {
        std::string error;
        EXPECT_FALSE(RunScriptText(L(), text, "=test", &error)) << text;
        return error;
    }
    int64_t GlobalInt(const char* name) {
        lua_getglobal(L(), name);
        const int64_t value = lua_tointeger(L(), -1);
        lua_pop(L(), 1);
        return value;
    }
    std::string GlobalString(const char* name) {
        lua_getglobal(L(), name);
        const char* text = lua_tostring(L(), -1);
        std::string value = text ? text : "(nil)";
        lua_pop(L(), 1);
        return value;
    }
    void SetGlobalObject(const char* name, const ScriptedObject* object) {
        object->PushTable(L());
        lua_setglobal(L(), name);
    }

    std::unique_ptr<Game> game_;
};

// Saves `object` into memory and answers the bytes.
inline std::vector<uint8_t> SaveToBytes(Persistent& object) {
    std::vector<uint8_t> bytes;
    PACKFILE* stream = harness::OpenMemoryWriter(&bytes);
    EXPECT_TRUE(object.Save(stream));
    pack_fclose(stream);
    return bytes;
}

// Loads `object` from `bytes` as a top-level load.
inline bool LoadFromBytes(Persistent& object, const std::vector<uint8_t>& bytes) {
    PACKFILE* stream = harness::OpenMemoryReader(bytes);
    BeginLoad();
    const bool ok = object.Load(stream);
    pack_fclose(stream);
    return ok;
}

}  // namespace world_fakes
