// The in-game screen: the window a game is played in. The map in its frame,
// the party's portraits with the "Party" button below them, the nine mode
// icons, the message console, a picture, the three command buttons and the
// quick slots, laid out on the 640 x 480 screen; the invisible command
// queue first of all, which takes the keys.
//
// The game owns the command queue and the console; the screen owns the map
// view and its frame, the portraits and quick slots, and the buttons and
// icons it makes. The screen is not
// modal: the main loop lets it take input and redraw once a frame. While a
// script plays a scene, the scene's script functions freeze the screen
// (Dialog::Freeze): its widgets then drop all input, drawing and the idle
// message go on, and the command queue still lets Escape skip the scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/host.h"
#include "host/screenseam.h"
#include "t2dlgs/gamestart.h"
#include "t2wdgts/cmdseams.h"
#include "widgets/dialog.h"

class CharSlot;
class Commands;
class Console;
class Game;
class Label;
class MapFrame;
class MapView;
class ModeIcon;
class PushButton;
class QuickSlots;
class SelectedQuickSlots;
class ToggleButton;
class Widget;

// One row of the mode panel: the icon's picture (a widget archive entry),
// the pointer mode it sets, its tooltip.
struct ModeIconRow {
    int32_t sprite;
    int32_t mode;
    const char* tooltip;
};
// The icon that stops the selected members' actions instead of setting a
// mode; it never stays checked.
constexpr int32_t kStopActionMode = 10;
constexpr int32_t kModeIconCount = 9;
// One portrait and one quick-slot grid per party position.
constexpr int32_t kPortraitCount = 6;
const ModeIconRow& GetModeIconRow(int32_t index);

class MainDialog : public Dialog, public ModeIcons, public GameScreen, public InGameScreen {
public:
    // Lays the screen out around the game's widgets and opens it, with no
    // widget focused; it is the current game screen from then on.
    explicit MainDialog(Game& game);
    ~MainDialog() override;

    // An item cell's hover report sets the game's hover column for this
    // frame and goes no further; every other message reaches the widgets.
    int Broadcast(int msg, int c) override;

    // Checks the first icon of the mode. A mode without an icon (an item in
    // the hand, a readied spell) unchecks them all: the panel never shows a
    // mode that is not the pointer's.
    void SelectModeIcon(int32_t mode) override;
    // The icon the panel shows checked, -1 for none.
    int32_t CheckedModeIcon() const;

    // What the world asks of the screen.
    void MarkMapViewDirty() override;
    void CenterMapView(int32_t x, int32_t y, bool refresh_sight, bool recompute_origin) override;
    bool MapViewCentre(int32_t* x, int32_t* y) override;
    bool MapViewCorner(int32_t* x, int32_t* y) override;
    // The quick slots of the party's positions, the last first, catch up
    // with their members' things, and the pause button with the pause;
    // then the window takes its input, redraws and gives its widgets the
    // idle message.
    void UpdateScreen() override;
    void ScrollMapViewAtEdges() override;
    // Party member i in portrait i and quick-slot grid i, nobody in the
    // rest; then the selection shown again.
    void RefreshPortraits() override;
    // The portraits of the selected members sunken, the others up; only the
    // quick slots of the first selected member shown.
    void ShowSelection(uint32_t mask) override;
    void SaveMapView(SaveStream& stream) override;
    void LoadMapView(LoadStream& stream) override;
    void SaveConsoleAndSlots(SaveStream& stream) override;
    void LoadConsoleAndSlots(LoadStream& stream) override;

    // Closes the window, disconnects the command queue from the screen and
    // hands the game's widgets back; nothing of the game is touched after.
    void CloseScreen() override;
    void Withdraw() override;
    void Reinstate() override;

    MapView* GetMapView() const { return view_.get(); }
    MapFrame* GetMapFrame() const { return frame_.get(); }
    ModeIcon* GetModeIcon(int32_t index) const;
    PushButton* GetPartyButton() const { return party_button_.get(); }
    PushButton* GetCommandButton(int32_t index) const;
    Label* GetPicture() const { return picture_.get(); }
    CharSlot* GetCharacterSlot(int32_t index) const;
    QuickSlots* GetQuickSlots(int32_t index) const;

private:
    void AddGameWidgets();
    void AddCharacterSlots();
    void AddPartyButton();
    void AddModeIcons();
    void AddConsole();
    void AddPicture();
    void AddCommandButtons();
    void AddQuickSlots();
    void ConnectCommands();
    Host ScreenHost();
    void OnModeIcon(int32_t mode);
    void OnStopIcon(int32_t index);
    void Post(int32_t code);
    // The pause button sunken while the game is paused, however the pause
    // came (the button, the Pause key, a game loaded paused).
    void ShowPause();
    // An entry of the widget archive as a bitmap, loaded with total colour
    // conversion and kept until the screen goes; null when missing.
    BITMAP* LoadPictureEntry(int32_t entry);

    Game& game_;
    bool open_ = false;
    // The screen is the host's while it is open.
    std::unique_ptr<HostScope> as_host_screen_;
    // The last frame shown was of a scripted scene.
    bool scene_shown_ = false;
    std::unique_ptr<Widget> menu_key_;
    Commands* commands_ = nullptr;
    Console* console_ = nullptr;
    std::unique_ptr<MapView> view_;
    std::unique_ptr<MapFrame> frame_;
    std::array<std::unique_ptr<CharSlot>, kPortraitCount> character_slots_;
    std::unique_ptr<PushButton> party_button_;
    std::array<std::unique_ptr<ModeIcon>, kModeIconCount> mode_icons_;
    std::unique_ptr<Label> picture_;
    std::array<std::unique_ptr<PushButton>, 3> command_buttons_;
    std::array<std::unique_ptr<QuickSlots>, kPortraitCount> quick_slots_;
    std::unique_ptr<SelectedQuickSlots> quick_cells_;
    std::vector<DATAFILE*> pictures_;
};

// The in-game screen; start-up's maker in the host builds it.
std::unique_ptr<InGameScreen> MakeMainDialog(Game& game);
