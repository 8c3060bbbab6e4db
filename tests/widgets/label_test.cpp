/*
 * Draws Label widgets straight into the harness's back buffer with Draw(0), with no dialog, and
 * finds where the text colour landed using the pixel probes. The cases cover each alignment,
 * bitmaps drawn plain, stretched or in another depth, clipping at the border, and the getters and
 * setters. Each drawing test first clears to a dark blue that no probed colour uses.
 */
#include "widgets/label.h"

#include <gtest/gtest.h>

#include "harness/gui.h"
#include "widgets/pixel_probe.h"
#include "widgets/skin_fixture.h"

namespace {

using widgets_test::CountInk;
using widgets_test::LeftmostInk;
using widgets_test::SolidBitmap;
using widgets_test::TopmostInk;

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override { clear_to_color(gui_.BackBuffer(), makecol(0, 0, 64)); }
    harness::GuiHarness gui_{16};
};

// The library's 8 x 8 font; "A" and "B" have ink in their first column and
// row. The label lies at (10, 10), border 1.
struct AlignCase {
    const char* text;
    int32_t alignment;
    int width;
    int first_ink_x, first_ink_y;  // on the screen
};

// Examples: centred, "AB" is 16 wide, so x = 10 + 42 = 52 and y = 10 + 6 = 16; right, x = 10 + 100
// - 16 - 1 = 93. For "A B" at width 100 the spare room of 82 pixels is far more than a quarter of
// 100.
const AlignCase kAlignments[] = {
    {"AB", kAlignCentre, 100, 10 + (100 - 16) / 2, 10 + (20 - 8) / 2},
    {"AB", kAlignLeft, 100, 10 + 1, 16},
    {"AB", kAlignRight, 100, 10 + 100 - 16 - 1, 16},
    {"&AB", kAlignLeft, 100, 11, 16},  // the marker takes no room
    // Justified at the top border; the gap of 10 spare pixels (at most a
    // quarter of the width) goes between the words.
    {"AA BB", kAlignJustify, 44, 11, 11},
    // Too much to spread: drawn from the left.
    {"A B", kAlignJustify, 100, 11, 11},
};

TEST_F(LabelTest, TextLiesWhereItsAlignmentSays) {
    for (const AlignCase& c : kAlignments) {
        SCOPED_TRACE(std::string(c.text) + " alignment " + std::to_string(c.alignment));
        // The buffer is cleared for every case so ink left by the one before is not counted.
        clear_to_color(gui_.BackBuffer(), makecol(0, 0, 64));
        Label label(c.text);
        label.SetGeometry(10, 10, c.width, 20);
        label.SetAlignment(c.alignment);
        label.Draw(0);
        const int ink = label.GetColour(kColourText);
        EXPECT_EQ(LeftmostInk(gui_.BackBuffer(), 0, 0, 200, 40, ink), c.first_ink_x);
        EXPECT_EQ(TopmostInk(gui_.BackBuffer(), 0, 0, 200, 40, ink), c.first_ink_y);
    }
}

TEST_F(LabelTest, JustifiedWordsSpreadToTheRightBorder) {
    Label label("AA BB");
    label.SetGeometry(10, 10, 44, 20);
    label.SetAlignment(kAlignJustify);
    label.Draw(0);
    // The search starts at x 30, past "AA" (11 to 26); "BB" ends at the inner right edge, 10 + 44
    // - 1 = 53 exclusive, so it begins at 53 - 16 = 37.
    EXPECT_EQ(LeftmostInk(gui_.BackBuffer(), 10 + 20, 10, 10 + 43, 30, label.GetColour(kColourText)), 10 + 27);
}

TEST_F(LabelTest, TheBitmapGoesUnderTheText) {
    const int red = makecol(255, 0, 0);
    BITMAP* picture = SolidBitmap(20, 10, red);
    Label label(picture, "AB");
    label.SetGeometry(10, 10, 100, 20);
    label.Draw(0);
    // Centred, the 20 x 10 picture covers x 50 to 69 and y 15 to 24, so the probe hits its
    // top-left pixel; the text at 52 to 67 lies inside that area.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 10 + 40, 10 + 5), red) << "centred";
    EXPECT_GT(CountInk(gui_.BackBuffer(), 50, 15, 69, 24, label.GetColour(kColourText)), 0) << "text on top";
    destroy_bitmap(picture);
}

TEST_F(LabelTest, AStretchedBitmapFillsTheInsideOfTheFrame) {
    const int red = makecol(255, 0, 0);
    BITMAP* picture = SolidBitmap(4, 4, red);
    Label label(picture);
    label.SetGeometry(10, 10, 100, 20);
    label.SetBorderWidth(2);
    label.SetBitmap(picture, true);
    label.Draw(0);
    // Inside a border of 2 the label is 96 x 16, so the 4 x 4 picture is stretched to exactly 1536
    // red pixels, from (12, 12) to (107, 27).
    EXPECT_EQ(CountInk(gui_.BackBuffer(), 0, 0, 200, 40, red), 96 * 16);
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 12, 12), red);
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 107, 27), red);
    destroy_bitmap(picture);
}

// A bitmap of another depth than the screen's is converted, not misread.
TEST_F(LabelTest, ABitmapOfAnotherDepthIsDrawnInItsColours) {
    BITMAP* picture = create_bitmap_ex(32, 6, 6);
    clear_to_color(picture, makecol_depth(32, 0, 255, 0));
    Label label(picture);
    label.SetGeometry(10, 10, 20, 20);
    label.Draw(0);
    // The 6 x 6 picture is centred in the 20 x 20 label at x and y 17 to 22, so (20, 20) lies
    // within it.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 20, 20), makecol(0, 255, 0));
    destroy_bitmap(picture);
}

TEST_F(LabelTest, TextStaysInsideTheBorder) {
    Label label("WWWWWWWWWWWWWWWW");
    label.SetGeometry(10, 10, 40, 20);
    label.SetBorderWidth(3);
    label.SetAlignment(kAlignLeft);
    label.Draw(0);
    const int ink = label.GetColour(kColourText);
    EXPECT_GT(CountInk(gui_.BackBuffer(), 13, 10, 46, 29, ink), 0);
    // Sixteen W's need 128 pixels; with a border of 3 the last column allowed is 10 + 40 - 3 - 1 =
    // 46, so nothing may show from 47 on.
    EXPECT_EQ(CountInk(gui_.BackBuffer(), 47, 10, 60, 29, ink), 0);
}

TEST_F(LabelTest, SettersChangeWhatIsShown) {
    Label label("old");
    EXPECT_STREQ(label.GetText(), "old");
    // A null text is accepted and reported back as null.
    label.SetText(nullptr);
    EXPECT_EQ(label.GetText(), nullptr);
    label.SetText("new");
    EXPECT_STREQ(label.GetText(), "new");
    EXPECT_EQ(label.GetAlignment(), kAlignCentre);
    label.SetAlignment(kAlignRight);
    EXPECT_EQ(label.GetAlignment(), kAlignRight);
}

}  // namespace
