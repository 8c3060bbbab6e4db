// Everything a layer reaches above itself, in one place: the in-game
// screen, the dialogs, the party's selection, the world around the cells,
// the makers of a game's console, command queue and window, the script API
// that a game's state gets, where script chunks come from and where script
// errors are shown, the voices sounds play on, the screen updater and the
// small font that everything draws with, the widgets' pointer, tooltips,
// F1 help and dialog update hook, and the parts of the in-game screen that
// the command queue reads.
//
// The things behind these pointers are widgets, screens and program
// start-up, all above the layers that use them (or beside them: the core and
// the widgets do not see each other), so the host lies below every layer and
// names them only by declaration. Start-up installs the real host through a
// HostScope, the in-game screen adds itself the same way while it is open,
// and tests install their fakes the same way. A seam left null means "none":
// no picture, every question cancelled, every member selected, no console,
// no queue, no window, only the base script library, chunks from the
// archive, script errors on standard error only, no screen and no small
// font, the library's arrow, no tooltips, no F1 help, nothing under the
// mouse, no quick slots and no mode icons.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

struct FONT;
struct lua_State;
class CellWorld;
class CommandQueue;
class Game;
class GameConsole;
class GameDialogs;
class GameScreen;
class InGameScreen;
class MapHover;
class ModeIcons;
class PartySelection;
class PlayableMultiAnim;
class QuickSlotCells;
class Screen;
class SoundVoices;
class Widget;

// Makes the console of a new game.
using ConsoleMaker = std::unique_ptr<GameConsole> (*)();
// Makes the command queue of a new game.
using CommandQueueMaker = std::unique_ptr<CommandQueue> (*)();
// Builds the screen of a game that has just been initialised, and opens it.
using InGameScreenMaker = std::unique_ptr<InGameScreen> (*)(Game& game);
// Registers the script API in a new game's state.
using ScriptApiInstaller = void (*)(lua_State* L);
// Shows a script error to the player, besides standard error.
using ScriptErrorShower = void (*)(const std::string& message);
// Answers chunk n's text, or false when there is none; the archive when empty.
using ScriptChunkSource = std::function<bool(int32_t n, std::string* text)>;
// Makes the tooltip that shows the text (a new widget, deleted by its
// owner widget when the tooltip hides).
using TooltipMaker = Widget* (*)(const char* text);
// Shows the help text in a modal message box.
using HelpBox = void (*)(const char* text);
// Called before every update step of every dialog.
using DialogUpdateHook = void (*)();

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
    ScriptChunkSource script_chunks;
    // The voices new games' sounds play on; null is quiet mode, in which
    // sounds are scheduled but nothing plays.
    SoundVoices* sound_voices = nullptr;
    // Its bitmap is the back buffer; it stays owned by whoever made it.
    Screen* screen_updater = nullptr;
    // The small font (object 3 of "font.tpk"): item counts, drag and drop.
    FONT* small_font = nullptr;
    // The pointer dialogs show while open.
    PlayableMultiAnim* default_mouse_cursor = nullptr;
    TooltipMaker make_tooltip = nullptr;
    HelpBox show_help = nullptr;
    // Tests feed their scripted input through it so that modal loops run
    // deterministically; the program installs none.
    DialogUpdateHook dialog_update = nullptr;
    // What the open in-game screen's map view found under the mouse, its
    // quick slots and its mode icons, which the command queue reads and
    // changes.
    MapHover* map_hover = nullptr;
    QuickSlotCells* quick_slots = nullptr;
    ModeIcons* mode_icons = nullptr;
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
    host.*seam = std::move(value);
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
