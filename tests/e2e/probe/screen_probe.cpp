// Sets the real graphics mode the way start-up does, draws into the back
// buffer, presents two frames through the screen updater and prints what
// the display then holds at a few points, one line per frame:
//   frame <n>: <x>,<y>=<r>,<g>,<b> ...
#include <allegro.h>

#include <cerrno>
#include <cstdio>

#include "host/command.h"
#include "tamrel2/init.h"
#include "support/dirtyrct.h"
#include "support/display.h"
#include "support/options.h"
#include "tamrel2/mainloop.h"

namespace {

struct Point {
    int x, y;
};
constexpr Point kProbes[] = {{120, 120}, {310, 310}, {5, 5}};

void PrintFrame(int number) {
    std::printf("frame %d:", number);
    for (const Point& p : kProbes) {
        const int c = getpixel(screen, p.x, p.y);
        std::printf(" %d,%d=%d,%d,%d", p.x, p.y, getr(c), getg(c), getb(c));
    }
    std::printf("\n");
}

}  // namespace

int main() {
    set_uformat(U_UTF8);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return 2;
    set_config_file("tamrel2.cfg");
    Options::ReadConfig();
    if (install_timer() != 0 || install_keyboard() != 0) return 2;
    set_window_title("Tamrel II");
    SetupGraphicsMode();
    std::printf("depth %d, updater %s\n", bitmap_color_depth(screen), CurrentScreen() ? "built" : "missing");

    BITMAP* back = GetBackBuffer();
    clear_to_color(screen, makecol(0, 0, 0));
    // Only the red box is reported; the green one and the grey around
    // them wait for a refresh of the whole screen.
    rectfill(back, 100, 100, 149, 139, makecol(255, 0, 0));
    AddDirtyRect(100, 100, 50, 40);
    rectfill(back, 300, 300, 319, 319, makecol(0, 255, 0));
    CurrentScreen()->Update();
    PrintFrame(1);

    Command refresh;
    refresh.code = CommandCode::kRefresh;
    ExecuteProgramCommand(refresh);
    CurrentScreen()->Update();
    PrintFrame(2);
    std::fflush(stdout);
    ShutdownGame();
}
