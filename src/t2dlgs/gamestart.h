// Starting and ending a game: the running Game and the window it is played
// in, the in-game screen. Both are created together by New game and thrown
// away together by End game or by the next New game.
#pragma once

#include <string>

#include "host/screenseam.h"

// The screen of the running game, made by the host's maker; null between
// games, and when the host has no maker (the game then runs without a
// window).
InGameScreen* CurrentInGameScreen();

// Builds and starts a new game behind a "Loading" notice: the game, its
// screen, the start script and the party (every player character, all
// selected); then game time runs. A game still running is ended first.
void CreateGame();

// Throws the running game away: game time stops, the screen closes, the
// game and then the screen are deleted and the whole screen is blanked.
// Does nothing between games.
void EndCurrentGame();

// What LoadGame did.
enum class LoadOutcome {
    kLoaded,        // the saved game runs in place of the old one
    kRefused,       // not a save, unreadable, or damaged names: nothing changed
    kRevertedKept,  // damaged inside: the old game runs on, as the player chose
    kRevertedQuit,  // damaged inside, and the player chose to leave the program
};

// Loads a saved game in place of the running one. The new game is built
// beside the old one and takes its place only when the whole record loaded;
// otherwise it is thrown away, its scripts hearing nothing of it, and the
// player is asked whether to go on with the old game (the caller ends the
// program on kRevertedQuit).
LoadOutcome LoadGame(const std::string& file_name);
