#include "t2dlgs/gamestart.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chars/fightmngr.h"
#include "dialogs/basedlgs.h"
#include "game/savegame.h"
#include "harness/fifoguard.h"
#include "harness/gui.h"
#include "screen_fakes.h"
#include "support/wholefile.h"
#include "widgets/button.h"
#include "widgets/text.h"
#include "writers/dfwriter.h"

namespace {

using screen_fakes::GameSerial;
using screen_fakes::ScreenLog;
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
    // Every player character joins the party and one fight group, the whole
    // party is selected, and the portraits show it.
    ASSERT_EQ(game->Items()->Party().Count(), 1);
    Character* member = game->Items()->Party().At(0);
    ASSERT_EQ(game->Fights()->in_use(), 1);
    EXPECT_EQ(member->member_of(), std::vector<int32_t>{0});
    EXPECT_EQ(game->Fights()->Members(0), std::vector<Character*>{member});
    ASSERT_NE(screen_fakes::CurrentRecordingScreen(), nullptr);
    EXPECT_EQ(screen_fakes::CurrentRecordingScreen()->portraits_refreshed, 1);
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

// ---- Loading a saved game in place of the running one -------------------------

class LoadGameTest : public GameStartTest {
protected:
    // The games have no party: a member without a record of the characters'
    // database could not be loaded back.
    void SetUp() override {
        GameStartTest::SetUp();
        ChangeHost(&Host::make_in_game_screen, screen_fakes::MakeBareRecordingScreen);
        folder_ = std::filesystem::path(::testing::TempDir()) / ("loads" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        GameStartTest::TearDown();
        std::filesystem::remove_all(folder_);
    }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    // Saves the current game; answers the file's bytes.
    std::vector<uint8_t> Save(const std::string& name) {
        EXPECT_TRUE(SaveGame(*CurrentGame(), PathOf(name), "test"));
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ReadWholeFile(PathOf(name).c_str(), &bytes), WholeFile::kRead);
        return bytes;
    }
    // Answers the question the failed load asks, by its button's key.
    void Answer(int scancode, int ascii) {
        gui_.Key(scancode, ascii);
        gui_.Idle(2);
        gui_.Retrace(PushButton::kKeyReleaseDelay);
        gui_.Idle(2);
    }

    std::filesystem::path folder_;
};

TEST_F(LoadGameTest, ALoadedGameTakesThePlaceOfTheRunningOneAndTimeRuns) {
    CreateGame();
    Game* old_game = CurrentGame();
    const std::vector<uint8_t> saved = Save("one.sav");
    ScreenLog().clear();

    EXPECT_EQ(LoadGame(PathOf("one.sav")), LoadOutcome::kLoaded);
    ASSERT_NE(CurrentGame(), nullptr);
    EXPECT_NE(CurrentGame(), old_game);
    // The new screen stands aside while the old one closes and goes.
    EXPECT_EQ(Events(), (Strings{"make 2", "withdraw 2", "close 1", "delete 1", "reinstate 2"}));
    EXPECT_EQ(GameTimer::suspend_count, 0) << "game time runs";
    EXPECT_EQ(OpenDialogCount(), 1);
    EXPECT_EQ(Save("two.sav"), saved);
}

// A game whose party has no names saves a header that counts none; it is
// still a save (the magic says so), and it loads.
TEST_F(LoadGameTest, ASaveWithoutNamesIsASaveAndLoads) {
    CreateGame();
    const std::vector<uint8_t> saved = Save("nameless.sav");
    SaveHeader header;
    EXPECT_EQ(ReadSaveHeader(PathOf("nameless.sav"), &header), 0);
    EXPECT_TRUE(header.is_save);
    EXPECT_EQ(LoadGame(PathOf("nameless.sav")), LoadOutcome::kLoaded);
    EXPECT_EQ(Save("again.sav"), saved);
}

TEST_F(LoadGameTest, WithoutAGameRunningTheLoadedOneStarts) {
    CreateGame();
    Save("one.sav");
    EndCurrentGame();
    ScreenLog().clear();
    EXPECT_EQ(LoadGame(PathOf("one.sav")), LoadOutcome::kLoaded);
    EXPECT_EQ(Events(), (Strings{"make 2", "withdraw 2", "reinstate 2"}));
    EXPECT_EQ(GameTimer::suspend_count, 0);
}

// A save damaged inside its game record: the game built for it goes and
// the player is asked whether to go on with the old one, which is as it was.
TEST_F(LoadGameTest, ADamagedSaveLeavesTheRunningGameAndAsks) {
    CreateGame();
    Game* old_game = CurrentGame();
    std::vector<uint8_t> saved = Save("one.sav");
    saved.resize(saved.size() - 6);  // the chunk ends inside the game's record
    ASSERT_TRUE(WriteBytesToFile(PathOf("cut.sav"), saved));
    const struct {
        int scancode, ascii;
        LoadOutcome outcome;
    } answers[] = {{KEY_Y, 'y', LoadOutcome::kRevertedKept}, {KEY_N, 'n', LoadOutcome::kRevertedQuit}};
    const std::vector<uint8_t> before = Save("before.sav");
    for (const auto& answer : answers) {
        ScreenLog().clear();
        std::string asked;
        gui_.Call([&asked] {
            if (auto* box = dynamic_cast<MessageDialog*>(TopDialog())) asked = box->GetTextWidget()->GetText();
        });
        Answer(answer.scancode, answer.ascii);
        EXPECT_EQ(LoadGame(PathOf("cut.sav")), answer.outcome);
        EXPECT_NE(asked.find("This save game file is corrupted"), std::string::npos) << asked;
        EXPECT_EQ(CurrentGame(), old_game);
        EXPECT_EQ(Events(), (Strings{"make 2", "close 2", "delete 2"}));
        EXPECT_EQ(GameTimer::suspend_count, 0);
        EXPECT_EQ(Save("after.sav"), before);
        GameSerial() = 1;
    }
}

// Not a save, or names that do not match the check words: nothing is built
// and nothing asked.
TEST_F(LoadGameTest, ASaveRefusedBeforeLoadingChangesNothing) {
    CreateGame();
    Game* old_game = CurrentGame();
    std::vector<uint8_t> saved = Save("one.sav");
    saved[130] ^= 0x20;  // a byte of the first name field, in the check words
    ASSERT_TRUE(WriteBytesToFile(PathOf("names.sav"), saved));
    ScreenLog().clear();
    for (const char* name : {"missing.sav", "names.sav"}) {
        EXPECT_EQ(LoadGame(PathOf(name)), LoadOutcome::kRefused) << name;
        EXPECT_EQ(CurrentGame(), old_game);
        EXPECT_TRUE(Events().empty());
    }
}

// A directory or a named pipe where the save should be is no save: the
// load is refused at once, never waiting in its open for a writer.
TEST_F(LoadGameTest, ASaveThatIsNoRegularFileIsRefusedAtOnce) {
    CreateGame();
    Game* old_game = CurrentGame();
    ScreenLog().clear();
    std::filesystem::create_directory(PathOf("folder.sav"));
    const harness::ScratchFifo fifo;
    for (const std::string& path : {PathOf("folder.sav"), std::string(fifo.path())}) {
        SCOPED_TRACE(path);
        LoadOutcome outcome = LoadOutcome::kLoaded;
        EXPECT_TRUE(fifo.ReturnsAtOnce([&] { outcome = LoadGame(path); }));
        EXPECT_EQ(outcome, LoadOutcome::kRefused);
        EXPECT_EQ(CurrentGame(), old_game);
        EXPECT_TRUE(Events().empty());
    }
}
