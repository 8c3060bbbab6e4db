// A started game with the script API over a small world: seven people of the
// character database, a few object templates, and two maps, "TOWN" (the
// current one, with an entry point and a location) and "CAVE". Console
// messages are recorded.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/mapworld.h"
#include "api/lentity.h"
#include "api/luaexts.h"
#include "host/host.h"
#include "message_fakes.h"
#include "world_records.h"

namespace script_world {

using world_records::Person;
using world_records::Template;

constexpr int32_t kPeople = 7;
// An item class with no rules of its own.
constexpr int32_t kMiscClassForTests = 12;
constexpr int32_t kTownSize = 24;
constexpr int32_t kCaveSize = 6;
// The town's first entry point and its one location, a point.
constexpr int32_t kEntryX = 2, kEntryY = 19;
constexpr int32_t kWellX = 8, kWellY = 8;
// A lamp placed in the town: orange, radius index 1, steady, on.
constexpr int32_t kLampX = 4, kLampY = 5;

inline MapFile TownMap() {
    MapFile map = MakeBlankMap(kTownSize, kTownSize);
    harness::AddPlacement(&map, kEntryX, kEntryY, kPlaceEntryPoint);
    harness::AddPlacement(&map, 20, 20, kPlaceEntryPoint);
    harness::AddPlacement(&map, kLampX, kLampY, kPlaceLight, 0x00FF8000, EncodeLightId(0, 1, 1));
    map.locations = {{FourCharacterId("WELL"), kLocationPoint, kWellX, kWellY, 0, 0}};
    return map;
}

class ScriptWorldTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        message_fakes::ConsoleLog().clear();
        // As start-up does: games get the console and the script API.
        Host host = TheHost();
        host.make_console = message_fakes::MakeRecordingConsole;
        host.install_script_api = RegisterLuaExtensions;
        host_.emplace(host);
        WorldTest::SetUp();
        std::vector<CharacterRecord> people;
        for (int32_t i = 0; i < kPeople; ++i) people.push_back(Person("P" + std::to_string(i)));
        WriteCharacters(people);
        std::vector<ObjectRecord> objects;
        for (int32_t i = 0; i < 10; ++i) objects.push_back(Template(kMiscClassForTests, "thing" + std::to_string(i)));
        objects[8].fixed[kObjFlags] = kObjEquippable;
        objects[9].fixed[kObjFlags] = kObjStackable;
        WriteObjects(objects, {}, false);
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk",
                                     harness::MapsArchive({{"TOWN", TownMap()},
                                                           {"CAVE", MakeBlankMap(kCaveSize, kCaveSize)}})));
        written_.push_back("maps.tpk");
        game_->Map()->LoadMap(FourCharacterId("TOWN"), false);
        message_fakes::ConsoleLog().clear();
    }
    void TearDown() override {
        WorldTest::TearDown();
        host_.reset();
    }

    // Runs script text that must fail; answers the message.
    std::string RunFailing(const std::string& text) {
        std::string error;
        EXPECT_FALSE(RunScriptText(L(), text, "=test", &error)) << text;
        return error;
    }
    // The value of a global as text: an integer, "nil", or its type's name.
    std::string Global(const char* name) {
        lua_getglobal(L(), name);
        std::string value = lua_isinteger(L(), -1) ? std::to_string(lua_tointeger(L(), -1))
                            : lua_isnil(L(), -1)   ? "nil"
                                                   : luaL_typename(L(), -1);
        lua_pop(L(), 1);
        return value;
    }
    void SetGlobal(const char* name, const ScriptedObject* object) {
        object->PushTable(L());
        lua_setglobal(L(), name);
    }
    // The light userdata a global holds, or null.
    void* GlobalPointer(const char* name) {
        lua_getglobal(L(), name);
        void* pointer = lua_islightuserdata(L(), -1) ? lua_touserdata(L(), -1) : nullptr;
        lua_pop(L(), 1);
        return pointer;
    }
    // The engine object a global handle names, or null (no handle, or one
    // that names nothing).
    ScriptedObject* HandleGlobal(const char* name) {
        lua_getglobal(L(), name);
        ScriptedObject* object = lua_islightuserdata(L(), -1) ? BoundObject(L(), -1) : nullptr;
        lua_pop(L(), 1);
        return object;
    }
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const message_fakes::ConsoleCall& call : message_fakes::ConsoleLog())
            if (call.kind == "text") texts.push_back(call.text);
        return texts;
    }
    // A position as "map x y", the map as its code.
    static std::string Spot(uint32_t map, int32_t x, int32_t y) {
        std::string code;
        for (int shift = 24; shift >= 0; shift -= 8) code += static_cast<char>((map >> shift) & 0xFF);
        return code + " " + std::to_string(x) + " " + std::to_string(y);
    }
    template <class T>
    static std::string Where(const T* thing) {
        return Spot(thing->position().map, thing->position().x, thing->position().y);
    }
    uint32_t Town() const { return FourCharacterId("TOWN"); }
    uint32_t Cave() const { return FourCharacterId("CAVE"); }

    std::optional<HostScope> host_;
};

}  // namespace script_world
