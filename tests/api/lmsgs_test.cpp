// Player messages from scripts: the pieces joined in order, in the
// player-message colour, or shown in a box through the game's dialogs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "host/host.h"
#include "world/playrmsg.h"
#include "script_world.h"

namespace {

using MessageFunctionsTest = script_world::ScriptWorldTest;

// Each call to PlayerMessage gives one console message, its pieces joined with nothing between. A
// number such as 12 is taken as a piece and shown as "12", and a "%s" piece comes through as plain
// text. The colour is checked on the first logged line only.
TEST_F(MessageFunctionsTest, PiecesAreJoinedWithoutSeparators) {
    Run("PlayerMessage('a', 'b', 'c') PlayerMessage('gold: ', 12) PlayerMessage('100%s')");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"abc", "gold: 12", "100%s"}));
    // Asserted first, so that an empty log stops the test here instead of indexing [0].
    ASSERT_FALSE(message_fakes::ConsoleLog().empty());
    EXPECT_EQ(message_fakes::ConsoleLog()[0].colour, PlayerMessageColour());
}

// With no argument the error names argument #1 with "no value"; a table in second place names #2.
// Both calls fail before anything reaches the console, so no message is left afterwards.
TEST_F(MessageFunctionsTest, EveryPieceMustBeText) {
    EXPECT_NE(RunFailing("PlayerMessage()").find("bad argument #1 to 'PlayerMessage' (string expected, got no value)"),
              std::string::npos);
    EXPECT_NE(RunFailing("PlayerMessage('a', {})").find("bad argument #2 to 'PlayerMessage' (string expected, got table)"),
              std::string::npos);
    EXPECT_TRUE(Messages().empty()) << "nothing is shown of a refused message";
}

}  // namespace

namespace {

// The pop-ups go to the game's dialogs, recorded here.
class PopupFunctionsTest : public script_world::ScriptWorldTest {
protected:
    // The base setup runs first, so the world exists when HostWith swaps the recording dialogs in
    // for the game's for the length of the test.
    void SetUp() override {
        ScriptWorldTest::SetUp();
        dialogs_host_.emplace(HostWith(&Host::dialogs, static_cast<GameDialogs*>(&dialogs_)));
    }
    // The dialogs scope is dropped before the base tear-down, the reverse of SetUp's order.
    void TearDown() override {
        dialogs_host_.reset();
        ScriptWorldTest::TearDown();
    }
    message_fakes::RecordingDialogs dialogs_;
    // Held in an optional so it can be built only in SetUp, after the base has run. It is declared
    // after dialogs_, so it is destroyed first.
    std::optional<HostScope> dialogs_host_;
};

TEST_F(PopupFunctionsTest, EachPopupShowsThePiecesJoined) {
    const struct {
        const char* call;
        const char* shown;
    } cases[] = {
        {"PlayerPopupMessage('a', 'b', 'c')", "Message [abc]"},
        {"PlayerPopupMessage('gold: ', 12)", "Message [gold: 12]"},
        {"PlayerPopupText('one', ' two')", "Text [one two]"},
        {"PlayerPopupHTML('Hello', ' world')", "Page [string://<html>Hello world</html>]"},
        {"PlayerPopupHTML('100%s')", "Page [string://<html>100%s</html>]"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison sees only the dialog that this call opened.
        dialogs_.calls.clear();
        Run(c.call);
        EXPECT_EQ(dialogs_.calls, std::vector<std::string>{c.shown}) << c.call;
    }
    EXPECT_TRUE(Messages().empty()) << "pop-ups write nothing to the console";
}

// The text is 5000 characters (4999 'x' then 'y'), so a cut anywhere before the end would lose the
// 'y'. Passing it twice to PlayerMessage must give one message of 10000 characters.
TEST_F(PopupFunctionsTest, TextsOfAnyLengthArriveWhole) {
    Run("long = '' for i = 1, 4999 do long = long .. 'x' end long = long .. 'y' "
        "PlayerPopupMessage(long) PlayerMessage(long, long)");
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0], "Message [" + std::string(4999, 'x') + "y]");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].size(), 10000u);
}

// A nil passed in second place still counts as an argument, so the error reads "got nil" rather
// than "no value".
TEST_F(PopupFunctionsTest, EveryPieceMustBeText) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"PlayerPopupMessage()", "bad argument #1 to 'PlayerPopupMessage' (string expected, got no value)"},
        {"PlayerPopupText('a', nil)", "bad argument #2 to 'PlayerPopupText' (string expected, got nil)"},
        {"PlayerPopupHTML({})", "bad argument #1 to 'PlayerPopupHTML' (string expected, got table)"},
    };
    for (const auto& c : cases) EXPECT_NE(RunFailing(c.call).find(c.message), std::string::npos) << c.call;
    EXPECT_TRUE(dialogs_.calls.empty());
}

}  // namespace
