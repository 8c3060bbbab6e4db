// The demonstration's town as its map class makes it: the frame hook tells
// when the sun sets and rises, once each, and says nothing on the first
// frame nor when the clock goes back (a new day, or a script setting it).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/script_world.h"
#include "harness/sourcefile.h"
#include "script/luastate.h"

namespace {

const std::string kSunset = "The sun sets over the town, and dusk falls on the road.";
const std::string kSunrise = "Day breaks over the town.";

class DemonstrationTownTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        Run(SourceFile("data/scripts/places.lua"));
        Run("town = {} Town(town)");
        message_fakes::ConsoleLog().clear();
    }
    void Run(const std::string& text) {
        std::string error;
        ASSERT_TRUE(RunScriptText(L(), text, "=test", &error)) << error;
    }
    // A frame at the round that `when` names ("GetSunSet() - 1", ...).
    void FrameAt(const std::string& when) { Run("SetRound(" + when + ") town.onframe(town)"); }
};

TEST_F(DemonstrationTownTest, TheTownTellsOfSunsetAndSunriseOnceWhenTheirRoundIsPassed) {
    const struct {
        std::vector<std::string> frames;
        std::vector<std::string> told;
    } cases[] = {
        {{"GetSunSet() - 2", "GetSunSet() - 1", "GetSunSet()", "GetSunSet() + 1"}, {kSunset}},
        {{"GetSunRise() - 1", "GetSunRise() + 5"}, {kSunrise}},
        // The first frame looks back at nothing.
        {{"GetSunSet()"}, {}},
        // The clock set back, as a new day does: nothing lies between.
        {{"GetSunSet() + 10", "GetSunRise() - 1", "GetSunRise() - 1"}, {}},
        {{"GetSunRise() - 1", "GetSunSet() + 1"}, {kSunset}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.frames));
        Run("town = {} Town(town)");
        message_fakes::ConsoleLog().clear();
        for (const std::string& frame : c.frames) FrameAt(frame);
        EXPECT_EQ(Messages(), c.told);
    }
}

}  // namespace
