#include "t2dlgs/gamestart.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <string>
#include <vector>

#include "harness/gui.h"
#include "screen_fakes.h"

namespace {

using Strings = std::vector<std::string>;

class GameStartTest : public screen_fakes::GameStartTest {
protected:
    harness::GuiHarness gui_{16};
};

bool game_was_current = false;

int NoteCurrentGame(lua_State*) {
    game_was_current = CurrentGame() != nullptr;
    return 0;
}

void InstallNoteCurrentGame(lua_State* L) { lua_register(L, "NoteCurrentGame", NoteCurrentGame); }

TEST_F(GameStartTest, ANewGameGetsItsScreenAndPartyAndTimeRuns) {
    world_fakes::Chunks()[7] = "NoteCurrentGame()";
    ChangeHost(&Host::install_script_api, InstallNoteCurrentGame);
    game_was_current = false;
    ASSERT_EQ(GameTimer::suspend_count, 1);

    CreateGame();
    Game* game = CurrentGame();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game_was_current) << "the shared chunks run with the new game current";
    EXPECT_NE(CurrentInGameScreen(), nullptr);
    // Every player character joins the party, and the whole party is selected.
    EXPECT_EQ(game->Items()->Party().Count(), 1);
    EXPECT_EQ(Events(), (Strings{"make 1", "post 1 2000 -1"}));
    EXPECT_EQ(GameTimer::suspend_count, 0) << "game time runs";
    EXPECT_EQ(OpenDialogCount(), 1) << "the screen stays open, the loading notice has gone";
}

TEST_F(GameStartTest, EndingAGameClosesItsScreenAndDeletesTheGameBeforeTheScreen) {
    CreateGame();
    EndCurrentGame();
    EXPECT_EQ(CurrentGame(), nullptr);
    EXPECT_EQ(CurrentInGameScreen(), nullptr);
    EXPECT_EQ(Events(), (Strings{"make 1", "post 1 2000 -1", "close 1", "delete 1"}));
    EXPECT_EQ(GameTimer::suspend_count, 1) << "game time stands still";
    EXPECT_EQ(OpenDialogCount(), 0);

    EndCurrentGame();  // between games it does nothing
    EXPECT_EQ(GameTimer::suspend_count, 1);
    EXPECT_EQ(Events().size(), 4u);
}

TEST_F(GameStartTest, ANewGameEndsTheOneStillRunningFirst) {
    CreateGame();
    CreateGame();
    EXPECT_EQ(Events(), (Strings{"make 1", "post 1 2000 -1", "close 1", "delete 1", "make 2", "post 2 2000 -1"}));
    EXPECT_EQ(GameTimer::suspend_count, 0);
    EXPECT_EQ(OpenDialogCount(), 1);
}

}  // namespace
