// What stands in for the in-game screen until it is built: a new game shows
// the town under the noon sky in the map view inside its frame, where the
// in-game screen has them, around the town's first entry point, where a
// lookout (a blank player character, the whole party) sees about it. The
// game's command queue takes the keys (F10 the game menu, Alt+X exit) and
// the clicks on the map; Escape opens the game menu too, from which End game
// goes back to the main menu.
//
// The game's scripts are still to come, so it also lets a script chunk the
// archive holds empty (or lacks) run as an empty one.
#pragma once

// Start-up: installs the stand-in's maker as the in-game screen's maker.
void InstallTownView();
