// A started game with chunks given as text and the stand-in world kinds.
#pragma once

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "game/game.h"
#include "harness/memstream.h"
#include "harness/savebytes.h"
#include "harness/worldfakes.h"
#include "game/itemmngr.h"
#include "world/lsmngr.h"
#include "script/luachunks.h"
#include "api/luaexts.h"
#include "script/luastate.h"

namespace world_fakes {

// A started game that is the current one, whose saved members load as the
// stand-ins.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As start-up does: games get the script API.
        Host host = TheHost();
        host.install_script_api = RegisterLuaExtensions;
        host.script_chunks = FreshTextChunks();
        host_.emplace(host);
        TickLog().clear();
        DeletionLog().clear();
        EventLog().clear();
        game_ = world_fakes::StartGame(FakeMakers(), Spawner());
        current_ = std::make_unique<CurrentGameScope>(game_.get());
    }
    void TearDown() override {
        game_.reset();
        current_.reset();
        host_.reset();
    }

    // What the maps of the fixture's game make on their first visit; null:
    // what their records say.
    virtual MapSpawner* Spawner() { return nullptr; }

    // A game whose saved members load as the stand-ins.
    static std::unique_ptr<Game> StartGame() { return world_fakes::StartGame(FakeMakers()); }

    // A stand-in of `list` with `value`, given to this game's manager.
    FakeState* Make(FakeList list, int32_t value = 0, uint32_t flags = 0) {
        FakeState* fake = NewFake(L(), Items(), list, flags);
        fake->value = value;
        AddToItems(Items(), fake);
        return fake;
    }
    FakeCharacter* MakeFakeCharacter(int32_t value = 0, uint32_t flags = 0) {
        return static_cast<FakeCharacter*>(Make(FakeList::kCharacters, value, flags));
    }
    FakeObject* MakeFakeObject(int32_t value = 0) { return static_cast<FakeObject*>(Make(FakeList::kObjects, value)); }
    FakeDmi* MakeFakeDmi(int32_t value = 0) { return static_cast<FakeDmi*>(Make(FakeList::kDmis, value)); }
    // One of the lists other than the characters', the objects' and the
    // map fixtures'.
    FakeWorldObject* MakeOther(FakeList list, int32_t value = 0) {
        return static_cast<FakeWorldObject*>(Make(list, value));
    }
    FakeMissile* MakeMissile(int32_t value = 0) { return static_cast<FakeMissile*>(Make(FakeList::kMissiles, value)); }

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
    std::unique_ptr<CurrentGameScope> current_;
    std::optional<HostScope> host_;
};

// Saves `object` into memory and answers the bytes.
inline std::vector<uint8_t> SaveToBytes(Persistent& object) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveToBytes(object, &ok);
    EXPECT_TRUE(ok);
    return bytes;
}

// Loads `object` from `bytes` as a whole load.
inline bool LoadFromBytes(Persistent& object, const std::vector<uint8_t>& bytes) {
    return harness::LoadFromBytes(object, bytes);
}

}  // namespace world_fakes
