/*
 * Tests the main menu dialog through a GUI harness. Each test queues key presses, clicks or probes
 * on the harness before it builds a MainMenuDialog and calls Run, so the queued input plays out
 * inside the menu's loop. The fixture holds at most one harness, made by Gui, and ends the game
 * before dropping it. Results are read from Run's answer, the recorded events, the current game
 * and the text of the message boxes met on the way.
 */
#include "t2dlgs/mainmenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/basedlgs.h"
#include "harness/gui.h"
#include "screen_fakes.h"
#include "t2dlgs/optsmenu.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/text.h"

namespace {

using Strings = std::vector<std::string>;

// The menu is 284 x 260 about the screen's centre; its buttons are a column
// of 128 pixels in the middle.
constexpr int kButtonX = 256, kButtonMiddle = 320;
// The ASCII code of Escape, sent as the key's character and expected as the frame's shortcut when
// there is no game.
constexpr int kEscape = 27;

class MainMenuTest : public screen_fakes::GameStartTest {
protected:
    // The dialogs' screen, which must outlive the game whose screen draws
    // into it: it ends after the game, before the fixture's host.
    void TearDown() override {
        EndCurrentGame();
        gui_.reset();
        GameStartTest::TearDown();
    }
    // emplace destroys any harness made before, so each test takes this reference once and keeps
    // it.
    harness::GuiHarness& Gui() { return gui_.emplace(16); }
    // Presses a button by its shortcut, as the engine shows it before it acts.
    static void Press(harness::GuiHarness& gui, int scancode, int ascii) {
        gui.Key(scancode, ascii);
        gui.Idle(2);
        // Waiting out PushButton::kKeyReleaseDelay retraces lets the pressed button release and
        // act within the queued input, before the next step.
        gui.Retrace(PushButton::kKeyReleaseDelay);
        gui.Idle(2);
    }
    // Clicks 12 pixels below a button's top at the column's middle: Load game, top 206, is clicked
    // at (320, 218).
    static void ClickButton(harness::GuiHarness& gui, int top) { gui.Click(kButtonMiddle, top + 12); }
    // Notes the text of the message box open at this step.
    static void NoteBox(harness::GuiHarness& gui, Strings* texts) {
        gui.Call([texts] {
            // Nothing is recorded when the top dialog is not a message box, so a missing box shows
            // as a shorter list in the final comparison.
            if (auto* box = dynamic_cast<MessageDialog*>(TopDialog())) texts->push_back(box->GetTextWidget()->GetText());
        });
    }

private:
    std::optional<harness::GuiHarness> gui_;
};

struct ButtonSet {
    bool with_game;
    Strings labels;
    std::vector<int> tops;
};

TEST_F(MainMenuTest, TheButtonsWithAndWithoutAGame) {
    Gui();
    CreateGame();
    // Without a game the four buttons are 56 pixels apart from 142; with a game the six are 40
    // apart from 126.
    const ButtonSet sets[] = {
        {false, {"&New game", "&Load game", "&Options", "E&xit"}, {142, 198, 254, 310}},
        {true,
         {"&Return to game", "&New game", "&Load game", "&Save game", "&Options", "&End game"},
         {126, 166, 206, 246, 286, 326}},
    };
    for (const ButtonSet& set : sets) {
        SCOPED_TRACE(set.with_game ? "with a game" : "without a game");
        // A null game gives the four-button menu.
        MainMenuDialog menu(set.with_game ? CurrentGame() : nullptr);
        const Frame* frame = menu.GetFrame();
        EXPECT_EQ(frame->GetX(), 178);
        EXPECT_EQ(frame->GetY(), 110);
        EXPECT_EQ(frame->GetWidth(), 284);
        EXPECT_EQ(frame->GetHeight(), 260);
        EXPECT_STREQ(frame->GetTitle(), "Make thy choice");
        ASSERT_EQ(menu.ButtonCount(), static_cast<int32_t>(set.labels.size()));
        for (int32_t i = 0; i < menu.ButtonCount(); ++i) {
            const PushButton* button = menu.Button(i);
            EXPECT_EQ(button->GetText(), set.labels[i]);
            // 256 is the frame's 178 plus half of 284 minus 128, and the column's middle is 256 +
            // 64 = 320.
            EXPECT_EQ(button->GetX(), kButtonX);
            EXPECT_EQ(button->GetY(), set.tops[i]) << set.labels[i];
            EXPECT_EQ(button->GetWidth(), 128);
            EXPECT_EQ(button->GetEntry()->key, HotkeyOf(set.labels[i].c_str()));
        }
        // Without a game Escape is the frame's own shortcut; the title and the
        // crest stand around the menu.
        EXPECT_EQ(frame->GetEntry()->key, set.with_game ? 0 : kEscape);
        EXPECT_EQ(menu.TitleWidgets().empty(), set.with_game);
    }
    MainMenuDialog menu(CurrentGame());
    EXPECT_STREQ(menu.FindButton("&New game")->GetHelpText(), "Discard current game and start a new one");
    EXPECT_STREQ(menu.FindButton("&End game")->GetHelpText(), "End current game");
    EXPECT_STREQ(menu.FindButton("&Options")->GetHelpText(), "Configure the game as thou wish");
}

struct Closing {
    const char* name;
    bool with_game;
    int key_scancode, key_ascii;  // 0: Escape
    int32_t result;
    Strings posts;
};

TEST_F(MainMenuTest, WhatClosesTheMenuAndWhatItAnswers) {
    const Closing cases[] = {
        {"Escape before a game", false, KEY_ESC, kEscape, kMenuOther, {}},
        {"Exit", false, KEY_X, 'x', kMenuEndOrExit, {}},
        {"Escape in a game", true, KEY_ESC, kEscape, kMenuOther, {}},
        {"Return to game", true, KEY_R, 'r', kMenuOther, {}},
        {"End game", true, KEY_E, 'e', kMenuEndOrExit, {"post 1 300 0"}},
    };
    for (const Closing& c : cases) {
        SCOPED_TRACE(c.name);
        harness::GuiHarness gui(16);
        // Restarting the serial numbers the game made below 1, which the expected "post 1 300 0"
        // relies on.
        screen_fakes::GameSerial() = 0;
        if (c.with_game) CreateGame();
        // Cleared after the game is made, so Events holds only what the menu itself did.
        screen_fakes::ScreenLog().clear();
        // Escape goes in as a single key, with none of the button release timing that Press adds.
        if (c.key_scancode == KEY_ESC) gui.Key(KEY_ESC, kEscape);
        else Press(gui, c.key_scancode, c.key_ascii);
        MainMenuDialog menu(CurrentGame());
        EXPECT_EQ(menu.Run(), c.result);
        EXPECT_EQ(Events(), c.posts);
        EXPECT_EQ(CurrentGame() != nullptr, c.with_game) << "no game begins or ends in the menu";
        EXPECT_EQ(OpenDialogCount(), c.with_game ? 1 : 0);
        // Each case makes its own harness and game, so the game ends here before the next case
        // begins.
        EndCurrentGame();
    }
}

TEST_F(MainMenuTest, LoadAndSaveAnswerDisabledAndTheMenuStays) {
    harness::GuiHarness& gui = Gui();
    CreateGame();
    Strings boxes;
    // In the layout with a game, 206 is Load game and 246 is Save game.
    ClickButton(gui, 206);  // Load game
    NoteBox(gui, &boxes);
    // Enter dismisses the message box, so the menu is still open for the next click.
    Press(gui, KEY_ENTER, 13);
    ClickButton(gui, 246);  // Save game
    NoteBox(gui, &boxes);
    Press(gui, KEY_ENTER, 13);
    gui.Key(KEY_ESC, kEscape);
    MainMenuDialog menu(CurrentGame());
    EXPECT_EQ(menu.Run(), kMenuOther);
    EXPECT_EQ(boxes, (Strings{"Disabled", "Disabled"}));
}

TEST_F(MainMenuTest, NewGameBeforeAGameStartsOne) {
    harness::GuiHarness& gui = Gui();
    // Without a game, 142 is New game.
    ClickButton(gui, 142);
    MainMenuDialog menu(nullptr);
    EXPECT_EQ(menu.Run(), kMenuNewGame);
    EXPECT_NE(CurrentGame(), nullptr);
    // Only game 1 is made and posted; nothing is closed, since no game came before it.
    EXPECT_EQ(Events(), (Strings{"make 1", "post 1 2000 -1"}));
    EXPECT_EQ(GameTimer::suspend_count, 0) << "the game's time runs once the menu has gone";
}

// Only Yes gives the game up; the menu closes as for a new game either way.
TEST_F(MainMenuTest, AnythingButYesToTheQuestionKeepsTheGame) {
    // Each pass makes its own harness and game and then ends the game, so No and Escape are tried
    // from the same start.
    for (const int scancode : {KEY_N, KEY_ESC}) {
        SCOPED_TRACE(scancode == KEY_N ? "No" : "Escape");
        harness::GuiHarness gui(16);
        CreateGame();
        Game* game = CurrentGame();
        screen_fakes::ScreenLog().clear();
        Strings questions;
        // With a game, 166 is New game, which asks before it gives the current game up.
        ClickButton(gui, 166);
        NoteBox(gui, &questions);
        if (scancode == KEY_N) Press(gui, KEY_N, 'n');
        else gui.Key(KEY_ESC, kEscape);
        MainMenuDialog menu(game);
        EXPECT_EQ(menu.Run(), kMenuNewGame);
        EXPECT_EQ(questions, (Strings{"Your current game will be lost. Continue ?"}));
        EXPECT_EQ(CurrentGame(), game);
        EXPECT_EQ(Events(), Strings{});
        EXPECT_EQ(GameTimer::suspend_count, 0);
        EndCurrentGame();
    }
}

TEST_F(MainMenuTest, YesEndsTheGameAndStartsANewOne) {
    harness::GuiHarness& gui = Gui();
    CreateGame();
    ClickButton(gui, 166);
    Press(gui, KEY_Y, 'y');
    MainMenuDialog menu(CurrentGame());
    EXPECT_EQ(menu.Run(), kMenuNewGame);
    // Game 1's make and post come from CreateGame; Yes then closes and deletes it before game 2 is
    // made and posted.
    EXPECT_EQ(Events(), (Strings{"make 1", "post 1 2000 -1", "close 1", "delete 1", "make 2", "post 2 2000 -1"}));
    EXPECT_EQ(GameTimer::suspend_count, 0);
    ASSERT_NE(screen_fakes::CurrentRecordingScreen(), nullptr);
    EXPECT_EQ(screen_fakes::CurrentRecordingScreen()->serial(), 2);
}

TEST_F(MainMenuTest, OptionsRunsTheOptionsMenuAndTheMenuStays) {
    harness::GuiHarness& gui = Gui();
    bool options_menu = false;
    // Without a game, 254 is Options.
    ClickButton(gui, 254);
    gui.Call([&] { options_menu = dynamic_cast<OptionsMenuDialog*>(TopDialog()) != nullptr; });
    // The first Escape closes the options menu, Idle lets it go, and the second Escape closes the
    // main menu.
    gui.Key(KEY_ESC, kEscape);
    gui.Idle(2);
    gui.Key(KEY_ESC, kEscape);
    MainMenuDialog menu(nullptr);
    EXPECT_EQ(menu.Run(), kMenuOther);
    EXPECT_TRUE(options_menu);
    EXPECT_EQ(CurrentGame(), nullptr);
}

}  // namespace
