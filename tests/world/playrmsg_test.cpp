/*
 * Checks that player messages and speech reach the console of the game they belong to, and that
 * speech goes to the talk dialog when that dialog is open. A fake console host records each
 * console call into ConsoleLog, and recording dialogs collect Say calls as strings. The fixture
 * installs the console host before the game starts and the dialogs host after it, and takes them
 * down in the reverse order. Each test then compares the log with the calls it expects: "text"
 * calls with their words and colour, "empty" lines before speech, and a "deleted" record when the
 * console goes.
 */
#include "world/playrmsg.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "host/host.h"
#include "script/luastate.h"
#include "message_fakes.h"
#include "world_fakes.h"

namespace {

using message_fakes::ConsoleCall;
using message_fakes::ConsoleLog;
using message_fakes::NamedEntity;

// A game whose console records, with recording dialogs installed.
class PlayerMessageTest : public world_fakes::GameTest {
protected:
    // The console host has to be in place before GameTest::SetUp starts the game, because a game
    // started without it has no console. The log is cleared last, so nothing logged during startup
    // counts.
    void SetUp() override {
        harness::InstallHeadless(32);
        console_host_.emplace(HostWith(&Host::make_console, message_fakes::MakeRecordingConsole));
        GameTest::SetUp();
        dialogs_host_.emplace(HostWith<GameDialogs*>(&Host::dialogs, &dialogs_));
        ConsoleLog().clear();
    }
    // The entities go before their game's script state.
    void TearDown() override {
        named_.clear();
        // The hosts are removed in the reverse of the order SetUp installed them.
        dialogs_host_.reset();
        GameTest::TearDown();
        console_host_.reset();
    }
    // Entities are built on the game's script state and owned by named_, so they live until
    // TearDown clears them.
    NamedEntity* Named(const char* name) {
        named_.push_back(std::make_unique<NamedEntity>(L(), name));
        return named_.back().get();
    }

    // Expected console calls are kind, text and colour; an "empty" call has no text and colour 0.
    static ConsoleCall Text(const std::string& text, int32_t colour) { return {"text", text, colour}; }
    static ConsoleCall Empty() { return {"empty", "", 0}; }

    message_fakes::RecordingDialogs dialogs_;
    std::vector<std::unique_ptr<NamedEntity>> named_;
    std::optional<HostScope> console_host_;
    std::optional<HostScope> dialogs_host_;
};

// Each colour is a packed int, checked one channel at a time with getr, getg and getb.
TEST_F(PlayerMessageTest, ColoursAreThePlayerMessageAndSpeechColours) {
    const int32_t message = PlayerMessageColour();
    EXPECT_EQ(getr(message), 255);
    EXPECT_EQ(getg(message), 223);
    EXPECT_EQ(getb(message), 159);
    const int32_t speech = SpeechColour();
    EXPECT_EQ(getr(speech), 255);
    EXPECT_EQ(getg(speech), 255);
    EXPECT_EQ(getb(speech), 255);
}

// The format is expanded before the console sees it, so the %d arrives as 12.
TEST_F(PlayerMessageTest, MessageGoesToTheGamesConsole) {
    ShowPlayerMessage("You find %d gold coins.", 12);
    EXPECT_EQ(ConsoleLog(), std::vector<ConsoleCall>{Text("You find 12 gold coins.", PlayerMessageColour())});
}

// Script words come in as "%s" arguments: nothing in them formats, and no
// length is too long.
TEST_F(PlayerMessageTest, ScriptTextIsShownAsItIs) {
    // The text holds the conversions that would misbehave if it were used as a format, and the
    // long string checks that nothing is cut short.
    const std::string percent = "100% sure: %s %n %d %%";
    const std::string long_text(5000, 'w');
    ShowPlayerMessage("%s", percent.c_str());
    ShowPlayerMessage("%s", long_text.c_str());
    EXPECT_EQ(ConsoleLog(), (std::vector<ConsoleCall>{Text(percent, PlayerMessageColour()),
                                                      Text(long_text, PlayerMessageColour())}));
}

// Without a current game, both calls return without touching any console. A game started while the
// host makes no console has a null Console(), and messages to it are dropped as well.
TEST_F(PlayerMessageTest, WithoutAGameOrConsoleNothingIsShown) {
    {
        CurrentGameScope no_game(nullptr);
        ShowPlayerMessage("%s", "lost");
        ShowSpeech(nullptr, nullptr, "%s", "lost too");
    }
    HostScope no_console(HostWith(&Host::make_console, nullptr));
    auto without_console = StartGame();
    EXPECT_EQ(without_console->Console(), nullptr);
    CurrentGameScope other(without_console.get());
    ShowPlayerMessage("%s", "nowhere");
    ShowSpeech(nullptr, nullptr, "%s", "nowhere");
    EXPECT_TRUE(ConsoleLog().empty());
}

// A message for a game goes to that game's console, whichever game is the
// running one: here one has a console and the other none.
TEST_F(PlayerMessageTest, AMessageForAGameGoesToItsConsoleNotTheRunningOnes) {
    // Only the second game lacks a console; game_ keeps the recording console it got in SetUp.
    HostScope no_console(HostWith(&Host::make_console, nullptr));
    auto without_console = StartGame();
    {
        CurrentGameScope other(without_console.get());
        ShowPlayerMessage(game_.get(), "%s", "to its own game");
    }
    ShowPlayerMessage(without_console.get(), "%s", "nowhere");
    // The cast picks the overload that takes a game, so a null game is passed rather than a format
    // string, and the message is dropped.
    ShowPlayerMessage(static_cast<const Game*>(nullptr), "%s", "no game");
    EXPECT_EQ(ConsoleLog(), std::vector<ConsoleCall>{Text("to its own game", PlayerMessageColour())});
}

// The console is made first and deleted last, so whatever the world's
// objects say while the game is torn down still reaches it.
TEST_F(PlayerMessageTest, ConsoleOutlivesTheWorldOfItsGame) {
    // The Speaker's destructor speaks while game_.reset() destroys the items. The log must
    // therefore hold its message first and the console's "deleted" record after it.
    struct Speaker : world_fakes::FakePotion {
        using FakePotion::FakePotion;
        ~Speaker() override { ShowPlayerMessage("%s", "goodbye"); }
    };
    auto* speaker = new Speaker(L(), Items());
    world_fakes::AddToItems(Items(), speaker);
    game_.reset();
    ASSERT_EQ(ConsoleLog().size(), 2u);
    EXPECT_EQ(ConsoleLog()[0], Text("goodbye", PlayerMessageColour()));
    EXPECT_EQ(ConsoleLog()[1].kind, "deleted");
}

// $NAME) becomes the listener's name and $SELFNAME) the speaker's, or nothing when that entity is
// missing. The "Name: " prefix appears only when there is a speaker. Each case clears the log and
// expects exactly one empty line followed by the text in the speech colour.
TEST_F(PlayerMessageTest, SpeechInTheConsole) {
    NamedEntity* bob = Named("Bob");
    NamedEntity* ann = Named("Ann");
    NamedEntity* cash = Named("Ca$h");
    const std::string long_words(3000, 'x');
    struct Case {
        const char* name;
        Entity* speaker;
        Entity* listener;
        std::string words;
        std::string shown;
    };
    const Case cases[] = {
        {"speaker and listener", bob, ann, "Hi $NAME), I am $SELFNAME).", "Bob: Hi Ann, I am Bob."},
        {"no speaker, no name before", nullptr, ann, "Hi $NAME). ($SELFNAME))", "Hi Ann. ()"},
        {"no listener", bob, nullptr, "Hi $NAME)!", "Bob: Hi !"},
        {"% in script text", bob, ann, "50% off %d%s %n", "Bob: 50% off %d%s %n"},
        {"a name with a $ stays whole", cash, ann, "pay $NAME)", "Ca$h: pay Ann"},
        {"long words", bob, ann, long_words, "Bob: " + long_words},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleLog().clear();
        ShowSpeech(c.speaker, c.listener, "%s", c.words.c_str());
        EXPECT_EQ(ConsoleLog(), (std::vector<ConsoleCall>{Empty(), Text(c.shown, SpeechColour())}));
    }
    // The talk dialog starts closed, so no case reaches the dialogs.
    EXPECT_TRUE(dialogs_.calls.empty());
}

// The talk dialog names the speaker itself and hands the words to the
// listener's script, so it gets the words alone.
TEST_F(PlayerMessageTest, SpeechInTheOpenTalkDialog) {
    // While the talk dialog is open, each speech becomes one Say call. It holds the speaker's name
    // (or "-" with none), the listener, the substituted words in brackets, and -1. The console
    // gets nothing.
    dialogs_.talk_open = true;
    ShowSpeech(Named("Bob"), Named("Ann"), "%s", "Hello $NAME)");
    ShowSpeech(nullptr, Named("Ann"), "%s", "A voice");
    EXPECT_EQ(dialogs_.calls, (std::vector<std::string>{"Say Bob Ann [Hello Ann] -1", "Say - Ann [A voice] -1"}));
    EXPECT_TRUE(ConsoleLog().empty());
}

TEST_F(PlayerMessageTest, WithoutDialogsSpeechGoesToTheConsole) {
    // With no dialogs host installed, speech falls back to the console unchanged.
    HostScope no_dialogs(HostWith(&Host::dialogs, nullptr));
    ShowSpeech(Named("Bob"), nullptr, "%s", "Hi");
    EXPECT_EQ(ConsoleLog(), (std::vector<ConsoleCall>{Empty(), Text("Bob: Hi", SpeechColour())}));
}

// The console shows the error's first line; the traceback stays on
// standard error.
TEST_F(PlayerMessageTest, ScriptErrorsReachTheConsole) {
    // Only the text before the first newline reaches the console, and its % is kept as written. A
    // failing chunk run by the game arrives the same way, as one line.
    HostScope shown(HostWith(&Host::show_script_error, ShowScriptError));
    ReportScriptError("chunk 3: boom 100%\nstack traceback:\n\t[C]: in ?");
    world_fakes::Chunks()[9] = "error('broken chunk')";
    game_->RunScriptChunk(9);
    ASSERT_EQ(ConsoleLog().size(), 2u);
    EXPECT_EQ(ConsoleLog()[0], Text("chunk 3: boom 100%", PlayerMessageColour()));
    EXPECT_NE(ConsoleLog()[1].text.find("broken chunk"), std::string::npos);
    EXPECT_EQ(ConsoleLog()[1].text.find('\n'), std::string::npos);
}

// The fixture installs no show_script_error hook, so the console stays empty.
TEST_F(PlayerMessageTest, ScriptErrorsWithoutAShowerStayOnStandardError) {
    ReportScriptError("quiet");
    EXPECT_TRUE(ConsoleLog().empty());
}

}  // namespace
