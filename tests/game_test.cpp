/*
 * Tests the game object's lifecycle. Init runs the shared script chunks in a fixed order and only
 * then builds the item manager and script registry. Tick advances the world and one calendar
 * round, and Draw clears the hover and updates the shared frame counters. A queue maker, when
 * installed, gives the game a command queue that is destroyed before the world it serves. Saves
 * must round-trip byte for byte, truncated or foreign streams must be refused, and destroying a
 * game must never leave it as the current game.
 */
#include "game.h"

#include "calendar.h"

#include <gtest/gtest.h>

#include "cmdqueue.h"
#include "support/gametimer.h"
#include "tamrel2/mainloop.h"
#include "world_fakes.h"

namespace {

using world_fakes::Chunks;
using world_fakes::FakeList;
using world_fakes::FakeWorldObject;
using world_fakes::TickLog;

// GameTimer's counters are shared statics that several cases set, so every case resets them on
// teardown.
class GameObjectTest : public world_fakes::GameTest {
protected:
    void TearDown() override {
        GameTimer::ResetCounters();
        GameTest::TearDown();
    }
};

TEST(GameInit, RunsTheSharedChunksInOrderThenBuildsTheMembers) {
    world_fakes::InstallTextChunks();
    // Each chunk appends its own number to the global "order". The string read back shows the
    // order in which Init ran them.
    for (int32_t n : {7, 3, 4, 15, 16}) Chunks()[n] = "order = (order or '') .. '" + std::to_string(n) + ",'";
    Game game;
    EXPECT_EQ(game.Items(), nullptr);
    game.Init();
    lua_getglobal(game.ScriptState(), "order");
    EXPECT_STREQ(lua_tostring(game.ScriptState(), -1), "7,3,4,15,16,");
    lua_pop(game.ScriptState(), 1);
    EXPECT_NE(game.Items(), nullptr);
    EXPECT_NE(game.Scripts(), nullptr);
    // Removes the installed chunk source so later cases start without it.
    SetScriptChunkSource(nullptr);
}

TEST_F(GameObjectTest, EngineFunctionsAreThereBeforeAnyChunk) {
    // band must already be registered when chunk 0 runs. 6 AND 3 is 110 AND 011 in binary, which
    // is 010, or 2.
    Chunks()[0] = "start_band = band(6, 3)";
    game_->RunStartScript();
    EXPECT_EQ(GlobalInt("start_band"), 2);
    EXPECT_EQ(game_->party_mode(), 0);
}

TEST_F(GameObjectTest, MissingChunkIsFatalAndFailingChunkIsReportedWithItsNumber) {
    // Chunk 12 does not exist yet, so running it ends the process with code 1.
    EXPECT_EXIT(game_->RunScriptChunk(12), ::testing::ExitedWithCode(1),
                "Error: src/game \\([0-9]+\\): Error reading file");
    Chunks()[12] = "error('bad definition')";
    ::testing::internal::CaptureStderr();
    // A chunk that raises an error is reported on stderr with its number and message, but the
    // process keeps running. The script state still works afterwards.
    game_->RunScriptChunk(12);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("lscripts chunk 12"), std::string::npos) << report;
    EXPECT_NE(report.find("bad definition"), std::string::npos) << report;
    Run("still = 1");
}

TEST_F(GameObjectTest, TickRunsTheItemManagerAndOneRoundOfTheCalendar) {
    Make(FakeList::kMissiles);
    Make(FakeList::kCharacters);
    const int32_t round = game_->GetCalendar()->GetRound();
    game_->Tick();
    // Items are ticked before the calendar advances by one round.
    EXPECT_EQ(TickLog(), (std::vector<std::string>{"0:0", "4:0"}));
    EXPECT_EQ(game_->GetCalendar()->GetRound(), round + 1);
}

TEST_F(GameObjectTest, DrawClearsHoverAndCountsTheFrame) {
    // Draw copies game_ticks into ticks_at_last_draw (57) and adds one frame to this second's
    // count (3 becomes 4).
    GameTimer::game_ticks = 57;
    GameTimer::frames_this_second = 3;
    GameTimer::ticks_at_last_draw = 0;
    game_->Draw();
    EXPECT_EQ(game_->hover_action(), 0);
    EXPECT_EQ(GameTimer::ticks_at_last_draw, 57);
    EXPECT_EQ(GameTimer::frames_this_second.load(), 4);
}

// A queue that records what the game asks of it.
struct QueueLog {
    std::vector<int32_t> columns;
    int32_t made = 0;
    bool items_there_when_deleted = false;
};
QueueLog queue_log;

class RecordingQueue : public CommandQueue {
public:
    RecordingQueue() { ++queue_log.made; }
    // The destructor records whether the current game still has its items, which shows the queue
    // is destroyed before the world.
    ~RecordingQueue() override { queue_log.items_there_when_deleted = CurrentGame() && CurrentGame()->Items(); }
    int32_t Post(CommandCode, intptr_t, intptr_t, intptr_t) override { return -1; }
    std::unique_ptr<Command> Pop() override { return std::make_unique<Command>(); }
    void SetSubMode(int32_t column) override { queue_log.columns.push_back(column); }
};

std::unique_ptr<CommandQueue> MakeRecordingQueue() { return std::make_unique<RecordingQueue>(); }

TEST_F(GameObjectTest, AGameMadeWithoutAQueueMakerHasNoQueue) { EXPECT_EQ(game_->Commands(), nullptr); }

// Before Init there is no queue. Init makes exactly one, and each Draw passes it the hover column,
// which Draw has just cleared to 0.
TEST(GameQueue, InitMakesTheQueueDrawHandsItTheHoverColumnAndItGoesBeforeTheWorld) {
    queue_log = QueueLog{};
    world_fakes::InstallTextChunks();
    SetCommandQueueMaker(MakeRecordingQueue);
    {
        Game game;
        EXPECT_EQ(game.Commands(), nullptr);
        game.Init();
        ASSERT_NE(game.Commands(), nullptr);
        EXPECT_EQ(queue_log.made, 1);
        game.Draw();
        game.Draw();
        EXPECT_EQ(queue_log.columns, (std::vector<int32_t>{0, 0}));
    }
    // At destruction the game's items still existed when the queue was deleted.
    EXPECT_TRUE(queue_log.items_there_when_deleted);
    // Clears every global the case installed, so later games are made without a queue.
    SetCommandQueueMaker(nullptr);
    SetScriptChunkSource(nullptr);
    GameTimer::ResetCounters();
}

TEST_F(GameObjectTest, SaveLoadSaveGivesTheSameBytes) {
    auto* hero = Make(FakeList::kCharacters, 5, kWorldPlayerFlag | kWorldPartyFlag);
    // The object's partner is the hero, so the save must write that reference and restore it.
    Make(FakeList::kObjects)->partner = hero;
    Chunks()[33] = "";
    game_->Scripts()->Require(33);
    // The pause flag is saved with the game: it is cleared before loading and must come back as 1.
    GameTimer::pause_flag = 1;
    const auto saved = world_fakes::SaveToBytes(*game_);
    // The stream starts with the "GAME" tag.
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "GAME");

    GameTimer::pause_flag = 0;
    ASSERT_TRUE(world_fakes::LoadFromBytes(*game_, saved));
    EXPECT_EQ(GameTimer::pause_flag.load(), 1);
    EXPECT_EQ(world_fakes::SaveToBytes(*game_), saved);
}

TEST_F(GameObjectTest, FreshGameLoadsWhatAnotherSaved) {
    Make(FakeList::kCharacters, 0, kWorldPlayerFlag);
    Make(FakeList::kSpells);
    // 90000 calendar ticks run into the second day, so both the day and the round are non-trivial.
    for (int i = 0; i < 90000; ++i) game_->GetCalendar()->Tick();  // into the second day
    const auto saved = world_fakes::SaveToBytes(*game_);
    auto other = StartGame();
    // The loading game is made current for the load.
    CurrentGameScope current(other.get());
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other, saved));
    EXPECT_EQ(other->Items()->PlayerCharacters().Count(), 1);
    EXPECT_EQ(other->GetCalendar()->GetDay(), game_->GetCalendar()->GetDay());
    EXPECT_EQ(other->GetCalendar()->GetRound(), game_->GetCalendar()->GetRound());
    EXPECT_EQ(world_fakes::SaveToBytes(*other), saved);
}

TEST_F(GameObjectTest, LoadFailsOnATruncatedOrForeignStream) {
    const auto saved = world_fakes::SaveToBytes(*game_);
    // Every proper prefix of a valid stream must fail to load.
    for (size_t length = 0; length < saved.size(); ++length)
        EXPECT_FALSE(world_fakes::LoadFromBytes(*game_, {saved.begin(), saved.begin() + length})) << length;
    auto foreign = saved;
    // Changing the first tag byte makes the stream foreign.
    foreign[0] = 'X';
    EXPECT_FALSE(world_fakes::LoadFromBytes(*game_, foreign));
}

TEST_F(GameObjectTest, DestructorDeletesTheWorldWhileTheStateIsOpen) {
    auto other = StartGame();
    for (FakeList list : world_fakes::kOwningLists) {
        // Puts one object into each owning list of a game that is not current.
        auto* object = new FakeWorldObject(other->ScriptState(), list, kWorldPartyFlag);
        world_fakes::AddToItems(*other->Items(), object);
    }
    EXPECT_EQ(CurrentGame(), game_.get());
    other.reset();  // not the current game; the sanitizer build sees any use after close
    // Destroying that game deletes one object per owning list and leaves the current game
    // unchanged.
    EXPECT_EQ(world_fakes::DeletionLog().size(), std::size(world_fakes::kOwningLists));
    EXPECT_EQ(CurrentGame(), game_.get());
    game_.reset();
    // Destroying the current game leaves no current game.
    EXPECT_EQ(CurrentGame(), nullptr);
}

TEST(CurrentGameTest, ScopesNestAndADeletedGameIsNeverLeftCurrent) {
    world_fakes::InstallTextChunks();
    auto first = world_fakes::StartGame();
    auto second = world_fakes::StartGame();
    EXPECT_EQ(CurrentGame(), nullptr);
    {
        CurrentGameScope outer(first.get());
        {
            CurrentGameScope inner(second.get());
            // An inner scope makes its game current and restores the outer one on exit.
            EXPECT_EQ(CurrentGame(), second.get());
        }
        EXPECT_EQ(CurrentGame(), first.get());
        // Destroying the current game clears it rather than leaving a dangling current game.
        first.reset();
        EXPECT_EQ(CurrentGame(), nullptr);
        SetCurrentGame(second.get());
    }
    // Leaving the outer scope restores the game that was current before it, which was none, even
    // though second was set current inside.
    EXPECT_EQ(CurrentGame(), nullptr);
    SetScriptChunkSource(nullptr);
}

}  // namespace
