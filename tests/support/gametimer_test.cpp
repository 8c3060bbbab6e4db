/*
 * Tests GameTimer through the headless harness, which steps installed timer callbacks by hand. Raw
 * and idle ticks always count, but game ticks count only after Resume and not while suspended or
 * paused; every twenty steps a second ends and its frame count is published. SetUp resets the
 * counters before Start, and TearDown stops the timer and resets them again, because these static
 * counters would otherwise carry into the next test.
 */
#include "support/gametimer.h"

#include <gtest/gtest.h>

#include "harness/headless.h"

namespace {

class GameTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        install_timer();
        GameTimer::ResetCounters();
        GameTimer::Start();
    }
    void TearDown() override {
        GameTimer::Stop();
        GameTimer::ResetCounters();
    }
};

TEST_F(GameTimerTest, InstallsTwentyTicksASecond) {
    ASSERT_TRUE(harness::IsTimerInstalled(GameTimer::Tick));
    for (int i = 0; i < harness::InstalledTimerCount(); ++i) {
        // Only the entry whose proc is Tick is checked; other installed timers may have other
        // speeds.
        if (harness::InstalledTimer(i).proc == GameTimer::Tick) {
            EXPECT_EQ(harness::InstalledTimer(i).speed, 59659);
        }
    }
    GameTimer::Stop();
    EXPECT_FALSE(harness::IsTimerInstalled(GameTimer::Tick));
}

TEST_F(GameTimerTest, NoGameTicksWhileSuspended) {
    harness::StepTimers(45);
    EXPECT_EQ(GameTimer::raw_ticks, 45);
    EXPECT_EQ(GameTimer::idle_ticks, 45);
    // 45 steps make two whole seconds at twenty steps a second; the last five do not yet end a
    // third.
    EXPECT_EQ(GameTimer::seconds, 2);
    EXPECT_EQ(GameTimer::game_ticks, 0);
    EXPECT_EQ(GameTimer::pending_ticks, 0);

    GameTimer::Resume();  // the first game starts
    harness::StepTimers(3);
    EXPECT_EQ(GameTimer::game_ticks, 3);
    // pending_ticks rises with game_ticks once the game runs.
    EXPECT_EQ(GameTimer::pending_ticks, 3);

    GameTimer::Suspend();  // a modal dialog opens
    harness::StepTimers(3);
    EXPECT_EQ(GameTimer::game_ticks, 3);
}

TEST_F(GameTimerTest, PauseStopsGameTicksButNotTheFrameRate) {
    GameTimer::Resume();
    GameTimer::pause_flag = 1;
    GameTimer::frames_this_second = 12;
    harness::StepTimers(20);
    EXPECT_EQ(GameTimer::game_ticks, 0);
    // fps still comes from frames_this_second at the end of the second, even with game ticks
    // stopped.
    EXPECT_EQ(GameTimer::fps, 12);
}

TEST_F(GameTimerTest, FramesPerSecondAndTopValue) {
    struct Second {
        int32_t frames, fps, top;
    };
    // Each entry is frames, expected fps, and expected top. top_fps keeps the highest value so
    // far, so a second of 0 frames leaves it at 7, and 12 after 30 leaves it at 30.
    const Second seconds[] = {{7, 7, 7}, {0, 0, 7}, {30, 30, 30}, {12, 12, 30}};
    for (const Second& s : seconds) {
        GameTimer::frames_this_second = s.frames;
        harness::StepTimers(19);
        EXPECT_EQ(GameTimer::frames_this_second, s.frames);  // not yet a whole second
        harness::StepTimers(1);
        EXPECT_EQ(GameTimer::fps, s.fps);
        EXPECT_EQ(GameTimer::last_fps, s.fps);
        EXPECT_EQ(GameTimer::top_fps, s.top);
        EXPECT_EQ(GameTimer::frames_this_second, 0);
    }
    EXPECT_EQ(GameTimer::seconds, 4);
}

TEST_F(GameTimerTest, InputResetsIdleTicks) {
    harness::StepTimers(9);
    ASSERT_EQ(GameTimer::idle_ticks, 9);
    // Start installs mouse and keyboard callbacks, and any input through them zeroes idle_ticks;
    // Stop removes both.
    ASSERT_NE(mouse_callback, nullptr);
    ASSERT_NE(keyboard_lowlevel_callback, nullptr);
    mouse_callback(0);
    EXPECT_EQ(GameTimer::idle_ticks, 0);
    harness::StepTimers(2);
    keyboard_lowlevel_callback(KEY_A);
    EXPECT_EQ(GameTimer::idle_ticks, 0);
    GameTimer::Stop();
    EXPECT_EQ(mouse_callback, nullptr);
    EXPECT_EQ(keyboard_lowlevel_callback, nullptr);
}

}  // namespace
