// A started world (world_records.h) whose player messages reach a recording
// console, with what tests of the world's rules ask of it most.
#pragma once

#include <lua5.4/lua.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "host/host.h"
#include "message_fakes.h"
#include "world/playrmsg.h"
#include "world_records.h"

namespace world_records {

class MessagesWorldTest : public WorldTest {
protected:
    void SetUp() override {
        message_fakes::ConsoleLog().clear();
        console_host_.emplace(HostWith(&Host::make_console, message_fakes::MakeRecordingConsole));
        WorldTest::SetUp();
    }
    void TearDown() override {
        WorldTest::TearDown();
        console_host_.reset();
    }

    // The messages shown since the last call.
    static std::vector<std::string> Messages() { return message_fakes::TakeShownTexts(); }
    // Whether the character stands on that square (of whatever map).
    static bool At(const Character* character, int32_t x, int32_t y) {
        return character->position().x == x && character->position().y == y;
    }
    // A number the scripts left in a global (0 when there is none).
    int32_t Global(const char* name) {
        lua_getglobal(L(), name);
        const auto value = static_cast<int32_t>(lua_tointeger(L(), -1));
        lua_pop(L(), 1);
        return value;
    }

    std::optional<HostScope> console_host_;
};

}  // namespace world_records
