// An arrow of the demonstration in flight, as the screen shows it: the
// program's whole start-up and a new game, the opening scene played out,
// then Wren alone walked out onto the meadow and sent against the wolf
// nearest to her, the way a player's click on it orders her, with game
// ticks driven one by one (so the real clock decides nothing). Once her arrow has flown a few ticks the view is
// centred between her and the wolf and the frame drawn; after a key, the
// frame a few ticks further on; after another key the program tells what
// the console said of the shot, and ends. Prints, one per line:
//   archer at <x> <y>       the screen point of Wren's cell
//   wolf at <x> <y>         the screen point of the wolf's cell
//   arrow first             once the first frame of the flight is drawn
//   arrow second            once the frame a few ticks later is drawn
//   console <text>          the console's first line after the order
//   shot told               once that line is printed
//   no arrow | no console   when nothing was shot, or nothing told of it
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "host/cmdqueue.h"
#include "support/gametimer.h"
#include "support/random.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/maindlg.h"
#include "t2wdgts/console.h"
#include "t2wdgts/mapview.h"
#include "tamrel2/init.h"
#include "tamrel2/mainloop.h"
#include "world/scenaric.h"

namespace {

constexpr int32_t kWolfRecord = 5;
constexpr int32_t kMostTicks = 60 * 20;
constexpr uint32_t kDice = 7;
// A square on the meadow clear of her companions at the gate, a few squares
// from the wolf south of it: nobody stands in the arrow's way.
constexpr int32_t kShootingX = 5, kShootingY = 20;
// Ticks of flight before the first picture, and between the two: the arrow
// has left the archer's figure by then, and is still short of the wolf in
// the second.
constexpr int kFirstFlightTicks = 3;
constexpr int kTicksBetween = 4;

void RunTick() {
    FrameHost& frame = CurrentGameFrame();
    ++GameTimer::game_ticks;
    frame.HandleCommand();
    frame.Tick();
    frame.Draw();
}

void Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) {
    if (CommandQueue* commands = CurrentGame()->Commands()) commands->Post(code, a, b, c);
}

// Runs ticks until the hero stands on the square with nothing more to do.
bool WalkTo(const Character& hero, int32_t x, int32_t y) {
    Post(CommandCode::kWalkTo, x, y, 0);
    for (int32_t tick = 0; tick < kMostTicks; ++tick) {
        RunTick();
        if (hero.position().x == x && hero.position().y == y && hero.scheduled_actions().empty()) return true;
    }
    return false;
}

int32_t PartyIndexOf(const char* name) {
    const auto& party = CurrentGame()->Items()->Party();
    for (int32_t i = 0; i < party.Count(); ++i)
        if (party.At(i)->name() == name) return i;
    return -1;
}

int32_t SquaredDistance(const Character& a, const Character& b) {
    const int32_t dx = a.position().x - b.position().x, dy = a.position().y - b.position().y;
    return dx * dx + dy * dy;
}

Character* NearestWolfTo(const Character& hero) {
    Character* nearest = nullptr;
    const auto& characters = CurrentGame()->Items()->Characters();
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (Character* c = characters.At(i); c && c->database_index() == kWolfRecord && c->hit_points() > 0)
            if (!nearest || SquaredDistance(hero, *c) < SquaredDistance(hero, *nearest)) nearest = c;
    return nearest;
}

bool ArrowInFlight() { return CurrentGame()->Items()->Missiles().Count() > 0; }

MapView* TheMapView() {
    auto* screen = dynamic_cast<MainDialog*>(CurrentInGameScreen());
    return screen ? screen->GetMapView() : nullptr;
}

bool ScreenPointOf(const MapView& view, const Character& who, int* x, int* y) {
    for (const MapView::ViewCell& cell : view.view_cells())
        if (cell.x == who.position().x && cell.y == who.position().y) {
            *x = view.GetX() + cell.px;
            *y = view.GetY() + cell.py;
            return true;
        }
    return false;
}

// The view centred between the two, drawn; where each one's cell lies.
bool ShowBoth(const Character& archer, const Character& wolf) {
    MapView* view = TheMapView();
    if (!view) return false;
    view->CenterOn((archer.position().x + wolf.position().x) / 2, (archer.position().y + wolf.position().y) / 2,
                   false, true);
    CurrentGameFrame().Draw();
    int ax = 0, ay = 0, wx = 0, wy = 0;
    if (!ScreenPointOf(*view, archer, &ax, &ay) || !ScreenPointOf(*view, wolf, &wx, &wy)) return false;
    std::printf("archer at %d %d\nwolf at %d %d\n", ax, ay, wx, wy);
    return true;
}

// Ticks while the arrow flies; false when it landed meanwhile.
bool FlyOn(int ticks) {
    for (int i = 0; i < ticks; ++i) RunTick();
    return ArrowInFlight();
}

std::string ConsoleLine(int32_t index) {
    const auto* console = dynamic_cast<const Console*>(CurrentGame()->Console());
    if (!console || index >= console->GetCount()) return {};
    return console->GetItem(index);
}

int32_t ConsoleLines() {
    const auto* console = dynamic_cast<const Console*>(CurrentGame()->Console());
    return console ? console->GetCount() : 0;
}

void WaitForAKey() {
    clear_keybuf();
    while (!keypressed()) rest(10);
    readkey();
}

int Fail(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main() {
    SetQuietMode(true);
    InitProgram();
    // Every run rolls the same dice: the same shot, the same flight.
    RandomSource::Seed(kDice);
    CreateGame();
    // The real clock stops counting game ticks: this probe counts its own.
    GameTimer::Suspend();
    // The opening scene plays out before the party is the player's.
    for (int32_t tick = 0; IsScenaricControlPending() && tick < kMostTicks; ++tick) RunTick();
    for (int i = 0; i < 20; ++i) RunTick();
    const int32_t wren = PartyIndexOf("Wren");
    if (wren < 0) return Fail("no archer");
    Post(CommandCode::kSelect, 0, static_cast<intptr_t>(1u << wren), 0);
    RunTick();
    Character* archer = CurrentGame()->Items()->Party().At(wren);
    if (!WalkTo(*archer, kShootingX, kShootingY)) return Fail("no archer");
    Character* wolf = NearestWolfTo(*archer);
    if (!wolf) return Fail("no wolf");
    // The console tells of the shot as soon as it is made, before the arrow
    // lands: its first line after the order is the one.
    const int32_t lines_before = ConsoleLines();
    Post(CommandCode::kAttack, 0, 0, ObjectWord(wolf));
    for (int32_t tick = 0; tick < kMostTicks && !ArrowInFlight(); ++tick) RunTick();
    if (!FlyOn(kFirstFlightTicks) || !ShowBoth(*archer, *wolf)) return Fail("no arrow");
    std::printf("arrow first\n");
    std::fflush(stdout);
    WaitForAKey();
    if (!FlyOn(kTicksBetween)) return Fail("no arrow");
    std::printf("arrow second\n");
    std::fflush(stdout);
    WaitForAKey();
    for (int32_t tick = 0; tick < kMostTicks && ConsoleLines() == lines_before; ++tick) RunTick();
    if (ConsoleLines() == lines_before) return Fail("no console");
    std::printf("console %s\nshot told\n", ConsoleLine(lines_before).c_str());
    std::fflush(stdout);
    EndCurrentGame();
    ShutdownGame();
}
