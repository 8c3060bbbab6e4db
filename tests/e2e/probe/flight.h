// What the probes of a missile in flight share: a seeded new game whose
// ticks the probe drives itself, one hero chosen and walked out onto the
// meadow, the wolf nearest to it, the view centred between the two, and the
// console's lines.
#pragma once

#include <cstdint>
#include <string>

#include "host/cmdqueue.h"

class Character;

namespace flight_probe {

constexpr int32_t kMostTicks = 60 * 20;
// A square on the meadow clear of the hero's companions at the gate, a few
// squares from the wolf south of it: nobody stands in the missile's way.
constexpr int32_t kShootingX = 5, kShootingY = 20;
// The seed both flights are shown under, and the ticks of flight before the
// first picture and between the two: the missile has left the shooter's
// figure by then, and is still short of the wolf in the second.
constexpr uint32_t kDice = 7;
constexpr int kFirstFlightTicks = 3;
constexpr int kTicksBetween = 4;

// Starts the program and a new game with the dice seeded, the real clock
// stopped, and the opening scene played out.
void StartSeededGame(uint32_t dice);
// Ends the game and the program.
void EndGame();

void RunTick();
void Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c);

// The party member of that name chosen alone and walked to the shooting
// square; null (after printing `missing`) when either fails.
Character* ChooseAndWalkOut(const char* name);
Character* NearestWolfTo(const Character& hero);

bool MissileInFlight();
// Ticks while the missile flies; false when it landed meanwhile.
bool FlyOn(int ticks);
// The view centred between the two, drawn; prints where each one's cell
// lies as "<who> at <x> <y>" and "wolf at <x> <y>".
bool ShowBoth(const Character& hero, const char* who, const Character& wolf);

std::string ConsoleLine(int32_t index);
int32_t ConsoleLines();

void WaitForAKey();
// Prints `what` and answers the probe's failing status.
int Fail(const char* what);

}  // namespace flight_probe
