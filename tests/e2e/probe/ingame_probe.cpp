// The program's whole start-up, then a new game on the in-game screen, with
// a command queue that also prints what is posted to it. Prints, one per
// line:
//   widget <i> <name> <x> <y> <w> <h>   the screen's widgets in their order
//                                        (a quick-slot grid shown: "quickslots-shown")
//   mode <m> icon <i>                    the icon each pointer mode checks
//                                        (-1: none)
//   ready                                once the screen has been drawn and the
//                                        start script's opening scene is over
//   posted <code>                        each command posted
//   checked <i>                          the checked mode icon, at each change
//   view <tick> <x> <y>                  with --view-ticks: how many game ticks
//                                        have run, and the map view's origin,
//                                        after each frame that ran one
// and runs the game's frames until Escape posts the game menu, then ends.
#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "host/cmdqueue.h"
#include "host/host.h"
#include "game/game.h"
#include "tamrel2/init.h"
#include "support/options.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/maindlg.h"
#include "world/scenaric.h"
#include "t2wdgts/charslot.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/console.h"
#include "t2wdgts/itemgrid.h"
#include "t2wdgts/mapframe.h"
#include "t2wdgts/mapview.h"
#include "t2wdgts/modeicon.h"
#include "tamrel2/mainloop.h"
#include "widgets/label.h"
#include "widgets/toggle.h"

namespace {

bool menu_asked = false;

class TracingCommands : public Commands {
public:
    int32_t Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) override {
        std::printf("posted %d\n", static_cast<int>(code));
        std::fflush(stdout);
        if (code == CommandCode::kGameMenu) menu_asked = true;
        return Commands::Post(code, a, b, c);
    }
};
std::unique_ptr<CommandQueue> MakeTracingCommands() { return std::make_unique<TracingCommands>(); }

std::string NameOf(const MainDialog& screen, const Widget* w) {
    if (dynamic_cast<const Commands*>(w)) return "commands";
    if (dynamic_cast<const MapView*>(w)) return "mapview";
    if (dynamic_cast<const MapFrame*>(w)) return "mapframe";
    if (dynamic_cast<const Console*>(w)) return "console";
    if (dynamic_cast<const ModeIcon*>(w)) return "modeicon";
    if (dynamic_cast<const CharSlot*>(w)) return "charslot";
    if (dynamic_cast<const QuickSlots*>(w)) return w->GetEntry() && (w->GetEntry()->flags & D_HIDDEN) ? "quickslots" : "quickslots-shown";
    if (w == screen.GetPartyButton()) return "party";
    if (w == screen.GetPicture()) return "picture";
    for (int i = 0; i < 3; ++i)
        if (w == screen.GetCommandButton(i)) return "button";
    return "other";
}

void PrintLayout(const MainDialog& screen) {
    for (int32_t i = 0; i < screen.GetCount(); ++i) {
        const Widget* w = screen.WidgetAt(i);
        if (w->GetParent()) continue;  // children lie inside their widget
        std::printf("widget %d %s %d %d %d %d\n", i, NameOf(screen, w).c_str(), w->GetX(), w->GetY(),
                    w->GetWidth(), w->GetHeight());
    }
}

void PrintModeMapping(MainDialog& screen) {
    for (int32_t mode = 0; mode <= kStopActionMode; ++mode) {
        screen.SelectModeIcon(mode);
        std::printf("mode %d icon %d\n", mode, screen.CheckedModeIcon());
    }
    screen.SelectModeIcon(kModeSelect);
}

// The game's own frame, counting the ticks it runs.
class CountingFrame : public FrameHost {
public:
    explicit CountingFrame(FrameHost& frame) : frame_(frame) {}
    void PollInput() override { frame_.PollInput(); }
    int HandleCommand() override { return frame_.HandleCommand(); }
    void Tick() override {
        frame_.Tick();
        ++ticks;
    }
    void Draw() override { frame_.Draw(); }
    int32_t ticks = 0;

private:
    FrameHost& frame_;
};

// The game runs with the tracing queue, which goes with the game; with
// `view_ticks` each tick's view origin is printed too.
void PlayTracedGame(bool view_ticks) {
    HostScope tracing(HostWith(&Host::make_command_queue, MakeTracingCommands));
    CreateGame();
    auto* screen = dynamic_cast<MainDialog*>(CurrentInGameScreen());
    if (!screen) std::exit(3);
    PrintLayout(*screen);
    PrintModeMapping(*screen);
    std::fflush(stdout);
    int32_t checked = screen->CheckedModeIcon();
    CountingFrame frame(CurrentGameFrame());
    int32_t printed_tick = -1;
    bool ready = false;
    while (!menu_asked) {
        if (!RunFrame(frame)) break;
        // Ready once the player has the game: the start script's opening
        // scene is over.
        if (!ready && !IsScenaricControlPending()) {
            std::printf("ready\n");
            ready = true;
        }
        if (screen->CheckedModeIcon() != checked) {
            checked = screen->CheckedModeIcon();
            std::printf("checked %d\n", checked);
        }
        if (view_ticks && frame.ticks != printed_tick) {
            printed_tick = frame.ticks;
            const MapView* view = screen->GetMapView();
            std::printf("view %d %d %d\n", frame.ticks, view->origin_x(), view->origin_y());
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EndCurrentGame();
}

}  // namespace

int main(int argc, char** argv) {
    SetQuietMode(true);
    InitProgram();
    PlayTracedGame(argc > 1 && std::string(argv[1]) == "--view-ticks");
    ShutdownGame();
}
