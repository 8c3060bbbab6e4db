// A fire bolt of the demonstration in flight, as the screen shows it: the
// program's whole start-up and a new game, the opening scene played out,
// then Odo alone walked out onto the meadow and ordered to cast Fire bolt at
// the wolf nearest to him, the way a click with the spell readied orders
// it, with game ticks driven one by one (so the real clock decides
// nothing). Once the bolt has flown a few ticks the view is centred between
// him and the wolf and the frame drawn; after a key, the frame a few ticks
// further on; after another key the program tells what the console said
// once the bolt landed, and ends. Prints, one per line:
//   caster at <x> <y>       the screen point of Odo's cell
//   wolf at <x> <y>         the screen point of the wolf's cell
//   bolt lift <pixels>      how high above the ground the bolt flies
//   bolt first              once the first frame of the flight is drawn
//   bolt second             once the frame a few ticks later is drawn
//   console <text>          each console line from the order on
//   wolf hp <before> <after>
//   bolt told               once the bolt has landed and all is printed
//   no caster | no spell | no wolf | no bolt | no landing   when it failed
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/missile.h"
#include "host/cmdqueue.h"
#include "items/spell.h"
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
constexpr int32_t kFireBoltSpell = 1;
constexpr int32_t kMostTicks = 60 * 20;
constexpr uint32_t kDice = 7;
// A square on the meadow clear of his companions at the gate, a few squares
// from the wolf south of it: nobody stands in the bolt's way.
constexpr int32_t kShootingX = 5, kShootingY = 20;
// Ticks of flight before the first picture, and between the two: the bolt
// has left the caster's figure by then, and is still short of the wolf in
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

bool BoltInFlight() { return CurrentGame()->Items()->Missiles().Count() > 0; }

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
bool ShowBoth(const Character& caster, const Character& wolf) {
    MapView* view = TheMapView();
    if (!view) return false;
    view->CenterOn((caster.position().x + wolf.position().x) / 2, (caster.position().y + wolf.position().y) / 2,
                   false, true);
    CurrentGameFrame().Draw();
    int cx = 0, cy = 0, wx = 0, wy = 0;
    if (!ScreenPointOf(*view, caster, &cx, &cy) || !ScreenPointOf(*view, wolf, &wx, &wy)) return false;
    std::printf("caster at %d %d\nwolf at %d %d\nbolt lift %d\n", cx, cy, wx, wy,
                CurrentGame()->Items()->Missiles().At(0)->height());
    return true;
}

// Ticks while the bolt flies; false when it landed meanwhile.
bool FlyOn(int ticks) {
    for (int i = 0; i < ticks; ++i) RunTick();
    return BoltInFlight();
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
    // Every run rolls the same dice: the same cast, the same flight.
    RandomSource::Seed(kDice);
    CreateGame();
    // The real clock stops counting game ticks: this probe counts its own.
    GameTimer::Suspend();
    // The opening scene plays out before the party is the player's.
    for (int32_t tick = 0; IsScenaricControlPending() && tick < kMostTicks; ++tick) RunTick();
    for (int i = 0; i < 20; ++i) RunTick();
    const int32_t odo = PartyIndexOf("Odo");
    if (odo < 0) return Fail("no caster");
    Post(CommandCode::kSelect, 0, static_cast<intptr_t>(1u << odo), 0);
    RunTick();
    Character* caster = CurrentGame()->Items()->Party().At(odo);
    Spell* fire_bolt = CurrentGame()->Items()->Spells().At(kFireBoltSpell);
    if (!fire_bolt) return Fail("no spell");
    // His record's dice give him one of his three spells; when they gave
    // him another, he learns this one too.
    caster->LearnSpell(kFireBoltSpell);
    if (!WalkTo(*caster, kShootingX, kShootingY)) return Fail("no caster");
    Character* wolf = NearestWolfTo(*caster);
    if (!wolf) return Fail("no wolf");
    const int32_t hp_before = wolf->GetHP();
    const int32_t lines_before = ConsoleLines();
    Post(CommandCode::kCast, 0, ObjectWord(wolf), ObjectWord(fire_bolt));
    for (int32_t tick = 0; tick < kMostTicks && !BoltInFlight(); ++tick) RunTick();
    if (!FlyOn(kFirstFlightTicks) || !ShowBoth(*caster, *wolf)) return Fail("no bolt");
    std::printf("bolt first\n");
    std::fflush(stdout);
    WaitForAKey();
    if (!FlyOn(kTicksBetween)) return Fail("no bolt");
    std::printf("bolt second\n");
    std::fflush(stdout);
    WaitForAKey();
    for (int32_t tick = 0; tick < kMostTicks && BoltInFlight(); ++tick) RunTick();
    if (BoltInFlight()) return Fail("no landing");
    for (int32_t line = lines_before; line < ConsoleLines(); ++line)
        std::printf("console %s\n", ConsoleLine(line).c_str());
    std::printf("wolf hp %d %d\nbolt told\n", hp_before, wolf->GetHP());
    std::fflush(stdout);
    EndCurrentGame();
    ShutdownGame();
}
