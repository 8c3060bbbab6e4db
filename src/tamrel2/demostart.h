// Where a new game starts until its start script chooses the map and the
// hour: the in-game screen opens on the town under the noon sky, around the
// town's first entry point, whose surroundings the town's folk know.
//
// The game's scripts are still to come, so a script chunk the archive holds
// empty (or lacks) runs as an empty one.
#pragma once

// Start-up: installs the in-game screen's maker with the town around it.
void InstallDemonstrationStart();
