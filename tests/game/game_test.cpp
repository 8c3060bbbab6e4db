/*
 * Exercises Game from start to teardown. Init runs the host's shared script chunks in a set order,
 * then builds the item manager and scripts, plus the command queue when the host gives a maker.
 * Tick fires the stop watches that are due, runs the item manager and one calendar round, and
 * updates sounds; Draw counts frames and may print the frame rate over the map view. Saving writes
 * a stream tagged GAME that a fresh game loads back into the same state and bytes, while
 * truncated, foreign or forged streams are rejected. CurrentGameScope and the destructor keep the
 * current game pointer from naming a deleted game.
 */
#include "game/game.h"
#include "game/statmon.h"

#include "host/host.h"
#include "world/calendar.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"
#include "support/options.h"
#include "world/swatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "harness/headless.h"
#include "host/cmdqueue.h"
#include "host/screenseam.h"
#include "support/gametimer.h"
#include "tamrel2/mainloop.h"
#include "world_fakes.h"

namespace {

using world_fakes::Chunks;
using world_fakes::FakeList;
using world_fakes::FakeCharacter;
using world_fakes::FakeState;
using world_fakes::TickLog;

// Draw and the tests set GameTimer's static counters, so they are reset before the base teardown
// to keep tests independent.
class GameObjectTest : public world_fakes::GameTest {
protected:
    void TearDown() override {
        GameTimer::ResetCounters();
        GameTest::TearDown();
    }
};

TEST(GameInit, RunsTheSharedChunksInOrderThenBuildsTheMembers) {
    // HostScope swaps the host's script chunks for a fresh set for this test only; each chunk
    // written next appends its number to a global.
    HostScope chunks(HostWith(&Host::script_chunks, world_fakes::FreshTextChunks()));
    for (int32_t n : {7, 3, 4, 15, 16}) Chunks()[n] = "order = (order or '') .. '" + std::to_string(n) + ",'";
    Game game;
    // Before Init the game has no members.
    EXPECT_EQ(game.Items(), nullptr);
    game.Init();
    lua_getglobal(game.ScriptState(), "order");
    EXPECT_STREQ(lua_tostring(game.ScriptState(), -1), "7,3,4,15,16,");
    lua_pop(game.ScriptState(), 1);
    EXPECT_NE(game.Items(), nullptr);
    EXPECT_NE(game.Scripts(), nullptr);
}

TEST_F(GameObjectTest, EngineFunctionsAreThereBeforeAnyChunk) {
    // band(6, 3) is a bitwise and: 110 & 011 = 010, so 2; chunk 0 can use it only if engine
    // functions are registered first.
    Chunks()[0] = "start_band = band(6, 3)";
    game_->RunStartScript();
    EXPECT_EQ(GlobalInt("start_band"), 2);
    EXPECT_EQ(game_->party_mode(), 0);
}

TEST_F(GameObjectTest, MissingChunkIsFatalAndFailingChunkIsReportedWithItsNumber) {
    // A chunk that does not exist ends the process with code 1.
    EXPECT_EXIT(game_->RunScriptChunk(12), ::testing::ExitedWithCode(1),
                "Error: src/game \\([0-9]+\\): Error reading file");
    Chunks()[12] = "error('bad definition')";
    ::testing::internal::CaptureStderr();
    // A chunk that exists but raises an error is only reported on stderr, with its number and
    // message; the game goes on and the script state still runs code afterwards.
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
    // TickLog labels are list:value; characters (list 0) tick before missiles (list 4).
    game_->Tick();
    EXPECT_EQ(TickLog(), (std::vector<std::string>{"0:0", "4:0"}));
    EXPECT_EQ(game_->GetCalendar()->GetRound(), round + 1);
}

// A watch for `owner` due `delay` rounds from now.
void SetWatch(Game& game, StopWatchOwner* owner, const char (&id)[5], uint32_t delay) {
    auto watch = std::make_unique<StopWatch>();
    // The due round is the calendar's elapsed rounds now plus delay, so a delay of 0 fires on the
    // next Tick; the four-letter id becomes the tag.
    watch->Init(MakeTag(id), static_cast<uint32_t>(game.GetCalendar()->GetElapsedRounds()) + delay, owner);
    game.Watches()->Add(std::move(watch));
}

TEST_F(GameObjectTest, TickFiresTheWatchesDueAtTheElapsedRoundsFirst) {
    FakeCharacter* guard = MakeFakeCharacter(1);
    guard->on_tick = [] { world_fakes::EventLog().push_back("tick"); };
    // Set out of order; they must fire by due round, each before the owner's tick within the same
    // Tick.
    SetWatch(*game_, guard, "LATE", 2);
    SetWatch(*game_, guard, "NOW ", 0);
    SetWatch(*game_, guard, "NEXT", 1);
    game_->Tick();
    game_->Tick();
    game_->Tick();
    EXPECT_EQ(world_fakes::EventLog(),
              (std::vector<std::string>{"0:1:NOW ", "tick", "0:1:NEXT", "tick", "0:1:LATE", "tick"}));
}

TEST_F(GameObjectTest, ACharacterDeletedBeforeItsWatchHearsNothing) {
    FakeCharacter* guard = MakeFakeCharacter(1);
    SetWatch(*game_, guard, "BELL", 1);
    // The guard has no on_tick, so any logged event would have to come from the watch.
    Items().Delete(guard);
    game_->Tick();
    game_->Tick();
    EXPECT_TRUE(world_fakes::EventLog().empty());
}

// Saved in the middle of a countdown, a game goes on exactly as the one that
// was not saved: the same events in the same rounds and order.
TEST_F(GameObjectTest, WatchesCountDownOnAfterSaveAndLoad) {
    FakeCharacter* guard = MakeFakeCharacter(1);
    FakeCharacter* smith = MakeFakeCharacter(2);
    SetWatch(*game_, guard, "BELL", 3);
    SetWatch(*game_, smith, "MEAL", 5);
    SetWatch(*game_, guard, "GONE", 4);
    SetWatch(*game_, smith, "ALRM", 5);
    // Two hundred more, due 10 to 16 rounds from now, all within the rounds replayed below.
    for (int i = 0; i < 200; ++i) SetWatch(*game_, smith, "MORE", 10 + i % 7);
    game_->Watches()->Cancel(guard, MakeTag("GONE"));
    game_->Tick();
    // Saved after one Tick, with BELL, MEAL, ALRM and the two hundred still pending.
    const auto saved = world_fakes::SaveToBytes(*game_);

    // Logs the elapsed round before each of 20 ticks, followed by any events that tick fires.
    auto run_on = [](Game& game) {
        world_fakes::EventLog().clear();
        for (int i = 0; i < 20; ++i) {
            world_fakes::EventLog().push_back(std::to_string(game.GetCalendar()->GetElapsedRounds()));
            game.Tick();
        }
        return world_fakes::EventLog();
    };
    // The original game runs on first; the loaded copy must then produce the very same log.
    const std::vector<std::string> unsaved = run_on(*game_);
    auto other = StartGame();
    // The loaded game is current while it loads and runs.
    CurrentGameScope current(other.get());
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other, saved));
    EXPECT_EQ(other->Watches()->Count(), 204u);
    EXPECT_EQ(other->Watches()->Capacity(), 256u);
    EXPECT_EQ(run_on(*other), unsaved);
    EXPECT_NE(std::find(unsaved.begin(), unsaved.end(), "0:2:MEAL"), unsaved.end());
    // GONE was cancelled before saving, so it never fires.
    EXPECT_EQ(std::find(unsaved.begin(), unsaved.end(), "0:1:GONE"), unsaved.end());
}

TEST_F(GameObjectTest, SavedWatchesMustNameCharacters) {
    FakeCharacter* guard = MakeFakeCharacter(1);
    SetWatch(*game_, guard, "BELL", 3);
    const auto saved = world_fakes::SaveToBytes(*game_);
    // An unforged copy loads, so the failures below come from the forgeries alone.
    ASSERT_TRUE(world_fakes::LoadFromBytes(*game_, saved));
    // The last word is the owner's position; 7 names no character.
    auto forged = saved;
    forged.back() = 7;
    EXPECT_FALSE(world_fakes::LoadFromBytes(*game_, forged));
    // A count far beyond the records there fails without building them.
    forged = saved;
    // With a single watch, the count word starts 16 bytes from the end; 0x7F in its high byte
    // makes it about two billion.
    const size_t count_at = forged.size() - 16;
    forged[count_at] = 0x7F;
    EXPECT_FALSE(world_fakes::LoadFromBytes(*game_, forged));
    // A failed load leaves the watches as they were.
    EXPECT_EQ(game_->Watches()->Count(), 1u);
}

TEST_F(GameObjectTest, TheSoundListTakesTheOptionsAndIsUpdatedEachTick) {
    // One tone in the effects archive, and fake voices that log what the sound list asks of them.
    sound_fakes::SfxArchive archive(sound_fakes::ToneEntries(1));
    sound_fakes::FakeVoices voices;
    HostScope with_voices(HostWith<SoundVoices*>(&Host::sound_voices, &voices));
    // The options are globals read when a game starts, so they are saved here and restored at the
    // end.
    const int32_t enabled = Options::sound_enabled, volume = Options::sound_volume;
    Options::sound_enabled = 1;
    Options::sound_volume = 99;
    {
        auto other = StartGame();
        EXPECT_TRUE(other->Sounds()->enabled());
        EXPECT_EQ(other->Sounds()->volume(), 99);
        // Starting the game hands the volume option to the voices.
        EXPECT_EQ(voices.Take(), (std::vector<std::string>{"digital volume 99"}));
        other->Sounds()->CreateSound(0, nullptr);
        other->Tick();
        // The sound is given a voice on the next Tick.
        EXPECT_EQ(voices.AllocatedCount(), 1);
        voices.Finish(0);
        other->Tick();
        // Once its voice finishes, the next Tick drops the sound.
        EXPECT_EQ(other->Sounds()->Count(), 0);
    }
    Options::sound_enabled = 0;
    EXPECT_FALSE(StartGame()->Sounds()->enabled());
    Options::sound_enabled = enabled;
    Options::sound_volume = volume;
}

TEST_F(GameObjectTest, DrawClearsHoverAndCountsTheFrame) {
    // Draw copies game_ticks into ticks_at_last_draw and adds one to this second's frame count and
    // to the statistics monitor.
    GameTimer::game_ticks = 57;
    GameTimer::frames_this_second = 3;
    GameTimer::ticks_at_last_draw = 0;
    const uint32_t statistics_frames = TheStatMon().frames();
    game_->Draw();
    EXPECT_EQ(game_->hover_action(), 0);
    EXPECT_EQ(GameTimer::ticks_at_last_draw, 57);
    EXPECT_EQ(GameTimer::frames_this_second.load(), 4);
    EXPECT_EQ(TheStatMon().frames(), statistics_frames + 1);
}

// An in-game screen whose map view lies at a given corner.
class CornerScreen : public GameScreen {
public:
    // Only the corner matters here; the other overrides do nothing.
    void MarkMapViewDirty() override {}
    void CenterMapView(int32_t, int32_t, bool, bool) override {}
    bool MapViewCentre(int32_t*, int32_t*) override { return false; }
    // The map view's top-left corner, at (100, 40).
    bool MapViewCorner(int32_t* x, int32_t* y) override {
        *x = 100;
        *y = 40;
        return true;
    }
    void UpdateScreen() override {}
    void ScrollMapViewAtEdges() override {}
    void SaveMapView(SaveStream&) override {}
    void LoadMapView(LoadStream&) override {}
};

// The screen's pixels in a box, as white or not.
std::vector<bool> WhiteIn(BITMAP* b, int x, int y, int w, int h) {
    std::vector<bool> white;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) white.push_back(getpixel(b, i, j) == makecol(255, 255, 255));
    return white;
}

TEST_F(GameObjectTest, DrawWritesTheFrameRateOverTheMapViewOnlyWhileItIsShown) {
    harness::InstallHeadless(16, 320, 200);
    CornerScreen corner;
    HostScope host(HostWith(&Host::screen, static_cast<GameScreen*>(&corner)));
    BITMAP* expected = create_bitmap(320, 200);
    clear_to_color(expected, 0);
    // The expected text sits at (108, 40), 8 pixels right of the corner the screen reports, inside
    // the compared box of x 100 to 199 and y 30 to 59.
    textprintf_ex(expected, font, 108, 40, makecol(255, 255, 255), -1, "%d FPS", 37);
    GameTimer::fps = 37;
    for (int32_t shown : {0, 1}) {
        clear_to_color(screen, 0);
        show_fps = shown;
        game_->Draw();
        const std::vector<bool> wanted = WhiteIn(expected, 100, 30, 100, 30);
        // With show_fps off, the box stays black.
        EXPECT_EQ(WhiteIn(screen, 100, 30, 100, 30), shown ? wanted : std::vector<bool>(wanted.size(), false))
            << "shown " << shown;
    }
    // Nothing else on the screen.
    const std::vector<bool> everywhere = WhiteIn(screen, 0, 0, 320, 200);
    const std::vector<bool> text_only = WhiteIn(expected, 0, 0, 320, 200);
    // The last pass had the rate shown, so the whole screen must match the expected text and
    // nothing more.
    EXPECT_EQ(everywhere, text_only);
    // show_fps is a global shared with other tests.
    show_fps = 0;
    destroy_bitmap(expected);
}

// A queue that records what the game asks of it.
struct QueueLog {
    // The hover columns handed to SetSubMode, one per Draw.
    std::vector<int32_t> columns;
    int32_t made = 0;
    bool items_there_when_deleted = false;
};
// A global, because the queue is made by a plain function with no way to pass a log in.
QueueLog queue_log;

class RecordingQueue : public CommandQueue {
public:
    RecordingQueue() { ++queue_log.made; }
    // Records whether the game's item manager still exists when the queue is destroyed; the test
    // expects it to.
    ~RecordingQueue() override { queue_log.items_there_when_deleted = CurrentGame() && CurrentGame()->Items(); }
    // Post always answers -1 and Pop yields a fresh empty command; the test only watches creation,
    // SetSubMode and destruction.
    int32_t Post(CommandCode, intptr_t, intptr_t, intptr_t) override { return -1; }
    std::unique_ptr<Command> Pop() override { return std::make_unique<Command>(); }
    void SetSubMode(int32_t column) override { queue_log.columns.push_back(column); }
};

std::unique_ptr<CommandQueue> MakeRecordingQueue() { return std::make_unique<RecordingQueue>(); }

// The fixture's host gives no queue maker, so this game has no queue.
TEST_F(GameObjectTest, AGameMadeWithoutAQueueMakerHasNoQueue) { EXPECT_EQ(game_->Commands(), nullptr); }

TEST(GameQueue, InitMakesTheQueueDrawHandsItTheHoverColumnAndItGoesBeforeTheWorld) {
    queue_log = QueueLog{};
    HostScope chunks(HostWith(&Host::script_chunks, world_fakes::FreshTextChunks()));
    {
        // The maker is installed only for the game made in this block.
        HostScope queue_host(HostWith(&Host::make_command_queue, MakeRecordingQueue));
        Game game;
        EXPECT_EQ(game.Commands(), nullptr);
        game.Init();
        ASSERT_NE(game.Commands(), nullptr);
        EXPECT_EQ(queue_log.made, 1);
        game.Draw();
        game.Draw();
        // Each Draw hands the hover column, 0 here, to the queue.
        EXPECT_EQ(queue_log.columns, (std::vector<int32_t>{0, 0}));
    }
    // The game was destroyed at the block's end, and its queue went while the items were still
    // there.
    EXPECT_TRUE(queue_log.items_there_when_deleted);
    // Draw changed the static timer counters, and no fixture resets them here.
    GameTimer::ResetCounters();
}

TEST_F(GameObjectTest, SaveLoadSaveGivesTheSameBytes) {
    // A player party member that an object names as its partner, so the reference must survive the
    // round trip.
    auto* hero = MakeFakeCharacter(5, kWorldPlayerFlag | kWorldPartyFlag);
    Make(FakeList::kObjects)->partner = hero;
    // Chunk 33 is given empty text before Require loads it.
    Chunks()[33] = "";
    game_->Scripts()->Require(33);
    // The pause flag is saved: cleared before loading, it must come back as 1.
    GameTimer::pause_flag = 1;
    const auto saved = world_fakes::SaveToBytes(*game_);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "GAME");

    GameTimer::pause_flag = 0;
    ASSERT_TRUE(world_fakes::LoadFromBytes(*game_, saved));
    EXPECT_EQ(GameTimer::pause_flag.load(), 1);
    // Loading and saving again gives byte-for-byte the same stream.
    EXPECT_EQ(world_fakes::SaveToBytes(*game_), saved);
}

TEST_F(GameObjectTest, FreshGameLoadsWhatAnotherSaved) {
    Make(FakeList::kCharacters, 0, kWorldPlayerFlag);
    Make(FakeList::kSpells);
    for (int i = 0; i < 90000; ++i) game_->GetCalendar()->Tick();  // into the second day
    const auto saved = world_fakes::SaveToBytes(*game_);
    // A separately started game takes the saved characters and calendar day and round, and saves
    // the same bytes.
    auto other = StartGame();
    CurrentGameScope current(other.get());
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other, saved));
    EXPECT_EQ(other->Items()->PlayerCharacters().Count(), 1);
    EXPECT_EQ(other->GetCalendar()->GetDay(), game_->GetCalendar()->GetDay());
    EXPECT_EQ(other->GetCalendar()->GetRound(), game_->GetCalendar()->GetRound());
    EXPECT_EQ(world_fakes::SaveToBytes(*other), saved);
}

TEST_F(GameObjectTest, LoadFailsOnATruncatedOrForeignStream) {
    const auto saved = world_fakes::SaveToBytes(*game_);
    // Every proper prefix of a valid stream fails, down to the empty one.
    for (size_t length = 0; length < saved.size(); ++length)
        EXPECT_FALSE(world_fakes::LoadFromBytes(*game_, {saved.begin(), saved.begin() + length})) << length;
    auto foreign = saved;
    // The first byte, part of the GAME tag, is changed.
    foreign[0] = 'X';
    EXPECT_FALSE(world_fakes::LoadFromBytes(*game_, foreign));
}

TEST_F(GameObjectTest, DestructorDeletesTheWorldWhileTheStateIsOpen) {
    auto other = StartGame();
    // One fake in each owning list of a game that is not current.
    for (FakeList list : world_fakes::kOwningLists) {
        FakeState* object = world_fakes::NewFake(other->ScriptState(), *other->Items(), list, kWorldPartyFlag);
        world_fakes::AddToItems(*other->Items(), object);
    }
    EXPECT_EQ(CurrentGame(), game_.get());
    other.reset();  // not the current game; the sanitizer build sees any use after close
    // One deletion per owning list.
    EXPECT_EQ(world_fakes::DeletionLog().size(), std::size(world_fakes::kOwningLists));
    EXPECT_EQ(CurrentGame(), game_.get());
    game_.reset();
    // Destroying the current game clears the current pointer.
    EXPECT_EQ(CurrentGame(), nullptr);
}

TEST(CurrentGameTest, ScopesNestAndADeletedGameIsNeverLeftCurrent) {
    HostScope chunks(HostWith(&Host::script_chunks, world_fakes::FreshTextChunks()));
    auto first = world_fakes::StartGame();
    auto second = world_fakes::StartGame();
    // Starting a game does not make it current.
    EXPECT_EQ(CurrentGame(), nullptr);
    {
        CurrentGameScope outer(first.get());
        {
            CurrentGameScope inner(second.get());
            EXPECT_EQ(CurrentGame(), second.get());
        }
        EXPECT_EQ(CurrentGame(), first.get());
        // Deleting the game a scope made current clears the pointer at once.
        first.reset();
        EXPECT_EQ(CurrentGame(), nullptr);
        SetCurrentGame(second.get());
    }
    // The outer scope restores what was current before it, null, even though SetCurrentGame
    // changed it in between.
    EXPECT_EQ(CurrentGame(), nullptr);
}

}  // namespace
