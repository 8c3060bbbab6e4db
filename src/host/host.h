// Everything the game core reaches above itself, in one place: the in-game
// screen, the dialogs, the party's selection, the world around the cells,
// the makers of a game's console, command queue and window, the script API
// that a game's state gets, where script errors are shown, and the voices
// its sounds play on.
//
// The things behind these pointers are widgets, screens and program
// start-up, all above the core (or, for the party and the cell world, in a
// higher folder of it), so the core only ever sees them through the host.
// Start-up installs the real host through a HostScope, the in-game screen
// adds itself the same way while it is open, and tests install their fakes
// the same way. A seam left null means "none": no picture, every question
// cancelled, every member selected, no console, no queue, no window, only
// the base script library, script errors on standard error only.
#pragma once

#include <memory>

#include "host/cmdqueue.h"
#include "host/screenseam.h"
#include "script/luastate.h"

struct lua_State;
class CellWorld;
class GameConsole;
class GameDialogs;
class PartySelection;
class SoundVoices;

// Makes the console of a new game.
using ConsoleMaker = std::unique_ptr<GameConsole> (*)();
// Registers the script API in a new game's state.
using ScriptApiInstaller = void (*)(lua_State* L);

struct Host {
    GameScreen* screen = nullptr;
    GameDialogs* dialogs = nullptr;
    PartySelection* party = nullptr;
    CellWorld* cell_world = nullptr;
    ConsoleMaker make_console = nullptr;
    CommandQueueMaker make_command_queue = nullptr;
    InGameScreenMaker make_in_game_screen = nullptr;
    // The screen of a game about to be loaded from a save: a bare one, since
    // the save holds where the view stands.
    InGameScreenMaker make_loaded_game_screen = nullptr;
    ScriptApiInstaller install_script_api = nullptr;
    ScriptErrorShower show_script_error = nullptr;
    // The voices new games' sounds play on; null is quiet mode, in which
    // sounds are scheduled but nothing plays.
    SoundVoices* sound_voices = nullptr;
};

// The host installed now; every seam null when none is.
const Host& TheHost();

// The host installed now with one seam changed, for a scope that changes
// only that one: HostScope scope(HostWith(&Host::dialogs, &fake)).
template <class T>
struct HostSeamValue {
    using Type = T;
};
template <class T>
Host HostWith(T Host::*seam, typename HostSeamValue<T>::Type value) {
    Host host = TheHost();
    host.*seam = value;
    return host;
}

// Installs a host for as long as it lives and then puts back the one it
// replaced. Scopes end in the reverse order of their making; ending one
// while a later one still stands is fatal, since putting its predecessor
// back would revive seams the later scope's owner may already have freed.
class HostScope {
public:
    explicit HostScope(const Host& host);
    ~HostScope();
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    Host previous_;
    const HostScope* outer_;
};
