/*
 * Tests the real Tooltip widget over a full-screen RecordingWidget, with MakeTooltip installed as
 * the host's tooltip maker. A rest of 20 idle ticks shows the tooltip, and the test checks where
 * it is placed, how it wraps long text, and how it draws and then restores the screen. It also
 * checks that input reaching it goes through to the widget beneath, and that it never gets a
 * tooltip of its own. Time is driven by setting GameTimer::idle_ticks between dialog updates, and
 * a tick count of 0 stands for fresh input.
 */
#include "widgets/tooltip.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "harness/gui.h"
#include "support/gametimer.h"
#include "widgets/dialog.h"
#include "widgets/recording_widget.h"
#include "support/host.h"

namespace {

using widgets_test::RecordingWidget;

// The real tooltips over a widget that covers the screen. With the built-in
// font, a tooltip of "Hello" is 40 + 2 * 2 + 2 * 4 = 52 wide and 8 + 4 high.
class TooltipWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host scope lives in an optional so that TearDown can end it after the dialog closes,
        // removing the maker again.
        tooltips_.emplace(HostWith(&Host::make_tooltip, MakeTooltip));
        // Twenty idle ticks is the rest needed, which RestAt and the timing test use.
        SetTooltipDelay(20);
        under_.SetGeometry(0, 0, 640, 480);
        under_.SetTooltip("Hello");
        dialog_.AddWidget(&under_);
        // The dialog is opened in SetUp, so every test starts with it running. TearDown closes it
        // only if it is still playing.
        dialog_.Open(nullptr);
    }
    void TearDown() override {
        if (dialog_.GetPlayer()) dialog_.Close();
        tooltips_.reset();
    }
    std::optional<HostScope> tooltips_;
    void Play() {
        while (!gui_.ScriptDone()) dialog_.Update();
        dialog_.Update();
    }
    // Rests the mouse at the point long enough for the tooltip.
    void RestAt(int x, int y) {
        gui_.MoveMouse(x, y);
        Play();
        // The first Play delivers the mouse move. Setting the idle count to the delay makes the
        // next Play show the tooltip.
        GameTimer::idle_ticks = 20;
        Play();
    }
    Widget* Shown() const { return under_.GetTooltipWidget(); }

    harness::GuiHarness gui_{16};
    Dialog dialog_;
    RecordingWidget under_;
};

struct PlacementCase {
    int mouse_x, mouse_y;
    // The expected top-left corner of the 52x12 tooltip. It is centred, so at 320,240 it sits at
    // 294,234. It is then clamped: the mouse at 638,478 gives 612,472, cut to 640-52 and 480-12,
    // which is 588,468. The mouse at 5,3 gives -21,-3, which rises to 0,0.
    int x, y;
};

// Centred on the mouse, then kept inside the screen.
const PlacementCase kPlacements[] = {
    {320, 240, 294, 234},
    {5, 3, 0, 0},
    {638, 478, 588, 468},
    {20, 470, 0, 464},
    {630, 2, 588, 0},
};

TEST_F(TooltipWidgetTest, ATooltipLiesCentredOnTheMouseInsideTheScreen) {
    for (const PlacementCase& c : kPlacements) {
        RestAt(c.mouse_x, c.mouse_y);
        ASSERT_TRUE(under_.IsTooltipShown()) << c.mouse_x << "," << c.mouse_y;
        const Widget* tip = Shown();
        EXPECT_EQ(tip->GetX(), c.x) << c.mouse_x << "," << c.mouse_y;
        EXPECT_EQ(tip->GetY(), c.y) << c.mouse_x << "," << c.mouse_y;
        EXPECT_EQ(tip->GetWidth(), 52);
        EXPECT_EQ(tip->GetHeight(), 12);
        EXPECT_EQ(tip->GetStyle(), kFrameRidge);
        under_.HideTooltip();
    }
}

TEST_F(TooltipWidgetTest, ALongTextWrapsAt280Pixels) {
    const std::string text =
        "Drag an item from the ground onto a portrait to give it to that member of the party, "
        "or onto the paper doll to wear it";
    under_.SetTooltip(text.c_str());
    RestAt(320, 240);
    auto* tip = dynamic_cast<Tooltip*>(Shown());
    ASSERT_NE(tip, nullptr);
    // The wrap width must be the shown width of 280 that the line checks below use.
    EXPECT_EQ(tip->GetMaxWidth(), Tooltip::kShownWidth);
    ASSERT_GT(tip->GetItemCount(), 1);
    for (int i = 0; i < tip->GetItemCount(); ++i)
        EXPECT_LE(text_length(font, tip->GetItemText(i)), 280) << tip->GetItemText(i);
    // Up to 280 of text plus the 12 pixels of border and padding from the class comment.
    EXPECT_LE(tip->GetWidth(), 280 + 12);
    // Eight pixels per line of the built-in font, plus the 4 of vertical border and padding.
    EXPECT_EQ(tip->GetHeight(), tip->GetItemCount() * 8 + 4);
}

TEST_F(TooltipWidgetTest, TheTooltipComesAfterTheDelayAndTakesAwayOnlyItself) {
    BITMAP* back = gui_.BackBuffer();
    // Every other row gets its own colour, so any pixel the tooltip leaves wrong is likely to
    // differ from the copy.
    for (int y = 0; y < 480; y += 2) hline(back, 0, y, 639, makecol(y % 256, 100, 50));
    BITMAP* before = create_bitmap(640, 480);
    blit(back, before, 0, 0, 0, 0, 640, 480);

    gui_.MoveMouse(320, 240);
    Play();
    // One tick short of the delay.
    GameTimer::idle_ticks = 19;
    Play();
    EXPECT_FALSE(under_.IsTooltipShown());
    GameTimer::idle_ticks = 20;
    Play();
    ASSERT_TRUE(under_.IsTooltipShown());
    EXPECT_EQ(OpenTooltipCount(), 1);
    // The tooltip joins the dialog after the widget, so it is drawn above it.
    EXPECT_GT(dialog_.FindWidget(Shown()), dialog_.FindWidget(&under_)) << "above the widget";
    // 294,234 is the tooltip's corner for a mouse at the centre.
    EXPECT_NE(getpixel(back, 294, 234), getpixel(before, 294, 234)) << "drawn";

    RedrawAllTooltips();
    EXPECT_TRUE(Shown()->GetEntry()->flags & D_DIRTY);

    // Zero idle ticks stands for fresh input, which takes the tooltip away.
    GameTimer::idle_ticks = 0;  // input
    Play();
    EXPECT_FALSE(under_.IsTooltipShown());
    EXPECT_EQ(OpenTooltipCount(), 0);
    // Only the widget is left in the dialog, since the tooltip's entry is removed as well.
    EXPECT_EQ(dialog_.GetCount(), 1);
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) differing += getpixel(back, x, y) != getpixel(before, x, y);
    EXPECT_EQ(differing, 0) << "the screen under it is back";
    destroy_bitmap(before);
}

// The engine looks past the tooltip for the widget under the mouse, and
// whatever input reaches the tooltip goes on to its widget.
TEST_F(TooltipWidgetTest, ClicksGoThroughTheTooltip) {
    RestAt(320, 240);
    ASSERT_TRUE(under_.IsTooltipShown());
    Widget* tip = Shown();
    // The tooltip refuses the mouse, so the engine finds the widget beneath it.
    EXPECT_EQ(tip->OnWantMouse(0), D_DONTWANTMOUSE);
    EXPECT_EQ(tip->OnWantFocus(0), D_O_K);
    under_.calls.clear();
    gui_.Click(320, 240);
    Play();
    EXPECT_EQ(under_.CountOf("OnLPress"), 1);
    EXPECT_EQ(under_.CountOf("OnLRelease"), 1);

    under_.calls.clear();
    under_.Answer("OnRPress", D_USED_CHAR);
    // Thirty ticks is still past the delay, so the idle call that follows the forwarded press
    // keeps the tooltip up.
    GameTimer::idle_ticks = 30;
    EXPECT_EQ(tip->OnRPress(7), D_USED_CHAR) << "the widget's answer";
    // The forwarded handler comes first, then an idle call to the widget.
    ASSERT_EQ(under_.Handlers(), (std::vector<std::string>{"OnRPress", "OnIdle"}));
    EXPECT_EQ(under_.calls[0].c, 7);
    EXPECT_TRUE(under_.IsTooltipShown()) << "still resting";
    GameTimer::idle_ticks = 0;
    under_.calls.clear();
    tip->OnChar(KEY_A << 8 | 'a');  // the idle message after it hides and deletes the tooltip
    EXPECT_EQ(under_.Handlers(), (std::vector<std::string>{"OnChar", "OnIdle"}));
    EXPECT_FALSE(under_.IsTooltipShown());
}

// The second tooltip must not open: only one tooltip is open, and the tooltip itself reports none.
TEST_F(TooltipWidgetTest, ATooltipHasNoTooltipOfItsOwn) {
    RestAt(320, 240);
    auto* tip = dynamic_cast<Tooltip*>(Shown());
    ASSERT_NE(tip, nullptr);
    tip->SetTooltip("Another");
    tip->ShowTooltip();
    EXPECT_FALSE(tip->IsTooltipShown());
    EXPECT_EQ(OpenTooltipCount(), 1);
}

}  // namespace
