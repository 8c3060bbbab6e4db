/*
 * Carries out the steps the missile probes share, on a game whose clock the probe drives itself.
 * StartSeededGame must run first; ChooseAndWalkOut and NearestWolfTo then pick the shooter and the
 * target, Post and RunTick advance the game one tick at a time, and MissileInFlight, FlyOn and
 * ShowBoth watch and picture the flight. The helpers read the game through CurrentGame each time
 * and keep no state of their own. Console lines come from the current game's console and read as
 * none when it is not a Console widget.
 */
#include "flight.h"

#include <allegro.h>

#include <cstdio>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "support/gametimer.h"
#include "support/random.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/maindlg.h"
#include "t2wdgts/console.h"
#include "t2wdgts/mapview.h"
#include "tamrel2/init.h"
#include "tamrel2/mainloop.h"
#include "world/scenaric.h"

namespace flight_probe {

namespace {

constexpr int32_t kWolfRecord = 5;

// Runs ticks until the hero stands on the square with nothing more to do.
bool WalkTo(const Character& hero, int32_t x, int32_t y) {
    Post(CommandCode::kWalkTo, x, y, 0);
    for (int32_t tick = 0; tick < kMostTicks; ++tick) {
        RunTick();
        // Success needs both the square and an empty schedule, so arriving with actions still
        // scheduled does not count; after kMostTicks ticks the walk gives up.
        if (hero.position().x == x && hero.position().y == y && hero.scheduled_actions().empty()) return true;
    }
    return false;
}

// Answers -1 when no party member has exactly that name.
int32_t PartyIndexOf(const char* name) {
    const auto& party = CurrentGame()->Items()->Party();
    for (int32_t i = 0; i < party.Count(); ++i)
        if (party.At(i)->name() == name) return i;
    return -1;
}

// Squared, so no square root is needed to compare distances; cells 3 across and 4 down give 25.
int32_t SquaredDistance(const Character& a, const Character& b) {
    const int32_t dx = a.position().x - b.position().x, dy = a.position().y - b.position().y;
    return dx * dx + dy * dy;
}

MapView* TheMapView() {
    // Null when the in-game screen is not a MainDialog, for example before the game screen exists.
    auto* screen = dynamic_cast<MainDialog*>(CurrentInGameScreen());
    return screen ? screen->GetMapView() : nullptr;
}

// Finds the character's cell among the cells the view shows and adds the view's screen origin to
// the cell's offset; with the view at (0, 32) and a cell offset of (64, 96) the point is (64,
// 128). False when the cell is off screen.
bool ScreenPointOf(const MapView& view, const Character& who, int* x, int* y) {
    for (const MapView::ViewCell& cell : view.view_cells())
        if (cell.x == who.position().x && cell.y == who.position().y) {
            *x = view.GetX() + cell.px;
            *y = view.GetY() + cell.py;
            return true;
        }
    return false;
}

const Console* TheConsole() { return dynamic_cast<const Console*>(CurrentGame()->Console()); }

}  // namespace

void StartSeededGame(uint32_t dice) {
    SetQuietMode(true);
    InitProgram();
    // Every run rolls the same dice: the same shot, the same flight.
    RandomSource::Seed(dice);
    CreateGame();
    // The real clock stops counting game ticks: the probe counts its own.
    GameTimer::Suspend();
    // The opening scene plays out before the party is the player's.
    for (int32_t tick = 0; IsScenaricControlPending() && tick < kMostTicks; ++tick) RunTick();
    for (int i = 0; i < 20; ++i) RunTick();
}

void EndGame() {
    EndCurrentGame();
    ShutdownGame();
}

void RunTick() {
    FrameHost& frame = CurrentGameFrame();
    // The tick is counted first, then queued commands are handled before the game ticks, so an
    // order posted just before takes effect in this same tick.
    ++GameTimer::game_ticks;
    frame.HandleCommand();
    frame.Tick();
    frame.Draw();
}

void Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) {
    if (CommandQueue* commands = CurrentGame()->Commands()) commands->Post(code, a, b, c);
}

Character* ChooseAndWalkOut(const char* name) {
    const int32_t index = PartyIndexOf(name);
    if (index < 0) return nullptr;
    // The selection is a mask with one bit per party index: index 2 gives 1 << 2 = 4, selecting
    // that member alone. The tick applies it before the walk order, so only this hero walks.
    Post(CommandCode::kSelect, 0, static_cast<intptr_t>(1u << index), 0);
    RunTick();
    Character* hero = CurrentGame()->Items()->Party().At(index);
    return WalkTo(*hero, kShootingX, kShootingY) ? hero : nullptr;
}

Character* NearestWolfTo(const Character& hero) {
    Character* nearest = nullptr;
    const auto& characters = CurrentGame()->Items()->Characters();
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (Character* c = characters.At(i); c && c->database_index() == kWolfRecord && c->hit_points() > 0)
            if (!nearest || SquaredDistance(hero, *c) < SquaredDistance(hero, *nearest)) nearest = c;
    return nearest;
}

bool MissileInFlight() { return CurrentGame()->Items()->Missiles().Count() > 0; }

bool FlyOn(int ticks) {
    for (int i = 0; i < ticks; ++i) RunTick();
    return MissileInFlight();
}

bool ShowBoth(const Character& hero, const char* who, const Character& wolf) {
    MapView* view = TheMapView();
    if (!view) return false;
    // The midpoint uses integer division: a hero at (5, 20) and a wolf at (5, 27) centre the view
    // on (5, 23).
    view->CenterOn((hero.position().x + wolf.position().x) / 2, (hero.position().y + wolf.position().y) / 2, false,
                   true);
    // Drawing refreshes the view's cells for the new centre before ScreenPointOf searches them.
    CurrentGameFrame().Draw();
    int hx = 0, hy = 0, wx = 0, wy = 0;
    if (!ScreenPointOf(*view, hero, &hx, &hy) || !ScreenPointOf(*view, wolf, &wx, &wy)) return false;
    std::printf("%s at %d %d\nwolf at %d %d\n", who, hx, hy, wx, wy);
    return true;
}

std::string ConsoleLine(int32_t index) {
    const Console* console = TheConsole();
    // Past the last line the answer is an empty string.
    if (!console || index >= console->GetCount()) return {};
    return console->GetItem(index);
}

int32_t ConsoleLines() {
    const Console* console = TheConsole();
    return console ? console->GetCount() : 0;
}

void WaitForAKey() {
    // Emptying the key buffer first keeps an earlier key from ending the wait at once; the loop
    // polls every 10 ms.
    clear_keybuf();
    while (!keypressed()) rest(10);
    // Reading the key removes it, so it cannot satisfy the next wait.
    readkey();
}

// Returns 1, which the probes' main returns as their failing exit status.
int Fail(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
    return 1;
}

}  // namespace flight_probe
