/*
 * Checks TextWidthN, DrawHotkeyText and DrawBevelBox by drawing into memory bitmaps and reading
 * pixels back. DrawHotkeyText draws a label in which "&" marks the next character as a hotkey and
 * underlines it on the baseline row, while "&&" shows one "&". The expected look comes from
 * drawing the plain text with textout_ex into a second bitmap and comparing every row above the
 * underline. Both 120 by 24 bitmaps are created and cleared to 0 in SetUp and destroyed in
 * TearDown.
 */
#include "support/textdraw.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/headless.h"

namespace {

// The library's built-in font: every glyph 8 x 8.
class TextDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless(16, 64, 48);
        // White ink is never 0, so InkedColumns and the probes can treat any nonzero pixel as
        // drawn.
        ink_ = makecol(255, 255, 255);
        bitmap_ = create_bitmap(120, 24);
        expected_ = create_bitmap(120, 24);
        clear_to_color(bitmap_, 0);
        clear_to_color(expected_, 0);
    }
    void TearDown() override {
        destroy_bitmap(bitmap_);
        destroy_bitmap(expected_);
    }
    // Pixels of one row that are set, as x positions.
    std::string InkedColumns(int y) {
        // Columns are gathered as text such as "20 21 22 ", so a failed comparison shows exactly
        // which pixels differ.
        std::string columns;
        for (int x = 0; x < bitmap_->w; ++x)
            if (getpixel(bitmap_, x, y) != 0) columns += std::to_string(x) + " ";
        return columns;
    }
    // Rows y0 up to y1 - 1 are compared across the full width of both bitmaps.
    bool SameGlyphs(int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < bitmap_->w; ++x)
                if (getpixel(bitmap_, x, y) != getpixel(expected_, x, y)) return false;
        return true;
    }

    int ink_ = 0;
    BITMAP* bitmap_ = nullptr;
    BITMAP* expected_ = nullptr;
};

TEST_F(TextDrawTest, WidthOfTheFirstCharacters) {
    EXPECT_EQ(TextWidthN(font, "Hello", 0), 0);
    EXPECT_EQ(TextWidthN(font, "Hello", 3), 24);
    EXPECT_EQ(TextWidthN(font, "Hello", 99), 40);
    // "é" is two bytes, so the first two characters take three bytes and measure 16 pixels.
    EXPECT_EQ(TextWidthN(font, "\xC3\xA9t\xC3\xA9", 2), 16);  // UTF-8: characters, not bytes
}

struct HotkeyCase {
    const char* label;
    const char* shown;
    int underline_from;  // -1: no underline
};

TEST_F(TextDrawTest, HotkeyLettersAreUnderlined) {
    // With two marks, as in "&a&b", the later letter is underlined (from pixel 8); an "&" before a
    // space or at the end is shown as it is, with no underline. In "Sa&ve" the "v" is the third
    // character, so its underline starts at 2 * 8 = 16.
    const HotkeyCase cases[] = {
        {"&File", "File", 0},     {"A&&B", "A&B", -1},   {"Sa&ve", "Save", 16},
        {"&a&b", "ab", 8},        {"&&&x", "&x", 8},     {"50 & 60", "50 & 60", -1},
        {"end&", "end&", -1},
    };
    // The text is drawn at y = 2, so the underline row lies text_height minus the library's
    // gui_font_baseline below that.
    const int baseline_row = 2 + text_height(font) - gui_font_baseline;
    for (const HotkeyCase& c : cases) {
        SCOPED_TRACE(c.label);
        clear_to_color(bitmap_, 0);
        clear_to_color(expected_, 0);
        textout_ex(expected_, font, c.shown, 4, 2, ink_, -1);
        const int width = DrawHotkeyText(bitmap_, font, c.label, 4, 2, ink_);
        EXPECT_EQ(width, text_length(font, c.shown));
        // Every row above the underline must match the plain text drawn without any marks.
        EXPECT_TRUE(SameGlyphs(0, baseline_row));
        std::string underline;
        // The expected underline covers the marked character's 8 pixels, moved right by the
        // drawing x of 4; it is empty when underline_from is -1.
        for (int x = c.underline_from; c.underline_from >= 0 && x < c.underline_from + 8; ++x)
            underline += std::to_string(4 + x) + " ";
        EXPECT_EQ(InkedColumns(baseline_row), underline);
    }
}

TEST_F(TextDrawTest, WithoutABitmapOnlyTheWidthIsAnswered) {
    // "&Quit" shows as "Quit", 4 characters of 8 pixels.
    EXPECT_EQ(DrawHotkeyText(nullptr, font, "&Quit", 0, 0, ink_), 32);
}

TEST_F(TextDrawTest, VeryLongLabelsAreCutAtWholeCharacters) {
    std::string label;
    for (int i = 0; i < 600; ++i) label += "\xC3\xA9";  // 1200 bytes
    const int width = DrawHotkeyText(nullptr, font, label.c_str(), 0, 0, ink_);
    // 600 two-byte characters make 1200 bytes; only the 511 whole characters in the first 1022
    // bytes count, giving 511 * 8 = 4088.
    EXPECT_EQ(width, 511 * 8);  // 1022 bytes of whole characters fit
}

TEST_F(TextDrawTest, ACharacterCutShortEndsTheText) {
    // The text ends inside a two-byte character; the bytes lying after its
    // end must neither be drawn, underlined nor measured.
    const char memory[] = {'A', '\xC3', '\0', '&', 'F', 'F', '\0'};
    const int shown = text_length(font, "A\xC3");
    textout_ex(expected_, font, "A\xC3", 4, 2, ink_, -1);
    EXPECT_EQ(DrawHotkeyText(bitmap_, font, memory, 4, 2, ink_), shown);
    EXPECT_TRUE(SameGlyphs(0, bitmap_->h));
    // Even when asked for 9 characters, TextWidthN stops at the NUL.
    EXPECT_EQ(TextWidthN(font, memory, 9), shown);
}

TEST_F(TextDrawTest, BevelBoxEdgesAndFill) {
    const int light = makecol(250, 250, 250), dark = makecol(40, 40, 40), fill = makecol(0, 0, 200);
    struct Probe {
        int x, y, colour;
    };
    clear_to_color(bitmap_, 0);
    // The box spans (10,2) to (30,20) inclusive with a 2-pixel frame: light on the top and left,
    // dark on the right and bottom, and the top-right corner (30,2) dark. The fill covers 12 to 28
    // across and 4 to 18 down, and pixels just outside the box stay 0.
    DrawBevelBox(bitmap_, 10, 2, 30, 20, fill, light, dark, 2);
    const Probe probes[] = {
        {10, 2, light},  {11, 3, light},  {20, 2, light},  {10, 10, light}, {11, 10, light},
        {30, 10, dark},  {29, 10, dark},  {20, 20, dark},  {20, 19, dark},  {30, 2, dark},
        {12, 4, fill},   {28, 18, fill},  {20, 10, fill},  {9, 10, 0},      {31, 10, 0},
        {20, 1, 0},      {20, 21, 0},
    };
    for (const Probe& p : probes) EXPECT_EQ(getpixel(bitmap_, p.x, p.y), p.colour) << p.x << "," << p.y;

    clear_to_color(bitmap_, 0);
    // A fill of -1 leaves the inside untouched, and a 1-pixel frame leaves x = 11 clear.
    DrawBevelBox(bitmap_, 10, 2, 30, 20, -1, light, dark, 1);
    EXPECT_EQ(getpixel(bitmap_, 20, 10), 0);  // no fill
    EXPECT_EQ(getpixel(bitmap_, 10, 10), light);
    EXPECT_EQ(getpixel(bitmap_, 11, 10), 0);

    clear_to_color(bitmap_, 0);
    DrawBevelBox(bitmap_, 10, 2, 30, 20, fill, light, dark, 0);
    EXPECT_EQ(getpixel(bitmap_, 10, 2), fill);  // no frame: the fill reaches the corner
    EXPECT_EQ(getpixel(bitmap_, 30, 20), fill);
}

}  // namespace
