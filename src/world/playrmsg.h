// Player messages and speech: the words the world puts in front of the
// player, in the game's console or in the open talk dialog.
//
// Every text is formatted as long as it needs; words that come from scripts
// or records are passed as arguments ("%s"), never as the format.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Entity;
class Game;

// The game's console as the world writes to it. The in-game screen's
// console widget implements it; each game makes one when it is built (with
// the host's maker, host.h) and owns it to its end.
class GameConsole {
public:
    virtual ~GameConsole() = default;
    // Appends the text, wrapped to the console's width, in the colour (the
    // screen's pixel format; -1: the console's own text colour).
    virtual void AddText(const char* text, int32_t colour) = 0;
    virtual void AddEmptyLine() = 0;
    // Scrolls to the newest line, as a game shown again starts from there;
    // a console that does not scroll has nothing to do.
    virtual void End() {}
};

// The console of a new game, from the host's maker, or null. The console is
// a widget, above the game core; a game built without a maker has no
// console and shows its messages nowhere.
std::unique_ptr<GameConsole> MakeGameConsole();

// The colours of player messages and of speech in the console.
int32_t PlayerMessageColour();
int32_t SpeechColour();

// Appends the formatted text to the game's console in the player-message
// colour. Without a game (or a console) nothing is shown.
void ShowPlayerMessage(const Game* game, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same in the running game's console, for what speaks for whatever game
// runs: the player's commands, the scripts and their errors.
void ShowPlayerMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text in the running game's console; false, showing nothing, when no
// game with a console runs (the caller then tells the player another way).
bool ShowPlayerMessageIfPlaying(const std::string& text);

// A character says the formatted words, `listener` (or nobody) listening.
// The words' variables are expanded (ExpandDynText: self the speaker, other
// the listener). An open talk dialog shows them; otherwise the console gets
// an empty line and then "<speaker's name>: <words>" (the words alone
// without a speaker) in the speech colour.
void ShowSpeech(Entity* speaker, Entity* listener, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// A script error as the console shows it: its first line (the traceback
// stays on standard error), as a player message. Start-up installs it in the
// host as where script errors are shown.
void ShowScriptError(const std::string& message);
