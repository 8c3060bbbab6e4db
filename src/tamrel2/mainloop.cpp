#include "tamrel2/mainloop.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "chars/char.h"
#include "chars/party.h"
#include "host/cmdqueue.h"
#include "dialogs/basedlgs.h"
#include "game/game.h"
#include "tamrel2/init.h"
#include "tamrel2/statereport.h"
#include "support/dirtyrct.h"
#include "support/endsignal.h"
#include "support/display.h"
#include "support/framepace.h"
#include "support/gametimer.h"
#include "support/options.h"
#include "support/replacefile.h"
#include "support/slicer.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/infodlg.h"
#include "t2wdgts/cmds.h"
#include "items/object.h"
#include "t2dlgs/mainmenu.h"
#include "t2dlgs/tipdlg.h"
#include "t2dlgs/writefail.h"
#include "world/playrmsg.h"
#include "tamrel2/worldcmds.h"

namespace {

// The game clock wraps, so the distance to the last draw is taken modulo 2^32.
int32_t TicksSinceLastDraw() {
    return static_cast<int32_t>(static_cast<uint32_t>(GameTimer::game_ticks.load()) -
                                static_cast<uint32_t>(GameTimer::ticks_at_last_draw));
}

bool TickMayRun() {
    if (CaughtEndingSignal()) return false;
    if (IsFastForwarding()) return true;
    return GameTimer::pending_ticks.load() > 0 && TicksSinceLastDraw() < kMaxTicksPerDraw;
}

constexpr char kScreenshotFile[] = "tamrel2.tga";

// The picture is made in memory and written whole over the last one; a
// failure is told to the player, and the last picture stays as it was.
void SaveScreenshot() {
    BITMAP* back = GetBackBuffer();
    if (!back) return;
    std::string bytes;
    PACKFILE* out = OpenBytesWriter(&bytes);
    const bool made = out && save_tga_pf(out, back, nullptr) == 0;
    if (out) pack_fclose(out);
    std::string problem = "the picture could not be made";
    if (made && ReplaceFile(kScreenshotFile, bytes, &problem)) return;
    ShowWriteFailure(std::string("Could not save the screenshot: ") + kScreenshotFile + ": " + problem);
}

}  // namespace

int RunFrame(FrameHost& host) {
    if (CaughtEndingSignal()) return 0;
    bool ticked = false;
    while (TickMayRun()) {
        if (IsFastForwarding()) {
            ++GameTimer::game_ticks;
            ++GameTimer::pending_ticks;
        }
        host.PollInput();
        if (!host.HandleCommand()) return 0;
        host.Tick();
        --GameTimer::pending_ticks;
        ticked = true;
    }
    // Without a due tick the frame still takes a command and redraws, after
    // a pause.
    if (!ticked) {
        if (!host.HandleCommand()) return 0;
        host.RestBeforeDrawing();
    }
    host.Draw();
    return 1;
}

// An ending signal leaves every loop; the program then ends here as Exit
// ends it, without the question.
void EndOnSignal(GameShell& shell) {
    const int signal = CaughtEndingSignal();
    if (!signal) return;
    std::fprintf(stderr, "Ending on signal %d (%s)\n", signal, strsignal(signal));
    std::fflush(stderr);
    shell.Shutdown();
}

void RunGame(GameShell& shell) {
    if (Options::show_tips_at_startup) shell.ShowTipOfTheDay();
    for (;;) {
        EndOnSignal(shell);
        const int result = shell.RunMainMenu();
        EndOnSignal(shell);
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

bool ExecuteProgramCommand(const Command& command) {
    switch (command.code) {
        case CommandCode::kExit:
            if (YesNo("Are you sure you want to exit ?") == kModalYes) {
                EndCurrentGame();
                ShutdownGame();
            }
            return true;
        case CommandCode::kMinimap:
            MessageBox("Disabled");
            return true;
        case CommandCode::kPause:
            GameTimer::pause_flag = GameTimer::pause_flag.load() ? 0 : 1;
            return true;
        case CommandCode::kSkip:
            EnterScenaricControl();
            return true;
        case CommandCode::kRefresh:
            if (screen) AddDirtyRect(0, 0, screen->w, screen->h);
            return true;
        case CommandCode::kScreenshot:
            SaveScreenshot();
            return true;
        case CommandCode::kShowFps:
            show_fps = show_fps ? 0 : 1;
            return true;
        case CommandCode::kNone:
            return true;
        default:
            return false;
    }
}

namespace {

// The thing the pointer holds, which the window's hand takes over: a thing
// taken from one member's quick slots goes to the member shown by a click.
Object* TakeHandFromQueue(Game& game) {
    auto* commands = dynamic_cast<Commands*>(game.Commands());
    if (!commands || commands->GetMode() != kModeItemInHand) return nullptr;
    auto* held = dynamic_cast<Object*>(commands->GetContext());
    commands->EmptyHand();
    return held;
}

// The character named, or else the first selected member, in the
// information window until it is closed.
void ShowInformation(Game& game, const Command& command) {
    Character* character = dynamic_cast<Character*>(WordObject(command.c));
    if (!character) character = Party::GetFirstSelected();
    if (!character || !game.Items()) return;
    InfoDialog dialog(*game.Items(), character, TakeHandFromQueue(game));
    dialog.Run();
}

}  // namespace

int ExecuteCommand(Game& game, const Command& command) {
    switch (command.code) {
        case CommandCode::kGameMenu: {
            // Its buttons act through their callbacks; a new game it starts
            // takes the place of this one, which is not touched after.
            MainMenuDialog menu(&game);
            menu.Run();
            return 1;
        }
        case CommandCode::kInformation:
            ShowInformation(game, command);
            return 1;
        case CommandCode::kEndGame:
            if (command.a != 1 && YesNo("Are you sure you want to end the game ?") != kModalYes) return 1;
            EndCurrentGame();
            return 0;
        default:
            // A command whose action is not part of the program yet is only
            // written to the log.
            if (!ExecuteProgramCommand(command) && !ExecuteWorldCommand(game, command))
                Log("Command %d (%ld, %ld, %ld) is not carried out\n", static_cast<int>(command.code),
                    static_cast<long>(command.a), static_cast<long>(command.b), static_cast<long>(command.c));
            return 1;
    }
}

int HandleCommand(Game& game) {
    CommandQueue* queue = game.Commands();
    const std::unique_ptr<Command> command = queue ? queue->Pop() : std::make_unique<Command>();
    return ExecuteCommand(game, *command);
}

namespace {

// The loop's one source of the running game. A command may end it or put a
// new one in its place, so every step of a frame asks again rather than
// keeping it across steps.
Game* RunningGame() { return CurrentGame(); }

class GameFrame : public FrameHost {
public:
    void PollInput() override {
        if (keyboard_needs_poll()) poll_keyboard();
        if (mouse_needs_poll()) poll_mouse();
    }
    int HandleCommand() override {
        Game* game = RunningGame();
        return game ? ::HandleCommand(*game) : 1;
    }
    void Tick() override {
        if (Game* game = RunningGame()) game->Tick();
    }
    void Draw() override {
        Game* game = RunningGame();
        if (!game) return;
        game->Draw();
        if (StateReportWanted()) ReportGameState(*game);
    }
    void RestBeforeDrawing() override { pacer_.RestBeforeDrawing(); }

private:
    FramePacer pacer_;
};

// The real program's outer loop: the main menu without a game, the exit
// question in a message box.
class MenuShell : public GameShell {
public:
    void ShowTipOfTheDay() override { ShowTipWindow(); }
    int RunMainMenu() override {
        MainMenuDialog menu(nullptr);
        return menu.Run();
    }
    bool AskYesNo(const char* question) override { return YesNo("%s", question) == kModalYes; }
    FrameHost& Frame() override { return CurrentGameFrame(); }
    void ScrollConsoleToEnd() override {
        const Game* game = RunningGame();
        if (GameConsole* console = game ? game->Console() : nullptr) console->End();
    }
    void Shutdown() override { ShutdownGame(); }
};

}  // namespace

FrameHost& CurrentGameFrame() {
    static GameFrame frame;
    return frame;
}

GameShell& ProductionShell() {
    static MenuShell shell;
    return shell;
}
