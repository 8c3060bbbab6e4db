/*
 * Tests the Widget base class against the Allegro dialog engine. It covers how WidgetDialogProc
 * sends each message to its handler and drops input while the dialog is frozen. It covers the base
 * handlers' answers, hiding, enabling and focus through the parent and child tree, and the order
 * in which a widget's family joins a dialog. It also covers the sub-bitmap surface that follows a
 * widget's geometry, frame drawing at several colour depths with and without a skin pattern, and
 * the host seams for help and tooltips. Tooltip tests install a fake maker that records each
 * tooltip it makes. Tab-strip tests use a fake ThumbnailStrip that logs attach and detach.
 */
#include "widgets/widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "harness/gui.h"
#include "maf/pixels.h"
#include "support/dirtyrct.h"
#include "support/gametimer.h"
#include "widgets/dialog.h"
#include "widgets/recording_widget.h"
#include "widgets/skin_fixture.h"
#include "support/host.h"

namespace {

using widgets_test::LoadedSkin;
using widgets_test::RecordingWidget;
using widgets_test::SolidBitmap;

class WidgetTest : public ::testing::Test {
protected:
    // A 16-bit harness. The tests that compare against SoftLightBlender16 depend on this depth.
    harness::GuiHarness gui_{16};
};

// ---- Messages to handlers ------------------------------------------------

struct RouteCase {
    int msg;
    const char* handler;
    // True for the input messages, which a frozen dialog must not pass to the handler.
    bool dropped_while_frozen;
};

// The last four rows carry message numbers that have no handler of their own, 0 and the program's
// messages among them, and all of them go to OnMessage with the message number.
const RouteCase kRoutes[] = {
    {MSG_START, "OnStart", false},         {MSG_END, "OnEnd", false},
    {MSG_DRAW, "Draw", false},             {MSG_CLICK, "OnClick", true},
    {MSG_DCLICK, "OnDoubleClick", true},   {MSG_KEY, "OnKey", true},
    {MSG_CHAR, "OnChar", true},            {MSG_UCHAR, "OnUChar", true},
    {MSG_XCHAR, "OnXChar", true},          {MSG_WANTFOCUS, "OnWantFocus", false},
    {MSG_GOTFOCUS, "OnGotFocus", true},    {MSG_LOSTFOCUS, "OnLostFocus", true},
    {MSG_GOTMOUSE, "OnGotMouse", true},    {MSG_LOSTMOUSE, "OnLostMouse", true},
    {MSG_IDLE, "OnIdle", false},           {MSG_RADIO, "OnRadio", false},
    {MSG_WHEEL, "OnWheel", true},          {MSG_LPRESS, "OnLPress", true},
    {MSG_LRELEASE, "OnLRelease", true},    {MSG_MPRESS, "OnMPress", true},
    {MSG_MRELEASE, "OnMRelease", true},    {MSG_RPRESS, "OnRPress", true},
    {MSG_RRELEASE, "OnRRelease", true},    {MSG_WANTMOUSE, "OnWantMouse", false},
    {0, "OnMessage", false},               {kMsgButtonActivated, "OnMessage", false},
    {kMsgTabSelected, "OnMessage", false}, {kMsgItemHover, "OnMessage", false},
};

TEST_F(WidgetTest, EachMessageReachesItsHandlerAndFrozenDialogsDropInput) {
    for (const RouteCase& route : kRoutes) {
        SCOPED_TRACE(route.handler + std::string(" for message ") + std::to_string(route.msg));
        Dialog dialog;
        RecordingWidget widget;
        ASSERT_TRUE(dialog.AddWidget(&widget));
        DIALOG* entry = &dialog.GetEntries()[0];
        // A distinctive answer, so the test can show the dispatcher returns exactly what the
        // handler gave.
        widget.Answer(route.handler, 0x5A0);

        // The widget is found through the entry passed in, and 77 is passed as c to check that it
        // reaches the handler.
        EXPECT_EQ(WidgetDialogProc(route.msg, entry, 77), 0x5A0) << "the handler's result goes back unchanged";
        ASSERT_EQ(widget.calls.size(), 1u);
        EXPECT_EQ(widget.calls[0].handler, route.handler);
        EXPECT_EQ(widget.calls[0].c, 77);
        if (route.handler == std::string("OnMessage")) {
            EXPECT_EQ(widget.calls[0].msg, route.msg);
        }

        dialog.Freeze();
        const int frozen_result = WidgetDialogProc(route.msg, entry, 77);
        // A dropped message adds no call and answers D_O_K. One let through while frozen is
        // recorded a second time.
        EXPECT_EQ(widget.calls.size(), route.dropped_while_frozen ? 1u : 2u);
        if (route.dropped_while_frozen) {
            EXPECT_EQ(frozen_result, D_O_K);
        }
        dialog.Thaw();
        EXPECT_FALSE(dialog.IsFrozen());
    }
}

// The program's messages start at MSG_USER, and their offsets from it are fixed. The checks skip
// offsets 5 and 6.
TEST_F(WidgetTest, ProgramMessagesFollowTheLibrarysOwnAndKeepTheirOrder) {
    EXPECT_GT(kMsgButtonActivated, MSG_WANTMOUSE);
    EXPECT_EQ(kMsgButtonActivated, MSG_USER);
    EXPECT_EQ(kMsgTabSelected - kMsgButtonActivated, 1);
    EXPECT_EQ(kMsgScrollBarMoved - kMsgButtonActivated, 2);
    EXPECT_EQ(kMsgHtmlTitleChanged - kMsgButtonActivated, 3);
    EXPECT_EQ(kMsgItemRightPress - kMsgButtonActivated, 4);
    EXPECT_EQ(kMsgParagraphSelected - kMsgButtonActivated, 7);
    EXPECT_EQ(kMsgItemLeftPress - kMsgButtonActivated, 8);
    EXPECT_EQ(kMsgItemHover - kMsgButtonActivated, 9);
}

TEST_F(WidgetTest, EveryWidgetUnderTheMouseTakesIt) {
    Widget widget;
    // The base widget takes the mouse, since D_DONTWANTMOUSE is never set in its answer.
    EXPECT_EQ(widget.OnWantMouse(0), D_O_K);
    EXPECT_EQ(widget.OnWantMouse(0) & D_DONTWANTMOUSE, 0);
}

// ---- Base handlers ----------------------------------------------------------

TEST_F(WidgetTest, KeysCloseOnlyExitEntriesAndFocusIsWantedOnlyByFocusableWidgets) {
    Dialog dialog;
    Widget widget;
    dialog.AddWidget(&widget);
    EXPECT_EQ(widget.OnKey(0), D_O_K);
    // OnKey closes the dialog only when the entry has D_EXIT.
    widget.GetEntry()->flags |= D_EXIT;
    EXPECT_EQ(widget.OnKey(0), D_CLOSE);
    // Focus is refused until SetFocusable(true).
    EXPECT_EQ(widget.OnWantFocus(0), D_O_K);
    widget.SetFocusable(true);
    EXPECT_EQ(widget.OnWantFocus(0), D_WANTFOCUS);
}

TEST_F(WidgetTest, FocusChangesMarkTheWidgetAndItsDescendantsDirty) {
    Dialog dialog;
    Widget parent, child, grandchild;
    parent.AddChild(&child);
    child.AddChild(&grandchild);
    dialog.AddWidget(&parent);
    for (const auto handler : {&Widget::OnGotFocus, &Widget::OnLostFocus}) {
        // The dirty flags are cleared first, so the check below proves that the handler set them
        // on all three levels.
        for (Widget* w : {&parent, &child, &grandchild}) w->GetEntry()->flags &= ~D_DIRTY;
        EXPECT_EQ((parent.*handler)(0), D_O_K);
        for (Widget* w : {&parent, &child, &grandchild}) EXPECT_TRUE(w->GetEntry()->flags & D_DIRTY);
    }
}

TEST_F(WidgetTest, HideMarksNothingShowMarksEverythingAndBothSurviveRebinding) {
    Dialog dialog;
    Widget parent, child, other;
    parent.AddChild(&child);
    dialog.AddWidget(&parent);
    for (Widget* w : {&parent, &child}) w->GetEntry()->flags &= ~D_DIRTY;

    // Hide sets D_HIDDEN on the widget and its child but marks nothing dirty.
    parent.Hide();
    for (Widget* w : {&parent, &child}) {
        EXPECT_TRUE(w->GetEntry()->flags & D_HIDDEN);
        EXPECT_FALSE(w->GetEntry()->flags & D_DIRTY);
    }
    // Adding a widget binds every entry again: the hidden state stays.
    dialog.AddWidget(&other);
    for (Widget* w : {&parent, &child}) EXPECT_TRUE(w->GetEntry()->flags & D_HIDDEN);

    parent.Show();
    // Rebinding once more shows that Show's state also survives. This extra widget is deleted at
    // the end of the test through its dialog index.
    dialog.AddWidget(new Widget);  // rebinding once more
    for (Widget* w : {&parent, &child}) {
        EXPECT_FALSE(w->GetEntry()->flags & D_HIDDEN);
        EXPECT_TRUE(w->GetEntry()->flags & D_DIRTY);
    }
    delete dialog.WidgetAt(dialog.GetCount() - 1);
}

TEST_F(WidgetTest, AChildIsEnabledAsItsParentIsWhateverItsOwnEntrySays) {
    Dialog dialog;
    Widget parent, child;
    parent.AddChild(&child);
    dialog.AddWidget(&parent);
    child.SetGeometry(10, 10, 20, 20);
    // The child's own Disable is overridden while the parent is enabled, so IsEnabled and HitTest
    // follow the parent.
    child.Disable();
    EXPECT_TRUE(child.IsEnabled());
    EXPECT_TRUE(child.HitTest(15, 15));
    child.Enable();
    parent.Disable();
    EXPECT_FALSE(child.IsEnabled());
    EXPECT_FALSE(child.HitTest(15, 15));
    // A disabled widget is not hit, even inside its rectangle.
    EXPECT_FALSE(parent.HitTest(15, 15));
}

TEST_F(WidgetTest, HitTestCoversTheRectangleWithoutItsFarEdges) {
    Widget widget;
    // Hits cover x 10..39 and y 20..59: the far edges at 40 and 60 lie outside.
    widget.SetGeometry(10, 20, 30, 40);
    EXPECT_TRUE(widget.HitTest(10, 20));
    EXPECT_TRUE(widget.HitTest(39, 59));
    EXPECT_FALSE(widget.HitTest(40, 30));
    EXPECT_FALSE(widget.HitTest(20, 60));
    EXPECT_FALSE(widget.HitTest(9, 30));
}

TEST_F(WidgetTest, TextColourFollowsTheEnabledAndFocusedState) {
    Dialog dialog;
    Widget parent, child;
    parent.AddChild(&child);
    dialog.AddWidget(&parent);
    EXPECT_EQ(child.TextColour(), child.GetColour(kColourText));
    // The child takes the focused colour from its parent's focus.
    parent.GetEntry()->flags |= D_GOTFOCUS;
    EXPECT_EQ(child.TextColour(), child.GetColour(kColourFocusedText));
    // Disabled beats focused.
    parent.Disable();
    EXPECT_EQ(child.TextColour(), child.GetColour(kColourDisabledText));
}

TEST_F(WidgetTest, TheDefaultColoursAreThePalettesOwn) {
    Widget w;
    // The expected colours, in the order of the colour indices.
    const int expected[kColourCount][3] = {{152, 104, 76},  {252, 252, 124}, {100, 52, 64}, {204, 156, 128},
                                           {252, 252, 192}, {96, 96, 96},    {252, 232, 0}};
    for (int i = 0; i < kColourCount; ++i)
        EXPECT_EQ(w.GetColour(i), makecol(expected[i][0], expected[i][1], expected[i][2])) << i;
}

TEST_F(WidgetTest, ChildrenJoinTheDialogAfterTheirParentLastChildFirst) {
    Dialog dialog;
    Widget parent, first, second, grandchild;
    parent.AddChild(&first);
    parent.AddChild(&second);
    first.AddChild(&grandchild);
    dialog.AddWidget(&parent);
    // The family joins depth-first: the parent first, then its children in reverse order of
    // adding, each followed by its own children. That makes second 1, first 2 and first's
    // grandchild 3.
    ASSERT_EQ(dialog.GetCount(), 4);
    EXPECT_EQ(dialog.WidgetAt(0), &parent);
    EXPECT_EQ(dialog.WidgetAt(1), &second);
    EXPECT_EQ(dialog.WidgetAt(2), &first);
    EXPECT_EQ(dialog.WidgetAt(3), &grandchild);
    for (Widget* w : {&parent, &first, &second, &grandchild}) EXPECT_EQ(w->GetOwner(), &dialog);
}

TEST_F(WidgetTest, AnAutoDeleteWidgetDeletesItselfAtTheEndMessageWithItsChildren) {
    bool parent_gone = false, child_gone = false;
    // Each recording widget sets its flag when it is destroyed.
    auto* parent = new RecordingWidget(&parent_gone);
    auto* child = new RecordingWidget(&child_gone);
    parent->AddChild(child);
    parent->SetAutoDelete(true);
    // Auto-delete set on the parent carries to the child.
    EXPECT_TRUE(child->IsAutoDelete());
    {
        Dialog dialog;
        dialog.AddWidget(parent);
        // Escape closes the dialog, and Run then sends the end message at which the widgets delete
        // themselves.
        gui_.Key(KEY_ESC, 27);
        dialog.Run(nullptr);
    }
    EXPECT_TRUE(parent_gone);
    EXPECT_TRUE(child_gone);
}

TEST_F(WidgetTest, ADeletedWidgetLeavesNoPointerToItselfInItsFamily) {
    Widget parent, grandchild;
    auto* middle = new Widget;
    parent.AddChild(middle);
    middle->AddChild(&grandchild);
    delete middle;
    // Deleting the middle widget takes it out of its parent's children and clears its child's
    // parent pointer.
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_EQ(grandchild.GetParent(), nullptr);
}

// ---- Surfaces ----------------------------------------------------------------

TEST_F(WidgetTest, TheSurfaceFollowsTheRectangleAndAChildsIsCutFromItsParents) {
    Widget parent, child, free_child;
    parent.SetGeometry(100, 50, 60, 40);
    ASSERT_NE(parent.GetSurface(), nullptr);
    EXPECT_EQ(parent.GetSurface()->x_ofs, 100);
    EXPECT_EQ(parent.GetSurface()->y_ofs, 50);
    // The surface is placed and sized from the widget's rectangle on the back buffer.
    EXPECT_EQ(parent.GetSurface()->w, 60);

    // The child spans 150..179 across a parent ending at 159, so its clipped surface is 10 wide.
    // The unclipped child keeps 30.
    child.SetGeometry(150, 60, 30, 10);  // sticks out on the right
    free_child.SetClipToParent(false);
    free_child.SetGeometry(150, 60, 30, 10);
    parent.AddChild(&child);
    parent.AddChild(&free_child);
    EXPECT_EQ(child.GetSurface()->w, 10) << "cut at the parent's right edge";
    EXPECT_EQ(free_child.GetSurface()->w, 30);

    const int ink = makecol(255, 0, 0);
    // The fill is 30 wide, but only x 150..159 reach the back buffer.
    rectfill(child.GetSurface(), 0, 0, 29, 9, ink);
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 150, 60), ink);
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 159, 69), ink);
    EXPECT_NE(getpixel(gui_.BackBuffer(), 160, 60), ink);

    // Moving the parent makes every child's surface again. The child is now wholly right of the
    // 0..59 parent, so its width drops to 1 while its offset stays 150.
    parent.SetPos(0, 0);  // the children's surfaces are made again from the new one
    EXPECT_EQ(child.GetSurface()->x_ofs, 150);
    EXPECT_EQ(child.GetSurface()->w, 1) << "entirely right of its parent now";
}

// ---- Frames ------------------------------------------------------------------

// The colour a frame probe should show; `Under` is whatever lay there.
enum Expect { Light, Dark, Fill, Under };

struct StyleCase {
    // One of the seven frame styles tested in kStyles.
    int32_t style;
    // top edge, inner top ring, inner bottom ring, bottom edge, centre
    Expect probes[5];
};

// Border width 2: ridge and groove draw an outer and an inner ring of one
// pixel each.
const StyleCase kStyles[] = {
    {kFrameNone, {Under, Under, Under, Under, Under}},
    {kFrameFlatLight, {Light, Light, Light, Light, Fill}},
    {kFrameFlatDark, {Dark, Dark, Dark, Dark, Fill}},
    {kFrameRaised, {Light, Light, Dark, Dark, Fill}},
    {kFrameSunken, {Dark, Dark, Light, Light, Fill}},
    {kFrameRidge, {Light, Dark, Light, Dark, Under}},
    {kFrameGroove, {Dark, Light, Dark, Light, Under}},
};

struct FrameParam {
    int depth;
    bool skin;
};

// Lets googletest describe a parameter in failure messages.
void PrintTo(const FrameParam& param, std::ostream* out) {
    *out << param.depth << " bits " << (param.skin ? "with" : "without") << " the skin";
}

class FrameTest : public ::testing::TestWithParam<FrameParam> {
protected:
    void SetUp() override {
        // At 8 bits, makecol maps colours through the palette, and the 332 palette keeps the
        // test's colours apart.
        if (GetParam().depth == 8) {
            // Distinct colours need a palette with many of them.
            PALETTE palette;
            generate_332_palette(palette);
            select_palette(palette);
        }
    }
    void TearDown() override {
        if (GetParam().depth == 8) unselect_palette();
    }

    // Built in the initializer so that the depth parameter picks the screen depth, with a 160x120
    // screen.
    harness::GuiHarness gui_{GetParam().depth, 160, 120};
};

constexpr int kX = 20, kY = 30, kW = 40, kH = 24;
// All probes lie in the centre column at y 0, 1, kH-2, kH-1 and kH/2. With a border of 2, these
// are the outer ring, the inner ring at top and bottom, and the inside.
const int kProbes[5][2] = {{kW / 2, 0}, {kW / 2, 1}, {kW / 2, kH - 2}, {kW / 2, kH - 1}, {kW / 2, kH / 2}};

TEST_P(FrameTest, EachStyleDrawsItsEdgesAndFill) {
    const int depth = GetParam().depth;
    BITMAP* pattern_image = SolidBitmap(4, 4, makecol(120, 90, 60));
    std::unique_ptr<LoadedSkin> skin;
    // The image under key 64 is what GetSkinImage(kSkinPattern) then returns, as the next
    // assertion checks.
    if (GetParam().skin) skin = std::make_unique<LoadedSkin>(std::map<int32_t, BITMAP*>{{64, pattern_image}});
    BITMAP* pattern = GetSkinImage(kSkinPattern);
    ASSERT_EQ(pattern != nullptr, GetParam().skin);

    const int under = makecol(10, 200, 30);
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        clear_to_color(gui_.BackBuffer(), under);
        Widget widget;
        widget.SetGeometry(kX, kY, kW, kH);
        widget.SetBorderWidth(2);
        widget.SetStyle(c.style);
        EXPECT_EQ(widget.Draw(0), D_O_K);

        int light = widget.GetColour(kColourLightEdge), dark = widget.GetColour(kColourDarkEdge);
        int fill = widget.GetColour(kColourBackground), below = under;
        if (pattern) {
            // Over the pattern, the edges lighten and darken it; an 8-bit
            // bitmap without a colour map gets them solid.
            const int p = getpixel(pattern, 0, 0);
            const int white = makecol(255, 255, 255), black = makecol(0, 0, 0);
            // The 32-bit screen uses the 24-bit blender.
            const auto soft_light = depth == 16 ? SoftLightBlender16 : SoftLightBlender24;
            light = depth == 8 ? white : soft_light(white, p, 0);
            dark = depth == 8 ? black : soft_light(black, p, 0);
            // With a pattern, both the fill and whatever lies under a hollow or frameless widget
            // read as the pattern colour.
            fill = below = p;
        }
        for (int i = 0; i < 5; ++i) {
            // Indexed in the order of the Expect enum.
            const int expected[] = {light, dark, fill, below};
            EXPECT_EQ(getpixel(gui_.BackBuffer(), kX + kProbes[i][0], kY + kProbes[i][1]), expected[c.probes[i]])
                << "probe " << i;
        }
        // Nothing outside the widget.
        EXPECT_EQ(getpixel(gui_.BackBuffer(), kX - 1, kY + kH / 2), under);
        // Probes one pixel beyond each side, to catch a frame drawn too wide.
        EXPECT_EQ(getpixel(gui_.BackBuffer(), kX + kW, kY + kH / 2), under);
    }
    destroy_bitmap(pattern_image);
}

INSTANTIATE_TEST_SUITE_P(Depths, FrameTest,
                         ::testing::Values(FrameParam{8, false}, FrameParam{16, false}, FrameParam{32, false},
                                           FrameParam{8, true}, FrameParam{16, true}, FrameParam{32, true}),
                         [](const auto& info) {
                             // Names the instances, for example "16BitsSkinned" or "8BitsPlain".
                             return std::to_string(info.param.depth) + (info.param.skin ? "BitsSkinned" : "BitsPlain");
                         });

TEST_F(WidgetTest, ThePatternLinesUpWithTheScreenAcrossWidgets) {
    BITMAP* image = create_bitmap(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) putpixel(image, x, y, makecol(x * 30, y * 30, 100));
    LoadedSkin skin({{64, image}});
    BITMAP* pattern = GetSkinImage(kSkinPattern);
    ASSERT_NE(pattern, nullptr);
    Widget left, right;
    // Neither origin, 13 or 23, is a multiple of 8, so a match with x & 7 and y & 7 shows the
    // pattern follows the screen, not each widget.
    left.SetGeometry(13, 21, 10, 10);
    right.SetGeometry(23, 21, 10, 10);
    left.Draw(0);
    right.Draw(0);
    for (int x = 14; x < 32; ++x)
        for (int y = 22; y < 30; ++y)
            ASSERT_EQ(getpixel(gui_.BackBuffer(), x, y), getpixel(pattern, x & 7, y & 7)) << x << "," << y;
    destroy_bitmap(image);
}

TEST_F(WidgetTest, WithoutFillThePatternDrawsOnlyTheFrame) {
    BITMAP* image = SolidBitmap(4, 4, makecol(120, 90, 60));
    LoadedSkin skin({{64, image}});
    const int under = makecol(0, 0, 255);
    clear_to_color(gui_.BackBuffer(), under);
    Widget widget;
    widget.SetGeometry(10, 10, 30, 20);
    // Without fill, a flat light border of 3 covers rows 10 to 12, and row 13 keeps what lay under
    // it.
    widget.SetFill(false);
    widget.SetStyle(kFrameFlatLight);
    widget.SetBorderWidth(3);
    widget.Draw(0);
    const int p = getpixel(GetSkinImage(kSkinPattern), 0, 0);
    // The skin pattern is drawn lightened under the edge, as the 16-bit blend of white over it.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 25, 10), SoftLightBlender16(makecol(255, 255, 255), p, 0));
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 25, 12), SoftLightBlender16(makecol(255, 255, 255), p, 0));
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 25, 13), under) << "inside stays";
    destroy_bitmap(image);
}

TEST_F(WidgetTest, AFocusedWidgetWithTheHighlightIsLightenedAllOver) {
    BITMAP* image = SolidBitmap(4, 4, makecol(120, 90, 60));
    LoadedSkin skin({{64, image}});
    Dialog dialog;
    Widget widget;
    dialog.AddWidget(&widget);
    widget.SetGeometry(10, 10, 30, 20);
    // The highlight lightens the inside only while the entry has D_GOTFOCUS.
    widget.SetFocusHighlight(true);
    const int p = getpixel(GetSkinImage(kSkinPattern), 0, 0);
    widget.Draw(0);
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 25, 20), p) << "not focused";
    widget.GetEntry()->flags |= D_GOTFOCUS;
    widget.Draw(0);
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 25, 20), SoftLightBlender16(makecol(255, 255, 255), p, 0));
    destroy_bitmap(image);
}

TEST_F(WidgetTest, ATitleSitsAcrossTheTopEdge) {
    const int under = makecol(0, 0, 255);
    clear_to_color(gui_.BackBuffer(), under);
    Widget widget;
    widget.SetGeometry(10, 10, 80, 40);
    widget.SetStyle(kFrameRaised);
    widget.SetTitle("A");
    widget.Draw(0);
    // The library's font is 8 high: the edge is at 8 / 2 - 1 / 2 = 4.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 12, 12), under);
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 12, 14), widget.GetColour(kColourLightEdge));
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 10, 30), widget.GetColour(kColourLightEdge));
    // The band behind the title, from x 6 on, is black; the title is in
    // the title colour.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 10 + 60, 10 + 4), makecol(0, 0, 0));
    bool title_ink = false;
    // The title's ink is searched for in an 8x8 box near the left of the top edge.
    for (int x = 18; x < 26; ++x)
        for (int y = 10; y < 18; ++y) title_ink |= getpixel(gui_.BackBuffer(), x, y) == widget.GetColour(kColourTitle);
    EXPECT_TRUE(title_ink);
}

TEST_F(WidgetTest, DrawingReportsExactlyTheWidgetsRectangle) {
    ClearDirtyRects();
    Widget widget;
    widget.SetGeometry(30, 40, 50, 20);
    widget.SetStyle(kFrameRaised);
    widget.Draw(0);
    // One raised-frame draw reports exactly one dirty rectangle, equal to the widget's geometry.
    ASSERT_EQ(DirtyRectCount(), 1);
    const DirtyRect r = DirtyRects()[0];
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 40);
    EXPECT_EQ(r.w, 50);
    EXPECT_EQ(r.h, 20);
}

using WidgetDeathTest = WidgetTest;

TEST_F(WidgetDeathTest, AStyleOutsideTheSevenIsFatalAtTheFirstDraw) {
    for (int style : {7, -1}) {
        Widget widget;
        widget.SetStyle(style);
        // The draw runs in a child process, which must exit with code 1 and print the widget
        // source's error message.
        EXPECT_EXIT(widget.Draw(0), ::testing::ExitedWithCode(1), "src/widgets/widget \\([0-9]+\\): Unexpected error");
    }
}

TEST_F(WidgetTest, AFrameOfAWidgetPartlyOffTheScreenDrawsOnlyWhatIsOnIt) {
    BITMAP* image = SolidBitmap(4, 4, makecol(120, 90, 60));
    LoadedSkin skin({{64, image}});
    const int under = makecol(0, 0, 255);
    clear_to_color(gui_.BackBuffer(), under);
    // Translucent edges read the pixels they blend with: only those inside.
    Widget widget;
    // Only 0..19 by 0..19 of the widget lies on the screen.
    widget.SetGeometry(-20, -10, 40, 30);
    widget.SetStyle(kFrameRidge);
    widget.SetBorderWidth(4);
    widget.SetFocusHighlight(true);
    widget.SetTitle("Off");
    widget.Draw(0);
    EXPECT_NE(getpixel(gui_.BackBuffer(), 0, 0), under);
    // The two pixels just past the visible part stay untouched.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 20, 5), under);
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 5, 20), under);
    destroy_bitmap(image);
}

// ---- Seams: help, tooltips, tab strips ---------------------------------------

std::vector<std::string> help_shown;
// Stands in for the help box and records each text it is asked to show.
void RecordHelp(const char* text) { help_shown.push_back(text); }

TEST_F(WidgetTest, F1ShowsTheHelpTextInTheInstalledBox) {
    help_shown.clear();
    Widget widget;
    widget.SetHelpText("Opens the door");
    // The scan code sits in the high byte. With no help host installed, F1 goes unused.
    EXPECT_EQ(widget.OnChar(KEY_F1 << 8), D_O_K) << "no box installed";
    {
        HostScope help(HostWith(&Host::show_help, RecordHelp));
        EXPECT_EQ(widget.OnChar(KEY_F1 << 8), D_USED_CHAR);
        EXPECT_EQ(widget.OnChar(KEY_F2 << 8), D_O_K);
        EXPECT_EQ(widget.OnChar('a'), D_O_K);
        Widget silent;
        EXPECT_EQ(silent.OnChar(KEY_F1 << 8), D_USED_CHAR) << "an empty help text still shows";
    }
    // The help host went when its scope ended, so F1 is unused again.
    EXPECT_EQ(widget.OnChar(KEY_F1 << 8), D_O_K) << "the box went with its host";
    ASSERT_EQ(help_shown.size(), 2u);
    EXPECT_EQ(help_shown[0], "Opens the door");
    EXPECT_EQ(help_shown[1], "");
}

// Tooltips made by the fake maker: each records what it was made with and
// whether it is gone.
struct MadeTooltip {
    std::string text;
    RecordingWidget* widget;
    bool destroyed = false;
};
// Held through unique_ptr, so each record stays at a fixed address while the vector grows. The
// recording widget writes through its pointer to the destroyed flag.
std::vector<std::unique_ptr<MadeTooltip>> made_tooltips;

Widget* MakeRecordingTooltip(const char* text) {
    made_tooltips.push_back(std::make_unique<MadeTooltip>());
    MadeTooltip& made = *made_tooltips.back();
    made.text = text;
    // The tooltip widget is not freed here. Its flag shows when the widget side destroys it.
    made.widget = new RecordingWidget(&made.destroyed);
    return made.widget;
}

class TooltipTest : public WidgetTest {
protected:
    void SetUp() override {
        made_tooltips.clear();
        tooltips_.emplace(HostWith(&Host::make_tooltip, MakeRecordingTooltip));
        SetTooltipDelay(20);
        owner_.AddWidget(&widget_);
        widget_.SetGeometry(100, 100, 50, 20);
        widget_.SetTooltip("Tip");
        gui_.MoveMouse(110, 105);
        owner_.Open(nullptr);
        owner_.Update();  // the mouse is now over the widget
        ASSERT_TRUE(widget_.GetEntry()->flags & D_GOTMOUSE);
    }
    void TearDown() override {
        if (owner_.GetPlayer()) owner_.Close();
        tooltips_.reset();
    }
    std::optional<HostScope> tooltips_;
    // Sets the idle count and calls OnIdle directly, without a dialog update.
    void IdleFor(int32_t ticks) {
        GameTimer::idle_ticks = ticks;
        widget_.OnIdle(0);
    }

    Dialog owner_;
    RecordingWidget widget_;
};

TEST_F(TooltipTest, ShowsAfterTheDelayWithTheMouseOverAndGoesAtTheNextInput) {
    IdleFor(19);
    EXPECT_TRUE(made_tooltips.empty());
    IdleFor(20);
    ASSERT_EQ(made_tooltips.size(), 1u);
    MadeTooltip& tip = *made_tooltips[0];
    EXPECT_EQ(tip.text, "Tip");
    EXPECT_TRUE(widget_.IsTooltipShown());
    // The fake tooltip stands at the mouse position of 110,105.
    EXPECT_EQ(tip.widget->GetX(), 110);
    EXPECT_EQ(tip.widget->GetY(), 105);
    EXPECT_GE(owner_.FindWidget(tip.widget), 0);
    EXPECT_EQ(tip.widget->GetParent(), &widget_);
    // A shown tooltip has been started and drawn, and nothing more.
    EXPECT_EQ(tip.widget->Handlers(), (std::vector<std::string>{"OnStart", "Draw"}));

    IdleFor(25);  // still resting: it stays
    EXPECT_EQ(made_tooltips.size(), 1u);
    EXPECT_FALSE(tip.destroyed);

    IdleFor(0);
    EXPECT_FALSE(widget_.IsTooltipShown());
    EXPECT_TRUE(tip.destroyed);
    // After input, the tooltip is gone from the dialog and from the widget's children.
    EXPECT_EQ(owner_.GetCount(), 1);
    EXPECT_TRUE(widget_.GetChildren().empty());
}

TEST_F(TooltipTest, NoTooltipWithoutTextWhileHiddenOrDisabledOrWithTheMouseAway) {
    // Each condition is tried alone with 30 ticks, past the delay, and none may make a tooltip.
    widget_.Disable();
    IdleFor(30);
    widget_.Enable();
    widget_.Hide();
    IdleFor(30);
    widget_.Show();
    widget_.GetEntry()->flags &= ~D_GOTMOUSE;
    IdleFor(30);
    widget_.GetEntry()->flags |= D_GOTMOUSE;
    widget_.SetTooltip(nullptr);
    IdleFor(30);
    EXPECT_TRUE(made_tooltips.empty());
}

TEST_F(TooltipTest, OpeningAnotherDialogHidesTheTooltipsBelow) {
    IdleFor(20);
    ASSERT_TRUE(widget_.IsTooltipShown());
    Dialog above;
    RecordingWidget other;
    above.AddWidget(&other);
    // The global idle count is 50, yet opening the dialog above sends the widget below an idle
    // call with 0 ticks, which hides the tooltip.
    GameTimer::idle_ticks = 50;
    above.Open(nullptr);
    EXPECT_FALSE(widget_.IsTooltipShown());
    ASSERT_GE(widget_.CountOf("OnIdle"), 1);
    EXPECT_EQ(widget_.calls.back().handler, "OnIdle");
    EXPECT_EQ(widget_.calls.back().idle_ticks, 0);
    above.Close();
}

// A fake tab strip that logs attach and detach and gives a recording widget to be drawn.
class RecordingStrip : public ThumbnailStrip {
public:
    Widget* StripWidget() override { return &widget; }
    void Attach(Widget* page) override { log.push_back(page ? "attach" : "attach none"); }
    void Detach() override { log.push_back("detach"); }
    RecordingWidget widget;
    std::vector<std::string> log;
};

TEST_F(WidgetTest, AnAttachedTabStripIsToldAndDrawnAfterThePage) {
    Dialog dialog;
    Widget page;
    RecordingStrip first, second;
    dialog.AddWidget(&page);
    dialog.AddWidget(&second.widget);
    page.AttachThumbnails(&first);
    page.AttachThumbnails(&second);
    // Attaching a second strip detaches the first.
    EXPECT_EQ(first.log, (std::vector<std::string>{"attach", "detach"}));
    EXPECT_EQ(second.log, (std::vector<std::string>{"attach"}));
    page.Draw(0);
    // Drawing the page also draws its attached strip.
    EXPECT_EQ(second.widget.Handlers(), (std::vector<std::string>{"Draw"}));
    page.DetachThumbnails();
    EXPECT_EQ(second.log.back(), "detach");
    EXPECT_EQ(page.GetThumbnails(), nullptr);
}

}  // namespace
