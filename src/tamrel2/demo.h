// What the program runs until the main menu exists: a game whose current map
// is the town, shown in a map view inside its frame where the in-game screen
// has them, centred on the town's first entry point, until Escape.
#pragma once

#include "tamrel2/mainloop.h"

// The shell of the demonstration: its main menu starts the town's game the
// first time and ends the program the next.
GameShell& DemonstrationShell();
