// A wolf of the demonstration struck by a hero, as the screen shows it: a new
// game with the random source seeded from the command line, the party sent
// against the wolves on the meadow, game ticks driven one by one until a
// blow splashes a wolf, and a few more while the splash spreads. The view
// is then centred on that wolf and the frame drawn; after a key, the same
// frame without the wolf's splash; after another key the program ends. Prints, one per line:
//   splash at <x> <y>       the screen point of the struck wolf's cell
//   splash shown            once the frame with the splash is drawn
//   splash removed          once the frame without it is drawn
//   no splash               when no blow splashed a wolf in time
#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "chars/char.h"
#include "chars/viseffect.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "host/cmdqueue.h"
#include "support/gametimer.h"
#include "support/random.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/maindlg.h"
#include "t2wdgts/mapview.h"
#include "tamrel2/init.h"
#include "tamrel2/mainloop.h"

namespace {

constexpr int32_t kWolfRecord = 5;
constexpr int32_t kMostTicks = 100 * 20;

void RunTick() {
    FrameHost& frame = CurrentGameFrame();
    ++GameTimer::game_ticks;
    frame.HandleCommand();
    frame.Tick();
    frame.Draw();
}

std::vector<Character*> LivingWolves() {
    std::vector<Character*> wolves;
    const auto& characters = CurrentGame()->Items()->Characters();
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (Character* c = characters.At(i); c && c->database_index() == kWolfRecord && c->hit_points() > 0)
            wolves.push_back(c);
    return wolves;
}

const VisualEffect* SplashOn(const Character& wolf) {
    for (const auto& effect : wolf.front_effects().effects())
        if (effect->id() == kSplashEffect) return effect.get();
    return nullptr;
}

Character* SplashedWolf() {
    for (Character* wolf : LivingWolves())
        if (SplashOn(*wolf)) return wolf;
    return nullptr;
}

bool StillStanding(const Character* wolf) {
    const std::vector<Character*> wolves = LivingWolves();
    return std::find(wolves.begin(), wolves.end(), wolf) != wolves.end();
}

// The splash spreads over its first frames: a few ticks more show it wide.
// Null when the wolf fell meanwhile (a fallen wolf leaves the world).
Character* LetTheSplashSpread(Character* wolf) {
    for (int tick = 0; tick < 4; ++tick) {
        const VisualEffect* splash = SplashOn(*wolf);
        if (!splash || !splash->player() || splash->player()->GetFrame() >= 2) break;
        RunTick();
        if (!StillStanding(wolf)) return nullptr;
    }
    return wolf;
}

bool PartyIsIdle() {
    const auto& party = CurrentGame()->Items()->Party();
    for (int32_t i = 0; i < party.Count(); ++i)
        if (!party.At(i)->scheduled_actions().empty()) return false;
    return true;
}

void SendThePartyOn() {
    const std::vector<Character*> wolves = LivingWolves();
    if (wolves.empty() || !PartyIsIdle()) return;
    if (CommandQueue* commands = CurrentGame()->Commands())
        commands->Post(CommandCode::kAttack, 0, 0, ObjectWord(wolves.front()));
}

// The wolf in the middle of the view, drawn; where its cell lies on the screen.
bool ShowCentredOn(const Character& wolf, int* x, int* y) {
    auto* screen = dynamic_cast<MainDialog*>(CurrentInGameScreen());
    if (!screen || !screen->GetMapView()) return false;
    MapView& view = *screen->GetMapView();
    view.CenterOn(wolf.position().x, wolf.position().y, false, true);
    CurrentGameFrame().Draw();
    for (const MapView::ViewCell& cell : view.view_cells())
        if (cell.x == wolf.position().x && cell.y == wolf.position().y) {
            *x = view.GetX() + cell.px;
            *y = view.GetY() + cell.py;
            return true;
        }
    return false;
}

void WaitForAKey() {
    clear_keybuf();
    while (!keypressed()) rest(10);
    readkey();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    SetQuietMode(true);
    InitProgram();
    RandomSource::Seed(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    CreateGame();
    // The real clock stops counting game ticks: this probe counts its own.
    GameTimer::Suspend();
    Character* wolf = nullptr;
    for (int32_t tick = 0; tick < kMostTicks && !wolf; ++tick) {
        SendThePartyOn();
        RunTick();
        wolf = SplashedWolf();
    }
    if (wolf) wolf = LetTheSplashSpread(wolf);
    int x = 0, y = 0;
    if (!wolf || !SplashOn(*wolf) || !ShowCentredOn(*wolf, &x, &y)) {
        std::printf("no splash\n");
        std::fflush(stdout);
        return 1;
    }
    std::printf("splash at %d %d\nsplash shown\n", x, y);
    std::fflush(stdout);
    WaitForAKey();
    wolf->RemoveEffect(kSplashEffect, -1);
    CurrentGameFrame().Draw();
    std::printf("splash removed\n");
    std::fflush(stdout);
    WaitForAKey();
    EndCurrentGame();
    ShutdownGame();
}
