// Where a new game starts until its start script chooses the map: the
// in-game screen opens on the town, around the town's first entry point,
// whose surroundings the town's folk know. The start script sets the date
// and the hour.
//
// The game's scripts are still to come, so a script chunk the archive holds
// empty (or lacks) runs as an empty one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/screenseam.h"

// The in-game screen's maker that start-up installs in the host: the town
// around the screen.
std::unique_ptr<InGameScreen> MakeScreenInTown(Game& game);

// The script chunks as the demonstration has them, which start-up installs
// in the host.
bool DemonstrationChunk(int32_t n, std::string* text);
