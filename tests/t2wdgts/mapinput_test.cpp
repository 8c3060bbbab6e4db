// The map view's input (clicks and drags that become commands, releases
// missed elsewhere, scrolling, the hovered character's tooltip, what it
// tells the command queue) and the map frame around it (its picture and
// overlay, the input it hands on, the scroll requests of its border).
#include <allegro.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/postedcmds.h"
#include "host/host.h"
#include "map/celldraw.h"
#include "game/cellworld.h"
#include "chars/char.h"
#include "host/cmdqueue.h"
#include "harness/gui.h"
#include "harness/mapscreen.h"
#include "harness/mapworld.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "sprite_archives.h"
#include "world/sprmngr.h"
#include "support/dfload.h"
#include "support/isometric.h"
#include "support/options.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/mapframe.h"
#include "t2wdgts/mapview.h"
#include "widgets/dialog.h"
#include "widgets/tooltip.h"
#include "world_fakes.h"
#include "map/worldmap.h"

namespace {

using harness::MakeRecordingQueue;
using harness::Posted;
using harness::PostedLog;

const uint32_t kView = FourCharacterId("VIEW");

// The mouse as the widgets read it.
int mouse_x = -1000, mouse_y = -1000, mouse_b = 0;
int MouseX() { return mouse_x; }
int MouseY() { return mouse_y; }
int MouseB() { return mouse_b; }


// A view that records the keys and the wheel it is handed.
class RecordingView : public MapView {
public:
    using MapView::MapView;
    int OnKey(int c) override { return Record("key", c); }
    int OnChar(int c) override { return Record("char", c); }
    int OnUChar(int c) override { return Record("uchar", c); }
    int OnWheel(int c) override { return Record("wheel", c); }
    std::vector<std::string> calls;

private:
    int Record(const char* what, int c) {
        calls.push_back(std::string(what) + " " + std::to_string(c));
        return D_USED_CHAR;
    }
};

// The frame's picture: a red border with a green square reaching over the
// view's top left corner; the rest of the inside is see-through.
constexpr int32_t kFrameW = 114, kFrameH = 80, kInset = 7, kViewW = 100, kViewH = 60;
constexpr int32_t kFrameX = 200, kFrameY = 100;
constexpr harness::Rgb kBorder{220, 0, 0}, kCorner{0, 220, 0};

DatafileObject FramePicture() {
    BITMAP* picture = create_bitmap(kFrameW, kFrameH);
    clear_to_color(picture, makecol(kBorder.r, kBorder.g, kBorder.b));
    rectfill(picture, kInset, kInset, kInset + kViewW - 1, kInset + kViewH - 1, bitmap_mask_color(picture));
    rectfill(picture, kInset, kInset, kInset + 3, kInset + 3, makecol(kCorner.r, kCorner.g, kCorner.b));
    DatafileObject object = sprite_archives::ImageObject("BMP ", picture);
    return object;
}

// 16 x 16 cells of white floor in a light of its own.
MapFile ViewMap() {
    CellRecord floor;
    floor.floor = 1;
    MapFile map = MakeBlankMap(16, 16, floor);
    map.own_ambient = 1;
    map.ambient_red = map.ambient_green = map.ambient_blue = 200;
    harness::AddPlacement(&map, 8, 8, kPlaceEntryPoint);
    return map;
}

class MapInputTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(harness::StartMapScreen(16, &gui_, &data_));
        data_->Write("misc.tpk", harness::SpriteArchive(std::vector<DatafileObject>(7, harness::FloorObject({0, 0, 90}))));
        std::vector<DatafileObject> widgets(57, harness::FloorObject({0, 0, 0}));
        widgets[56] = FramePicture();
        data_->Write("widgets.tpk", harness::SpriteArchive(widgets));
        data_->Write("maps.tpk", harness::MapsArchive({{"VIEW", ViewMap()}}));
        PostedLog().clear();
        queue_host_.emplace(HostWith(&Host::make_command_queue, MakeRecordingQueue));
        world_fakes::GameTest::SetUp();
        MapView::InitGraphics();
        cells_host_.emplace(HostWith<CellWorld*>(&Host::cell_world, &TheGameCellWorld()));
        saved_x_ = gui_mouse_x;
        saved_y_ = gui_mouse_y;
        saved_b_ = gui_mouse_b;
        gui_mouse_x = MouseX;
        gui_mouse_y = MouseY;
        gui_mouse_b = MouseB;
        mouse_x = mouse_y = -1000;
        mouse_b = 0;
        view_ = std::make_unique<RecordingView>(*game_);
        view_->SetGeometry(kFrameX + kInset, kFrameY + kInset, kViewW, kViewH);
        frame_->SetGeometry(kFrameX, kFrameY, kFrameW, kFrameH);
        frame_->SetMapView(view_.get(), kInset, kInset);
        dialog_.AddWidget(view_.get());
        dialog_.AddWidget(frame_.get());
        game_->Map()->LoadMap(kView, false);
        game_->Map()->Explore(8, 8, 20);
        view_->CenterOn(8, 8, true, true);
    }
    void TearDown() override {
        if (dialog_.GetPlayer()) dialog_.Close();
        dialog_.RemoveWidget(frame_.get());
        dialog_.RemoveWidget(view_.get());
        frame_.reset();
        view_.reset();
        gui_mouse_x = saved_x_;
        gui_mouse_y = saved_y_;
        gui_mouse_b = saved_b_;
        cells_host_.reset();
        MapView::ShutdownGraphics();
        world_fakes::GameTest::TearDown();
        queue_host_.reset();
        ClearAllSpriteManagers();
        UnloadAllDatafileObjects();
        data_.reset();
        Options::ResetToDefaults();
        gui_.reset();
    }

    // A point of the view, in screen coordinates.
    void MouseAtView(int32_t x, int32_t y) {
        mouse_x = view_->GetX() + x;
        mouse_y = view_->GetY() + y;
    }
    void MouseAtFrame(int32_t x, int32_t y) {
        mouse_x = kFrameX + x;
        mouse_y = kFrameY + y;
    }
    // The cell's anchor on the screen.
    void MouseAtCell(int32_t x, int32_t y) {
        int32_t px = 0, py = 0;
        MapToScreen(x, y, 16, &px, &py);
        MouseAtView(px - view_->origin_x() + kViewW / 2, py - view_->origin_y() + kViewH / 2);
    }
    void Draw() { view_->Draw(0); }
    Character* Member(int32_t x, int32_t y) {
        auto* member = new Character(L(), Items());
        member->SetWord(kCharSightRadius, 4);
        member->set_player_flag(true);
        member->set_party_flag(true);
        Items().AddPC(member);
        Items().AddToParty(member);
        member->BeamToMap(kView, x, y);
        return member;
    }
    harness::Rgb PixelAt(int32_t x, int32_t y) const {
        const int p = getpixel(gui_->BackBuffer(), x, y);
        return {getr(p), getg(p), getb(p)};
    }

    std::unique_ptr<harness::GuiHarness> gui_;
    std::unique_ptr<harness::ScratchDataDir> data_;
    Dialog dialog_;
    std::unique_ptr<RecordingView> view_;
    std::unique_ptr<MapFrame> frame_ = std::make_unique<MapFrame>();
    std::optional<HostScope> queue_host_;
    std::optional<HostScope> cells_host_;
    int (*saved_x_)() = nullptr;
    int (*saved_y_)() = nullptr;
    int (*saved_b_)() = nullptr;
};

bool SameColour(harness::Rgb a, harness::Rgb b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

TEST_F(MapInputTest, AClickPostsTheDefaultActionOnce) {
    MouseAtView(40, 30);
    Draw();
    view_->OnLPress(0);
    Draw();
    view_->OnLRelease(0);
    view_->OnLRelease(0);
    EXPECT_EQ(PostedLog(), (std::vector<Posted>{{CommandCode::kDefaultAction, 0, 0, 0}}));
    EXPECT_EQ(view_->press_x(), -1);
}

// Members 0 and 2 inside the rectangle, member 1 outside it: the drag posts
// their two bits; a drag that catches nobody posts nothing.
TEST_F(MapInputTest, ADragOverTwoMembersSelectsThemAndADragOverNobodyPostsNothing) {
    Member(8, 8);
    Member(11, 5);
    Member(9, 9);
    Draw();
    MouseAtCell(8, 8);
    mouse_x -= 15;
    mouse_y -= 10;
    view_->OnLPress(0);
    MouseAtCell(9, 9);
    mouse_x += 15;
    mouse_y += 10;
    Draw();
    ASSERT_TRUE(GetCellDrawingState().dragging);
    view_->OnLRelease(0);
    EXPECT_EQ(PostedLog(), (std::vector<Posted>{{CommandCode::kSelectByMask, 0, 0b101, 0}}));

    PostedLog().clear();
    MouseAtView(2, 2);
    view_->OnLPress(0);
    MouseAtView(20, 12);
    Draw();
    ASSERT_TRUE(GetCellDrawingState().dragging);
    view_->OnLRelease(0);
    EXPECT_TRUE(PostedLog().empty());
}

// A release the view did not see (the button came up over something else)
// is taken at the next idle message; a held button is still a press.
TEST_F(MapInputTest, AReleaseMissedElsewhereIsTakenWhenIdle) {
    MouseAtView(40, 30);
    Draw();
    mouse_b = 1;
    view_->OnLPress(0);
    view_->OnIdle(0);
    EXPECT_TRUE(PostedLog().empty());
    mouse_b = 0;
    view_->OnIdle(0);
    EXPECT_EQ(PostedLog(), (std::vector<Posted>{{CommandCode::kDefaultAction, 0, 0, 0}}));
    view_->OnIdle(0);
    EXPECT_EQ(PostedLog().size(), 1u);
}

// The origin moves by the pixels asked (-1: the option's step); a pending
// press point moves the other way, keeping to its spot of the map.
TEST_F(MapInputTest, ScrollingMovesTheOriginAndKeepsThePressPointOnItsSpot) {
    Options::scrolling_speed = 7;
    const int32_t x = view_->origin_x(), y = view_->origin_y();
    MouseAtView(40, 30);
    view_->OnLPress(0);
    view_->ScrollLeft(10);
    view_->ScrollUp(-1);
    EXPECT_EQ(view_->origin_x(), x - 10);
    EXPECT_EQ(view_->origin_y(), y - 7);
    EXPECT_EQ(view_->press_x(), 50);
    EXPECT_EQ(view_->press_y(), 37);
    view_->ScrollRight(-1);
    view_->ScrollDown(3);
    EXPECT_EQ(view_->origin_x(), x - 3);
    EXPECT_EQ(view_->origin_y(), y - 4);
    EXPECT_TRUE(view_->GetEntry()->flags & D_DIRTY);
}

TEST_F(MapInputTest, TheTooltipNamesTheCharacterUnderTheMouse) {
    Character* member = Member(8, 8);
    member->SetWord(kCharSightRadius, 4);
    MouseAtCell(8, 8);
    Draw();
    ASSERT_EQ(view_->HoveredCharacter(), member);
    view_->ShowTooltip();
    ASSERT_NE(view_->GetTooltip(), nullptr);
    EXPECT_EQ(std::string(view_->GetTooltip()), member->GetName());
    view_->HideTooltip();
    MouseAtCell(3, 3);
    Draw();
    view_->ShowTooltip();
    EXPECT_EQ(view_->GetTooltip(), nullptr);
}

// The frame shows the view's tooltip on the view's behalf and takes its
// state, so that its own idle handling hides it at the next input.
TEST_F(MapInputTest, TheFrameShowsTheViewsTooltipAndMirrorsItsState) {
    HostScope tooltips(HostWith(&Host::make_tooltip, MakeTooltip));
    Character* member = Member(8, 8);
    MouseAtCell(8, 8);
    Draw();
    dialog_.Open(nullptr);
    frame_->ShowTooltip();
    EXPECT_TRUE(view_->IsTooltipShown());
    EXPECT_TRUE(frame_->IsTooltipShown());
    EXPECT_EQ(std::string(view_->GetTooltip()), member->GetName());
    frame_->HideTooltip();
    EXPECT_FALSE(view_->IsTooltipShown());
    EXPECT_FALSE(frame_->IsTooltipShown());
    dialog_.Close();
}

// Connected to the game's real queue, a click on the ground asks to walk to
// the cell the view found under the mouse.
TEST_F(MapInputTest, TheQueueLearnsTheClickedCellFromTheView) {
    HostScope hover(HostWith<MapHover*>(&Host::map_hover, view_.get()));
    Commands commands;
    MouseAtCell(8, 7);
    Draw();
    EXPECT_EQ(view_->HoveredTileX(), 8);
    EXPECT_EQ(view_->HoveredTileY(), 7);
    commands.SetSubMode(game_->hover_action());
    commands.Post(CommandCode::kDefaultAction, 0, 0, 0);
    const std::unique_ptr<Command> walk = commands.Pop();
    EXPECT_EQ(walk->code, CommandCode::kWalkTo);
    EXPECT_EQ(walk->a, 8);
    EXPECT_EQ(walk->b, 7);
}

struct BandCase {
    int32_t x, y;  // relative to the frame
    bool left, right, up, down;
};

// A press on the border sets the request of each band it lies in; one on
// the view goes to the view and sets none.
TEST_F(MapInputTest, APressOnTheBorderRequestsScrollingTowardsItsBands) {
    const BandCase cases[] = {
        {3, 30, true, false, false, false},     {6, 30, true, false, false, false},
        {3, 3, true, false, true, false},       {110, 30, false, true, false, false},
        {112, 72, false, true, false, true},    {50, 3, false, false, true, false},
        {50, 70, false, false, false, true},    {50, 75, false, false, false, false},
        {113, 30, false, false, false, false},  {7, 30, false, false, false, false},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        mouse_b = 0;
        frame_->OnIdle(0);
        MouseAtFrame(c.x, c.y);
        mouse_b = 1;
        frame_->OnLPress(0);
        EXPECT_EQ(frame_->IsScrollingLeft(), c.left);
        EXPECT_EQ(frame_->IsScrollingRight(), c.right);
        EXPECT_EQ(frame_->IsScrollingUp(), c.up);
        EXPECT_EQ(frame_->IsScrollingDown(), c.down);
    }
    EXPECT_EQ(view_->press_x(), 0) << "the last press went to the view";
}

// Pressing 3 pixels inside the left edge and holding scrolls left each tick
// until the release; the pointer leaving the band stops it too.
TEST_F(MapInputTest, HoldingThePressOnTheLeftBandScrollsLeftEachTickUntilTheRelease) {
    Options::scrolling_speed = 4;
    const int32_t x = view_->origin_x(), y = view_->origin_y();
    MouseAtFrame(3, 30);
    mouse_b = 1;
    frame_->OnLPress(0);
    for (int tick = 0; tick < 3; ++tick) {
        frame_->OnIdle(0);
        ScrollAtEdges(*view_, frame_.get(), mouse_x, mouse_y, 640, 480);
    }
    EXPECT_EQ(view_->origin_x(), x - 12);
    EXPECT_EQ(view_->origin_y(), y);
    MouseAtFrame(20, 30);
    ScrollAtEdges(*view_, frame_.get(), mouse_x, mouse_y, 640, 480);
    EXPECT_EQ(view_->origin_x(), x - 12) << "over the view";
    MouseAtFrame(3, 30);
    mouse_b = 0;
    frame_->OnIdle(0);
    ScrollAtEdges(*view_, frame_.get(), mouse_x, mouse_y, 640, 480);
    EXPECT_EQ(view_->origin_x(), x - 12) << "released";
}

// The screen's own edges scroll too, left before right and up before down,
// frame or no frame.
TEST_F(MapInputTest, TheMouseOnAScreenEdgeScrollsTheView) {
    Options::scrolling_speed = 5;
    const int32_t x = view_->origin_x(), y = view_->origin_y();
    ScrollAtEdges(*view_, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(view_->origin_x(), x - 5);
    EXPECT_EQ(view_->origin_y(), y - 5);
    ScrollAtEdges(*view_, frame_.get(), 639, 479, 640, 480);
    ScrollAtEdges(*view_, frame_.get(), 639, 479, 640, 480);
    EXPECT_EQ(view_->origin_x(), x + 5);
    EXPECT_EQ(view_->origin_y(), y + 5);
    ScrollAtEdges(*view_, frame_.get(), 320, 240, 640, 480);
    EXPECT_EQ(view_->origin_x(), x + 5);
}

TEST_F(MapInputTest, KeysAndTheWheelReachTheViewWhereverTheMouseIs) {
    MouseAtFrame(3, 30);
    frame_->OnKey(1);
    frame_->OnChar(KEY_A << 8 | 'a');
    frame_->OnUChar(0x263A);
    frame_->OnWheel(-2);
    EXPECT_EQ(view_->calls, (std::vector<std::string>{"key 1", "char " + std::to_string(KEY_A << 8 | 'a'),
                                                       "uchar 9786", "wheel -2"}));
}

// Mouse messages reach the view only over it: a release over the border is
// the view's idle handling's to find.
TEST_F(MapInputTest, TheFrameHandsTheViewItsMouseMessagesOverTheViewOnly) {
    MouseAtFrame(40, 30);
    Draw();
    frame_->OnLPress(0);
    EXPECT_EQ(view_->press_x(), 33);
    MouseAtFrame(3, 30);
    frame_->OnLRelease(0);
    EXPECT_EQ(view_->press_x(), 33);
    EXPECT_TRUE(PostedLog().empty());
    MouseAtFrame(40, 30);
    frame_->OnLRelease(0);
    EXPECT_EQ(PostedLog().size(), 1u);
}

// In the dialog the view draws its frame of the map and the frame follows
// with its picture the first time, then with the overlay only, letting go
// of the picture meanwhile.
TEST_F(MapInputTest, TheFrameDrawsItsPictureOnceThenOnlyItsOverlayOverEveryFrameOfTheView) {
    const int32_t loaded = LoadedDatafileObjectCount();
    mouse_x = mouse_y = 5;
    const auto border = [this] { return PixelAt(kFrameX + 2, kFrameY + 40); };
    const auto corner = [this] { return PixelAt(kFrameX + kInset + 1, kFrameY + kInset + 1); };
    const auto inside = [this] { return PixelAt(kFrameX + kInset + 50, kFrameY + kInset + 30); };
    // What the view alone paints there.
    Draw();
    const harness::Rgb map = inside();
    clear_to_color(gui_->BackBuffer(), makecol(0, 0, 255));
    ASSERT_FALSE(SameColour(map, {0, 0, 255}));

    dialog_.Open(nullptr);
    dialog_.Update();
    EXPECT_TRUE(SameColour(border(), kBorder));
    EXPECT_TRUE(SameColour(corner(), kCorner));
    EXPECT_TRUE(SameColour(inside(), map)) << "the map shows through";

    clear_to_color(gui_->BackBuffer(), makecol(0, 0, 255));
    view_->Redraw();
    dialog_.Update();
    EXPECT_TRUE(SameColour(border(), {0, 0, 255})) << "the picture is not drawn again";
    EXPECT_TRUE(SameColour(corner(), kCorner)) << "the overlay is, over the new frame of the map";
    EXPECT_TRUE(SameColour(inside(), map));
    EXPECT_EQ(LoadedDatafileObjectCount(), loaded) << "the picture was let go";

    // A view attached again asks for the whole picture once more.
    frame_->SetMapView(view_.get(), kInset, kInset);
    view_->Redraw();
    dialog_.Update();
    EXPECT_TRUE(SameColour(border(), kBorder));
}

}  // namespace
