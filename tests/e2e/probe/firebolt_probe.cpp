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
#include <cstdint>
#include <cstdio>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/missile.h"
#include "host/cmdqueue.h"
#include "items/spell.h"

#include "flight.h"

using namespace flight_probe;

namespace {

constexpr int32_t kFireBoltSpell = 1;

}  // namespace

int main() {
    StartSeededGame(kDice);
    Character* caster = ChooseAndWalkOut("Odo");
    if (!caster) return Fail("no caster");
    Spell* fire_bolt = CurrentGame()->Items()->Spells().At(kFireBoltSpell);
    if (!fire_bolt) return Fail("no spell");
    // His record's dice give him one of his three spells; when they gave
    // him another, he learns this one too.
    caster->LearnSpell(kFireBoltSpell);
    Character* wolf = NearestWolfTo(*caster);
    if (!wolf) return Fail("no wolf");
    const int32_t hp_before = wolf->GetHP();
    const int32_t lines_before = ConsoleLines();
    Post(CommandCode::kCast, 0, ObjectWord(wolf), ObjectWord(fire_bolt));
    for (int32_t tick = 0; tick < kMostTicks && !MissileInFlight(); ++tick) RunTick();
    if (!FlyOn(kFirstFlightTicks) || !ShowBoth(*caster, "caster", *wolf)) return Fail("no bolt");
    std::printf("bolt lift %d\nbolt first\n", CurrentGame()->Items()->Missiles().At(0)->height());
    std::fflush(stdout);
    WaitForAKey();
    if (!FlyOn(kTicksBetween)) return Fail("no bolt");
    std::printf("bolt second\n");
    std::fflush(stdout);
    WaitForAKey();
    for (int32_t tick = 0; tick < kMostTicks && MissileInFlight(); ++tick) RunTick();
    if (MissileInFlight()) return Fail("no landing");
    for (int32_t line = lines_before; line < ConsoleLines(); ++line)
        std::printf("console %s\n", ConsoleLine(line).c_str());
    std::printf("wolf hp %d %d\nbolt told\n", hp_before, wolf->GetHP());
    std::fflush(stdout);
    EndGame();
}
