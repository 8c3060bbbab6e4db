// The in-game screen: where its widgets lie and in what order, the mode
// panel (the icon each pointer mode checks, the stop icon that never stays
// checked), the buttons' commands, the hover column an item cell reports,
// the frozen screen during a scripted scene, the console's place in a saved
// game, and what closing hands back.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "map/celldraw.h"
#include "game/cellworld.h"
#include "host/cmdqueue.h"
#include "game/game.h"
#include "harness/gui.h"
#include "harness/mapscreen.h"
#include "harness/mapworld.h"
#include "harness/savebytes.h"
#include "harness/savefile.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "chars/party.h"
#include "world/entity.h"
#include "world/playrmsg.h"
#include "world/scenaric.h"
#include "host/screenseam.h"
#include "sprite_archives.h"
#include "world/sprmngr.h"
#include "support/dfload.h"
#include "support/gametimer.h"
#include "support/options.h"
#include "t2dlgs/maindlg.h"
#include "t2wdgts/charslot.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/console.h"
#include "t2wdgts/itemgrid.h"
#include "t2wdgts/mapframe.h"
#include "t2wdgts/mapview.h"
#include "t2wdgts/modeicon.h"
#include "widgets/button.h"
#include "widgets/label.h"
#include "widgets/toggle.h"
#include "widgets/tooltip.h"
#include "world_fakes.h"
#include "map/worldmap.h"

namespace {

const uint32_t kView = FourCharacterId("VIEW");

struct Posted {
    CommandCode code;
    intptr_t a, b, c;
};
std::vector<Posted>& PostedLog() {
    static std::vector<Posted> log;
    return log;
}
std::vector<int> PostedCodes() {
    std::vector<int> codes;
    for (const Posted& p : PostedLog()) codes.push_back(static_cast<int>(p.code));
    return codes;
}

// The real queue, which also records what is posted to it.
class RecordingCommands : public Commands {
public:
    int32_t Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) override {
        PostedLog().push_back({code, a, b, c});
        return Commands::Post(code, a, b, c);
    }
};
std::unique_ptr<CommandQueue> MakeRecordingCommands() { return std::make_unique<RecordingCommands>(); }

// Each picture of the widget archive a colour of its own, so that a picture
// is known by its colour.
harness::Rgb PictureColour(int32_t entry) {
    return {40 + entry * 3, 200 - entry * 2, 90};
}

DatafileObject Picture(int32_t entry, int w, int h) {
    const harness::Rgb c = PictureColour(entry);
    return sprite_archives::ImageObject("BMP ", sprite_archives::Plain(16, w, h, c.r, c.g, c.b));
}

// The frame's picture: iron all round, the view's place see-through.
DatafileObject FramePicture() {
    BITMAP* picture = create_bitmap_ex(16, 556, 343);
    clear_to_color(picture, makecol16(90, 90, 90));
    rectfill(picture, 7, 7, 7 + 540 - 1, 7 + 324 - 1, bitmap_mask_color(picture));
    return sprite_archives::ImageObject("BMP ", picture);
}

MapFile ViewMap() {
    CellRecord floor;
    floor.floor = 1;
    MapFile map = MakeBlankMap(16, 16, floor);
    map.own_ambient = 1;
    map.ambient_red = map.ambient_green = map.ambient_blue = 200;
    harness::AddPlacement(&map, 8, 8, kPlaceEntryPoint);
    return map;
}

// A widget standing for an item cell: while `column` is set, each idle
// message makes it report that column, as a cell under the mouse does.
class HoverReporter : public Widget {
public:
    int column = -1;
    int idles = 0, draws = 0;
    int OnIdle(int) override {
        ++idles;
        if (column >= 0) NotifyParent(kMsgItemHover, column);
        return D_O_K;
    }
    int Draw(int) override {
        ++draws;
        return D_O_K;
    }
};

class MainDialogTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(harness::StartMapScreen(16, &gui_, &data_));
        data_->Write("misc.tpk", harness::SpriteArchive(std::vector<DatafileObject>(7, harness::FloorObject({0, 0, 90}))));
        std::vector<DatafileObject> widgets;
        for (int32_t entry = 0; entry < 65; ++entry) widgets.push_back(Picture(entry, 26, 26));
        for (int32_t entry = 25; entry <= 36; ++entry) widgets[entry] = Picture(entry, 32, 32);
        widgets[56] = FramePicture();
        widgets[61] = Picture(61, 137, 102);
        data_->Write("widgets.tpk", harness::SpriteArchive(widgets));
        data_->Write("maps.tpk", harness::MapsArchive({{"VIEW", ViewMap()}}));
        PostedLog().clear();
        Host host = TheHost();
        host.make_command_queue = MakeRecordingCommands;
        host.make_console = MakeConsole;
        host.cell_world = &TheGameCellWorld();
        widgets_host_.emplace(host);
        world_fakes::GameTest::SetUp();
        MapView::InitGraphics();
        screen_ = std::make_unique<MainDialog>(*game_);
        game_->Map()->LoadMap(kView, false);
        game_->Map()->Explore(8, 8, 20);
        screen_->CenterMapView(8, 8, true, true);
        commands_ = dynamic_cast<Commands*>(game_->Commands());
    }
    void TearDown() override {
        SetPlayerControl();
        GameTimer::pause_flag = 0;
        screen_.reset();
        MapView::ShutdownGraphics();
        world_fakes::GameTest::TearDown();
        widgets_host_.reset();
        ClearAllSpriteManagers();
        UnloadAllDatafileObjects();
        data_.reset();
        Options::ResetToDefaults();
        gui_.reset();
    }

    // Frames of the screen, each taking the next step of the script.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game_->Draw();
    }
    void ClickAndRun(int x, int y) {
        gui_->Click(x, y);
        while (!gui_->ScriptDone()) game_->Draw();
        Frames(2);
    }

    std::unique_ptr<harness::GuiHarness> gui_;
    std::unique_ptr<harness::ScratchDataDir> data_;
    std::optional<HostScope> widgets_host_;
    std::unique_ptr<MainDialog> screen_;
    Commands* commands_ = nullptr;
};

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
void PrintTo(const Rect& r, std::ostream* os) { *os << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")"; }
Rect RectOf(const Widget* w) { return {w->GetX(), w->GetY(), w->GetWidth(), w->GetHeight()}; }

TEST_F(MainDialogTest, LaysOutTheScreenInItsOrder) {
    Console* console = dynamic_cast<Console*>(game_->Console());
    ASSERT_NE(console, nullptr);
    struct Expected {
        const char* name;
        const Widget* widget;
        Rect rect;
    };
    std::vector<Expected> expected = {
        {"commands", commands_, {0, 0, 1, 1}},
        {"map view", screen_->GetMapView(), {81, 19, 540, 324}},
        {"map frame", screen_->GetMapFrame(), {74, 12, 556, 343}},
    };
    for (int i = 0; i < kPortraitCount; ++i)
        expected.push_back({"portrait", screen_->GetCharacterSlot(i), {12, 12 + 53 * i, 50, 50}});
    expected.push_back({"Party", screen_->GetPartyButton(), {12, 330, 50, 20}});
    for (int i = 0; i < kModeIconCount; ++i)
        expected.push_back({"mode icon", screen_->GetModeIcon(i), {12 + 35 * (i % 3), 362 + 35 * (i / 3), 32, 32}});
    expected.push_back({"console", console, {196, 362, 248, 102}});
    expected.push_back({"picture", screen_->GetPicture(), {456, 362, 137, 102}});
    for (int i = 0; i < 3; ++i) expected.push_back({"command button", screen_->GetCommandButton(i), {596, 362 + 35 * i, 32, 32}});
    for (int i = 0; i < kPortraitCount; ++i)
        expected.push_back({"quick slots", screen_->GetQuickSlots(i), {117, 362, 68, 102}});

    int32_t previous = -1;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.widget, nullptr);
        EXPECT_EQ(RectOf(e.widget), e.rect);
        const int32_t index = screen_->FindWidget(e.widget);
        EXPECT_GT(index, previous);
        previous = index;
    }
    EXPECT_EQ(console->GetMaxLines(), 256);
    for (int i = 0; i < kPortraitCount; ++i) EXPECT_TRUE(screen_->GetQuickSlots(i)->GetEntry()->flags & D_HIDDEN) << i;
    EXPECT_EQ(screen_->GetMapFrame()->map_view(), screen_->GetMapView());
    EXPECT_EQ(CurrentGameScreen(), screen_.get());
}

TEST_F(MainDialogTest, ShowsTheArchivePicturesWithTheirTooltips) {
    const int32_t sprites[] = {35, 34, 31, 25, 26, 36, 32, 27, 33};
    const char* tooltips[] = {"Talk to someone", "Stop current action", "Select something on the map",
                              "Attack someone", "Not available", "Use something", "Not available",
                              "Not available", "Not available"};
    for (int i = 0; i < kModeIconCount; ++i) {
        ModeIcon* icon = screen_->GetModeIcon(i);
        EXPECT_EQ(icon->GetEntry(), sprites[i]);
        EXPECT_STREQ(icon->GetTooltip(), tooltips[i]);
        EXPECT_EQ(icon->GetGroup(), screen_->GetModeIcon(0)->GetGroup());
        EXPECT_EQ(icon->GetLook(), kLookButton);
    }
    EXPECT_STREQ(screen_->GetPartyButton()->GetText(), "Party");
    EXPECT_STREQ(screen_->GetPartyButton()->GetTooltip(), "Selects all party members");
    EXPECT_STREQ(screen_->GetCommandButton(0)->GetTooltip(), "Displays a map of the surroundings");
    EXPECT_STREQ(screen_->GetCommandButton(1)->GetTooltip(), "Pauses the game");
    EXPECT_STREQ(screen_->GetCommandButton(2)->GetTooltip(), "Accesses various game options");
    EXPECT_NE(dynamic_cast<ToggleButton*>(screen_->GetCommandButton(1)), nullptr);
    EXPECT_EQ(dynamic_cast<ToggleButton*>(screen_->GetCommandButton(0)), nullptr);
    EXPECT_EQ(screen_->GetPicture()->GetStyle(), kFrameRaised);

    // Drawn: each picture's colour in the middle of its widget.
    Frames(3);
    const auto colour_at = [this](int x, int y) {
        const int p = getpixel(gui_->BackBuffer(), x, y);
        return harness::Rgb{getr16(p), getg16(p),
                            getb16(p)};
    };
    const auto near = [](harness::Rgb a, harness::Rgb b) {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    };
    for (int i = 0; i < kModeIconCount; ++i)
        EXPECT_TRUE(near(colour_at(12 + 35 * (i % 3) + 16, 362 + 35 * (i / 3) + 16), PictureColour(sprites[i]))) << i;
    EXPECT_TRUE(near(colour_at(456 + 68, 362 + 51), PictureColour(61)));
    const int32_t buttons[] = {28, 30, 29};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(colour_at(596 + 16, 362 + 35 * i + 16), PictureColour(buttons[i]))) << i;
}

TEST_F(MainDialogTest, EachModeChecksItsFirstIconAndModesWithoutOneCheckNone) {
    const struct {
        int32_t mode;
        int32_t icon;
    } cases[] = {{kModeSelect, 2}, {kModeAttack, 3}, {kModeTalk, 0},          {kModeUse, 5},
                 {kStopActionMode, 1}, {kModeItemInHand, -1}, {kModeSquareSpell, -1}, {kModeCharacterSpell, -1},
                 {kModeObjectSpell, -1}, {kModeReset, -1},   {kModeSelectAlike, -1}};
    for (const auto& c : cases) {
        screen_->SelectModeIcon(kModeAttack);
        screen_->SelectModeIcon(c.mode);
        EXPECT_EQ(screen_->CheckedModeIcon(), c.icon) << "mode " << c.mode;
        int checked = 0;
        for (int i = 0; i < kModeIconCount; ++i) checked += screen_->GetModeIcon(i)->IsChecked();
        EXPECT_EQ(checked, c.icon >= 0 ? 1 : 0) << "mode " << c.mode;
    }
    // The queue's mode shows on the panel: a new game starts selecting.
    commands_->SetMode(kModeTalk, nullptr);
    EXPECT_EQ(screen_->CheckedModeIcon(), 0);
    commands_->SetMode(kModeSelect, nullptr);
    EXPECT_EQ(screen_->CheckedModeIcon(), 2);
}

TEST_F(MainDialogTest, AnIconClickedSetsItsModeAndTheStopIconPostsAndUnchecksItself) {
    Frames(2);
    EXPECT_EQ(screen_->CheckedModeIcon(), 2);
    ClickAndRun(12 + 35 * 0 + 16, 362 + 35 * 1 + 16);  // "Attack someone"
    EXPECT_EQ(commands_->GetMode(), kModeAttack);
    EXPECT_EQ(screen_->CheckedModeIcon(), 3);
    EXPECT_TRUE(screen_->GetModeIcon(3)->IsChecked());

    PostedLog().clear();
    ClickAndRun(12 + 35 * 1 + 16, 362 + 16);  // "Stop current action"
    EXPECT_EQ(PostedCodes(), std::vector<int>{3005});
    EXPECT_EQ(screen_->CheckedModeIcon(), -1);
    EXPECT_EQ(commands_->GetMode(), kModeAttack);
    EXPECT_EQ(screen_->GetModeIcon(1)->GetStyle(), kFrameRaised);

    // A "Not available" icon sets select, whose first icon then shows.
    ClickAndRun(12 + 35 * 1 + 16, 362 + 35 * 1 + 16);
    EXPECT_EQ(commands_->GetMode(), kModeSelect);
    EXPECT_EQ(screen_->CheckedModeIcon(), 2);
    EXPECT_EQ(PostedCodes(), std::vector<int>{3005});
}

TEST_F(MainDialogTest, ThePartyButtonAndTheCommandButtonsPostTheirCommands) {
    Frames(2);
    const struct {
        int x, y;
        int code;
    } cases[] = {{12 + 25, 330 + 10, 2300}, {596 + 16, 362 + 16, 17}, {596 + 16, 397 + 16, 18}, {596 + 16, 432 + 16, 16}};
    for (const auto& c : cases) {
        PostedLog().clear();
        ClickAndRun(c.x, c.y);
        // The queue posts again what it translates: the first is the button's.
        ASSERT_FALSE(PostedLog().empty());
        EXPECT_EQ(PostedCodes()[0], c.code);
        {
            EXPECT_EQ(PostedLog()[0].a, 0);
            EXPECT_EQ(PostedLog()[0].b, 0);
            EXPECT_EQ(PostedLog()[0].c, 0);
        }
    }
    // 2300 reached the queue as the selection of the whole party.
    std::unique_ptr<Command> first = commands_->Pop();
    EXPECT_EQ(first->code, CommandCode::kSelect);
}

// The pause button is in while the game is paused and out while it runs,
// whether the pause came from the button, the Pause key or anywhere else;
// a click on it asks for the other state, which it then shows.
TEST_F(MainDialogTest, ThePauseButtonShowsThePauseHoweverItCame) {
    auto* pause = dynamic_cast<ToggleButton*>(screen_->GetCommandButton(1));
    ASSERT_NE(pause, nullptr);
    Frames(2);
    EXPECT_FALSE(pause->IsChecked());
    GameTimer::pause_flag = 1;  // the Pause key's command
    Frames(1);
    EXPECT_TRUE(pause->IsChecked()) << "paused by the key, the button stayed out";
    EXPECT_EQ(pause->GetStyle(), kFrameSunken);

    // A click posts the pause command, which the main loop carries out by
    // toggling the pause.
    const auto click = [this] {
        PostedLog().clear();
        gui_->Click(596 + 16, 397 + 16);
        while (!gui_->ScriptDone()) game_->Draw();
        EXPECT_EQ(PostedCodes(), std::vector<int>{18});
        GameTimer::pause_flag = GameTimer::pause_flag.load() ? 0 : 1;
        Frames(2);
    };
    click();  // while paused: the game goes on, the button comes out
    EXPECT_FALSE(pause->IsChecked()) << "the game goes on under a pressed button";
    EXPECT_EQ(pause->GetStyle(), kFrameRaised);
    click();  // while running: paused, and the button stays in
    EXPECT_TRUE(pause->IsChecked());
}

// Whatever drew over an open tooltip during a frame, the tooltip is drawn
// again on top before the frame ends.
TEST_F(MainDialogTest, EveryFrameDrawsTheOpenTooltipsAgain) {
    HostScope tooltips(HostWith(&Host::make_tooltip, MakeTooltip));
    SetTooltipDelay(20);
    gui_->MoveMouse(40, 338);  // on the Party button
    while (!gui_->ScriptDone()) game_->Draw();
    Frames(2);
    GameTimer::idle_ticks = 40;
    Frames(2);
    Tooltip* tip = nullptr;
    for (int32_t i = 0; i < screen_->GetCount() && !tip; ++i) tip = dynamic_cast<Tooltip*>(screen_->WidgetAt(i));
    ASSERT_NE(tip, nullptr) << "the Party button's tooltip shows";
    // Paint over the part of the tooltip left of the map's frame, so that
    // nothing but the tooltip's own redraw can bring its text back.
    BITMAP* back = gui_->BackBuffer();
    const int scribble = makecol(200, 40, 160);
    const int right = std::min(tip->GetX() + tip->GetWidth(), 74);
    ASSERT_GT(right, tip->GetX());
    rectfill(back, tip->GetX(), tip->GetY(), right - 1, tip->GetY() + tip->GetHeight() - 1, scribble);
    Frames(1);
    int drawn = 0;
    for (int y = tip->GetY(); y < tip->GetY() + tip->GetHeight(); ++y)
        for (int x = tip->GetX(); x < right; ++x) drawn += getpixel(back, x, y) != scribble;
    EXPECT_GT(drawn, 20);
    GameTimer::idle_ticks = 0;
    Frames(1);
}

TEST_F(MainDialogTest, AnItemCellsHoverReportIsTheColumnOfThatFrameOnly) {
    HoverReporter cell;
    cell.SetGeometry(117, 362, 32, 32);
    screen_->AddWidget(&cell);
    cell.column = kHoverItemCell;
    Frames(1);
    EXPECT_EQ(commands_->GetColumn(), kHoverItemCell);
    EXPECT_EQ(game_->hover_action(), kHoverItemCell);
    cell.column = -1;
    Frames(1);
    EXPECT_EQ(commands_->GetColumn(), kHoverGround);
    // The report itself reaches no widget.
    HoverReporter other;
    screen_->AddWidget(&other);
    const int idles = other.idles;
    EXPECT_EQ(screen_->Broadcast(kMsgItemHover, kHoverEmptyCell), D_O_K);
    EXPECT_EQ(other.idles, idles);
    EXPECT_EQ(game_->hover_action(), kHoverEmptyCell);
    screen_->RemoveWidget(&other);
    screen_->RemoveWidget(&cell);
}

// The portraits follow the party; the selected ones are sunken, and only
// the first selected member's quick slots show.
TEST_F(MainDialogTest, PortraitsFollowThePartyAndTheSelectionShowsItsQuickSlots) {
    world_fakes::FakeCharacter* first = MakeFakeCharacter(1);
    world_fakes::FakeCharacter* second = MakeFakeCharacter(2);
    Items().AddToParty(first);
    Items().AddToParty(second);
    screen_->RefreshPortraits();
    EXPECT_EQ(screen_->GetCharacterSlot(0)->GetCharacter(), first);
    EXPECT_EQ(screen_->GetCharacterSlot(1)->GetCharacter(), second);
    EXPECT_EQ(screen_->GetQuickSlots(1)->GetCharacter(), second);
    for (int i = 2; i < kPortraitCount; ++i) EXPECT_EQ(screen_->GetCharacterSlot(i)->GetCharacter(), nullptr);

    const auto shown = [this] {
        std::vector<int> grids;
        for (int i = 0; i < kPortraitCount; ++i)
            if (!(screen_->GetQuickSlots(i)->GetEntry()->flags & D_HIDDEN)) grids.push_back(i);
        return grids;
    };
    const struct {
        uint32_t mask;
        bool first_in, second_in;
        std::vector<int> grids;
    } cases[] = {{0b11, true, true, {0}}, {0b10, false, true, {1}}, {0, false, false, {}},
                 {0b100, false, false, {}}};
    for (const auto& c : cases) {
        screen_->ShowSelection(c.mask);
        EXPECT_EQ(screen_->GetCharacterSlot(0)->IsChecked(), c.first_in) << c.mask;
        EXPECT_EQ(screen_->GetCharacterSlot(1)->IsChecked(), c.second_in) << c.mask;
        EXPECT_EQ(shown(), c.grids) << c.mask;
    }
    // Drawn with members in the portraits.
    Frames(2);
}

TEST_F(MainDialogTest, AFrozenScreenDropsInputButDrawsIdlesAndLetsEscapeSkipTheScene) {
    HoverReporter watcher;
    watcher.SetGeometry(0, 470, 4, 4);
    screen_->AddWidget(&watcher);
    Frames(2);
    SetScenaricControl();
    screen_->Freeze();
    PostedLog().clear();
    const int idles = watcher.idles, draws = watcher.draws;
    ClickAndRun(12 + 25, 330 + 10);  // "Party"
    ClickAndRun(12 + 35 * 0 + 16, 362 + 35 * 1 + 16);  // "Attack someone"
    EXPECT_TRUE(PostedLog().empty());
    EXPECT_EQ(commands_->GetMode(), kModeSelect);
    EXPECT_GT(watcher.idles, idles);
    watcher.Redraw();
    Frames(1);
    EXPECT_GT(watcher.draws, draws);

    // The mouse at the screen's left edge scrolls nothing while frozen.
    const int32_t origin = screen_->GetMapView()->origin_x();
    gui_->MoveMouse(0, 200);
    Frames(1);
    screen_->ScrollMapViewAtEdges();
    EXPECT_EQ(screen_->GetMapView()->origin_x(), origin);

    // Escape skips the scene, and opens no game menu.
    gui_->Key(KEY_ESC, 27);
    gui_->Idle(20);
    while (!gui_->ScriptDone()) game_->Draw();
    EXPECT_TRUE(IsFastForwarding());
    EXPECT_TRUE(PostedLog().empty());

    SetPlayerControl();
    screen_->Thaw();
    ClickAndRun(12 + 25, 330 + 10);
    ASSERT_FALSE(PostedLog().empty());
    EXPECT_EQ(PostedCodes()[0], 2300);
    gui_->MoveMouse(0, 200);
    Frames(1);
    screen_->ScrollMapViewAtEdges();
    EXPECT_LT(screen_->GetMapView()->origin_x(), origin);
    screen_->RemoveWidget(&watcher);
}

// A pointer that has left the window keeps its last place inside it, here
// the left edge: the view stays where it is until the pointer comes back.
TEST_F(MainDialogTest, APointerThatLeftTheWindowAtAnEdgeScrollsNothing) {
    Options::scrolling_speed = 4;
    gui_->MoveMouse(0, 200);
    Frames(1);
    const int32_t origin = screen_->GetMapView()->origin_x();
    _mouse_on = FALSE;
    for (int tick = 0; tick < 3; ++tick) screen_->ScrollMapViewAtEdges();
    const int32_t outside = screen_->GetMapView()->origin_x();
    _mouse_on = TRUE;
    EXPECT_EQ(outside, origin);
    screen_->ScrollMapViewAtEdges();
    EXPECT_EQ(screen_->GetMapView()->origin_x(), origin - 4) << "back inside, at the edge";
}

TEST_F(MainDialogTest, EscapeOpensTheGameMenuOutsideAScene) {
    Frames(2);
    PostedLog().clear();
    gui_->Key(KEY_ESC, 27);
    gui_->Idle(20);
    while (!gui_->ScriptDone()) game_->Draw();
    EXPECT_EQ(PostedCodes(), std::vector<int>{16});
    EXPECT_EQ(CurrentGameScreen(), screen_.get());
}

// The screen takes keys after the frame's ticks: a scene that ends in them
// was still on the screen when its Escape was pressed. That Escape skips
// the scene and does nothing more; the next one, once the screen has shown
// the game again, opens the game menu.
TEST_F(MainDialogTest, AnEscapeForASceneThatEndedBeforeTheScreenTookItOpensNoMenu) {
    Frames(2);
    SetScenaricControl();
    screen_->Freeze();
    Frames(1);
    PostedLog().clear();
    // The ticks before the next frame's input end the scene.
    SetPlayerControl();
    screen_->Thaw();
    gui_->Key(KEY_ESC, 27);
    gui_->Idle(20);
    while (!gui_->ScriptDone()) game_->Draw();
    EXPECT_TRUE(PostedLog().empty()) << "the scene's Escape opened the game menu";

    gui_->Key(KEY_ESC, 27);
    gui_->Idle(20);
    while (!gui_->ScriptDone()) game_->Draw();
    EXPECT_EQ(PostedCodes(), std::vector<int>{16});
}

TEST_F(MainDialogTest, TheConsoleIsSavedRightAfterTheMapView) {
    game_->Console()->AddText("first words", -1);
    game_->Console()->AddText("second words", 1234);
    // The map's script object saves through sub-chunks, which only files have.
    const std::string path = ::testing::TempDir() + "maindlg_save.sav";
    bool view_ok = false, console_ok = false, ok = false;
    const std::vector<uint8_t> bytes = harness::SaveThroughFile(*screen_->GetMapView(), path, &view_ok);
    std::vector<uint8_t> console_bytes = harness::SaveToBytes(*dynamic_cast<Console*>(game_->Console()), &console_ok);
    ASSERT_TRUE(view_ok);
    ASSERT_TRUE(console_ok);
    const std::vector<uint8_t> game_bytes = harness::SaveThroughFile(*game_, path, &ok);
    ASSERT_TRUE(ok);
    std::vector<uint8_t> expected = bytes;
    expected.insert(expected.end(), console_bytes.begin(), console_bytes.end());
    const auto at = std::search(game_bytes.begin(), game_bytes.end(), expected.begin(), expected.end());
    EXPECT_NE(at, game_bytes.end());

    // Loaded into a new console, the lines come back with their colours.
    screen_->CloseScreen();
    screen_.reset();
    std::unique_ptr<Game> other = StartGame();
    {
        CurrentGameScope scope(other.get());
        MainDialog other_screen(*other);
        other->Map()->LoadMap(kView, false);
        EXPECT_TRUE(harness::LoadThroughFile(*other, path, game_bytes));
        auto* console = dynamic_cast<Console*>(other->Console());
        ASSERT_EQ(console->GetCount(), 2);
        EXPECT_EQ(console->GetLineColour(1), 1234);
        other_screen.CloseScreen();
    }
    other.reset();
}

// Something that can be in the hand.
class HeldThing : public Entity {
public:
    explicit HeldThing(lua_State* L) : Entity(L) {}
    std::string GetName() const override { return "thing"; }
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return 0; }
};

// The queue reads the view, the quick slots and the mode icons through the
// host, which names them only while the screen is open.
TEST_F(MainDialogTest, TheHostNamesWhatTheQueueReadsOnlyWhileTheScreenIsOpen) {
    EXPECT_EQ(TheHost().map_hover, screen_->GetMapView());
    EXPECT_EQ(TheHost().mode_icons, screen_.get());
    EXPECT_NE(TheHost().quick_slots, nullptr);
    screen_->CloseScreen();
    EXPECT_EQ(TheHost().map_hover, nullptr);
    EXPECT_EQ(TheHost().mode_icons, nullptr);
    EXPECT_EQ(TheHost().quick_slots, nullptr);
}

TEST_F(MainDialogTest, ClosingHandsTheGamesWidgetsBack) {
    Console* console = dynamic_cast<Console*>(game_->Console());
    // Nothing of the game stays on the pointer: the hand is emptied.
    HeldThing thing(game_->ScriptState());
    commands_->SetMode(kModeItemInHand, &thing);
    screen_->CloseScreen();
    EXPECT_EQ(commands_->GetMode(), kModeSelect);
    EXPECT_EQ(commands_->GetContext(), nullptr);
    EXPECT_EQ(CurrentGameScreen(), nullptr);
    EXPECT_EQ(screen_->FindWidget(commands_), -1);
    EXPECT_EQ(screen_->FindWidget(console), -1);
    // The queue no longer reaches the screen's icons.
    const int32_t checked = screen_->CheckedModeIcon();
    commands_->SetMode(kModeAttack, nullptr);
    EXPECT_EQ(screen_->CheckedModeIcon(), checked);
    EXPECT_EQ(TopDialog(), nullptr);
}

}  // namespace

namespace {

// A screen frozen with no scene to skip uses no Escape; the key must not
// end the screen, which goes on taking input once thawed.
TEST_F(MainDialogTest, EscapeOnAFrozenScreenWithoutASceneLeavesItRunning) {
    Frames(2);
    screen_->Freeze();
    gui_->Key(KEY_ESC, 27);
    gui_->Idle(20);
    while (!gui_->ScriptDone()) game_->Draw();
    screen_->Thaw();
    PostedLog().clear();
    ClickAndRun(12 + 25, 330 + 10);
    ASSERT_FALSE(PostedLog().empty());
    EXPECT_EQ(PostedCodes()[0], 2300);
}

}  // namespace
