/*
 * Routes the world's text to the player: formatted messages go to a game's console in the message
 * colour, and speech goes to the open talk dialog or else to the console. ConsoleOf turns a
 * missing game or console into null, and each sender then drops the text silently.
 */
#include "world/playrmsg.h"

#include <allegro.h>

#include <cstdarg>

#include "host/dialog.h"
#include "host/host.h"
#include "world/dyntext.h"
#include "world/entity.h"
#include "game/game.h"
#include "support/slicer.h"

namespace {

GameConsole* ConsoleOf(const Game* game) { return game ? game->Console() : nullptr; }

GameConsole* CurrentConsole() { return ConsoleOf(CurrentGame()); }

// Reads the caller's va_list once; the caller alone brackets it with va_start and va_end.
void AddPlayerMessage(GameConsole* console, const char* format, va_list args) {
    if (!console) return;
    console->AddText(FormatStringV(format, args).c_str(), PlayerMessageColour());
}

}  // namespace

std::unique_ptr<GameConsole> MakeGameConsole() {
    const ConsoleMaker maker = TheHost().make_console;
    return maker ? maker() : nullptr;
}

int32_t PlayerMessageColour() { return makecol(255, 223, 159); }
int32_t SpeechColour() { return makecol(255, 255, 255); }

void ShowPlayerMessage(const Game* game, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AddPlayerMessage(ConsoleOf(game), format, args);
    va_end(args);
}

void ShowPlayerMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AddPlayerMessage(CurrentConsole(), format, args);
    va_end(args);
}

bool ShowPlayerMessageIfPlaying(const std::string& text) {
    GameConsole* console = CurrentConsole();
    if (!console) return false;
    console->AddText(text.c_str(), PlayerMessageColour());
    return true;
}

// Only the words are expanded: a name is shown as it is, even one that
// holds a "$".
void ShowSpeech(Entity* speaker, Entity* listener, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Expansion runs on the already formatted text, so variables inside the arguments are expanded
    // as well; va_end can follow at once because the result is copied into `words`.
    const std::string words = ExpandDynText(speaker, listener, FormatStringV(format, args));
    va_end(args);

    GameDialogs* dialogs = GetGameDialogs();
    if (dialogs && dialogs->IsTalkOpen()) {
        // The talk dialog puts the speaker's name before the words itself.
        dialogs->Say(speaker, listener, words, -1);
        return;
    }
    GameConsole* console = CurrentConsole();
    if (!console) return;
    // For a speaker named Ann and the words "hi", the line is "Ann: hi".
    const std::string line = speaker ? speaker->GetName() + ": " + words : words;
    console->AddEmptyLine();
    console->AddText(line.c_str(), SpeechColour());
}

void ShowScriptError(const std::string& message) {
    // For a one-line message find gives npos and substr keeps all of it; "%s" keeps any '%' in the
    // message from being read as a format.
    ShowPlayerMessage("%s", message.substr(0, message.find('\n')).c_str());
}
