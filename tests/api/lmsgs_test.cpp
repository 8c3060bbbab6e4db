// Player messages from scripts: the pieces joined in order, in the
// player-message colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/playrmsg.h"
#include "script_world.h"

namespace {

using MessageFunctionsTest = script_world::ScriptWorldTest;

TEST_F(MessageFunctionsTest, PiecesAreJoinedWithoutSeparators) {
    Run("PlayerMessage('a', 'b', 'c') PlayerMessage('gold: ', 12) PlayerMessage('100%s')");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"abc", "gold: 12", "100%s"}));
    ASSERT_FALSE(message_fakes::ConsoleLog().empty());
    EXPECT_EQ(message_fakes::ConsoleLog()[0].colour, PlayerMessageColour());
}

TEST_F(MessageFunctionsTest, EveryPieceMustBeText) {
    EXPECT_NE(RunFailing("PlayerMessage()").find("bad argument #1 to 'PlayerMessage' (string expected, got no value)"),
              std::string::npos);
    EXPECT_NE(RunFailing("PlayerMessage('a', {})").find("bad argument #2 to 'PlayerMessage' (string expected, got table)"),
              std::string::npos);
    EXPECT_TRUE(Messages().empty()) << "nothing is shown of a refused message";
}

}  // namespace
