#include "game.h"

#include "calendar.h"
#include "sndsched.h"
#include "sound_fakes.h"
#include "support/options.h"
#include "swatch.h"

#include <gtest/gtest.h>

#include "support/gametimer.h"
#include "tamrel2/mainloop.h"
#include "world_fakes.h"

namespace {

using world_fakes::Chunks;
using world_fakes::FakeWorldObject;
using world_fakes::TickLog;

void Make(WorldList list) { new FakeWorldObject(list); }

class GameObjectTest : public world_fakes::GameTest {
protected:
    void TearDown() override {
        GameTimer::ResetCounters();
        GameTest::TearDown();
    }
};

TEST(GameInit, RunsTheSharedChunksInOrderThenBuildsTheMembers) {
    world_fakes::InstallTextChunks();
    for (int32_t n : {7, 3, 4, 15, 16}) Chunks()[n] = "order = (order or '') .. '" + std::to_string(n) + ",'";
    Game game;
    current_game = &game;
    EXPECT_EQ(game.Items(), nullptr);
    game.Init();
    lua_getglobal(game.ScriptState(), "order");
    EXPECT_STREQ(lua_tostring(game.ScriptState(), -1), "7,3,4,15,16,");
    lua_pop(game.ScriptState(), 1);
    EXPECT_NE(game.Items(), nullptr);
    EXPECT_NE(game.Scripts(), nullptr);
    current_game = nullptr;
    SetScriptChunkSource(nullptr);
}

TEST_F(GameObjectTest, EngineFunctionsAreThereBeforeAnyChunk) {
    Chunks()[0] = "start_band = band(6, 3)";
    game_->RunStartScript();
    EXPECT_EQ(GlobalInt("start_band"), 2);
    EXPECT_EQ(game_->party_mode(), 0);
}

TEST_F(GameObjectTest, MissingChunkIsFatalAndFailingChunkIsReportedWithItsNumber) {
    EXPECT_EXIT(game_->RunScriptChunk(12), ::testing::ExitedWithCode(1),
                "Error: src/game \\([0-9]+\\): Error reading file");
    Chunks()[12] = "error('bad definition')";
    ::testing::internal::CaptureStderr();
    game_->RunScriptChunk(12);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("lscripts chunk 12"), std::string::npos) << report;
    EXPECT_NE(report.find("bad definition"), std::string::npos) << report;
    Run("still = 1");
}

TEST_F(GameObjectTest, TickRunsTheItemManagerAndOneRoundOfTheCalendar) {
    Make(WorldList::kMissiles);
    Make(WorldList::kCharacters);
    const int32_t round = game_->GetCalendar()->GetRound();
    game_->Tick();
    EXPECT_EQ(TickLog(), (std::vector<std::string>{"0:0", "7:0"}));
    EXPECT_EQ(game_->GetCalendar()->GetRound(), round + 1);
}

// An owner that notes the calendar's elapsed rounds when its event comes.
class RoundNoter final : public StopWatchOwner {
public:
    bool IsActive() const override { return true; }
    void CallOnEvent(const std::string& identifier) override {
        heard.push_back(identifier + "@" + std::to_string(current_game->GetCalendar()->GetElapsedRounds()));
    }
    std::vector<std::string> heard;
};

TEST_F(GameObjectTest, TickFiresTheWatchesDueAtTheElapsedRoundsFirst) {
    RoundNoter noter;
    const uint32_t now = static_cast<uint32_t>(game_->GetCalendar()->GetElapsedRounds());
    for (uint32_t delay : {2u, 0u, 1u}) {
        auto watch = std::make_unique<StopWatch>();
        watch->Init(MakeTag("T  0") + delay, now + delay, &noter);
        game_->Watches()->Add(std::move(watch));
    }
    game_->Tick();
    EXPECT_EQ(noter.heard, (std::vector<std::string>{"T  0@" + std::to_string(now)}));
    game_->Tick();
    game_->Tick();
    EXPECT_EQ(noter.heard.size(), 3u);
    EXPECT_EQ(noter.heard.back(), "T  2@" + std::to_string(now + 2));
    game_->Watches()->CancelCharacter(&noter);
}

TEST_F(GameObjectTest, TheSoundListTakesTheOptionsAndIsUpdatedEachTick) {
    sound_fakes::SfxArchive archive(sound_fakes::ToneEntries(1));
    sound_fakes::FakeVoices voices;
    InstallSoundVoices(&voices);
    const int32_t enabled = Options::sound_enabled, volume = Options::sound_volume;
    Options::sound_enabled = 1;
    Options::sound_volume = 99;
    auto other = StartGame();
    EXPECT_TRUE(other->Sounds()->enabled());
    EXPECT_EQ(other->Sounds()->volume(), 99);
    EXPECT_EQ(voices.Take(), (std::vector<std::string>{"digital volume 99"}));
    other->Sounds()->CreateSound(0, nullptr);
    other->Tick();
    EXPECT_EQ(voices.AllocatedCount(), 1);
    voices.Finish(0);
    other->Tick();
    EXPECT_EQ(other->Sounds()->Count(), 0);
    EndGame(std::move(other));
    Options::sound_enabled = 0;
    other = StartGame();
    EXPECT_FALSE(other->Sounds()->enabled());
    EndGame(std::move(other));
    current_game = game_.get();
    Options::sound_enabled = enabled;
    Options::sound_volume = volume;
    InstallSoundVoices(nullptr);
}

TEST_F(GameObjectTest, DrawClearsHoverAndCountsTheFrame) {
    GameTimer::game_ticks = 57;
    GameTimer::frames_this_second = 3;
    GameTimer::ticks_at_last_draw = 0;
    game_->Draw();
    EXPECT_EQ(game_->hover_action(), 0);
    EXPECT_EQ(GameTimer::ticks_at_last_draw, 57);
    EXPECT_EQ(GameTimer::frames_this_second.load(), 4);
}

TEST_F(GameObjectTest, SaveLoadSaveGivesTheSameBytes) {
    auto* hero = new FakeWorldObject(WorldList::kCharacters, kWorldPlayerFlag | kWorldPartyFlag);
    hero->value = 5;
    (new FakeWorldObject(WorldList::kObjects))->partner = hero;
    Chunks()[33] = "";
    game_->Scripts()->Require(33);
    GameTimer::pause_flag = 1;
    const auto saved = world_fakes::SaveToBytes(*game_);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "GAME");

    GameTimer::pause_flag = 0;
    ASSERT_TRUE(world_fakes::LoadFromBytes(*game_, saved));
    EXPECT_EQ(GameTimer::pause_flag.load(), 1);
    EXPECT_EQ(world_fakes::SaveToBytes(*game_), saved);
}

TEST_F(GameObjectTest, FreshGameLoadsWhatAnotherSaved) {
    new FakeWorldObject(WorldList::kCharacters, kWorldPlayerFlag);
    new FakeWorldObject(WorldList::kSpells);
    for (int i = 0; i < 90000; ++i) game_->GetCalendar()->Tick();  // into the second day
    const auto saved = world_fakes::SaveToBytes(*game_);
    auto other = StartGame();
    ASSERT_TRUE(world_fakes::LoadFromBytes(*other, saved));
    EXPECT_EQ(other->Items()->Count(WorldList::kPlayerCharacters), 1);
    EXPECT_EQ(other->GetCalendar()->GetDay(), game_->GetCalendar()->GetDay());
    EXPECT_EQ(other->GetCalendar()->GetRound(), game_->GetCalendar()->GetRound());
    EXPECT_EQ(world_fakes::SaveToBytes(*other), saved);
    EndGame(std::move(other));
    current_game = game_.get();
}

TEST_F(GameObjectTest, LoadFailsOnATruncatedOrForeignStream) {
    const auto saved = world_fakes::SaveToBytes(*game_);
    for (size_t length = 0; length < saved.size(); ++length)
        EXPECT_FALSE(world_fakes::LoadFromBytes(*game_, {saved.begin(), saved.begin() + length})) << length;
    auto foreign = saved;
    foreign[0] = 'X';
    EXPECT_FALSE(world_fakes::LoadFromBytes(*game_, foreign));
}

TEST_F(GameObjectTest, DestructorDeletesTheWorldWhileTheStateIsOpen) {
    auto other = StartGame();
    new FakeWorldObject(WorldList::kObjects);
    new FakeWorldObject(WorldList::kCharacters, kWorldPartyFlag);
    current_game = game_.get();
    other.reset();  // not the current game; the sanitizer build sees any use after close
    EXPECT_EQ(current_game, game_.get());
    Game* const kept = game_.release();
    delete kept;
    EXPECT_EQ(current_game, nullptr);
}

}  // namespace
