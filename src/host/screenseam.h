// What the world asks of the in-game screen. The screen's widgets (the map
// view first of all) sit above the game core, so the core reaches them only
// through this interface, which the screen implements and installs in the
// host (host.h) while it runs; tests install recording fakes. Without one installed the world runs
// without a picture.
#pragma once

#include <cstdint>
#include <memory>

class Game;
class SaveStream;
class LoadStream;

class GameScreen {
public:
    virtual ~GameScreen() = default;

    // The map view is drawn again at the next update (every frame).
    virtual void MarkMapViewDirty() = 0;
    // The map view centred on a cell of the current map; `refresh_sight`
    // also recomputes the view's reach and every cell's sight word,
    // `recompute_origin` moves the picture's origin onto the cell.
    virtual void CenterMapView(int32_t x, int32_t y, bool refresh_sight, bool recompute_origin) = 0;
    // The cell at the map view's centre; false without a view.
    virtual bool MapViewCentre(int32_t* x, int32_t* y) = 0;
    // The map view's top-left corner on the screen; false without a view.
    virtual bool MapViewCorner(int32_t* /*x*/, int32_t* /*y*/) { return false; }
    // The screen's dialog takes its input and redraws what changed, then
    // its widgets get the idle message.
    virtual void UpdateScreen() = 0;
    // Once a game tick, unless the screen is frozen: the map view scrolls
    // one step towards each screen edge the mouse touches and each side of
    // the map frame pressed.
    virtual void ScrollMapViewAtEdges() = 0;
    // The party's portraits and quick slots show party member i in slot i,
    // nobody in the others. Nothing on a screen without slots.
    virtual void RefreshPortraits() {}
    // The selection changed to `mask`: the portraits show who is selected,
    // the quick slots the first selected member's objects.
    virtual void ShowSelection(uint32_t /*mask*/) {}
    // The map view's part of a saved game ("MAPL"), at its place in the
    // game's record.
    virtual void SaveMapView(SaveStream& stream) = 0;
    virtual void LoadMapView(LoadStream& stream) = 0;
    // What follows the map view in a saved game: the console ("CON "), then
    // the quick slots and the character slots. Nothing on a screen without
    // them.
    virtual void SaveConsoleAndSlots(SaveStream& /*stream*/) {}
    virtual void LoadConsoleAndSlots(LoadStream& /*stream*/) {}
};

// The host's screen: the one now running; null when none.
GameScreen* CurrentGameScreen();

// The window of a running game, as starting and ending a game see it. The
// in-game screen implements it and start-up installs its maker in the host.
class InGameScreen {
public:
    // Runs after the game has been deleted, so it must not touch the game's
    // widgets (the map view, the console, the command queue and the rest).
    virtual ~InGameScreen() = default;
    // Closes the screen's dialog and lets go of the game's widgets; the game
    // is deleted next.
    virtual void CloseScreen() = 0;
    // A screen built for a loaded game stands aside, still open, while the
    // screen it replaces closes under it, and then takes the host's screen
    // seam again.
    virtual void Withdraw() {}
    virtual void Reinstate() {}
};

