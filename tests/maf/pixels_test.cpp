/*
 * Checks the program's pixel blenders and its bitmap and run-length builders under a headless
 * install. Blenders are called directly on packed operands, and their setters are checked through
 * the library's global blender slots. The alpha blenders have to be remembered by
 * InitAlphaBlenders before SetMultiplyBlender replaces the library's 32-bit-source slots. The
 * Builders fixture runs once per true-colour depth with a known palette set. Each builder's output
 * is compared with library accessors, with makecol_depth, or with what drawing the matching plain
 * bitmap produces.
 */
#include "maf/pixels.h"

#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <vector>

#include "harness/headless.h"
#include "maf/bitmap_helpers.h"

using namespace testpx;

namespace {

// Channel values packed at the blenders' fixed bit places.
unsigned long Pack(int depth, unsigned long r, unsigned long g, unsigned long b) {
    // Fields are not masked, so each channel must fit its width (5 bits, or 6 for green at 16
    // bits); for example Pack(16, 31, 63, 1) is 0xF800 | 0x7E0 | 1 = 0xFFE1. Depths 24 and 32
    // share the 8-8-8 layout.
    switch (depth) {
        case 15: return r << 10 | g << 5 | b;
        case 16: return r << 11 | g << 5 | b;
        default: return r << 16 | g << 8 | b;
    }
}

// One blender call: the blender at its depth gets operands a and b and must give expected; what
// labels a failing case.
struct BlenderCase {
    const char* what;
    int depth;
    BLENDER_FUNC blender;
    unsigned long a, b, expected;
};

TEST(Blenders, PerChannelResultsAtEveryDepth) {
    // Worked luminance numbers: red 31 gives 299 * 31 >> 10 = 9; white gives 1000 * 31 >> 10 = 30
    // at 15 bits and 1000 * 255 >> 10 = 249 = 0xF9 at 24 bits; blue 31 gives 3, and 3 * 2081 puts
    // 3 in each 5-6-5 field since 2081 = 1 << 11 | 1 << 5 | 1. In "multiply masks 24" the top byte
    // of both operands is dropped from the result.
    const BlenderCase cases[] = {
        // White leaves the other operand one step darker, 0 stays 0.
        {"multiply white 15", 15, MultiplyBlender15, 0x7FFF, Pack(15, 31, 16, 0), Pack(15, 30, 15, 0)},
        {"multiply white 16", 16, MultiplyBlender16, 0xFFFF, Pack(16, 31, 63, 1), Pack(16, 30, 62, 0)},
        {"multiply white 24", 24, MultiplyBlender24, 0xFFFFFF, Pack(24, 255, 128, 0), Pack(24, 254, 127, 0)},
        {"multiply black 15", 15, MultiplyBlender15, 0, 0x7FFF, 0},
        {"multiply black 16", 16, MultiplyBlender16, 0, 0xFFFF, 0},
        {"multiply black 24", 24, MultiplyBlender24, 0, 0xFFFFFF, 0},
        {"multiply half 16", 16, MultiplyBlender16, Pack(16, 16, 32, 16), Pack(16, 20, 40, 10), Pack(16, 10, 20, 5)},
        {"multiply masks 24", 24, MultiplyBlender24, 0xFFFFFFFF, 0xFF808080, 0x7F7F7F},
        // Soft light: b = 0 gives 0, b = M gives M - 1, whatever a is.
        {"soft light b=0 15", 15, SoftLightBlender15, Pack(15, 3, 17, 31), 0, 0},
        {"soft light b=M 15", 15, SoftLightBlender15, Pack(15, 3, 17, 0), 0x7FFF, Pack(15, 30, 30, 30)},
        {"soft light b=M 16", 16, SoftLightBlender16, Pack(16, 9, 0, 31), 0xFFFF, Pack(16, 30, 62, 30)},
        {"soft light b=0 24", 24, SoftLightBlender24, 0xFFFFFF, 0, 0},
        {"soft light b=M 24", 24, SoftLightBlender24, Pack(24, 1, 100, 200), 0xFFFFFF, 0xFEFEFE},
        // t1 = 64*128>>8 = 32; t2 = 255 - (191*127>>8) = 161; (32*127 + 161*128)>>8 = 96.
        {"soft light mid 24", 24, SoftLightBlender24, Pack(24, 64, 64, 64), Pack(24, 128, 128, 128),
         Pack(24, 96, 96, 96)},
        // Luminance of a alone: (299 R + 587 G + 114 B) >> 10 in every field.
        {"luminance red 15", 15, LuminanceBlender15, Pack(15, 31, 0, 0), 0x1234, Pack(15, 9, 9, 9)},
        {"luminance white 15", 15, LuminanceBlender15, 0x7FFF, 0, Pack(15, 30, 30, 30)},
        {"luminance blue 16", 16, LuminanceBlender16, Pack(16, 0, 0, 31), 0, 3 * 2081},
        {"luminance white 24", 24, LuminanceBlender24, 0xFFFFFF, 0, 0xF9F9F9},
    };
    // Every case passes the same third argument, 77, and the expected values are written for that
    // call.
    for (const BlenderCase& c : cases) {
        EXPECT_EQ(c.blender(c.a, c.b, 77), c.expected) << c.what;
    }
}

// The 32-bit slot takes the 24-bit multiply blender; there is no separate 32-bit one.
TEST(Blenders, SettersInstallTheProgramsBlenders) {
    harness::InstallHeadless(16);
    SetMultiplyBlender();
    EXPECT_EQ(_blender_func15, MultiplyBlender15);
    EXPECT_EQ(_blender_func16, MultiplyBlender16);
    EXPECT_EQ(_blender_func24, MultiplyBlender24);
    EXPECT_EQ(_blender_func32, MultiplyBlender24);
    SetSoftLightBlender();
    EXPECT_EQ(_blender_func16, SoftLightBlender16);
    SetLuminanceBlender();
    EXPECT_EQ(_blender_func24, LuminanceBlender24);
}

TEST(Blenders, AlphaBlendersSurviveLaterBlenderModes) {
    harness::InstallHeadless(16);
    set_alpha_blender();
    // Copies of the library's own alpha blenders, taken before InitAlphaBlenders so they can be
    // compared with what it remembers.
    const BLENDER_FUNC alpha15 = _blender_func15x, alpha16 = _blender_func16x, alpha24 = _blender_func24x;
    InitAlphaBlenders();
    // The inequality on the next line shows the library slot really changed, so GetAlphaBlender
    // cannot simply be reading the current slot.
    SetMultiplyBlender();  // resets the library's own 32-bit-source blenders
    EXPECT_NE(_blender_func16x, alpha16);
    EXPECT_EQ(GetAlphaBlender(15), alpha15);
    EXPECT_EQ(GetAlphaBlender(16), alpha16);
    EXPECT_EQ(GetAlphaBlender(24), alpha24);
    // Depth 32 maps to the 24-bit alpha blender, and depth 8 has none.
    EXPECT_EQ(GetAlphaBlender(32), alpha24);
    EXPECT_EQ(GetAlphaBlender(8), nullptr);
}

// Each channel is masked with & 63 to stay in the palette's 0-63 range; set_palette makes
// palette_color follow this palette for the index tests.
class Builders : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        harness::InstallHeadless(GetParam());
        PALETTE pal;
        for (int i = 0; i < 256; ++i) pal[i] = {static_cast<unsigned char>(i & 63),
                                                 static_cast<unsigned char>((i * 3) & 63),
                                                 static_cast<unsigned char>((i * 5) & 63), 0};
        set_palette(pal);
    }
    int depth() const { return GetParam(); }
};

// The 32-bit rows carry a fourth byte, 9, that the expectations ignore. The bitmap takes the
// installed depth, not the source's bit count, and pure magenta becomes the mask colour.
TEST_P(Builders, RgbPixelsBecomeColoursAndMagentaTheMask) {
    const uint8_t rgb24[] = {255, 0, 255, 10, 200, 30, 0, 0, 0};
    const uint8_t rgb32[] = {255, 0, 255, 9, 10, 200, 30, 9, 0, 0, 0, 9};
    for (auto [bits, data] : {std::pair<int, const uint8_t*>{24, rgb24}, {32, rgb32}}) {
        BitmapPtr b(MakeBitmapFromRgb(3, 1, bits, data));
        ASSERT_TRUE(b);
        EXPECT_EQ(bitmap_color_depth(b.get()), depth());
        EXPECT_EQ(getpixel(b.get(), 0, 0), bitmap_mask_color(b.get())) << bits;
        EXPECT_EQ(getpixel(b.get(), 1, 0), makecol_depth(depth(), 10, 200, 30)) << bits;
        EXPECT_EQ(getpixel(b.get(), 2, 0), makecol_depth(depth(), 0, 0, 0)) << bits;
        // Drawn as a sprite, the magenta pixel leaves the target alone.
        BitmapPtr target = Filled(depth(), 3, 1, makecol(1, 2, 3));
        draw_sprite(target.get(), b.get(), 0, 0);
        EXPECT_EQ(getpixel(target.get(), 0, 0), makecol(1, 2, 3));
    }
}

TEST_P(Builders, IndicesBecomePaletteColoursAndLeaveThePaletteTable) {
    // Copied first so the test can show that building leaves palette_color as it was, and so the
    // expected colours come from the palette set in SetUp.
    const std::vector<int> before(palette_color, palette_color + 256);
    const uint8_t indices[] = {0, 5, 255, 1, 0, 7};
    BitmapPtr b(MakeBitmapFromIndices(3, 2, indices));
    ASSERT_TRUE(b);
    EXPECT_EQ(std::vector<int>(palette_color, palette_color + 256), before);
    for (int i = 0; i < 6; ++i) {
        // Index 0 becomes the mask colour rather than palette entry 0.
        const int expected = indices[i] ? before[indices[i]] : bitmap_mask_color(b.get());
        EXPECT_EQ(getpixel(b.get(), i % 3, i / 3), expected) << i;
    }
}

// Both targets start with the same background, so any difference between draw_sprite and
// draw_rle_sprite, mask holes included, shows.
TEST_P(Builders, RunLengthBuildersDrawLikeTheirBitmaps) {
    const std::vector<uint8_t> indices = TestIndices(9, 5);
    BitmapPtr bitmap(MakeBitmapFromIndices(9, 5, indices.data()));
    RlePtr rle(MakeRleFromIndices(9, 5, indices.data()));
    ASSERT_TRUE(bitmap && rle);
    BitmapPtr expected = Filled(depth(), 9, 5, makecol(9, 9, 9));
    BitmapPtr actual = Filled(depth(), 9, 5, makecol(9, 9, 9));
    draw_sprite(expected.get(), bitmap.get(), 0, 0);
    draw_rle_sprite(actual.get(), rle.get(), 0, 0);
    EXPECT_TRUE(SamePixels(expected.get(), actual.get()));

    std::vector<uint8_t> rgb;
    for (uint8_t i : indices) {
        // Index 0 becomes magenta (255, 0, 255) and any other index i becomes (i, 0, 3), so the
        // RGB image has the same holes as the index image. These draws go over the first ones,
        // which already matched.
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i ? i : 255), 0, static_cast<uint8_t>(i ? 3 : 255)});
    }
    BitmapPtr rgb_bitmap(MakeBitmapFromRgb(9, 5, 24, rgb.data()));
    RlePtr rgb_rle(MakeRleFromRgb(9, 5, 24, rgb.data()));
    draw_sprite(expected.get(), rgb_bitmap.get(), 0, 0);
    draw_rle_sprite(actual.get(), rgb_rle.get(), 0, 0);
    EXPECT_TRUE(SamePixels(expected.get(), actual.get()));
}

// DepthName gives each instantiated depth its name in test output.
INSTANTIATE_TEST_SUITE_P(Depths, Builders, ::testing::ValuesIn(TrueColourDepths()), DepthName);

// The 8-bit builders store the indices themselves, index 0 included, rather than colours or the
// mask.
TEST(Builders8, IndexRowsAreKeptAsTheyAre) {
    harness::InstallHeadless(16);
    const std::vector<uint8_t> indices = TestIndices(7, 3);
    BitmapPtr b(MakeBitmap8(7, 3, indices.data()));
    ASSERT_EQ(bitmap_color_depth(b.get()), 8);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(getpixel(b.get(), i % 7, i / 7), indices[static_cast<size_t>(i)]);
    RlePtr rle(MakeRle8(7, 3, indices.data()));
    // The background is 0, so pixels the run-length sprite skips still equal the bitmap's index 0
    // pixels.
    BitmapPtr drawn = Filled(8, 7, 3, 0);
    draw_rle_sprite(drawn.get(), rle.get(), 0, 0);
    EXPECT_TRUE(SamePixels(b.get(), drawn.get()));
}

TEST(AlphaBuilders, BytesComeBackThroughTheLibrarysAccessors) {
    harness::InstallHeadless(16);
    const uint8_t rgba[] = {10, 20, 30, 40, 255, 0, 255, 0};
    // An alpha bitmap is 32-bit even though the install is 16-bit.
    BitmapPtr b(MakeAlphaBitmap(2, 1, rgba));
    ASSERT_EQ(bitmap_color_depth(b.get()), 32);
    const int p = getpixel(b.get(), 0, 0);
    EXPECT_EQ((Rgb{getr32(p), getg32(p), getb32(p)}), (Rgb{10, 20, 30}));
    EXPECT_EQ(geta32(p), 40);
    RlePtr rle(MakeAlphaRle(2, 1, rgba));
    ASSERT_TRUE(rle);
    EXPECT_EQ(rle->color_depth, 32);
    BitmapPtr drawn = Filled(32, 2, 1, 0);
    draw_rle_sprite(drawn.get(), rle.get(), 0, 0);
    EXPECT_EQ(getpixel(drawn.get(), 0, 0), p);
    // The magenta pixel has alpha 0 and is left out of the runs, so the zero background shows
    // through.
    EXPECT_EQ(getpixel(drawn.get(), 1, 0), 0);  // magenta is a hole
}

}  // namespace
