// What a new game starts with until the game has a start script of its own:
// the in-game screen opens on the town under the noon sky, around the town's
// first entry point, where the demonstration party stands and sees about it.
//
// The game's scripts are still to come, so a script chunk the archive holds
// empty (or lacks) runs as an empty one.
#pragma once

// Start-up: installs the in-game screen's maker with the town around it.
void InstallDemonstrationStart();
