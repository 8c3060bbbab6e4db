// What a script holds of a carried stack that new items join: the object
// made last is the stack carried from then on, and the handle of the stack
// it joined names nothing, so that using it is a script error, never a
// freed object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/char.h"
#include "items/object.h"
#include "script_world.h"

namespace {

constexpr int32_t kStackable = 9;

using ScriptStackTest = script_world::ScriptWorldTest;

TEST_F(ScriptStackTest, TheObjectMadeLastIsTheStackAndTheOldStacksHandleNamesNothing) {
    Character* carrier = NewCharacter(0);
    SetGlobal("carrier", carrier);
    Run("first = CreateObject(" + std::to_string(kStackable) + ", carrier)\n" +
        "second = CreateObject(" + std::to_string(kStackable) + ", carrier)\n" +
        "count = GetObjectOccurences(second)");
    auto* second = dynamic_cast<Object*>(HandleGlobal("second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(carrier->carried(), std::vector<Object*>{second});
    EXPECT_EQ(Global("count"), "2");
    EXPECT_EQ(HandleGlobal("first"), nullptr);
    const std::string error = RunFailing("return GetObjectOccurences(first)");
    EXPECT_NE(error.find("GetObjectOccurences"), std::string::npos) << error;
}

}  // namespace
