// What the program runs until the main menu exists: a game whose current map
// is the town, shown in a map view inside its frame where the in-game screen
// has them, with the demonstration party on the town's first entry point
// (tamrel2/demoparty.h), the view centred on it, until Escape. A click on the
// map walks the party there.
#pragma once

#include "tamrel2/mainloop.h"

// The shell of the demonstration: its main menu starts the town's game the
// first time and ends the program the next.
GameShell& DemonstrationShell();
