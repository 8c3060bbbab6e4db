// The commands that order the party and its members about: selecting,
// walking, stopping, attacking, talking, giving, casting, using map
// fixtures, taking from the ground and dropping, and centring the view.
#pragma once

#include "host/command.h"

class Game;

// Carries out the command in the game when it is one of these; false for
// any other.
bool ExecuteWorldCommand(Game& game, const Command& command);
