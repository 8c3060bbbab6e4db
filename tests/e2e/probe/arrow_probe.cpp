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
#include <cstdint>
#include <cstdio>

#include "chars/char.h"
#include "host/cmdqueue.h"

#include "flight.h"

using namespace flight_probe;

int main() {
    StartSeededGame(kDice);
    Character* archer = ChooseAndWalkOut("Wren");
    if (!archer) return Fail("no archer");
    Character* wolf = NearestWolfTo(*archer);
    if (!wolf) return Fail("no wolf");
    // The console tells of the shot as soon as it is made, before the arrow
    // lands: its first line after the order is the one.
    const int32_t lines_before = ConsoleLines();
    Post(CommandCode::kAttack, 0, 0, ObjectWord(wolf));
    for (int32_t tick = 0; tick < kMostTicks && !MissileInFlight(); ++tick) RunTick();
    if (!FlyOn(kFirstFlightTicks) || !ShowBoth(*archer, "archer", *wolf)) return Fail("no arrow");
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
    EndGame();
}
