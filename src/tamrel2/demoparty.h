// Stands in for the start script until the game has one: the demonstration
// party, made where the current map's first entry point is.
#pragma once

class Game;

// The three heroes of the character database (records 0 to 2) become
// player characters on the first entry point of the current map (or as
// near it as there is room), join the party and are all selected; the view
// is centred on the leader.
void PlaceDemonstrationParty(Game& game);
