#include "tamrel2/mainloop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless.h"
#include "support/gametimer.h"

namespace {

// Records what a frame does. Draw stamps the tick count as the game's draw
// does; ticks_per_world_tick models the timer counting on while ticks run.
class RecordingHost : public FrameHost {
public:
    std::string log;
    int commands_before_end = -1;  // HandleCommand answers 0 after this many
    int timer_ticks_per_world_tick = 0;
    int ticks_until_player_control = -1;

    void PollInput() override { log += 'p'; }
    int HandleCommand() override {
        log += 'c';
        if (commands_before_end == 0) return 0;
        if (commands_before_end > 0) --commands_before_end;
        return 1;
    }
    void Tick() override {
        log += 't';
        for (int i = 0; i < timer_ticks_per_world_tick; ++i) {
            ++GameTimer::game_ticks;
            ++GameTimer::pending_ticks;
        }
        if (ticks_until_player_control > 0 && --ticks_until_player_control == 0) SetPlayerControl();
    }
    void Draw() override {
        log += 'D';
        GameTimer::ticks_at_last_draw = GameTimer::game_ticks;
    }
};

class RunFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        install_timer();
        GameTimer::ResetCounters();
        SetPlayerControl();
        GameTimer::ticks_at_last_draw = 0;
    }
    void TearDown() override {
        SetPlayerControl();
        GameTimer::Stop();
        GameTimer::ResetCounters();
    }
    static void Pending(int32_t ticks) {
        GameTimer::game_ticks += ticks;
        GameTimer::pending_ticks += ticks;
    }
    RecordingHost host_;
};

TEST_F(RunFrameTest, WithoutATickStillOneCommandAndADraw) {
    EXPECT_EQ(RunFrame(host_), 1);
    EXPECT_EQ(host_.log, "cD");
}

TEST_F(RunFrameTest, EachTickPollsRunsOneCommandAndAdvances) {
    Pending(3);
    GameTimer::ticks_at_last_draw = GameTimer::game_ticks;
    EXPECT_EQ(RunFrame(host_), 1);
    EXPECT_EQ(host_.log, "pctpctpctD");
    EXPECT_EQ(GameTimer::pending_ticks, 0);
}

TEST_F(RunFrameTest, DrawsAfterTwentyTicksEvenWithMorePending) {
    Pending(1);
    GameTimer::ticks_at_last_draw = GameTimer::game_ticks - 1;
    host_.timer_ticks_per_world_tick = 1;  // the timer keeps pace with the world
    EXPECT_EQ(RunFrame(host_), 1);
    std::string twenty;
    for (int i = 0; i < kMaxTicksPerDraw - 1; ++i) twenty += "pct";
    EXPECT_EQ(host_.log, twenty + "D");
    EXPECT_GT(GameTimer::pending_ticks, 0);
}

TEST_F(RunFrameTest, TicksFromLongAgoWaitForADrawFirst) {
    Pending(kMaxTicksPerDraw + 5);
    EXPECT_EQ(RunFrame(host_), 1);
    EXPECT_EQ(host_.log, "cD");  // redraw first, then catch up
    host_.log.clear();
    EXPECT_EQ(RunFrame(host_), 1);
    EXPECT_EQ(host_.log.size(), 3u * (kMaxTicksPerDraw + 5) + 1);
}

// The game clock wraps after years of play (sooner in fast-forward); the
// distance to the last draw still counts across the wrap.
TEST_F(RunFrameTest, TicksSinceTheLastDrawCountAcrossTheClockWrap) {
    GameTimer::ticks_at_last_draw = INT32_MAX - 1;
    GameTimer::game_ticks = INT32_MIN + 1;  // three ticks after that draw
    GameTimer::pending_ticks = 1;
    EXPECT_EQ(RunFrame(host_), 1);
    EXPECT_EQ(host_.log, "pctD");
    host_.log.clear();
    GameTimer::ticks_at_last_draw = INT32_MAX - 1;
    GameTimer::game_ticks = INT32_MIN + kMaxTicksPerDraw - 2;  // the most ticks between two draws
    GameTimer::pending_ticks = 1;
    EXPECT_EQ(RunFrame(host_), 1);
    EXPECT_EQ(host_.log, "cD");
}

TEST_F(RunFrameTest, CommandThatEndsTheGameStopsAtOnce) {
    Pending(5);
    GameTimer::ticks_at_last_draw = GameTimer::game_ticks;
    host_.commands_before_end = 2;
    EXPECT_EQ(RunFrame(host_), 0);
    EXPECT_EQ(host_.log, "pctpctpc");
    host_.log.clear();
    EXPECT_EQ(RunFrame(host_), 0);  // also with no tick due
    EXPECT_EQ(host_.log, "pc");
}

TEST_F(RunFrameTest, FastForwardRunsTicksBackToBackUntilPlayerControl) {
    GameTimer::Start();
    EnterScenaricControl();  // without a request nothing happens
    EXPECT_FALSE(IsFastForwarding());

    SetScenaricControl();
    EXPECT_TRUE(IsScenaricControlPending());
    EnterScenaricControl();
    EXPECT_TRUE(IsFastForwarding());
    EXPECT_FALSE(harness::IsTimerInstalled(GameTimer::Tick));

    host_.ticks_until_player_control = 50;
    const int32_t before = GameTimer::game_ticks;
    EXPECT_EQ(RunFrame(host_), 1);
    EXPECT_EQ(GameTimer::game_ticks - before, 50);
    EXPECT_EQ(host_.log.find('D'), host_.log.size() - 1);  // no draw until the scene ends
    EXPECT_FALSE(IsFastForwarding());
    EXPECT_FALSE(IsScenaricControlPending());
    EXPECT_TRUE(harness::IsTimerInstalled(GameTimer::Tick));
}

// A script may start its next scene while the player skips the current one:
// the new scene plays at normal speed, so the timer must run again.
TEST_F(RunFrameTest, NewSceneDuringFastForwardRestartsTheTimer) {
    GameTimer::Start();
    SetScenaricControl();
    EnterScenaricControl();
    ASSERT_FALSE(harness::IsTimerInstalled(GameTimer::Tick));
    SetScenaricControl();
    EXPECT_FALSE(IsFastForwarding());
    EXPECT_TRUE(IsScenaricControlPending());
    EXPECT_TRUE(harness::IsTimerInstalled(GameTimer::Tick));
    SetPlayerControl();
    EXPECT_TRUE(harness::IsTimerInstalled(GameTimer::Tick));
}

TEST(ExecuteCommandTest, TogglesAndUnknownCodes) {
    GameTimer::ResetCounters();
    Command pause;
    pause.code = 18;
    EXPECT_EQ(ExecuteCommand(pause), 1);
    EXPECT_EQ(GameTimer::pause_flag, 1);
    ExecuteCommand(pause);
    EXPECT_EQ(GameTimer::pause_flag, 0);

    Command fps;
    fps.code = 6002;
    const int32_t shown = show_fps;
    ExecuteCommand(fps);
    EXPECT_NE(show_fps, shown);
    ExecuteCommand(fps);
    EXPECT_EQ(show_fps, shown);

    for (int32_t code : {0, 2, 3, 4, 10, 1000, 1003, 4000, 4001, 12345}) {
        Command other;
        other.code = code;
        EXPECT_EQ(ExecuteCommand(other), 1) << code;
    }
    EXPECT_EQ(GameTimer::pause_flag, 0);
}

// The outer loop, with the menu answers scripted.
class ScriptedShell : public GameShell {
public:
    struct Done {};
    std::vector<int> menu_results;
    std::vector<bool> answers;
    std::string log;
    RecordingHost frame;

    void ShowTipOfTheDay() override { log += "tip "; }
    int RunMainMenu() override {
        log += "menu ";
        const int result = menu_results.front();
        menu_results.erase(menu_results.begin());
        return result;
    }
    bool AskYesNo(const char* question) override {
        log += std::string("ask(") + question + ") ";
        const bool yes = answers.front();
        answers.erase(answers.begin());
        return yes;
    }
    FrameHost& Frame() override { return frame; }
    void ScrollConsoleToEnd() override { log += "scroll "; }
    void Shutdown() override {
        log += "shutdown";
        throw Done();
    }
};

TEST(RunGameTest, MenuGameAndExitQuestion) {
    harness::InstallHeadless();
    GameTimer::ResetCounters();
    ScriptedShell shell;
    shell.menu_results = {2, 0, 7, 1};
    shell.answers = {false, true};
    shell.frame.commands_before_end = 3;  // the game ends during its third frame
    EXPECT_THROW(RunGame(shell), ScriptedShell::Done);
    EXPECT_EQ(shell.log,
              "tip menu menu scroll menu ask(Are you sure you want to exit ?) menu "
              "ask(Are you sure you want to exit ?) shutdown");
    EXPECT_EQ(shell.frame.log, "tDcDcDcDc");  // one tick and draw, then frames
}

// A game that ends while its scripted scene is fast-forwarded must not leave
// the next game without its timer, running ticks back to back.
TEST(RunGameTest, GameEndedDuringFastForwardGivesControlBack) {
    harness::InstallHeadless();
    install_timer();
    GameTimer::ResetCounters();
    GameTimer::Start();
    ScriptedShell shell;
    shell.menu_results = {0, 7};
    shell.answers = {true};
    shell.frame.commands_before_end = 2;
    SetScenaricControl();
    EnterScenaricControl();
    ASSERT_TRUE(IsFastForwarding());
    EXPECT_THROW(RunGame(shell), ScriptedShell::Done);
    EXPECT_FALSE(IsFastForwarding());
    EXPECT_FALSE(IsScenaricControlPending());
    EXPECT_TRUE(harness::IsTimerInstalled(GameTimer::Tick));
    GameTimer::Stop();
    GameTimer::ResetCounters();
}

}  // namespace
