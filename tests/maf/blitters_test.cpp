/*
 * Checks the mapped drawers from maf/blitters against Allegro's own drawers at every truecolour
 * depth. Each mapped drawer takes an 8-bit index image and a table of screen colours. The expected
 * picture is the library drawing a truecolour twin of that image, where index 0 becomes the mask
 * colour, through draw_sprite, draw_rle_sprite, draw_trans_sprite or the alpha blender. The
 * Blitters fixture installs the headless driver at the test's depth and then builds the indices,
 * table, 8-bit source and twin, so each test starts from a fresh set. Most cases draw both
 * pictures at each placement onto two fresh clipped targets and compare every pixel.
 */
#include "maf/blitters.h"

#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness/headless.h"
#include "maf/bitmap_helpers.h"
#include "maf/pixels.h"

using namespace testpx;

namespace {

// With TestIndices the last column (x = 8) of this 9 by 5 image is all index 0.
constexpr int kW = 9, kH = 5;

// A top-left position for the drawn image; `what` only labels failure messages.
struct Placement {
    const char* what;
    int x, y;
};

// The target is 20 x 12 with a clip rectangle of columns 2-15 and rows 1-9.
const Placement kPlacements[] = {
    {"inside", 5, 4},          {"left edge cut by 3", -1, 4}, {"right edge", 12, 4},
    {"top edge", 5, -2},       {"bottom edge", 5, 8},         {"at the right clip edge", 16, 4},
    {"below the clip", 5, 10}, {"far left", -20, 4},          {"far above", 5, -30},
    {"all four edges", -5, -3},
};

// The flat background colour makes untouched pixels easy to spot. Callers take a fresh target for
// each comparison so that earlier draws cannot leak into the next one.
BitmapPtr ClippedTarget(int depth) {
    // This colour must match the background that
    // MappedIndexZeroStaysTransparentAndClipsEvenWithClippingOff expects for undrawn pixels.
    BitmapPtr t = Filled(depth, 20, 12, makecol_depth(depth, 30, 60, 90));
    // The corners are inclusive, so columns 2 to 15 and rows 1 to 9 can be drawn. The placement at
    // x = 16 starts one column past the right edge.
    set_clip_rect(t.get(), 2, 1, 15, 9);
    return t;
}

// A hand-made 8-bit run-length image from its run bytes.
RlePtr HandMadeRle(int w, int h, const std::vector<signed char>& runs) {
    // RLE_SPRITE ends in its run data, so the block is the header plus the run bytes. RlePtr
    // releases it through destroy_rle_sprite.
    auto* rle = static_cast<RLE_SPRITE*>(std::malloc(sizeof(RLE_SPRITE) + runs.size()));
    rle->w = w;
    rle->h = h;
    // At depth 8 each run starts with a signed count byte: a positive count is followed by that
    // many index bytes, a negative count skips pixels and 0 ends the row.
    rle->color_depth = 8;
    // The byte count of the run data, terminators included.
    rle->size = static_cast<int>(runs.size());
    std::memcpy(rle->dat, runs.data(), runs.size());
    return RlePtr(rle);
}

// The parameter is the target colour depth. SetUp rebuilds every field for each test.
class Blitters : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // This runs before any colour or bitmap is made, because makecol_depth and the mask colour
        // depend on the channel layout the headless driver sets.
        harness::InstallHeadless(GetParam());
        indices_ = TestIndices(kW, kH);
        table_ = TestTable(depth());
        source_.reset(create_bitmap_ex(8, kW, kH));
        // Writes the indices straight into the 8-bit bitmap's rows, one byte per pixel. For
        // example, i = 10 lands in row 1, column 1.
        for (int i = 0; i < kW * kH; ++i) source_->line[i / kW][i % kW] = indices_[static_cast<size_t>(i)];
        // In the twin, index 0 becomes the mask colour, so draw_sprite skips exactly the pixels
        // the mapped drawer must skip. TestTable keeps table colours off the mask colour, so the
        // twin has no extra holes.
        twin_ = TrueColourTwin(depth(), kW, kH, indices_, table_);
    }
    int depth() const { return GetParam(); }

    // Row-major, kW * kH entries.
    std::vector<uint8_t> indices_;
    // 256 screen colours at depth(), indexed by the source's byte values.
    std::vector<uint32_t> table_;
    BitmapPtr source_, twin_;
};

// Covers every placement, including cuts at each clip edge and positions wholly outside the
// target.
TEST_P(Blitters, MappedDrawsLikeTheLibrarysSpriteDrawerEverywhere) {
    for (const Placement& p : kPlacements) {
        BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
        draw_sprite(expected.get(), twin_.get(), p.x, p.y);
        DrawMapped8Bit(actual.get(), source_.get(), p.x, p.y, table_.data());
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << p.what;
    }
}

// The expected value for each pixel is derived independently. A pixel is drawn only if it lies
// inside the clip rectangle and the image, which sits at x = -4. For example, (2,1) takes image
// column 6, and column 4 takes the all-zero border column 8, so it stays the background.
TEST_P(Blitters, MappedIndexZeroStaysTransparentAndClipsEvenWithClippingOff) {
    BitmapPtr target = ClippedTarget(depth());
    set_clip_state(target.get(), FALSE);
    DrawMapped8Bit(target.get(), source_.get(), -4, 0, table_.data());
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 12; ++y) {
            // kW - 4 = 5, so only target columns 2 to 4 can be covered.
            const bool inside = x >= 2 && x <= 15 && y >= 1 && y <= 9 && x < kW - 4 && y < kH;
            const uint8_t index = inside ? indices_[static_cast<size_t>(y * kW + x + 4)] : 0;
            const int expected = index ? static_cast<int>(table_[index]) : makecol_depth(depth(), 30, 60, 90);
            ASSERT_EQ(getpixel(target.get(), x, y), expected) << x << "," << y;
        }
    }
}

// get_rle_sprite of the 8-bit source skips index 0, and on the twin it skips the mask colour, so
// both encodings have the same holes.
TEST_P(Blitters, RleMappedDrawsLikeTheLibrarysRleDrawerEverywhere) {
    RlePtr rle(get_rle_sprite(source_.get()));
    RlePtr twin_rle(get_rle_sprite(twin_.get()));
    for (const Placement& p : kPlacements) {
        BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
        draw_rle_sprite(expected.get(), twin_rle.get(), p.x, p.y);
        DrawRleMapped(actual.get(), rle.get(), p.x, p.y, table_.data());
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << p.what;
    }
    // With clipping off the whole image is drawn, here inside the target.
    BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
    // At (0,0) the 9 by 5 image lies wholly inside the 20 by 12 target, so neither drawer has
    // anything to clip.
    set_clip_state(actual.get(), FALSE);
    set_clip_state(expected.get(), FALSE);
    draw_rle_sprite(expected.get(), twin_rle.get(), 0, 0);
    DrawRleMapped(actual.get(), rle.get(), 0, 0, table_.data());
    EXPECT_TRUE(SamePixels(expected.get(), actual.get()));
}

// get_rle_sprite never puts index 0 inside a solid run, so a hand-made run is needed. There it
// must be drawn with table_[0], which TestTable gives a real colour.
TEST_P(Blitters, RleMappedDrawsIndexZeroInsideSolidRuns) {
    // One row: solid [5, 0], skip 1, solid [7].
    RlePtr rle = HandMadeRle(4, 1, {2, 5, 0, -1, 1, 7, 0});
    BitmapPtr target = Filled(depth(), 4, 1, makecol_depth(depth(), 1, 2, 3));
    DrawRleMapped(target.get(), rle.get(), 0, 0, table_.data());
    EXPECT_EQ(getpixel(target.get(), 0, 0), static_cast<int>(table_[5]));
    EXPECT_EQ(getpixel(target.get(), 1, 0), static_cast<int>(table_[0]));
    // The skipped pixel keeps the (1,2,3) fill.
    EXPECT_EQ(getpixel(target.get(), 2, 0), makecol_depth(depth(), 1, 2, 3));
    EXPECT_EQ(getpixel(target.get(), 3, 0), static_cast<int>(table_[7]));
}

// MakeMappedRuns turns an RLE image and a table into runs of screen colours once. DrawMappedRuns
// of those runs must match DrawRleMapped of the RLE image with the same table, at every placement
// and with clipping off.
TEST_P(Blitters, MappedRunsDrawWhatTheMappedBlitterDraws) {
    // Index 0 in a solid run, and a colour equal to the mask colour: both
    // are drawn. Solid runs longer than a run-length count holds come in
    // pieces that the runs join.
    std::vector<uint32_t> table = table_;
    // Index 9 now maps to the mask colour, which a pre-mapped run must still draw rather than
    // treat as a hole.
    table[9] = static_cast<uint32_t>(makecol_depth(depth(), 255, 0, 255));
    std::vector<uint8_t> wide(300 * 3, 0);
    // i % 300 is the column. Columns 0 to 279 get a nonzero index and columns 280 to 299 are
    // holes. 280 is more than the largest count a signed byte holds (127).
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>(i % 300 < 280 ? 1 + i % 13 : 0);
    RlePtr wide_rle(MakeRle8(300, 3, wide.data()));
    // The hand-made image is 5 by 2. Row 0 is solid (5, 0), skip 1, solid (9). Row 1 is skip 2,
    // then solid (0, 9, 4).
    const struct {
        const char* what;
        RlePtr rle;
    } images[] = {
        {"test image", RlePtr(get_rle_sprite(source_.get()))},
        {"hand made", HandMadeRle(5, 2, {2, 5, 0, -1, 1, 9, 0, -2, 3, 0, 9, 4, 0})},
        {"wide", std::move(wide_rle)},
    };
    // Runs are built once per image and reused for every placement.
    for (const auto& image : images) {
        MappedRuns runs;
        // For the test depth, MappedBytesPerPixel gives the size of each colour in the runs.
        MakeMappedRuns(image.rle.get(), table.data(), MappedBytesPerPixel(depth()), &runs);
        for (const Placement& p : kPlacements) {
            BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
            DrawRleMapped(expected.get(), image.rle.get(), p.x, p.y, table.data());
            DrawMappedRuns(actual.get(), runs, p.x, p.y);
            EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << image.what << ", " << p.what;
        }
        // 320 by 8 with the image at (2,1) holds even the 300 by 3 wide image whole, so
        // clipping-off drawing stays inside the bitmap.
        BitmapPtr expected = Filled(depth(), 320, 8, 0), actual = Filled(depth(), 320, 8, 0);
        set_clip_state(expected.get(), FALSE);
        set_clip_state(actual.get(), FALSE);
        DrawRleMapped(expected.get(), image.rle.get(), 2, 1, table.data());
        DrawMappedRuns(actual.get(), runs, 2, 1);
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << image.what << ", clipping off";
    }
}

// The outline of a run-length image as a picture: '#' drawn, '.' untouched.
std::vector<std::string> OutlinePicture(int depth, const std::vector<std::string>& shape, int x, int clip_left) {
    // Every shape row must have the same length as the first.
    const int w = static_cast<int>(shape[0].size()), h = static_cast<int>(shape.size());
    // Index 0 is the background and '#' becomes index 9, so get_rle_sprite turns the background
    // into holes.
    BitmapPtr image = Filled(8, w, h, 0);
    for (int y = 0; y < h; ++y) {
        for (int c = 0; c < w; ++c) {
            if (shape[static_cast<size_t>(y)][static_cast<size_t>(c)] == '#') putpixel(image.get(), c, y, 9);
        }
    }
    RlePtr rle(get_rle_sprite(image.get()));
    // Yellow on black, so drawn pixels and untouched pixels cannot be confused.
    const int background = makecol_depth(depth, 0, 0, 0), colour = makecol_depth(depth, 250, 250, 0);
    BitmapPtr target = Filled(depth, w, h, background);
    // Only the left clip edge moves; the rest of the target stays drawable.
    set_clip_rect(target.get(), clip_left, 0, w - 1, h - 1);
    DrawRleOutline(target.get(), rle.get(), x, 0, static_cast<uint32_t>(colour));
    std::vector<std::string> picture;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int c = 0; c < w; ++c) {
            const int p = getpixel(target.get(), c, y);
            // '?' marks any value that is neither the outline colour nor the background.
            row += p == colour ? '#' : p == background ? '.' : '?';
        }
        picture.push_back(row);
    }
    return picture;
}

// The outline is the first and last pixel of each run, plus every pixel with a hole or nothing
// above it. In "notch", row 1 has ends at x = 0 and 4, and x = 2 is added because row 0 has a hole
// there. In the clipped case the run ends cut off at x = 0 are not moved to the clip edge.
TEST_P(Blitters, OutlineShowsRunEndsAndPixelsWithNothingAbove) {
    struct Case {
        const char* what;
        std::vector<std::string> shape, outline;
        // x is the drawing position; clip_left is the first drawable column.
        int x, clip_left;
    };
    const Case cases[] = {
        {"filled rectangle",
         {"#####", "#####", "#####", "#####"},
         {"#####", "#...#", "#...#", "#...#"}, 0, 0},
        {"notch and single pixels",
         {"##.##", "#####", ".#.#.", "..#.."},
         {"##.##", "#.#.#", ".#.#.", "..#.."}, 0, 0},
        {"cut at the left clip edge",
         {"#####", "#####", "#####"},
         {"..###", "....#", "....#"}, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutlinePicture(depth(), c.shape, c.x, c.clip_left), c.outline) << c.what;
    }
}

// The image with each channel multiplied by the tint, as DrawTintedAlpha
// should draw it through the library's alpha drawing.
BitmapPtr PreTinted(BITMAP* image, int r, int g, int b) {
    // Each channel is scaled by tint / 256 using >> 8, and alpha is kept. For example, 200 at tint
    // 128 gives 100, and 200 at tint 255 gives 199.
    BitmapPtr tinted(create_bitmap_ex(32, image->w, image->h));
    for (int y = 0; y < image->h; ++y) {
        for (int x = 0; x < image->w; ++x) {
            const int p = getpixel(image, x, y);
            putpixel(tinted.get(), x, y,
                     makeacol32(getr32(p) * r >> 8, getg32(p) * g >> 8, getb32(p) * b >> 8, geta32(p)));
        }
    }
    return tinted;
}

TEST_P(Blitters, TintedAlphaMatchesTheLibrarysAlphaDrawingOfTheTintedImage) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kW * kH; ++i) {
        // Alpha cycles through 0, 255 and 40 * i wrapped to a byte; for example, i = 2 gives 80
        // and i = 7 gives 24.
        const uint8_t alpha = static_cast<uint8_t>(i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : 40 * i);
        rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 29), static_cast<uint8_t>(250 - i), 200, alpha});
    }
    BitmapPtr image(MakeAlphaBitmap(kW, kH, rgba.data()));
    // Called before either side blends, after the headless depth is set.
    InitAlphaBlenders();
    const int tints[][3] = {{255, 255, 255}, {0, 0, 0}, {128, 200, 64}};
    for (const auto& t : tints) {
        BitmapPtr tinted = PreTinted(image.get(), t[0], t[1], t[2]);
        for (const Placement& p : kPlacements) {
            BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
            // The library's alpha drawing of the pre-tinted 32-bit image is the reference.
            set_alpha_blender();
            draw_trans_sprite(expected.get(), tinted.get(), p.x, p.y);
            SetMultiplyBlender();  // must not matter
            DrawTintedAlpha(actual.get(), image.get(), t[0], t[1], t[2], p.x, p.y);
            EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << p.what << " tint " << t[0];
        }
    }
}

// The library's alpha blenders assume the display's channel order; the
// headless default puts red low and makes them swap channels. The display's
// layout (red high at every depth) for the test's span.
struct DisplayLayout {
    // Allegro's global channel shifts: red, green and blue for 15, 16, 24 and 32 bits, plus alpha
    // at 32.
    int* shifts[13] = {&_rgb_r_shift_15, &_rgb_g_shift_15, &_rgb_b_shift_15, &_rgb_r_shift_16,
                       &_rgb_g_shift_16, &_rgb_b_shift_16, &_rgb_r_shift_24, &_rgb_g_shift_24,
                       &_rgb_b_shift_24, &_rgb_r_shift_32, &_rgb_g_shift_32, &_rgb_b_shift_32,
                       &_rgb_a_shift_32};
    // The values in force before construction; the destructor puts them back so later tests see
    // the headless layout again.
    int saved[13];
    DisplayLayout() {
        // 5-5-5 and 5-6-5 with red high, 8-8-8 with red at 16, and alpha at 24.
        const int display[13] = {10, 5, 0, 11, 5, 0, 16, 8, 0, 16, 8, 0, 24};
        for (int i = 0; i < 13; ++i) saved[i] = *shifts[i], *shifts[i] = display[i];
        // Rerun after the shifts change, and again in the destructor, so the blenders match the
        // layout in force.
        InitAlphaBlenders();
    }
    ~DisplayLayout() {
        for (int i = 0; i < 13; ++i) *shifts[i] = saved[i];
        InitAlphaBlenders();
    }
};

// Full alpha with white tint gives each channel * 255 >> 8, so (200,100,52) becomes (199,99,51).
// Alpha 0 leaves the target as it was, and a black tint gives black.
TEST_P(Blitters, TintedAlphaExtremes) {
    DisplayLayout layout;
    const int under = makecol_depth(depth(), 100, 100, 100);
    const uint8_t rgba[] = {200, 100, 52, 255, 200, 100, 52, 0};
    BitmapPtr image(MakeAlphaBitmap(2, 1, rgba));
    BitmapPtr target = Filled(depth(), 2, 1, under);
    DrawTintedAlpha(target.get(), image.get(), 255, 255, 255, 0, 0);
    // Both sides pass through makecol_depth and RgbOf, so 15- and 16-bit truncation is the same on
    // each side.
    EXPECT_EQ(PixelRgb(target.get(), 0, 0), RgbOf(depth(), makecol_depth(depth(), 199, 99, 51)));
    EXPECT_EQ(getpixel(target.get(), 1, 0), under);  // alpha 0
    DrawTintedAlpha(target.get(), image.get(), 0, 0, 0, 0, 0);
    EXPECT_EQ(PixelRgb(target.get(), 0, 0), (Rgb{0, 0, 0}));
}

// A global, because a blender is a plain function pointer and cannot capture state.
std::vector<int> recorded_levels;
// Returns the source colour x unchanged and records the level n it was called with, one entry per
// blended pixel.
unsigned long RecordLevel(unsigned long x, unsigned long, unsigned long n) {
    recorded_levels.push_back(static_cast<int>(n));
    return x;
}

TEST_P(Blitters, GouraudInterpolatesCornerLevels) {
    BitmapPtr source = Filled(depth(), 4, 10, makecol_depth(depth(), 50, 50, 50));
    BitmapPtr target = Filled(depth(), 4, 10, 0);
    // The same recorder is installed for 15, 16 and 24 bits; 32-bit blending uses the 24-bit slot.
    set_blender_mode(RecordLevel, RecordLevel, RecordLevel, 0, 0, 0, 0);
    recorded_levels.clear();
    // 4 by 10 gives 40 blended pixels, all at level 77 when the four corners agree.
    DrawGouraudBitmap(target.get(), source.get(), 0, 0, 77, 77, 77, 77);
    EXPECT_EQ(recorded_levels, std::vector<int>(40, 77));
    recorded_levels.clear();
    DrawGouraudBitmap(target.get(), source.get(), 0, 0, 0, 0, 100, 100);
    ASSERT_EQ(recorded_levels.size(), 40u);
    // Levels are recorded row by row, so entry j * 4 is the first pixel of row j. With 0 at the
    // top and 100 at the bottom, it steps by 10: row 9 gets 90.
    for (int j = 0; j < 10; ++j) EXPECT_EQ(recorded_levels[static_cast<size_t>(j * 4)], 10 * j) << j;
    // The 8-bit source goes through the palette's colours, 0 transparent.
    BitmapPtr indices = Filled(8, 4, 10, 3);
    // One hole leaves 39 blended pixels.
    putpixel(indices.get(), 1, 1, 0);
    recorded_levels.clear();
    DrawGouraudMapped8Bit(target.get(), indices.get(), 0, 0, 20, 20, 20, 20);
    EXPECT_EQ(recorded_levels, std::vector<int>(39, 20));
    // The blender returns the source, so an index-3 pixel becomes palette_color[3].
    EXPECT_EQ(getpixel(target.get(), 2, 2), palette_color[3]);
}

// A uniform opacity map must act like draw_trans_sprite at that opacity.
TEST_P(Blitters, OpacityMapBlendsByEachPixelsOpacity) {
    for (int opacity : {0, 100, 255}) {
        BitmapPtr opacities = Filled(8, kW, kH, opacity);
        for (const Placement& p : kPlacements) {
            BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
            set_trans_blender(0, 0, 0, opacity);
            draw_trans_sprite(expected.get(), twin_.get(), p.x, p.y);
            DrawMapped8BitOpacity(actual.get(), source_.get(), opacities.get(), p.x, p.y, table_.data());
            EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << p.what << " opacity " << opacity;
        }
    }
    // An all-zero opacity map must leave every pixel as it was.
    BitmapPtr zero = Filled(8, kW, kH, 0);
    BitmapPtr untouched = ClippedTarget(depth()), target = ClippedTarget(depth());
    DrawMapped8BitOpacity(target.get(), source_.get(), zero.get(), 3, 3, table_.data());
    EXPECT_TRUE(SamePixels(untouched.get(), target.get()));
}

// The bitmap and RLE translucent drawers are checked in the same loop against the library's
// drawers of the twin.
TEST_P(Blitters, TranslucentMappedDrawsLikeTheLibrarysTransDrawers) {
    RlePtr rle(get_rle_sprite(source_.get()));
    RlePtr twin_rle(get_rle_sprite(twin_.get()));
    for (int opacity : {0, 100, 255}) {
        for (const Placement& p : kPlacements) {
            BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
            BitmapPtr expected_rle = ClippedTarget(depth()), actual_rle = ClippedTarget(depth());
            set_trans_blender(0, 0, 0, opacity);
            draw_trans_sprite(expected.get(), twin_.get(), p.x, p.y);
            draw_trans_rle_sprite(expected_rle.get(), twin_rle.get(), p.x, p.y);
            // The drawers take the opacity as an argument, so the current blender is replaced
            // before they run.
            SetMultiplyBlender();  // must not matter
            DrawMapped8BitTranslucent(actual.get(), source_.get(), p.x, p.y, table_.data(), opacity);
            DrawRleMappedTranslucent(actual_rle.get(), rle.get(), p.x, p.y, table_.data(), opacity);
            EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << p.what << " opacity " << opacity;
            EXPECT_TRUE(SamePixels(expected_rle.get(), actual_rle.get())) << p.what << " opacity " << opacity;
        }
    }
}

// Runs every Blitters test at 15, 16, 24 and 32 bits, named "bitsN".
INSTANTIATE_TEST_SUITE_P(Depths, Blitters, ::testing::ValuesIn(TrueColourDepths()), DepthName);

// On an 8-bit target these drawers change no pixel, and MappedBytesPerPixel(8) is 0.
TEST(BlittersOn8Bit, DrawNothing) {
    harness::InstallHeadless(16);
    const std::vector<uint8_t> indices = TestIndices(kW, kH);
    const std::vector<uint32_t> table = TestTable(16);
    // MakeBitmap8 and MakeRle8 build the images straight from the index array.
    BitmapPtr source(MakeBitmap8(kW, kH, indices.data()));
    RlePtr rle(MakeRle8(kW, kH, indices.data()));
    // Both bitmaps are filled with 77 so that any write shows as a difference.
    BitmapPtr target = Filled(8, 20, 12, 77);
    BitmapPtr untouched = Filled(8, 20, 12, 77);
    DrawMapped8Bit(target.get(), source.get(), 1, 1, table.data());
    DrawRleMapped(target.get(), rle.get(), 1, 1, table.data());
    DrawRleOutline(target.get(), rle.get(), 1, 1, 5);
    EXPECT_TRUE(SamePixels(untouched.get(), target.get()));
    EXPECT_EQ(MappedBytesPerPixel(8), 0);
}

}  // namespace
