// The commands that reach the main menu and end games, as the main loop
// executes them during a game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/char.h"
#include "dialogs/basedlgs.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "harness/gui.h"
#include "support/gametimer.h"
#include "t2dlgs/gamedlgs.h"
#include "t2dlgs/screen_fakes.h"
#include "t2wdgts/cmds.h"
#include "tamrel2/mainloop.h"
#include "widgets/button.h"
#include "widgets/text.h"

namespace {

using Strings = std::vector<std::string>;

class GameMenuCommandTest : public screen_fakes::GameStartTest {
protected:
    void Press(int scancode, int ascii) {
        gui_.Key(scancode, ascii);
        gui_.Idle(2);
        gui_.Retrace(PushButton::kKeyReleaseDelay);
        gui_.Idle(2);
    }
    // Notes the question of the message box open at this step.
    void NoteQuestion() {
        gui_.Call([this] {
            if (auto* box = dynamic_cast<MessageDialog*>(TopDialog()))
                questions_.push_back(box->GetTextWidget()->GetText());
        });
    }
    static int Execute(CommandCode code, intptr_t a = 0) {
        Command command;
        command.code = code;
        command.a = a;
        Game* game = CurrentGame();
        EXPECT_NE(game, nullptr) << "the commands are executed in a game";
        return game ? ExecuteCommand(*game, command) : -1;
    }
    static Strings Wrongs() {
        Strings wrongs;
        for (const std::string& line : screen_fakes::ScreenLog())
            if (line.rfind("wrong", 0) == 0) wrongs.push_back(line);
        return wrongs;
    }

    harness::GuiHarness gui_{16};
    Strings questions_;
};

// The game menu runs inside a frame of the old game and its New game button
// deletes that game, its queue and its screen: the frame goes on with the
// new game alone, and nothing reaches the old screen after it went.
TEST_F(GameMenuCommandTest, ANewGameFromTheGameMenuLeavesNothingOfTheOldOneInUse) {
    CreateGame();
    gui_.Click(320, 178);  // New game, the second of six buttons
    Press(KEY_Y, 'y');
    EXPECT_EQ(Execute(CommandCode::kGameMenu), 1);

    const screen_fakes::RecordingScreen* screen = screen_fakes::CurrentRecordingScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->serial(), 2);
    EXPECT_EQ(OpenDialogCount(), 1) << "only the new game's screen is open";
    EXPECT_EQ(TopDialog(), &screen_fakes::CurrentRecordingScreen()->dialog());
    EXPECT_EQ(GameTimer::suspend_count, 0);

    screen_fakes::ScreenLog().clear();
    FrameHost& frame = CurrentGameFrame();
    EXPECT_EQ(RunFrame(frame), 1);
    EXPECT_EQ(RunFrame(frame), 1);
    EXPECT_EQ(screen_fakes::ScreenLog(), (Strings{"update 2", "update 2"}));
    EXPECT_EQ(Wrongs(), Strings{});
}

TEST_F(GameMenuCommandTest, EndGameAsksUnlessToldNotTo) {
    struct Case {
        const char* name;
        intptr_t a;
        int answer;  // a shortcut, or 0 when nothing is asked
        int result;
        bool ended;
    };
    const Case cases[] = {
        {"without asking", 1, 0, 0, true},
        {"Yes", 0, KEY_Y, 0, true},
        {"No", 0, KEY_N, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateGame();
        questions_.clear();
        if (c.answer) {
            NoteQuestion();
            Press(c.answer, c.answer == KEY_Y ? 'y' : 'n');
        }
        EXPECT_EQ(Execute(CommandCode::kEndGame, c.a), c.result);
        EXPECT_EQ(CurrentGame() == nullptr, c.ended);
        EXPECT_EQ(questions_, c.answer ? Strings{"Are you sure you want to end the game ?"} : Strings{});
        EndCurrentGame();
    }
    EXPECT_EQ(Wrongs(), Strings{});
}

TEST_F(GameMenuCommandTest, ExitAnsweredNoKeepsTheGame) {
    CreateGame();
    NoteQuestion();
    Press(KEY_N, 'n');
    EXPECT_EQ(Execute(CommandCode::kExit), 1);
    EXPECT_NE(CurrentGame(), nullptr);
    EXPECT_EQ(questions_, Strings{"Are you sure you want to exit ?"});
}

// The program's own queue, which gives back what was posted to it.
std::unique_ptr<CommandQueue> MakeProgramCommands() { return std::make_unique<Commands>(); }

// The last member of the party falls in a tick: a box says so, and once the
// player has closed it the frame ends the game, which takes the main loop
// back to the title menu.
TEST_F(GameMenuCommandTest, TheWholePartyDeadEndsTheGameOnceTheBoxIsClosed) {
    ChangeHost(&Host::make_command_queue, MakeProgramCommands);
    ChangeHost<GameDialogs*>(&Host::dialogs, &TheScreenDialogs());
    CreateGame();
    Game* game = CurrentGame();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->Items()->Party().Count(), 1);
    Character* member = game->Items()->Party().At(0);
    // The stand-in has no class: no hook of its own keeps it in the world.
    member->CacheLuaTriggers();
    member->SetWord(kCharHitPoints, 0);
    NoteQuestion();
    Press(KEY_ENTER, 13);

    constexpr int kFramesAtMost = 5;
    int frames = 0;
    FrameHost& frame = CurrentGameFrame();
    for (; frames < kFramesAtMost; ++frames) {
        ++GameTimer::pending_ticks;
        if (!RunFrame(frame)) break;
    }
    EXPECT_EQ(questions_, Strings{"All thy party is dead, adventurer"});
    EXPECT_EQ(CurrentGame(), nullptr);
    EXPECT_LT(frames, kFramesAtMost) << "the frames went on after the game ended";
    EXPECT_EQ(Wrongs(), Strings{});
}

}  // namespace
