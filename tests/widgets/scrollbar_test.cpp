/*
 * Tests ScrollBar: thumb geometry from a table of cases, the last valid position, and the inverted
 * drawing. Mouse, wheel, arrow and key input reach the bar through a Dialog driven by the
 * harness's scripted events, and each move is checked through the kMsgScrollBarMoved messages
 * received by a RecordingWidget parent. Later tests cover the skin pictures on the arrow buttons,
 * SpinBox layout and stepping, and Frame.
 */
#include "widgets/scrollbar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness/gui.h"
#include "widgets/button.h"
#include "widgets/dialog.h"
#include "widgets/frame.h"
#include "widgets/line.h"
#include "widgets/pixel_probe.h"
#include "widgets/recording_widget.h"
#include "widgets/skin_fixture.h"
#include "widgets/spinbox.h"

namespace {

using widgets_test::CountInk;
using widgets_test::LoadedSkin;
using widgets_test::RecordingWidget;
using widgets_test::SolidBitmap;

// ---- Thumb geometry ----------------------------------------------------------------

struct ThumbCase {
    const char* name;
    bool arrows;
    int width, height;
    int32_t minimum, maximum, page, position;
    // Pixel offsets of the thumb's first and last pixel, measured from the start of the track and
    // inclusive; an end of -1 means there is no thumb.
    int32_t start, end;
};

// The rows fit length = track*page/range and start = track*position/range, with range =
// maximum-minimum+1 and truncation. For the first row 100*10/25 gives 0..39, and position 15
// starts at 100*15/25 = 60. With arrows the track is 86, so 86*10/25 = 34 and 86*5/25 = 17 give
// 17..50. Positions past 15 are brought back to 15, and the length is held between 8 and the
// track.
const ThumbCase kThumbs[] = {
    {"at the start", false, 11, 100, 0, 24, 10, 0, 0, 39},
    {"at the last valid position", false, 11, 100, 0, 24, 10, 15, 60, 99},
    {"past it: moved back to the end", false, 11, 100, 0, 24, 10, 20, 60, 99},
    {"below the minimum", false, 11, 100, 0, 24, 10, -3, 0, 39},
    {"never shorter than 8", false, 11, 100, 0, 999, 1, 500, 50, 57},
    {"never longer than the track", false, 11, 100, 0, 99, 200, 0, 0, 99},
    {"a track shorter than 8", false, 3, 5, 0, 24, 10, 0, 0, 4},
    {"arrows take 7 at each end", true, 11, 100, 0, 24, 10, 5, 17, 50},
    {"an empty range counts as one", false, 11, 100, 5, 3, 1, 5, 0, 99},
    {"horizontal", false, 100, 11, 0, 24, 10, 15, 60, 99},
    {"no track at all", true, 11, 14, 0, 24, 10, 5, 0, -1},
    {"less than none", true, 11, 10, 0, 24, 10, 5, 0, -1},
};

class ScrollBarTest : public ::testing::Test {
protected:
    harness::GuiHarness gui_{16};
};

TEST_F(ScrollBarTest, TheThumbCoversThePageShareOfTheTrack) {
    for (const ThumbCase& c : kThumbs) {
        SCOPED_TRACE(c.name);
        ScrollBar bar(!c.arrows, false);
        bar.SetGeometry(0, 0, c.width, c.height);
        bar.SetRange(c.minimum, c.maximum);
        bar.SetPage(c.page);
        bar.SetPosition(c.position);
        const ThumbSpan thumb = bar.Thumb();
        EXPECT_EQ(thumb.start, c.start);
        EXPECT_EQ(thumb.end, c.end);
        // Draw also runs for the cases with no track.
        bar.Draw(0);  // a bar too short for a thumb draws without one
    }
}

TEST_F(ScrollBarTest, AListOf25With10ShownHasPositions0To15) {
    ScrollBar bar(true, true);
    bar.SetRange(0, 24);
    bar.SetPage(10);
    // 24 - 10 + 1 = 15; with 0..5 and a page of 10 the result is held at 0.
    EXPECT_EQ(bar.LastPosition(), 15);
    bar.SetRange(0, 5);
    EXPECT_EQ(bar.LastPosition(), 0) << "a page bigger than the range";
}

// Inverted, the position grows toward the top: the thumb is mirrored.
TEST_F(ScrollBarTest, AnInvertedBarDrawsItsThumbFromTheOtherEnd) {
    for (const bool inverted : {false, true}) {
        clear_to_color(gui_.BackBuffer(), 0);
        ScrollBar bar(true, false);
        bar.SetGeometry(20, 10, 11, 100);
        bar.SetRange(0, 24);
        bar.SetPage(10);
        bar.SetInverted(inverted);
        bar.Draw(0);
        const int light = bar.GetColour(kColourLightEdge);
        // The thumb's top edge: one pixel inside its span, one in from the side.
        const int top = inverted ? 60 + 1 : 0 + 1;
        EXPECT_EQ(getpixel(gui_.BackBuffer(), 20 + 5, 10 + top), light) << inverted;
        // Column 0 of the bar shows background on that row, so the thumb is inset from the bar's
        // side.
        EXPECT_EQ(getpixel(gui_.BackBuffer(), 20, 10 + top), bar.GetColour(kColourBackground)) << inverted;
    }
}

// ---- Input through the dialog engine ------------------------------------------------

// A list-like bar (0-24, page 10) at (100, 50), 11 x 100, in a panel that
// records the bar's position at each of its messages.
class ScrollBarDialogTest : public ScrollBarTest {
protected:
    void SetUp() override {
        panel_.SetGeometry(0, 0, 300, 250);
        // Reads the latest call because RecordingWidget records before it runs this action; c is
        // the index of the sending widget in the dialog.
        panel_.OnCall("OnMessage", [this] {
            const widgets_test::Call& call = panel_.calls.back();
            if (call.msg == kMsgScrollBarMoved) {
                EXPECT_EQ(dialog_.WidgetAt(call.c), bar_) << "the message names the bar";
                reported_.push_back(bar_->GetPosition());
            }
            // Returning D_O_K lets the dialog carry on.
            return D_O_K;
        });
        dialog_.AddWidget(&panel_);
    }
    void TearDown() override {
        // Closes only while the dialog still has a player, and does so before deleting the bar the
        // dialog refers to.
        if (dialog_.GetPlayer()) dialog_.Close();
        delete bar_;
    }
    void MakeBar(bool arrows) {
        // The first constructor argument is "no arrows", hence the negation.
        bar_ = new ScrollBar(!arrows, true);
        bar_->SetGeometry(100, 50, 11, 100);
        bar_->SetRange(0, 24);
        bar_->SetPage(10);
        // As the panel's child the bar reports moves to it, and as a dialog widget it receives
        // input; Open comes last so the geometry and range are already set.
        panel_.AddChild(bar_);
        dialog_.AddWidget(bar_);
        dialog_.Open(nullptr);
    }
    void Run() {
        while (!gui_.ScriptDone()) dialog_.Update();
    }
    // Moves and lets the engine see the move and the bar its idle.
    void MoveTo(int x, int y) {
        gui_.MoveMouse(x, y);
        gui_.Idle(2);
    }

    Dialog dialog_;
    RecordingWidget panel_;
    ScrollBar* bar_ = nullptr;
    std::vector<int32_t> reported_;
};

TEST_F(ScrollBarDialogTest, DraggingClampsToTheValidPositionsAndReportsEachChangeOnce) {
    MakeBar(false);
    MoveTo(105, 60);  // on the thumb, 10 from the top
    gui_.Press();
    gui_.Idle(2);
    MoveTo(105, 84);   // 24 pixels: 25 * 24 / 100 = 6
    MoveTo(105, 90);   // 30: 7
    MoveTo(105, 400);  // far below: the last valid position
    // Still clamped to 15, so nothing is reported: only changes produce a message.
    MoveTo(105, 450);
    MoveTo(105, 0);    // far above: the first
    // Already at 0, so again nothing is reported.
    MoveTo(105, -100);
    MoveTo(105, 90);
    gui_.Release();
    gui_.Idle(14);
    MoveTo(105, 140);  // released: no longer dragging
    Run();
    // 6 and 7 from the drag, 15 and 0 at the clamps, then 7 from the return to y 90.
    EXPECT_EQ(reported_, (std::vector<int32_t>{6, 7, 15, 0, 7}));
    EXPECT_FALSE(bar_->IsDragging());
}

// A press on the track away from the thumb jumps there, as far as the last
// valid position, and then drags from there.
TEST_F(ScrollBarDialogTest, APressOnTheTrackJumpsToThePlacePressed) {
    MakeBar(false);
    const struct {
        int y;
        int32_t position;
    } presses[] = {{50 + 50, 12}, {50 + 99, 15}, {50 + 5, 1}, {50 + 70, 15}, {50 + 80, 15}};
    for (const auto& press : presses) {
        MoveTo(105, press.y);
        gui_.Press();
        gui_.Idle(2);
        gui_.Release();
        gui_.Idle(14);
        Run();
        EXPECT_EQ(bar_->GetPosition(), press.position) << "pressed at " << press.y;
    }
    EXPECT_EQ(reported_, (std::vector<int32_t>{12, 15, 1, 15})) << "the last pressed the thumb";
}

TEST_F(ScrollBarDialogTest, TheWheelStopsAtTheLastValidPosition) {
    MakeBar(false);
    bar_->SetPosition(14);
    // Cleared so that only changes made by the wheel are compared.
    reported_.clear();
    MoveTo(105, 60);
    gui_.Wheel(5);
    gui_.Idle(2);
    gui_.Wheel(3);
    gui_.Idle(2);
    gui_.Wheel(-40);
    gui_.Idle(2);
    Run();
    // +5 from 14 stops at 15, +3 leaves it at 15 and reports nothing, and -40 stops at 0.
    EXPECT_EQ(reported_, (std::vector<int32_t>{15, 0}));
}

TEST_F(ScrollBarDialogTest, ArrowButtonsStepAndRepeatWhileHeld) {
    MakeBar(true);
    ASSERT_NE(bar_->IncrementButton(), nullptr);
    // The button is 11 square, so on a bar at 50 that is 100 tall it starts at 139; the press at y
    // 144 lands inside it.
    EXPECT_EQ(bar_->IncrementButton()->GetY(), 50 + 100 - 11) << "square, at the bottom";
    retrace_count = 0;
    MoveTo(105, 144);
    gui_.Press();
    gui_.Idle(2);
    Run();
    EXPECT_EQ(bar_->GetPosition(), 1) << "at the press";
    // The repeat is timed from retrace_count: zero at the press, and kArrowDelay now, so exactly
    // the delay has passed.
    retrace_count = ScrollBar::kArrowDelay;
    gui_.Idle(2);
    Run();
    EXPECT_EQ(bar_->GetPosition(), 2) << "after the delay";
    gui_.Release();
    gui_.Idle(14);
    MoveTo(105, 55);
    gui_.Press();
    gui_.Release();
    gui_.Idle(14);
    Run();
    EXPECT_EQ(bar_->GetPosition(), 1) << "the top button steps back";
    EXPECT_EQ(reported_, (std::vector<int32_t>{1, 2, 1}));
}

TEST_F(ScrollBarDialogTest, KeysOfTheBarsOrientationStepAsFarAsValid) {
    MakeBar(false);
    bar_->SetPosition(14);
    // The key code goes in the high byte; a step past 15 is still consumed but does not move the
    // bar.
    EXPECT_EQ(bar_->OnChar(KEY_DOWN << 8), D_USED_CHAR);
    EXPECT_EQ(bar_->GetPosition(), 15);
    EXPECT_EQ(bar_->OnChar(KEY_DOWN << 8), D_USED_CHAR);
    EXPECT_EQ(bar_->GetPosition(), 15);
    EXPECT_EQ(bar_->OnChar(KEY_UP << 8), D_USED_CHAR);
    EXPECT_EQ(bar_->GetPosition(), 14);
    // A vertical bar leaves the horizontal keys unused.
    EXPECT_EQ(bar_->OnChar(KEY_RIGHT << 8), D_O_K) << "the other orientation's keys";
    bar_->SetInverted(true);
    bar_->OnChar(KEY_DOWN << 8);
    // Inverted, the down key lowers the position: 14 becomes 13.
    EXPECT_EQ(bar_->GetPosition(), 13) << "inverted";
}

// A bar that shrinks to nothing while dragged has no track to divide by.
TEST_F(ScrollBarDialogTest, ABarShrunkWhileDraggedStaysPut) {
    MakeBar(true);
    MoveTo(105, 70);
    gui_.Press();
    gui_.Idle(2);
    Run();
    ASSERT_TRUE(bar_->IsDragging());
    const int32_t before = bar_->GetPosition();
    // With arrows, 14 pixels leave no track, as in the "no track at all" row.
    bar_->SetHeight(14);
    EXPECT_LE(bar_->TrackLength(), 0);
    MoveTo(105, 80);
    Run();
    EXPECT_EQ(bar_->GetPosition(), before);
    // A press on a bar with no track does nothing.
    EXPECT_EQ(bar_->OnLPress(0), D_O_K);
    gui_.Release();
    gui_.Idle(14);
    Run();
}

TEST_F(ScrollBarTest, ArrowsShowTheSkinsPicturesForTheOrientation) {
    std::map<int32_t, BITMAP*> images;
    // Solid 7x7 pictures at the arrow object numbers, each tinted by its number.
    for (int32_t n : {18, 20, 22, 23, 24, 54, 60, 62}) images[n] = SolidBitmap(7, 7, makecol(n, 0, 0));
    LoadedSkin skin(images);
    ScrollBar bar(false, false);
    bar.SetGeometry(0, 0, 11, 100);
    // A tall bar takes the up and down pictures; after the resize to wide, the left and right
    // ones.
    EXPECT_EQ(bar.DecrementButton()->GetBitmap(), GetSkinImage(kSkinArrowUp));
    EXPECT_EQ(bar.IncrementButton()->GetBitmap(), GetSkinImage(kSkinArrowDown));
    bar.SetGeometry(0, 0, 100, 11);
    EXPECT_EQ(bar.DecrementButton()->GetBitmap(), GetSkinImage(kSkinArrowLeft));
    EXPECT_EQ(bar.IncrementButton()->GetBitmap(), GetSkinImage(kSkinArrowRight));
    EXPECT_EQ(bar.IncrementButton()->GetX(), 100 - 11);
    bar.IncrementButton()->OnLPress(0);
    // A press swaps in the pressed picture.
    EXPECT_EQ(bar.IncrementButton()->GetBitmap(), GetSkinImage(kSkinArrowRightPressed));
    // The archive already holds encoded copies, so the source bitmaps can be freed.
    for (auto& [n, image] : images) destroy_bitmap(image);
}

// ---- Spin box and frame --------------------------------------------------------------

class SpinBoxTest : public ScrollBarTest {};

TEST_F(SpinBoxTest, TheLineAndTheButtonsShareTheBox) {
    SpinBox spin;
    spin.SetGeometry(50, 60, 32, 16);
    const Widget* parts[] = {spin.GetNumberLine(), spin.UpButton(), spin.DownButton()};
    // The number line takes 32 - 7 = 25 columns, and both 7-wide, 8-tall buttons stand at x 75, up
    // at y 60 and down at y 69.
    const int expected[][4] = {{50, 60, 25, 16}, {75, 60, 7, 8}, {75, 69, 7, 8}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i]->GetX(), expected[i][0]) << i;
        EXPECT_EQ(parts[i]->GetY(), expected[i][1]) << i;
        EXPECT_EQ(parts[i]->GetWidth(), expected[i][2]) << i;
        EXPECT_EQ(parts[i]->GetHeight(), expected[i][3]) << i;
    }
    EXPECT_EQ(spin.GetNumberLine()->GetAlignment(), kAlignRight);
    EXPECT_EQ(spin.GetNumberLine()->GetMinimum(), 0);
    EXPECT_EQ(spin.GetNumberLine()->GetMaximum(), 100);
}

TEST_F(SpinBoxTest, ButtonsAndTheWheelStepWithinTheRange) {
    Dialog dialog;
    SpinBox spin;
    spin.SetGeometry(50, 60, 32, 16);
    dialog.AddWidget(&spin);
    spin.SetValue(99);
    dialog.Open(nullptr);
    const struct {
        int x, y, wheel;
        int32_t value;
    } steps[] = {
        {78, 62, 0, 100},   // up
        {78, 62, 0, 100},   // up again: at the maximum, nothing
        {78, 72, 0, 99},    // down
        {60, 66, -5, 94},   // the wheel over the line
        {60, 66, -200, 94},  // past the minimum: nothing
        {60, 66, 6, 100},
    };
    for (const auto& step : steps) {
        if (step.wheel) {
            gui_.MoveMouse(step.x, step.y);
            gui_.Idle(2);
            gui_.Wheel(step.wheel);
            gui_.Idle(2);
        } else {
            // 78,62 falls in the up button and 78,72 in the down one.
            gui_.Click(step.x, step.y);
        }
        while (!gui_.ScriptDone()) dialog.Update();
        // Note the -200 row: a wheel step that would leave 0..100 is dropped whole, while the
        // scroll bar stops at its last valid position.
        EXPECT_EQ(spin.GetValue(), step.value) << step.x << "," << step.y << " wheel " << step.wheel;
    }
    dialog.Close();
}

TEST_F(SpinBoxTest, AFrameKeepsItsLook) {
    Frame frame(kFrameRidge, 4, false, "&Options");
    EXPECT_EQ(frame.GetStyle(), kFrameRidge);
    EXPECT_EQ(frame.GetBorderWidth(), 4);
    // The title is kept as given, including its '&'.
    EXPECT_STREQ(frame.GetTitle(), "&Options");
    Frame plain(kFrameRaised, 2, true, nullptr);
    EXPECT_EQ(plain.GetTitle(), nullptr);
    plain.SetGeometry(10, 10, 50, 30);
    plain.Draw(0);
    // The middle of a 50x30 frame at 10,10 is filled with the background colour.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 30, 25), plain.GetColour(kColourBackground));
}

}  // namespace
