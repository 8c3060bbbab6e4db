#include "tamrel2/mainloop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/cmdqueue.h"
#include "dialogs/basedlgs.h"
#include "harness/boxes.h"
#include "harness/fulldisk.h"
#include "harness/gui.h"
#include "harness/headless.h"
#include "host/host.h"
#include "support/dirtyrct.h"
#include "support/display.h"
#include "support/endsignal.h"
#include "support/gametimer.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/console.h"
#include "widgets/button.h"
#include "widgets/text.h"
#include "world_fakes.h"

namespace {

// Records what a frame does. Draw stamps the tick count as the game's draw
// does; ticks_per_world_tick models the timer counting on while ticks run.
class RecordingHost : public FrameHost {
public:
    std::string log;
    int commands_before_end = -1;  // HandleCommand answers 0 after this many
    int timer_ticks_per_world_tick = 0;
    int ticks_until_player_control = -1;
    int ticks_until_signal = -1;  // raises SIGTERM in that tick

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
        if (ticks_until_signal > 0 && --ticks_until_signal == 0) std::raise(SIGTERM);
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

// The pause comes only where no tick ran, between the command and the draw;
// a frame that ends the game neither pauses nor draws.
TEST_F(RunFrameTest, OnlyAFrameWithoutTicksPausesAndThenBeforeItsDraw) {
    struct PausingHost : RecordingHost {
        void RestBeforeDrawing() override { log += 'r'; }
    } host;
    EXPECT_EQ(RunFrame(host), 1);
    EXPECT_EQ(host.log, "crD");
    host.log.clear();
    Pending(2);
    GameTimer::ticks_at_last_draw = GameTimer::game_ticks;
    EXPECT_EQ(RunFrame(host), 1);
    EXPECT_EQ(host.log, "pctpctD");
    host.log.clear();
    host.commands_before_end = 0;
    EXPECT_EQ(RunFrame(host), 0);
    EXPECT_EQ(host.log, "c");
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

// A skip puts the timer back as it found it: one that did not run before
// the skip does not run after it.
TEST_F(RunFrameTest, ASkipStartsNoTimerThatWasNotRunning) {
    SetScenaricControl();
    EnterScenaricControl();
    ASSERT_TRUE(IsFastForwarding());
    SetScenaricControl();
    EXPECT_FALSE(harness::IsTimerInstalled(GameTimer::Tick)) << "a new scene";
    EnterScenaricControl();
    SetPlayerControl();
    EXPECT_FALSE(harness::IsTimerInstalled(GameTimer::Tick)) << "control given back";
}

// What ExecuteProgramCommand leaves behind that a command may change.
struct CommandEffects {
    int32_t paused = 0;
    int32_t fps_shown = 0;
    bool whole_screen_dirty = false;
    bool fast_forward = false;
    bool timer_installed = true;
    bool screenshot_written = false;

    bool operator==(const CommandEffects& o) const {
        return paused == o.paused && fps_shown == o.fps_shown && whole_screen_dirty == o.whole_screen_dirty &&
               fast_forward == o.fast_forward && timer_installed == o.timer_installed &&
               screenshot_written == o.screenshot_written;
    }
};

std::ostream& operator<<(std::ostream& out, const CommandEffects& e) {
    return out << "{paused " << e.paused << ", fps " << e.fps_shown << ", dirty " << e.whole_screen_dirty
               << ", fast-forward " << e.fast_forward << ", timer " << e.timer_installed << ", screenshot "
               << e.screenshot_written << "}";
}

// A screen updater whose back buffer is a memory bitmap.
class MemoryScreen : public Screen {
public:
    MemoryScreen(int32_t width, int32_t height) : Screen(width, height) {
        bitmap_ = create_bitmap(width, height);
    }
    ~MemoryScreen() override { destroy_bitmap(bitmap_); }
    bool IsValid() const override { return true; }
    void Update() override {}
};

class ExecuteCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless(16, 320, 200);
        install_timer();
        InitDirtyRects();
        back_ = std::make_unique<MemoryScreen>(320, 200);
        host_.emplace(HostWith<Screen*>(&Host::screen_updater, back_.get()));
        // The screenshot goes to the working directory.
        ASSERT_NE(getcwd(previous_directory_, sizeof previous_directory_), nullptr);
        ASSERT_EQ(chdir(::testing::TempDir().c_str()), 0);
        std::remove("tamrel2.tga");
    }
    void TearDown() override {
        std::remove("tamrel2.tga");
        EXPECT_EQ(chdir(previous_directory_), 0);
        host_.reset();
        back_.reset();
        ShutdownDirtyRects();
        SetPlayerControl();
        GameTimer::Stop();
        GameTimer::ResetCounters();
        show_fps = 0;
    }
    // Runs the command `times` times from a fresh game clock, with a scene
    // under scenaric control when asked; answers what changed.
    CommandEffects Run(CommandCode code, int times, bool scene_requested) {
        GameTimer::ResetCounters();
        GameTimer::Start();
        show_fps = 0;
        ClearDirtyRects();
        SetPlayerControl();
        std::remove("tamrel2.tga");
        if (scene_requested) SetScenaricControl();
        Command command;
        command.code = code;
        for (int i = 0; i < times; ++i) ExecuteProgramCommand(command);
        CommandEffects effects;
        effects.paused = GameTimer::pause_flag.load();
        effects.fps_shown = show_fps;
        effects.whole_screen_dirty = DirtyRectCount() == 1 && DirtyRects()[0].x == 0 && DirtyRects()[0].y == 0 &&
                                     DirtyRects()[0].w == 320 && DirtyRects()[0].h == 200;
        effects.fast_forward = IsFastForwarding();
        effects.timer_installed = harness::IsTimerInstalled(GameTimer::Tick);
        effects.screenshot_written = ScreenshotSize() == std::make_pair(320, 200);
        SetPlayerControl();
        return effects;
    }
    // The width and height in the header of the screenshot file; 0, 0 without one.
    static std::pair<int, int> ScreenshotSize() {
        FILE* file = std::fopen("tamrel2.tga", "rb");
        if (!file) return {0, 0};
        unsigned char header[18] = {};
        const size_t got = std::fread(header, 1, sizeof header, file);
        std::fclose(file);
        if (got != sizeof header) return {0, 0};
        return {header[12] | (header[13] << 8), header[14] | (header[15] << 8)};
    }

    std::unique_ptr<MemoryScreen> back_;
    std::optional<HostScope> host_;
    char previous_directory_[4096] = {};
};

// Every code the loop executes, with what it does; every other code does
// nothing.
TEST_F(ExecuteCommandTest, EachCodeHasItsEffectAndNoOther) {
    CommandEffects nothing;
    CommandEffects paused = nothing;
    paused.paused = 1;
    CommandEffects fps = nothing;
    fps.fps_shown = 1;
    CommandEffects dirty = nothing;
    dirty.whole_screen_dirty = true;
    CommandEffects skipping = nothing;
    skipping.fast_forward = true;
    skipping.timer_installed = false;
    CommandEffects screenshot = nothing;
    screenshot.screenshot_written = true;
    const struct {
        CommandCode code;
        int times;
        bool scene_requested;
        CommandEffects expected;
    } cases[] = {
        {CommandCode::kPause, 1, false, paused},
        {CommandCode::kPause, 2, false, nothing},
        {CommandCode::kShowFps, 1, false, fps},
        {CommandCode::kShowFps, 2, false, nothing},
        {CommandCode::kRefresh, 1, false, dirty},
        {CommandCode::kScreenshot, 1, false, screenshot},
        {CommandCode::kSkip, 1, true, skipping},
        {CommandCode::kSkip, 2, true, skipping},
        {CommandCode::kSkip, 1, false, nothing},  // no scene to skip
        {CommandCode::kNone, 1, false, nothing},
        {CommandCode::kLoad, 1, false, nothing},
        {CommandCode::kNew, 1, false, nothing},
        {CommandCode::kSave, 1, false, nothing},
        {CommandCode::kLook, 1, false, nothing},
        {CommandCode::kWest, 1, false, nothing},
        {CommandCode::kEast, 1, false, nothing},
        {CommandCode::kPreviousItem, 1, false, nothing},
        {CommandCode::kNextItem, 1, false, nothing},
        {SelectMemberCode(2), 1, false, nothing},
        {DebugImpulseCode(9), 1, false, nothing},
        {static_cast<CommandCode>(12345), 1, true, nothing},  // the scene waits on
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.code, c.times, c.scene_requested), c.expected)
            << "code " << static_cast<int32_t>(c.code) << " " << c.times << " time(s)";
}

// The map of the surroundings is not part of the game: the map button and
// its key answer with a box the player closes.
TEST(MinimapCommandTest, AnswersDisabledInABox) {
    harness::GuiHarness gui(16);
    std::vector<std::string> boxes;
    harness::ReadAndCloseBoxByEnter(gui, &boxes);
    Command command;
    command.code = CommandCode::kMinimap;
    EXPECT_TRUE(ExecuteProgramCommand(command));
    EXPECT_EQ(boxes, std::vector<std::string>{"Disabled"});
    EXPECT_EQ(OpenDialogCount(), 0);
}

// Print Screen where the picture cannot be written (here a disk that fills
// after 64 bytes): the last picture keeps every byte, nothing else is left
// beside it, and the player is told why; with no game running, in a box.
TEST(ScreenshotCommandTest, AFullDiskKeepsTheLastPictureAndSaysWhy) {
    harness::GuiHarness gui(16, 320, 200);
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         ("shots" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    std::ofstream("tamrel2.tga", std::ios::binary) << "the last picture";
    std::vector<std::string> boxes;
    harness::ReadAndCloseBoxByEnter(gui, &boxes);
    Command command;
    command.code = CommandCode::kScreenshot;
    ::testing::internal::CaptureStderr();
    {
        const harness::FullDisk full(64);
        EXPECT_TRUE(ExecuteProgramCommand(command));
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string told = "Could not save the screenshot: tamrel2.tga: File too large";
    EXPECT_EQ(boxes, std::vector<std::string>{told});
    EXPECT_EQ(err, told + "\n");
    std::ifstream kept("tamrel2.tga", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the last picture");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(chdir(previous), 0);
    std::filesystem::remove_all(folder);
}

// ---- The game's queue ----------------------------------------------------------

std::unique_ptr<CommandQueue> MakeCommands() { return std::make_unique<Commands>(); }

class GameFrameTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        queue_host_.emplace(HostWith(&Host::make_command_queue, MakeCommands));
        GameTest::SetUp();
        show_fps = 0;
    }
    void TearDown() override {
        GameTest::TearDown();
        queue_host_.reset();
        GameTimer::ResetCounters();
        show_fps = 0;
    }

    std::optional<HostScope> queue_host_;
};

TEST_F(GameFrameTest, HandleCommandPopsAndExecutesTheOldestRecordOfTheGamesQueueEachTime) {
    auto* queue = static_cast<Commands*>(game_->Commands());
    ASSERT_NE(queue, nullptr);
    queue->Post(CommandCode::kShowFps, 0, 0, 0);
    queue->Post(CommandCode::kShowFps, 0, 0, 0);
    EXPECT_EQ(HandleCommand(*game_), 1);
    EXPECT_EQ(show_fps, 1);
    EXPECT_EQ(queue->Count(), 1);
    EXPECT_EQ(HandleCommand(*game_), 1);
    EXPECT_EQ(show_fps, 0);
    EXPECT_EQ(HandleCommand(*game_), 1) << "an empty queue gives a record that does nothing";
    EXPECT_EQ(show_fps, 0);
}

// A command acts on the game it is executed for, whichever is current.
TEST_F(GameFrameTest, ACommandActsOnTheGameItIsExecutedFor) {
    game_->set_party_mode(1);
    const CurrentGameScope none(nullptr);
    Command command;
    command.code = CommandCode::kPartyMode;
    EXPECT_EQ(ExecuteCommand(*game_, command), 1);
    EXPECT_EQ(game_->party_mode(), 0);
}

class GameWithoutQueueTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        GameTest::SetUp();
        show_fps = 0;
    }
};

TEST_F(GameWithoutQueueTest, HandleCommandExecutesTheEmptyRecord) {
    ASSERT_EQ(game_->Commands(), nullptr);
    EXPECT_EQ(HandleCommand(*game_), 1);
    EXPECT_EQ(show_fps, 0);
}

TEST_F(GameFrameTest, TheCurrentGamesFrameRunsItsQueueOneRecordATick) {
    CommandQueue* queue = game_->Commands();
    ASSERT_NE(queue, nullptr);
    queue->Post(CommandCode::kShowFps, 0, 0, 0);
    queue->Post(CommandCode::kPause, 0, 0, 0);
    GameTimer::pause_flag = 0;
    GameTimer::game_ticks = 2;
    GameTimer::pending_ticks = 2;
    GameTimer::ticks_at_last_draw = 0;
    EXPECT_EQ(RunFrame(CurrentGameFrame()), 1);
    EXPECT_EQ(show_fps, 1);
    EXPECT_EQ(GameTimer::pause_flag.load(), 1);
    EXPECT_EQ(GameTimer::ticks_at_last_draw, 2) << "the game drew";
    EXPECT_EQ(static_cast<Commands*>(queue)->Count(), 0);
    GameTimer::pause_flag = 0;
}

TEST(GameFrameWithoutGame, DoesNothing) {
    ASSERT_EQ(CurrentGame(), nullptr);
    FrameHost& frame = CurrentGameFrame();
    EXPECT_EQ(frame.HandleCommand(), 1);
    frame.Tick();
    frame.Draw();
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

// An ending signal ends the program as Exit does, without the question,
// whether it comes before the menu or while a game runs.
TEST(RunGameTest, AnEndingSignalShutsDownWithoutTheQuestion) {
    harness::InstallHeadless();
    GameTimer::ResetCounters();
    CatchEndingSignals();
    const struct {
        bool before_the_menu;
        const char* log;
        const char* frame_log;
    } cases[] = {
        {true, "tip shutdown", ""},
        {false, "tip menu scroll shutdown", "tD"},
    };
    for (const auto& c : cases) {
        ForgetCaughtEndingSignal();
        ScriptedShell shell;
        shell.menu_results = {0, 7, 1};
        shell.answers = {false, true};
        shell.frame.commands_before_end = 3;
        shell.frame.ticks_until_signal = 1;
        if (c.before_the_menu) std::raise(SIGTERM);
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(RunGame(shell), ScriptedShell::Done);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Ending on signal 15 (Terminated)\n");
        EXPECT_EQ(shell.log, c.log);
        EXPECT_EQ(shell.frame.log, c.frame_log);
    }
    std::signal(SIGTERM, SIG_DFL);
    ForgetCaughtEndingSignal();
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

// A new game's console shows its last line when the game starts.
class ProductionShellTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        console_host_.emplace(HostWith(&Host::make_console, MakeConsole));
        GameTest::SetUp();
    }
    void TearDown() override {
        GameTest::TearDown();
        console_host_.reset();
    }

    std::optional<HostScope> console_host_;
};

TEST_F(ProductionShellTest, ScrollsTheGamesConsoleToItsEnd) {
    auto* console = dynamic_cast<Console*>(game_->Console());
    ASSERT_NE(console, nullptr);
    console->SetHeight(3 * Console::kLineHeight);
    for (int i = 0; i < 10; ++i) console->AddText("line", -1);
    console->Home();
    ProductionShell().ScrollConsoleToEnd();
    EXPECT_EQ(console->GetTop(), 10 - 3);
}

}  // namespace
