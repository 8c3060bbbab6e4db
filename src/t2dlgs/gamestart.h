// Starting and ending a game: the running Game and the window it is played
// in, the in-game screen. Both are created together by New game and thrown
// away together by End game or by the next New game.
#pragma once

#include <memory>
#include <string>

class Game;

// The window of a running game, as starting and ending a game see it. The
// in-game screen implements it and start-up installs its maker.
class InGameScreen {
public:
    // Runs after the game has been deleted, so it must not touch the game's
    // widgets (the map view, the console, the command queue and the rest).
    virtual ~InGameScreen() = default;
    // Closes the screen's dialog and lets go of the game's widgets; the game
    // is deleted next.
    virtual void CloseScreen() = 0;
    // Takes the screen back as the one the world draws on and asks, after
    // a screen built for a game that failed to load was closed above it.
    virtual void Reinstate() {}
};

// Builds the screen of a game that has just been initialised, and opens it.
using InGameScreenMaker = std::unique_ptr<InGameScreen> (*)(Game& game);
void SetInGameScreenMaker(InGameScreenMaker maker);
// The same for a game about to be loaded from a save: a bare screen, since
// the save holds where the view stands.
void SetLoadedGameScreenMaker(InGameScreenMaker maker);

// The screen of the running game; null between games, and when no maker
// is installed (the game then runs without a window).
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
