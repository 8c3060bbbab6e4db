#include "tamrel2/mainloop.h"

#include "tamrel2/demo.h"

#include <allegro.h>

#include "init.h"
#include "support/dirtyrct.h"
#include "support/display.h"
#include "support/gametimer.h"
#include "support/options.h"
#include "support/slicer.h"

int32_t show_fps = 0;

namespace {


int32_t scenaric_request = 0;
int32_t fast_forward = 0;

// The game clock wraps, so the distance to the last draw is taken modulo 2^32.
int32_t TicksSinceLastDraw() {
    return static_cast<int32_t>(static_cast<uint32_t>(GameTimer::game_ticks.load()) -
                                static_cast<uint32_t>(GameTimer::ticks_at_last_draw));
}

bool TickMayRun() {
    if (fast_forward) return true;
    return GameTimer::pending_ticks.load() > 0 && TicksSinceLastDraw() < kMaxTicksPerDraw;
}

void SaveScreenshot() {
    BITMAP* back = GetBackBuffer();
    if (back) save_bitmap("tamrel2.tga", back, nullptr);
}

// Ticks come from the timer again.
void EndFastForward() {
    if (!fast_forward) return;
    fast_forward = 0;
    GameTimer::Start();
}

}  // namespace

int RunFrame(FrameHost& host) {
    bool ticked = false;
    while (TickMayRun()) {
        if (fast_forward) {
            ++GameTimer::game_ticks;
            ++GameTimer::pending_ticks;
        }
        host.PollInput();
        if (!host.HandleCommand()) return 0;
        host.Tick();
        --GameTimer::pending_ticks;
        ticked = true;
    }
    // Without a due tick the frame still takes a command and redraws.
    if (!ticked && !host.HandleCommand()) return 0;
    host.Draw();
    return 1;
}

void RunGame(GameShell& shell) {
    if (Options::show_tips_at_startup) shell.ShowTipOfTheDay();
    for (;;) {
        const int result = shell.RunMainMenu();
        if (result == 0) {
            shell.ScrollConsoleToEnd();
            FrameHost& frame = shell.Frame();
            frame.Tick();
            frame.Draw();
            while (RunFrame(frame)) {
            }
            // A scene cut short with its game must not hold the next one.
            SetPlayerControl();
        } else if (result != 2 && shell.AskYesNo("Are you sure you want to exit ?")) {
            shell.Shutdown();
        }
    }
}

// A scene that starts while the last one is skipped plays at normal speed.
void SetScenaricControl() {
    EndFastForward();
    scenaric_request = 1;
}

void EnterScenaricControl() {
    if (!scenaric_request || fast_forward) return;
    fast_forward = 1;
    GameTimer::Stop();
}

void SetPlayerControl() {
    EndFastForward();
    scenaric_request = 0;
}

bool IsFastForwarding() { return fast_forward != 0; }
bool IsScenaricControlPending() { return scenaric_request != 0; }

int ExecuteCommand(const Command& command) {
    switch (command.code) {
        case CommandCode::kPause:
            GameTimer::pause_flag = GameTimer::pause_flag.load() ? 0 : 1;
            break;
        case CommandCode::kSkip:
            EnterScenaricControl();
            break;
        case CommandCode::kRefresh:
            if (screen) AddDirtyRect(0, 0, screen->w, screen->h);
            break;
        case CommandCode::kScreenshot:
            SaveScreenshot();
            break;
        case CommandCode::kShowFps:
            show_fps = show_fps ? 0 : 1;
            break;
        default:
            break;
    }
    return 1;
}

// Until the main menu exists the program shows the town.
GameShell& ProductionShell() { return DemonstrationShell(); }
