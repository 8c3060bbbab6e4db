#include "t2dlgs/maindlg.h"

#include <allegro.h>

#include <algorithm>

#include "host/cmdqueue.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "chars/party.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/gametimer.h"
#include "support/persistent.h"
#include "support/pointer.h"
#include "world/scenaric.h"
#include "t2wdgts/charslot.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/console.h"
#include "t2wdgts/itemgrid.h"
#include "t2wdgts/mapframe.h"
#include "t2wdgts/mapview.h"
#include "t2wdgts/modeicon.h"
#include "t2wdgts/quickcells.h"
#include "widgets/background.h"
#include "widgets/button.h"
#include "widgets/label.h"
#include "widgets/toggle.h"
#include "widgets/tooltip.h"

namespace {

constexpr char kWidgetArchive[] = "widgets.tpk";

constexpr ModeIconRow kModeIconTable[kModeIconCount] = {
    {35, kModeTalk, "Talk to someone"},
    {34, kStopActionMode, "Stop current action"},
    {31, kModeSelect, "Select something on the map"},
    {25, kModeAttack, "Attack someone"},
    {26, kModeSelect, "Not available"},
    {36, kModeUse, "Use something"},
    {32, kModeSelect, "Not available"},
    {27, kModeSelect, "Not available"},
    {33, kModeSelect, "Not available"},
};

struct CommandButtonRow {
    int32_t sprite;
    bool toggle;
    CommandCode code;
    const char* tooltip;
};

constexpr CommandButtonRow kCommandButtonTable[] = {
    {28, false, CommandCode::kMinimap, "Displays a map of the surroundings"},
    {30, true, CommandCode::kPause, "Pauses the game"},
    {29, false, CommandCode::kGameMenu, "Accesses various game options"},
};

// The layout of the 640 x 480 screen.
constexpr int32_t kViewX = 81, kViewY = 19, kViewWidth = 540, kViewHeight = 324;
constexpr int32_t kFrameX = 74, kFrameY = 12, kFrameWidth = 556, kFrameHeight = 343;
constexpr int32_t kSlotsX = 12, kSlotsY = 12, kSlotPitch = 53, kSlotSide = 50;
constexpr int32_t kQuickSlotsX = 117, kQuickSlotsY = 362;
constexpr int32_t kPartyX = 12, kPartyY = 330, kPartyWidth = 50, kPartyHeight = 20;
constexpr int32_t kIconsX = 12, kIconsY = 362, kIconPitch = 35, kIconSide = 32, kIconsPerRow = 3;
constexpr int32_t kConsoleX = 196, kConsoleY = 362, kConsoleWidth = 248, kConsoleHeight = 102;
constexpr int32_t kConsoleLines = 256;
constexpr int32_t kPictureX = 456, kPictureY = 362, kPictureWidth = 137, kPictureHeight = 102;
constexpr int32_t kPictureEntry = 61;
constexpr int32_t kButtonsX = 596, kButtonsY = 362, kButtonPitch = 35, kButtonSide = 32;

// Escape opens the game menu, as the Options key does, unless it skips a
// scripted scene. It comes before the command queue, which keeps Escape
// for skipping. The screen takes keys once a frame, after the frame's
// ticks: a scene may end in those ticks while the last frame still showed
// it, and an Escape pressed then was pressed to skip it. It does only that.
class MenuKey : public Widget {
public:
    MenuKey(Game& game, const bool& scene_shown) : game_(game), scene_shown_(scene_shown) { SetGeometry(0, 0, 1, 1); }
    int Draw(int) override { return D_O_K; }
    int OnXChar(int c) override {
        if ((c >> 8) != KEY_ESC || IsScenaricControlPending()) return D_O_K;
        if (scene_shown_) return D_USED_CHAR;
        if (CommandQueue* commands = game_.Commands()) commands->Post(CommandCode::kGameMenu, 0, 0, 0);
        return D_USED_CHAR;
    }

private:
    Game& game_;
    const bool& scene_shown_;
};

}  // namespace

const ModeIconRow& GetModeIconRow(int32_t index) { return kModeIconTable[index]; }

std::unique_ptr<InGameScreen> MakeMainDialog(Game& game) { return std::make_unique<MainDialog>(game); }

MainDialog::MainDialog(Game& game)
    : game_(game), menu_key_(std::make_unique<MenuKey>(game, scene_shown_)), view_(std::make_unique<MapView>(game)),
      frame_(std::make_unique<MapFrame>()) {
    // The screen covers the whole display; what lies between its widgets is
    // the screen's background, not what was there before.
    SetSaveUnder(false);
    AddGameWidgets();
    AddCharacterSlots();
    AddPartyButton();
    AddModeIcons();
    AddConsole();
    AddPicture();
    AddCommandButtons();
    AddQuickSlots();
    ConnectCommands();
    as_host_screen_ = std::make_unique<HostScope>(ScreenHost());
    DrawWidgetBackground(0, 0, DialogScreenWidth(), DialogScreenHeight());
    Open(nullptr);
    open_ = true;
}

MainDialog::~MainDialog() {
    CloseScreen();
    for (DATAFILE* picture : pictures_) UnloadDatafileObject(picture);
}

void MainDialog::AddGameWidgets() {
    AddWidget(menu_key_.get());
    commands_ = dynamic_cast<Commands*>(game_.Commands());
    if (commands_) AddWidget(commands_);
    view_->SetGeometry(kViewX, kViewY, kViewWidth, kViewHeight);
    frame_->SetGeometry(kFrameX, kFrameY, kFrameWidth, kFrameHeight);
    frame_->SetMapView(view_.get(), kViewX - kFrameX, kViewY - kFrameY);
    AddWidget(view_.get());
    AddWidget(frame_.get());
}

void MainDialog::AddCharacterSlots() {
    for (int32_t i = 0; i < kPortraitCount; ++i) {
        character_slots_[i] = std::make_unique<CharSlot>(game_, nullptr);
        character_slots_[i]->SetGeometry(kSlotsX, kSlotsY + kSlotPitch * i, kSlotSide, kSlotSide);
        AddWidget(character_slots_[i].get());
    }
}

// All six grids lie in one place; the first selected member's is shown.
void MainDialog::AddQuickSlots() {
    quick_cells_ = std::make_unique<SelectedQuickSlots>(Party::ThePartySelection());
    for (int32_t i = 0; i < kPortraitCount; ++i) {
        quick_slots_[i] = std::make_unique<QuickSlots>(*game_.Items());
        quick_slots_[i]->SetPos(kQuickSlotsX, kQuickSlotsY);
        quick_slots_[i]->Hide();
        AddWidget(quick_slots_[i].get());
        quick_cells_->SetGrid(i, quick_slots_[i].get());
    }
}

void MainDialog::AddPartyButton() {
    party_button_ = std::make_unique<PushButton>("Party");
    party_button_->SetGeometry(kPartyX, kPartyY, kPartyWidth, kPartyHeight);
    party_button_->SetTooltip("Selects all party members");
    party_button_->SetCallback([this](int32_t) { Post(static_cast<int32_t>(CommandCode::kSelectParty)); }, 0);
    AddWidget(party_button_.get());
}

void MainDialog::AddModeIcons() {
    const int32_t group = RadioButton::NewRadioGroup();
    for (int32_t i = 0; i < kModeIconCount; ++i) {
        const ModeIconRow& row = kModeIconTable[i];
        auto icon = std::make_unique<ModeIcon>(row.sprite, group);
        icon->SetGeometry(kIconsX + kIconPitch * (i % kIconsPerRow), kIconsY + kIconPitch * (i / kIconsPerRow),
                          kIconSide, kIconSide);
        icon->SetTooltip(row.tooltip);
        if (row.mode == kStopActionMode)
            icon->SetCallback([this](int32_t index) { OnStopIcon(index); }, i);
        else
            icon->SetCallback([this](int32_t mode) { OnModeIcon(mode); }, row.mode);
        AddWidget(icon.get());
        mode_icons_[i] = std::move(icon);
    }
}

void MainDialog::AddConsole() {
    console_ = dynamic_cast<Console*>(game_.Console());
    if (!console_) return;
    console_->SetGeometry(kConsoleX, kConsoleY, kConsoleWidth, kConsoleHeight);
    console_->SetMaxLines(kConsoleLines);
    AddWidget(console_);
}

void MainDialog::AddPicture() {
    picture_ = std::make_unique<Label>(LoadPictureEntry(kPictureEntry));
    picture_->SetGeometry(kPictureX, kPictureY, kPictureWidth, kPictureHeight);
    picture_->SetStyle(kFrameRaised);
    AddWidget(picture_.get());
}

void MainDialog::AddCommandButtons() {
    for (int32_t i = 0; i < static_cast<int32_t>(command_buttons_.size()); ++i) {
        const CommandButtonRow& row = kCommandButtonTable[i];
        BITMAP* image = LoadPictureEntry(row.sprite);
        std::unique_ptr<PushButton> button;
        if (row.toggle) button = std::make_unique<ToggleButton>(image, false, kLookButton);
        else button = std::make_unique<PushButton>(image);
        button->SetGeometry(kButtonsX, kButtonsY + kButtonPitch * i, kButtonSide, kButtonSide);
        button->SetTooltip(row.tooltip);
        button->SetCallback([this](int32_t code) { Post(code); }, static_cast<int32_t>(row.code));
        AddWidget(button.get());
        command_buttons_[i] = std::move(button);
    }
}

// The icons show the queue's mode from the start.
void MainDialog::ConnectCommands() {
    if (commands_) SelectModeIcon(commands_->GetMode());
}

// The screen in the host while it is open: the queue learns from the view
// what a click on the map is over, reads the party's selection, and shows
// its mode on the icons.
Host MainDialog::ScreenHost() {
    Host host = TheHost();
    host.screen = this;
    host.party = &Party::ThePartySelection();
    host.map_hover = view_.get();
    host.quick_slots = quick_cells_.get();
    host.mode_icons = this;
    return host;
}

BITMAP* MainDialog::LoadPictureEntry(int32_t entry) {
    const char* path = FileManager::FindFile(kWidgetArchive, 0, 0);
    set_color_conversion(COLORCONV_TOTAL);
    DATAFILE* picture = path ? LoadDatafileObject(path, entry) : nullptr;
    if (!picture) return nullptr;
    pictures_.push_back(picture);
    return picture[0].type == DAT_BITMAP ? static_cast<BITMAP*>(picture[0].dat) : nullptr;
}

void MainDialog::ShowPause() {
    const bool paused = GameTimer::pause_flag.load() != 0;
    for (size_t i = 0; i < command_buttons_.size(); ++i) {
        auto* button = dynamic_cast<ToggleButton*>(command_buttons_[i].get());
        if (button && kCommandButtonTable[i].code == CommandCode::kPause && button->IsChecked() != paused)
            button->SetChecked(paused);
    }
}

void MainDialog::Post(int32_t code) {
    if (CommandQueue* commands = game_.Commands()) commands->Post(static_cast<CommandCode>(code), 0, 0, 0);
}

void MainDialog::OnModeIcon(int32_t mode) {
    if (commands_) commands_->SetMode(mode, nullptr);
}

void MainDialog::OnStopIcon(int32_t index) {
    Post(static_cast<int32_t>(CommandCode::kStop));
    mode_icons_[index]->Uncheck();
}

int MainDialog::Broadcast(int msg, int c) {
    if (msg != kMsgItemHover) return Dialog::Broadcast(msg, c);
    game_.SetHoverAction(c);
    return D_O_K;
}

void MainDialog::SelectModeIcon(int32_t mode) {
    for (int32_t i = 0; i < kModeIconCount; ++i) {
        if (kModeIconTable[i].mode != mode) continue;
        if (mode_icons_[i]) mode_icons_[i]->Check();
        return;
    }
    for (const auto& icon : mode_icons_)
        if (icon && icon->IsChecked()) icon->Uncheck();
}

int32_t MainDialog::CheckedModeIcon() const {
    for (int32_t i = 0; i < kModeIconCount; ++i)
        if (mode_icons_[i] && mode_icons_[i]->IsChecked()) return i;
    return -1;
}

CharSlot* MainDialog::GetCharacterSlot(int32_t index) const {
    return index >= 0 && index < kPortraitCount ? character_slots_[index].get() : nullptr;
}

QuickSlots* MainDialog::GetQuickSlots(int32_t index) const {
    return index >= 0 && index < kPortraitCount ? quick_slots_[index].get() : nullptr;
}

ModeIcon* MainDialog::GetModeIcon(int32_t index) const {
    return index >= 0 && index < kModeIconCount ? mode_icons_[index].get() : nullptr;
}

PushButton* MainDialog::GetCommandButton(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(command_buttons_.size()) ? command_buttons_[index].get()
                                                                                 : nullptr;
}

void MainDialog::MarkMapViewDirty() { view_->Redraw(); }

void MainDialog::CenterMapView(int32_t x, int32_t y, bool refresh_sight, bool recompute_origin) {
    view_->CenterOn(x, y, refresh_sight, recompute_origin);
}

bool MainDialog::MapViewCentre(int32_t* x, int32_t* y) {
    *x = view_->centre_x();
    *y = view_->centre_y();
    return true;
}

bool MainDialog::MapViewCorner(int32_t* x, int32_t* y) {
    *x = view_->GetX();
    *y = view_->GetY();
    return true;
}

void MainDialog::UpdateScreen() {
    // The map view is drawn every frame; the tooltips over it are drawn
    // again after it so that they stay on top.
    RedrawAllTooltips();
    const int32_t members = std::min(game_.Items()->Party().Count(), kPortraitCount);
    for (int32_t i = members - 1; i >= 0; --i) quick_slots_[i]->Update();
    ShowPause();
    const int running = Update();
    scene_shown_ = IsScenaricControlPending();
    if (running) Broadcast(MSG_IDLE, 0);
}

void MainDialog::RefreshPortraits() {
    const auto& party = game_.Items()->Party();
    for (int32_t i = 0; i < kPortraitCount; ++i) {
        Character* member = i < party.Count() ? party.At(i) : nullptr;
        character_slots_[i]->SetCharacter(member);
        quick_slots_[i]->SetCharacter(member);
    }
    ShowSelection(Party::GetSelection());
}

void MainDialog::ShowSelection(uint32_t mask) {
    int32_t shown = -1;
    for (int32_t i = 0; i < kPortraitCount; ++i) {
        const bool selected = ((mask >> i) & 1u) && character_slots_[i]->GetCharacter();
        character_slots_[i]->SetChecked(selected);
        if (selected && shown < 0) shown = i;
    }
    for (int32_t i = 0; i < kPortraitCount; ++i) {
        if (i == shown) quick_slots_[i]->Show();
        else quick_slots_[i]->Hide();
    }
    // A hidden grid leaves its place to be drawn again from below.
    if (shown < 0) DrawWidgetBackground(kQuickSlotsX, kQuickSlotsY, quick_slots_[0]->GetWidth(),
                                        quick_slots_[0]->GetHeight());
}

// A frozen screen takes no input, and the mouse at an edge is input. A
// pointer that has left the window keeps its last place inside it, on an
// edge as likely as not: it scrolls nothing.
void MainDialog::ScrollMapViewAtEdges() {
    if (IsFrozen() || !PointerOnScreen()) return;
    ScrollAtEdges(*view_, frame_.get(), gui_mouse_x(), gui_mouse_y(), SCREEN_W, SCREEN_H);
}

void MainDialog::SaveMapView(SaveStream& stream) { view_->Save(stream); }
void MainDialog::LoadMapView(LoadStream& stream) { view_->Load(stream); }

void MainDialog::SaveConsoleAndSlots(SaveStream& stream) {
    if (console_) console_->Save(stream);
    for (const auto& grid : quick_slots_) grid->Save(stream);
    for (const auto& slot : character_slots_) slot->Save(stream);
}

void MainDialog::LoadConsoleAndSlots(LoadStream& stream) {
    if (console_) console_->Load(stream);
    for (const auto& grid : quick_slots_) grid->Load(stream);
    for (const auto& slot : character_slots_) slot->Load(stream);
}

void MainDialog::Withdraw() {
    as_host_screen_.reset();
}

// Back as the host's screen, and drawn whole again: the screen it replaced
// blanked the display as it closed.
void MainDialog::Reinstate() {
    as_host_screen_ = std::make_unique<HostScope>(ScreenHost());
    DrawWidgetBackground(0, 0, DialogScreenWidth(), DialogScreenHeight());
    Broadcast(MSG_DRAW, 0);
}

// The buttons and icons go with the window; the game's widgets stay with
// the game, which is deleted next.
void MainDialog::CloseScreen() {
    if (!open_) return;
    open_ = false;
    Close();
    as_host_screen_.reset();
    if (commands_) {
        commands_->EmptyHand();
        RemoveWidget(commands_);
    }
    if (console_) RemoveWidget(console_);
    commands_ = nullptr;
    console_ = nullptr;
    // The view lets go of the game's map as it goes, so it goes now.
    RemoveWidget(frame_.get());
    RemoveWidget(view_.get());
    frame_.reset();
    view_.reset();
}
