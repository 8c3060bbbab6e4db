// What the running game shows, written out for the end-to-end tests, which
// drive the real program by clicks and must know where the heroes stand
// and when they stand still without guessing it from the picture. Only
// with TAMREL_STATE_REPORT in the environment: each frame drawn after a
// game tick writes one line to standard error,
//
//   state TICK MAP SCENE AX AY | RECORD X Y HP PARTY HOSTILE WALKING ORDERED NAME | ...
//
// the game tick, the current map's four letters, 1 while a scene holds
// the player's control, the screen position of the anchor of square (0, 0)
// (square (x, y) lies (x - y) * 24 right and (x + y) * 12 below it), and
// each living character on the current map: its record, square, hit
// points, 1 for a party member, 1 when it and the party count each other
// as enemies, 1 while it walks, 1 while it has an order, and its name.
#pragma once

class Game;

// Whether the environment asks for the report (read once).
bool StateReportWanted();
// The line for this frame, when a game tick has passed since the last.
void ReportGameState(const Game& game);
