/*
 * Checks Sprite against the library's own drawers: each kind, drawn plainly, lit, translucently
 * and lit translucently, must give the pixels that draw_sprite, draw_rle_sprite, draw_lit_sprite
 * or draw_trans_sprite give, either for an 8-bit image or for the true-colour twin that the
 * sprite's colour table describes. Further tests cover reducing true-colour sprites to shared
 * palettes and how a palette is chosen, and the cache of lit colour tables with its
 * least-recently-used eviction and stamp wrap. They also cover converting taken images to the
 * sprite depth and loading raw and TGA files, malformed ones included. SpriteTest's SetUp sets the
 * depth, palette, cache size, blenders and shared palettes before each test, and the PaletteCache
 * tests reuse that fixture.
 */
#include "maf/sprite.h"

#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "maf/bitmap_helpers.h"
#include "maf/blitters.h"
#include "maf/pixels.h"

using namespace testpx;

namespace {

// A 9 by 5 image drawn at (3, 2) on the 16 by 8 targets ends at column 11 and row 6, inside the
// target with a margin on every side.
constexpr int kW = 9, kH = 5;

// Components are masked to 0..63, the 6-bit range of library palettes, and each index gets its own
// mix.
void SetTestPalette() {
    PALETTE pal;
    for (int i = 0; i < 256; ++i) {
        pal[i] = {static_cast<unsigned char>((i * 7) & 63), static_cast<unsigned char>((i * 3 + 10) & 63),
                  static_cast<unsigned char>((i * 5 + 1) & 63), 0};
    }
    set_palette(pal);
}

// {r, g, b} bytes of distinct colours number first..first+count-1; none of
// them is magenta at any depth.
std::vector<uint8_t> DistinctRgb(int first, int count) {
    // Each colour takes three bytes from the base-32 digits of k: red and green go in steps of 8,
    // and blue starts at 16. For example, k = 1000 gives red 8 * 8 = 64, green 31 * 8 = 248 and
    // blue 16.
    std::vector<uint8_t> rgb;
    for (int k = first; k < first + count; ++k) {
        rgb.insert(rgb.end(), {static_cast<uint8_t>((k % 32) * 8), static_cast<uint8_t>((k / 32 % 32) * 8),
                               static_cast<uint8_t>(16 + 8 * (k / 1024))});
    }
    return rgb;
}

std::unique_ptr<Sprite> RgbSprite(SpriteKind kind, int width, int height, const std::vector<uint8_t>& rgb) {
    auto sprite = std::make_unique<Sprite>(kind);
    // Uses EXPECT rather than ASSERT because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(sprite->SetFromTrueColour(width, height, 24, rgb.data()));
    return sprite;
}

// A sprite of the given colours numbers, one pixel each.
std::unique_ptr<Sprite> SpriteOfColours(const std::vector<int>& numbers) {
    std::vector<uint8_t> rgb;
    for (int k : numbers) {
        const std::vector<uint8_t> one = DistinctRgb(k, 1);
        rgb.insert(rgb.end(), one.begin(), one.end());
    }
    // Builds one row with one pixel per number, in the given order; a repeated number repeats its
    // colour.
    return RgbSprite(SpriteKind::Bitmap, static_cast<int>(numbers.size()), 1, rgb);
}

std::vector<int> Range(int first, int count) {
    std::vector<int> v;
    for (int k = first; k < first + count; ++k) v.push_back(k);
    return v;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void SetLibraryBlenderColour(int depth, uint32_t light) {
    // The library's lit drawers take the light from the blender colour, so the light is split into
    // its channels at this depth and set together with the multiply blenders and alpha 0.
    set_blender_mode(MultiplyBlender15, MultiplyBlender16, MultiplyBlender24, getr_depth(depth, static_cast<int>(light)),
                     getg_depth(depth, static_cast<int>(light)), getb_depth(depth, static_cast<int>(light)), 0);
}

class SpriteTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        harness::InstallHeadless(depth());
        SetTestPalette();
        InitSprites(depth());
        // The PaletteCache tests count on exactly eight entries, filled from entry 7 down.
        ASSERT_TRUE(SetPaletteCacheSize(8));
        // Starts each test from empty shared palettes; the reduction tests expect their first
        // sprite to land in palette 1.
        ResetSharedPalettes();
        InitAlphaBlenders();
        SetMultiplyBlender();
        CacheSpriteBlender();
        indices_ = TestIndices(kW, kH);
        table_ = TestTable(depth());
        // The true-colour image that the indices and table_ describe together; the paletted kinds
        // must draw like it.
        twin_ = TrueColourTwin(depth(), kW, kH, indices_, table_);
        light_ = static_cast<uint32_t>(makecol_depth(depth(), 200, 150, 90));
    }
    int depth() const { return GetParam(); }

    // Without a table, a paletted sprite draws through the current palette colours, as the test
    // without a table checks.
    std::unique_ptr<Sprite> Indexed(SpriteKind kind, bool with_table = true) {
        auto sprite = std::make_unique<Sprite>(kind);
        EXPECT_TRUE(sprite->SetFrom8Bit(kW, kH, indices_.data()));
        if (with_table) sprite->SetColourTable(table_.data());
        return sprite;
    }
    // The twin image as the library's lit drawer shows it under this light.
    BitmapPtr LibraryLit(BITMAP* image) {
        // Every expected image starts from the same filled 16 by 8 target as Target(), so only the
        // drawn pixels can differ.
        BitmapPtr expected = Filled(depth(), 16, 8, makecol(20, 40, 60));
        SetLibraryBlenderColour(depth(), light_);
        draw_lit_sprite(expected.get(), image, 3, 2, 0);
        // Puts back the multiply blender that SetUp chose, so the sprite draws that follow see the
        // same blender as before this call.
        SetMultiplyBlender();
        return expected;
    }
    BitmapPtr LibraryTrans(BITMAP* image, int opacity) {
        BitmapPtr expected = Filled(depth(), 16, 8, makecol(20, 40, 60));
        set_trans_blender(0, 0, 0, opacity);
        draw_trans_sprite(expected.get(), image, 3, 2);
        return expected;
    }
    BitmapPtr Target() { return Filled(depth(), 16, 8, makecol(20, 40, 60)); }
    unsigned long Multiplied(uint32_t light, uint32_t colour) const {
        // Gives the expected lit colour of one entry. Depths 24 and 32 share the 24-bit blender,
        // matching how set_blender_mode's third function serves both depths.
        const BLENDER_FUNC multiply =
            depth() == 15 ? MultiplyBlender15 : depth() == 16 ? MultiplyBlender16 : MultiplyBlender24;
        return multiply(light, colour, 0);
    }

    std::vector<uint8_t> indices_;
    std::vector<uint32_t> table_;
    BitmapPtr twin_;
    uint32_t light_ = 0;
};

// Paletted kinds get table_ and must match the twin, drawn either as a bitmap or as its run-length
// sprite. Bitmap and Rle are built from the same indices without a table and must match the 8-bit
// bitmap drawn through the palette.
TEST_P(SpriteTest, EveryKindDrawsLikeTheLibrarysDrawer) {
    BitmapPtr library_bitmap(MakeBitmapFromIndices(kW, kH, indices_.data()));
    RlePtr twin_rle(get_rle_sprite(twin_.get()));
    BitmapPtr from_twin = Target(), from_palette = Target(), from_twin_rle = Target();
    draw_sprite(from_twin.get(), twin_.get(), 3, 2);
    draw_sprite(from_palette.get(), library_bitmap.get(), 3, 2);
    draw_rle_sprite(from_twin_rle.get(), twin_rle.get(), 3, 2);
    struct Case {
        SpriteKind kind;
        BITMAP* expected;
    };
    const Case cases[] = {{SpriteKind::Paletted, from_twin.get()},
                          {SpriteKind::PalettedRle, from_twin_rle.get()},
                          {SpriteKind::Bitmap, from_palette.get()},
                          {SpriteKind::Rle, from_palette.get()}};
    for (const Case& c : cases) {
        auto sprite = Indexed(c.kind, c.kind == SpriteKind::Paletted || c.kind == SpriteKind::PalettedRle);
        EXPECT_EQ(sprite->GetKind(), c.kind);
        EXPECT_EQ(sprite->GetWidth(), kW);
        EXPECT_EQ(sprite->GetHeight(), kH);
        BitmapPtr actual = Target();
        sprite->Draw(actual.get(), 3, 2);
        EXPECT_TRUE(SamePixels(c.expected, actual.get())) << static_cast<int>(c.kind);
    }
}

TEST_P(SpriteTest, PalettedWithoutTableDrawsThroughTheCurrentPalette) {
    // The library's palette_color uses the same 6-to-8-bit scale as the
    // sprites' current palette colours.
    BitmapPtr library_bitmap(MakeBitmapFromIndices(kW, kH, indices_.data()));
    BitmapPtr expected = Target();
    draw_sprite(expected.get(), library_bitmap.get(), 3, 2);
    for (SpriteKind kind : {SpriteKind::Paletted, SpriteKind::PalettedRle}) {
        auto sprite = Indexed(kind, false);
        BitmapPtr actual = Target();
        sprite->Draw(actual.get(), 3, 2);
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << static_cast<int>(kind);
    }
}

TEST_P(SpriteTest, LitDrawingMultipliesLikeTheLibrarysLitDrawer) {
    BitmapPtr library_bitmap(MakeBitmapFromIndices(kW, kH, indices_.data()));
    BitmapPtr lit_twin = LibraryLit(twin_.get());
    BitmapPtr lit_palette = LibraryLit(library_bitmap.get());
    const std::pair<SpriteKind, BITMAP*> cases[] = {{SpriteKind::Paletted, lit_twin.get()},
                                                    {SpriteKind::PalettedRle, lit_twin.get()},
                                                    {SpriteKind::Bitmap, lit_palette.get()},
                                                    {SpriteKind::Rle, lit_palette.get()}};
    // The kinds pair with the same images as in the plain drawing test, now both lit by the
    // library under light_.
    for (const auto& [kind, expected] : cases) {
        auto sprite = Indexed(kind, kind == SpriteKind::Paletted || kind == SpriteKind::PalettedRle);
        BitmapPtr actual = Target();
        sprite->DrawLit(actual.get(), 3, 2, light_);
        EXPECT_TRUE(SamePixels(expected, actual.get())) << static_cast<int>(kind);
    }
}

TEST_P(SpriteTest, WhiteLightLeavesColoursOneStepDarkerAtMost) {
    // A 200, 100, 50 pixel lit by full white may come out up to one channel step darker, and its
    // red must never come out brighter.
    auto sprite = RgbSprite(SpriteKind::Bitmap, 1, 1, {200, 100, 50});
    BitmapPtr target = Filled(depth(), 1, 1, 0);
    sprite->DrawLit(target.get(), 0, 0, static_cast<uint32_t>(makecol_depth(depth(), 255, 255, 255)));
    const Rgb plain = RgbOf(depth(), makecol_depth(depth(), 200, 100, 50));
    const Rgb lit = PixelRgb(target.get(), 0, 0);
    const int step = depth() <= 16 ? 9 : 1;  // one step of a 5-bit channel scaled to 8 bits
    EXPECT_LE(plain.r - lit.r, step);
    EXPECT_LE(plain.g - lit.g, step);
    EXPECT_LE(plain.b - lit.b, step);
    EXPECT_GE(plain.r - lit.r, 0);
}

// A draw function that draws lit through the library, as callers' own
// drawers do with the light the sprite stored in the blender colour.
BITMAP* callback_image = nullptr;
// The callback signature carries no image, so the image comes through callback_image, which the
// test sets before the first draw.
void DrawLitImage(BITMAP* target, int x, int y) { draw_lit_sprite(target, callback_image, x, y, 0); }

TEST_P(SpriteTest, LitDrawingDoesNotDependOnTheLastTranslucentDraw) {
    auto other = Indexed(SpriteKind::Bitmap);
    auto image = Indexed(SpriteKind::Bitmap);
    callback_image = image->GetBitmap();
    for (SpriteKind kind : {SpriteKind::Bitmap, SpriteKind::Rle, SpriteKind::Callback}) {
        auto sprite = Indexed(kind == SpriteKind::Callback ? SpriteKind::Bitmap : kind);
        if (kind == SpriteKind::Callback) sprite->SetCallback(DrawLitImage, kW, kH);
        BitmapPtr first = Target(), second = Target(), scratch = Target();
        sprite->DrawLit(first.get(), 3, 2, light_);
        EXPECT_TRUE(SamePixels(LibraryLit(image->GetBitmap()).get(), first.get())) << static_cast<int>(kind);
        // The translucent draw in between may leave other blending in place. Each kind's second
        // lit draw must still equal the first, which already matched the library's lit drawing.
        other->DrawTranslucent(scratch.get(), 0, 0, 100);
        sprite->DrawLit(second.get(), 3, 2, light_);
        EXPECT_TRUE(SamePixels(first.get(), second.get())) << static_cast<int>(kind);
    }
}

TEST_P(SpriteTest, TranslucentDrawingMatchesTheLibrarysTransDrawer) {
    auto bitmap = Indexed(SpriteKind::Bitmap);
    BitmapPtr expected = LibraryTrans(bitmap->GetBitmap(), 128);
    RlePtr rle_twin(get_rle_sprite(bitmap->GetBitmap()));
    for (SpriteKind kind : {SpriteKind::Bitmap, SpriteKind::Rle}) {
        auto sprite = Indexed(kind);
        sprite->SetOpacity(128);
        BitmapPtr actual = Target();
        sprite->Draw(actual.get(), 3, 2);
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << static_cast<int>(kind);
    }
    // About half way between the colour and what lies under it.
    auto white = RgbSprite(SpriteKind::Bitmap, 1, 1, {248, 248, 248});
    white->SetOpacity(128);
    BitmapPtr black = Filled(depth(), 1, 1, makecol(0, 0, 0));
    white->Draw(black.get(), 0, 0);
    const Rgb half = PixelRgb(black.get(), 0, 0);
    // White 248 at opacity 128 over black gives about 248 * 128 / 255 ≈ 124; the margin of 9
    // allows for 5-bit channels at 15 and 16 bits.
    EXPECT_NEAR(half.r, 124, 9);
    EXPECT_NEAR(half.g, 124, 9);
    EXPECT_NEAR(half.b, 124, 9);
}

TEST_P(SpriteTest, PalettedKindsDrawTranslucentlyThroughTheirColours) {
    // The paletted kinds drawn translucently at 90 must equal the library's translucent drawing of
    // their true-colour twin.
    BitmapPtr expected = LibraryTrans(twin_.get(), 90);
    for (SpriteKind kind : {SpriteKind::Paletted, SpriteKind::PalettedRle}) {
        auto sprite = Indexed(kind);
        sprite->SetOpacity(90);
        BitmapPtr actual = Target();
        sprite->Draw(actual.get(), 3, 2);
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << static_cast<int>(kind);
    }
}

TEST_P(SpriteTest, LitTranslucentIsTheLitImageDrawnTranslucently) {
    // The lit twin goes onto a mask-coloured image, so its transparent pixels stay transparent in
    // the translucent draw that follows.
    BitmapPtr lit = Filled(depth(), kW, kH, bitmap_mask_color(twin_.get()));
    SetLibraryBlenderColour(depth(), light_);
    draw_lit_sprite(lit.get(), twin_.get(), 0, 0, 0);
    SetMultiplyBlender();
    BitmapPtr expected = LibraryTrans(lit.get(), 70);
    for (SpriteKind kind : {SpriteKind::Paletted, SpriteKind::PalettedRle}) {
        auto sprite = Indexed(kind);
        sprite->SetOpacity(70);
        BitmapPtr actual = Target();
        sprite->DrawLit(actual.get(), 3, 2, light_);
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << static_cast<int>(kind);
    }
}

TEST_P(SpriteTest, AlphaKindsBlendByTheirAlphaAndTintWhenLit) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kW * kH; ++i) {
        // Each pixel gets its own red, blue and alpha, so the blend differs from pixel to pixel.
        rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 5), 90, static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 6)});
    }
    BitmapPtr image(MakeAlphaBitmap(kW, kH, rgba.data()));
    BitmapPtr expected = Target();
    set_alpha_blender();
    draw_trans_sprite(expected.get(), image.get(), 3, 2);
    BitmapPtr expected_lit = Target();
    // The expected lit image is the alpha image tinted by light_'s channels at this depth.
    DrawTintedAlpha(expected_lit.get(), image.get(), getr_depth(depth(), static_cast<int>(light_)),
                    getg_depth(depth(), static_cast<int>(light_)), getb_depth(depth(), static_cast<int>(light_)), 3, 2);
    for (SpriteKind kind : {SpriteKind::AlphaBitmap, SpriteKind::AlphaRle}) {
        Sprite sprite(kind);
        ASSERT_TRUE(sprite.SetFromTrueColour(kW, kH, 32, rgba.data()));
        BitmapPtr actual = Target(), actual_lit = Target();
        sprite.Draw(actual.get(), 3, 2);
        sprite.DrawLit(actual_lit.get(), 3, 2, light_);
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << static_cast<int>(kind);
        EXPECT_TRUE(SamePixels(expected_lit.get(), actual_lit.get())) << static_cast<int>(kind);
    }
}

TEST_P(SpriteTest, OutlineOnlyForPalettedRunLength) {
    BitmapPtr expected = Target();
    RlePtr rle(get_rle_sprite(BitmapPtr(MakeBitmap8(kW, kH, indices_.data())).get()));
    // The expected outline comes from DrawRleOutline on an 8-bit run-length sprite made from the
    // same indices.
    DrawRleOutline(expected.get(), rle.get(), 3, 2, static_cast<uint32_t>(makecol(255, 255, 0)));
    auto paletted_rle = Indexed(SpriteKind::PalettedRle);
    BitmapPtr actual = Target();
    paletted_rle->DrawOutline(actual.get(), 3, 2, static_cast<uint32_t>(makecol(255, 255, 0)));
    EXPECT_TRUE(SamePixels(expected.get(), actual.get()));
    // The other kinds must leave the target exactly as filled.
    BitmapPtr untouched = Target();
    for (SpriteKind kind : {SpriteKind::Paletted, SpriteKind::Bitmap, SpriteKind::Rle}) {
        BitmapPtr target = Target();
        Indexed(kind)->DrawOutline(target.get(), 3, 2, static_cast<uint32_t>(makecol(255, 255, 0)));
        EXPECT_TRUE(SamePixels(untouched.get(), target.get())) << static_cast<int>(kind);
    }
}

int callback_calls = 0;
// Counts calls and marks the draw position, so the test sees both how often the function ran and
// where.
void CountingCallback(BITMAP* target, int x, int y) {
    ++callback_calls;
    putpixel(target, x, y, makecol(1, 2, 3));
}

TEST_P(SpriteTest, CallbackSpriteCallsItsFunction) {
    Sprite sprite(SpriteKind::Callback);
    sprite.SetCallback(CountingCallback, 4, 5);
    EXPECT_EQ(sprite.GetWidth(), 4);
    BitmapPtr target = Target();
    callback_calls = 0;
    sprite.Draw(target.get(), 6, 7);
    EXPECT_EQ(callback_calls, 1);
    EXPECT_EQ(getpixel(target.get(), 6, 7), makecol(1, 2, 3));
}

TEST_P(SpriteTest, TakenImagesAreConvertedToTheSpriteDepth) {
    // Picks a depth other than the sprite's: 24 for a 16-bit sprite, else 16, so every taken image
    // needs converting.
    const int other = depth() == 16 ? 24 : 16;
    Sprite bitmap(SpriteKind::Bitmap);
    bitmap.SetFromBitmap(Filled(other, 3, 2, makecol_depth(other, 255, 0, 0)).release(), false);
    EXPECT_EQ(bitmap.GetKind(), SpriteKind::Bitmap);
    EXPECT_EQ(bitmap_color_depth(bitmap.GetBitmap()), depth());
    EXPECT_EQ(PixelRgb(bitmap.GetBitmap(), 2, 1), RgbOf(depth(), makecol_depth(depth(), 255, 0, 0)));

    // The source is mask colour everywhere except one green pixel, so (0, 0) must keep the
    // target's 0 after drawing while (1, 1) turns green.
    BitmapPtr source = Filled(other, 3, 2, bitmap_mask_color(BitmapPtr(create_bitmap_ex(other, 1, 1)).get()));
    putpixel(source.get(), 1, 1, makecol_depth(other, 0, 255, 0));
    Sprite rle(SpriteKind::Rle);
    rle.SetFromRle(get_rle_sprite(source.get()), false);
    EXPECT_EQ(rle.GetKind(), SpriteKind::Rle);
    EXPECT_EQ(rle.GetRle()->color_depth, depth());
    BitmapPtr target = Filled(depth(), 3, 2, 0);
    rle.Draw(target.get(), 0, 0);
    EXPECT_EQ(getpixel(target.get(), 0, 0), 0);
    EXPECT_EQ(PixelRgb(target.get(), 1, 1), RgbOf(depth(), makecol_depth(depth(), 0, 255, 0)));

    Sprite alpha(SpriteKind::Bitmap);
    // With the alpha flag, a 32-bit image becomes an alpha kind whatever kind was asked for; the
    // same holds for the run-length form below.
    alpha.SetFromBitmap(Filled(32, 2, 2, makeacol32(1, 2, 3, 4)).release(), true);
    EXPECT_EQ(alpha.GetKind(), SpriteKind::AlphaBitmap);
    Sprite alpha_rle(SpriteKind::Rle);
    alpha_rle.SetFromRle(get_rle_sprite(Filled(32, 2, 2, makeacol32(1, 2, 3, 4)).get()), true);
    EXPECT_EQ(alpha_rle.GetKind(), SpriteKind::AlphaRle);
}

TEST_P(SpriteTest, TakenEightBitBitmapListsItsColours) {
    Sprite sprite(SpriteKind::Bitmap);
    const uint8_t indices[] = {9, 3, 0, 3, 200, 9};
    sprite.SetFromBitmap(MakeBitmap8(3, 2, indices), false);
    EXPECT_EQ(sprite.GetKind(), SpriteKind::Paletted);
    // Used colours are listed once each in ascending order, index 0 included: {9, 3, 0, 3, 200, 9}
    // gives 0, 3, 9, 200.
    ASSERT_EQ(sprite.GetUsedColourCount(), 4);
    EXPECT_EQ(std::vector<uint8_t>(sprite.GetUsedColours(), sprite.GetUsedColours() + 4),
              (std::vector<uint8_t>{0, 3, 9, 200}));
    // Lit drawing blends only those, without the cache.
    const uint32_t* lit = BuildLitColourTable(sprite, light_);
    EXPECT_EQ(lit[9], static_cast<uint32_t>(Multiplied(light_, GetCurrentPaletteColours()[9])));
    // Every cache entry's key is still -1 after the lit table was built.
    for (int i = 0; i < GetPaletteCacheSize(); ++i) EXPECT_EQ(GetPaletteCacheEntry(i).key, -1);
    Sprite rle(SpriteKind::Rle);
    rle.SetFromRle(MakeRle8(3, 2, indices), false);
    EXPECT_EQ(rle.GetKind(), SpriteKind::PalettedRle);
    // A taken 8-bit run-length sprite also becomes paletted but lists no used colours.
    EXPECT_EQ(rle.GetUsedColourCount(), 0);
}

TEST_P(SpriteTest, ApplyPaletteTurnsIndicesIntoColours) {
    PALETTE pal;
    for (int i = 0; i < 256; ++i) pal[i] = {static_cast<unsigned char>(i & 63), 63, static_cast<unsigned char>((i / 4) & 63), 0};
    std::vector<uint32_t> times_four(256);
    // The expected colours are the 6-bit components times 4; for example, index 5 gives 20, 252
    // and 4.
    for (int i = 0; i < 256; ++i) times_four[static_cast<size_t>(i)] = static_cast<uint32_t>(makecol_depth(depth(), (i & 63) * 4, 252, ((i / 4) & 63) * 4));
    BitmapPtr twin = TrueColourTwin(depth(), kW, kH, indices_, times_four);
    BitmapPtr expected = Target();
    draw_sprite(expected.get(), twin.get(), 3, 2);
    const std::pair<SpriteKind, SpriteKind> cases[] = {{SpriteKind::Paletted, SpriteKind::Bitmap},
                                                       {SpriteKind::PalettedRle, SpriteKind::Rle}};
    for (const auto& [from, to] : cases) {
        auto sprite = Indexed(from, false);
        sprite->ApplyPalette(pal);
        // Applying a palette turns Paletted into Bitmap and PalettedRle into Rle, and the result
        // must draw like the scaled twin.
        EXPECT_EQ(sprite->GetKind(), to);
        BitmapPtr actual = Target();
        sprite->Draw(actual.get(), 3, 2);
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << static_cast<int>(from);
    }
}

TEST_P(SpriteTest, FewerThan256ColoursAreReducedAndDrawTheSame) {
    for (SpriteKind kind : {SpriteKind::Bitmap, SpriteKind::Rle}) {
        // 255 distinct colours fit a palette whose entry 0 is never drawn. The 256 colours below
        // do not fit, so that sprite stays a bitmap.
        auto sprite = RgbSprite(kind, 255, 1, DistinctRgb(0, 255));
        BitmapPtr before = Filled(depth(), 255, 1, 0), after = Filled(depth(), 255, 1, 0);
        sprite->Draw(before.get(), 0, 0);
        sprite->ReduceToPalette();
        EXPECT_EQ(sprite->GetKind(), kind == SpriteKind::Bitmap ? SpriteKind::Paletted : SpriteKind::PalettedRle);
        EXPECT_NE(sprite->GetColourTable(), nullptr);
        sprite->Draw(after.get(), 0, 0);
        EXPECT_TRUE(SamePixels(before.get(), after.get()));
        // Cleared so the Rle kind reduces against empty palettes, just as the Bitmap kind did.
        ResetSharedPalettes();
    }
    auto many = RgbSprite(SpriteKind::Bitmap, 256, 1, DistinctRgb(0, 256));
    many->ReduceToPalette();
    EXPECT_EQ(many->GetKind(), SpriteKind::Bitmap);
}

TEST_P(SpriteTest, SpritesOfTheSameColoursShareAPalette) {
    auto first = SpriteOfColours({1, 2, 3});
    auto second = SpriteOfColours({3, 1, 2, 2});
    first->ReduceToPalette();
    const int32_t free_after_first = GetSharedPaletteFreeCount(1);
    second->ReduceToPalette();
    EXPECT_EQ(first->GetColourTable(), GetSharedPalette(1));
    EXPECT_EQ(second->GetColourTable(), GetSharedPalette(1));
    // Three colours leave 255 - 3 = 252 entries free. The second sprite's colours are the same
    // set, so it adds none.
    EXPECT_EQ(free_after_first, 252);
    EXPECT_EQ(GetSharedPaletteFreeCount(1), 252);
    // Palette 1 fills from index 1 on, in ascending colour order.
    EXPECT_EQ(GetSharedPalette(1)[0], static_cast<uint32_t>(makecol_depth(depth(), 254, 0, 254)));
    // Entries 1 to 3 hold the three colours, and entry 4 still holds all ones.
    EXPECT_EQ(GetSharedPalette(1)[4], 0xFFFFFFFFu);
}

TEST_P(SpriteTest, BlackOrEmptySpritesGoToPaletteZero) {
    auto black = RgbSprite(SpriteKind::Bitmap, 2, 1, {0, 0, 0, 0, 0, 0});
    auto empty = RgbSprite(SpriteKind::Bitmap, 2, 1, {255, 0, 255, 255, 0, 255});
    black->ReduceToPalette();
    empty->ReduceToPalette();
    EXPECT_EQ(black->GetColourTable(), GetSharedPalette(0));
    EXPECT_EQ(empty->GetColourTable(), GetSharedPalette(0));
    // Palette 0 reports no free entries even after both sprites took it, and the black pixel still
    // draws as black.
    EXPECT_EQ(GetSharedPaletteFreeCount(0), 0);
    BitmapPtr target = Filled(depth(), 2, 1, makecol(9, 9, 9));
    black->Draw(target.get(), 0, 0);
    EXPECT_EQ(PixelRgb(target.get(), 0, 0), (Rgb{0, 0, 0}));
}

TEST_P(SpriteTest, AColourEqualToThePalettesFirstEntryStaysVisible) {
    // Entry 0 of a shared palette is never drawn, so a sprite colour equal
    // to it must get an index of its own.
    auto sprite = RgbSprite(SpriteKind::Bitmap, 2, 1, {254, 0, 254, 10, 20, 30});
    BitmapPtr before = Filled(depth(), 2, 1, makecol(9, 9, 9)), after = Filled(depth(), 2, 1, makecol(9, 9, 9));
    sprite->Draw(before.get(), 0, 0);
    sprite->ReduceToPalette();
    EXPECT_EQ(sprite->GetKind(), SpriteKind::Paletted);
    sprite->Draw(after.get(), 0, 0);
    EXPECT_TRUE(SamePixels(before.get(), after.get()));
}

TEST_P(SpriteTest, PaletteChoiceTakesAnExactMatchElseTheFewestAdditions) {
    // Five colours, 1000 to 1004. Palette 1 below holds three of them and palette 3 all five, so
    // the three sprites that follow each test one rule of the choice.
    const std::vector<int> x = Range(1000, 5);
    // Palette 1: x without its last two colours, plus 242 others: 10 free.
    SpriteOfColours(Join({1000, 1001, 1002}, Range(2000, 242)))->ReduceToPalette();
    ASSERT_EQ(GetSharedPaletteFreeCount(1), 10);
    // Palette 2: full with 255 other colours.
    SpriteOfColours(Range(3000, 255))->ReduceToPalette();
    ASSERT_EQ(GetSharedPaletteFreeCount(2), 0);
    // Palette 3: all of x and 20 more, which palette 1 has no room for.
    SpriteOfColours(Join(x, Range(4000, 20)))->ReduceToPalette();
    // 5 + 20 = 25 colours used, leaving 255 - 25 = 230 free.
    ASSERT_EQ(GetSharedPaletteFreeCount(3), 230);

    auto exact = SpriteOfColours(x);  // 2 missing in palette 1, none in 3
    exact->ReduceToPalette();
    EXPECT_EQ(exact->GetColourTable(), GetSharedPalette(3));
    // An exact match adds nothing anywhere, so palette 1 keeps its 10 free entries.
    EXPECT_EQ(GetSharedPaletteFreeCount(1), 10);

    auto fewest = SpriteOfColours(Join(x, {5000}));  // 3 in palette 1, 1 in 3, 6 in 4
    fewest->ReduceToPalette();
    EXPECT_EQ(fewest->GetColourTable(), GetSharedPalette(3));
    // Only 5000 was added to palette 3.
    EXPECT_EQ(GetSharedPaletteFreeCount(3), 229);

    auto tie = SpriteOfColours(Range(6000, 5));  // 5 everywhere: the lowest palette with room
    tie->ReduceToPalette();
    EXPECT_EQ(tie->GetColourTable(), GetSharedPalette(1));
    // The five new colours took five of palette 1's ten free entries; full palette 2 was passed
    // over.
    EXPECT_EQ(GetSharedPaletteFreeCount(1), 5);
}

TEST_P(SpriteTest, NoPaletteLeftKeepsTheSpriteTrueColour) {
    // Each palette p from 1 up gets the 255 colours numbered from p * 255, which fills it.
    for (int p = 1; p < kMaxPalettes; ++p) SpriteOfColours(Range(p * 255, 255))->ReduceToPalette();
    for (int p = 1; p < kMaxPalettes; ++p) ASSERT_EQ(GetSharedPaletteFreeCount(p), 0) << p;
    auto late = SpriteOfColours({9000, 9001});
    BitmapPtr before = Filled(depth(), 2, 1, 0), after = Filled(depth(), 2, 1, 0);
    late->Draw(before.get(), 0, 0);
    late->ReduceToPalette();
    // With nowhere to put new colours, the sprite stays a Bitmap and draws unchanged.
    EXPECT_EQ(late->GetKind(), SpriteKind::Bitmap);
    late->Draw(after.get(), 0, 0);
    EXPECT_TRUE(SamePixels(before.get(), after.get()));
    // Colours already in a palette still reduce.
    auto known = SpriteOfColours({255, 256});
    known->ReduceToPalette();
    // 255 and 256 are among palette 1's colours, numbers 255 to 509, so reducing needs no free
    // entry.
    EXPECT_EQ(known->GetColourTable(), GetSharedPalette(1));
}

TEST_P(SpriteTest, TranslucentSpriteKeepsItsTrueColoursAndOpacityWhenReduced) {
    auto sprite = SpriteOfColours({40, 41, 42});
    sprite->SetOpacity(128);
    BitmapPtr before = Filled(depth(), 3, 1, makecol(0, 0, 0));
    sprite->Draw(before.get(), 0, 0);
    sprite->ReduceToPalette();
    EXPECT_EQ(sprite->GetKind(), SpriteKind::Paletted);
    EXPECT_EQ(sprite->GetOpacity(), 128);
    BitmapPtr opaque = Filled(depth(), 3, 1, 0);
    SpriteOfColours({40, 41, 42})->Draw(opaque.get(), 0, 0);
    for (int x = 0; x < 3; ++x) {
        // The palette holds the opaque colours at this depth, compared without the pixel's top
        // byte, not colours already blended at opacity 128.
        EXPECT_EQ(GetSharedPalette(1)[1 + x], static_cast<uint32_t>(getpixel(opaque.get(), x, 0)) & 0xFFFFFF) << x;
    }
    BitmapPtr after = Filled(depth(), 3, 1, makecol(0, 0, 0));
    sprite->Draw(after.get(), 0, 0);
    EXPECT_TRUE(SamePixels(before.get(), after.get()));
}

TEST_P(SpriteTest, InitSpritesScalesTheCurrentPalette) {
    PALETTE pal;
    get_palette(pal);
    for (int i : {0, 17, 255}) {
        // _rgb_scale_6 is the library's table from 6-bit palette components to 8 bits.
        EXPECT_EQ(GetCurrentPaletteColours()[i],
                  static_cast<uint32_t>(makecol_depth(depth(), _rgb_scale_6[pal[i].r], _rgb_scale_6[pal[i].g],
                                                      _rgb_scale_6[pal[i].b])));
    }
    EXPECT_EQ(GetSpriteColourDepth(), depth());
}

TEST_P(SpriteTest, PaletteComponentsAboveSixBitsCountAsTheBrightest) {
    // An 8-bit screen's palette comes from a file; a component past the
    // 6-bit range must not index past the library's scale table.
    PALETTE saved, pal;
    get_palette(saved);
    std::copy(saved, saved + PAL_SIZE, pal);
    pal[7] = {200, 64, 255, 0};
    set_palette(pal);
    InitSprites(depth());
    // Components 200, 64 and 255 are all past 63, and each becomes the brightest value, so the
    // entry is white.
    EXPECT_EQ(GetCurrentPaletteColours()[7], static_cast<uint32_t>(makecol_depth(depth(), 255, 255, 255)));
    set_palette(saved);
}

INSTANTIATE_TEST_SUITE_P(Depths, SpriteTest, ::testing::ValuesIn(TrueColourDepths()), DepthName);

class PaletteCache : public SpriteTest {};

int FindKey(uint32_t light) {
    // Returns the index of the entry whose key equals light's bits read as a signed 32-bit value,
    // or -1 if none does.
    for (int i = 0; i < GetPaletteCacheSize(); ++i) {
        if (GetPaletteCacheEntry(i).key == static_cast<int32_t>(light)) return i;
    }
    return -1;
}

TEST_P(PaletteCache, HitsMissesAndEvictsTheLeastRecentlyUsed) {
    auto sprite = Indexed(SpriteKind::Paletted);
    std::vector<uint32_t> lights;
    // Nine lights for an eight-entry cache, so the ninth must evict an entry.
    for (int i = 0; i < 9; ++i) lights.push_back(static_cast<uint32_t>(makecol_depth(depth(), 10 * i + 5, 100, 200)));
    const uint32_t* first = BuildLitColourTable(*sprite, lights[0]);
    EXPECT_EQ(FindKey(lights[0]), 7);  // filled from the last entry down
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(first[i], static_cast<uint32_t>(Multiplied(lights[0], table_[static_cast<size_t>(i)]))) << i;
    }
    // Lights 1 to 7 fill entries 6 down to 0, which leaves the cache full.
    for (int i = 1; i < 8; ++i) BuildLitColourTable(*sprite, lights[static_cast<size_t>(i)]);
    EXPECT_EQ(BuildLitColourTable(*sprite, lights[0]), first);  // a hit renews the stamp
    EXPECT_EQ(GetPaletteCacheEntry(7).stamp, GetPaletteCacheEntry(0).stamp + 1);  // entry 0 holds lights[7]
    // lights[1] is now the least recently used, so lights[8] takes its entry while the renewed
    // lights[0] survives.
    BuildLitColourTable(*sprite, lights[8]);
    EXPECT_EQ(FindKey(lights[1]), -1);
    EXPECT_NE(FindKey(lights[0]), -1);
    EXPECT_NE(FindKey(lights[8]), -1);
    // The same light on another colour table is another entry.
    auto other = Indexed(SpriteKind::Paletted, false);
    // Rebuilt so it is recent again before the second table is added.
    BuildLitColourTable(*sprite, lights[2]);
    const uint32_t* other_lit = BuildLitColourTable(*other, lights[2]);
    // The sprite without a table gets its lit colours from the current palette, not from the first
    // sprite's entry under the same light.
    EXPECT_EQ(other_lit[5], static_cast<uint32_t>(Multiplied(lights[2], GetCurrentPaletteColours()[5])));
}

// A long session uses the cache more often than its 32-bit stamps count:
// at the end of their range the order of use must survive.
TEST_P(PaletteCache, StampsKeepTheOrderOfUseAtTheEndOfTheirRange) {
    auto sprite = Indexed(SpriteKind::Paletted);
    ASSERT_TRUE(SetPaletteCacheSize(3));
    // Starts the counter one below the top of the signed 32-bit range, so the builds and the hit
    // below run it past that top; lights[1] must still be the one evicted.
    SetPaletteCacheUseCounter(INT32_MAX - 1);
    std::vector<uint32_t> lights;
    for (int i = 0; i < 4; ++i) lights.push_back(static_cast<uint32_t>(makecol_depth(depth(), 40 * i + 5, 90, 30)));
    for (int i = 0; i < 3; ++i) BuildLitColourTable(*sprite, lights[static_cast<size_t>(i)]);
    BuildLitColourTable(*sprite, lights[0]);  // now lights[1] is the least recently used
    BuildLitColourTable(*sprite, lights[3]);
    EXPECT_EQ(FindKey(lights[1]), -1);
    for (size_t i : {0u, 2u, 3u}) EXPECT_NE(FindKey(lights[i]), -1) << i;
}

TEST_P(PaletteCache, ConstructingOrDestroyingASpriteEmptiesIt) {
    auto sprite = Indexed(SpriteKind::Paletted);
    BuildLitColourTable(*sprite, light_);
    ASSERT_NE(FindKey(light_), -1);
    { Sprite passing(SpriteKind::Bitmap); EXPECT_EQ(FindKey(light_), -1); }
    BuildLitColourTable(*sprite, light_);
    auto doomed = std::make_unique<Sprite>(SpriteKind::Bitmap);
    BuildLitColourTable(*sprite, light_);
    // Destroying one empties it too.
    doomed.reset();
    EXPECT_EQ(FindKey(light_), -1);
}

TEST_P(PaletteCache, SizeBelowOneCountsAsOne) {
    auto sprite = Indexed(SpriteKind::Paletted);
    for (int32_t size : {0, -5}) {
        // A size below one is accepted and becomes 1, and lit drawing still matches the library
        // with that single entry.
        EXPECT_TRUE(SetPaletteCacheSize(size));
        EXPECT_EQ(GetPaletteCacheSize(), 1);
        BitmapPtr expected = LibraryLit(twin_.get()), actual = Target();
        sprite->DrawLit(actual.get(), 3, 2, light_);
        EXPECT_TRUE(SamePixels(expected.get(), actual.get()));
    }
    EXPECT_TRUE(SetPaletteCacheSize(3));
    EXPECT_EQ(GetPaletteCacheSize(), 3);
}

INSTANTIATE_TEST_SUITE_P(Depths, PaletteCache, ::testing::ValuesIn(TrueColourDepths()), DepthName);

}  // namespace

namespace {

// A scratch file of this process, so runs of the tests side by side do not
// share it.
std::string ScratchPath(const std::string& name) {
    // TempDir ends in a separator, so the name follows it directly, and the process id keeps
    // parallel runs apart.
    return ::testing::TempDir() + "sprite_test." + std::to_string(getpid()) + "." + name;
}

TEST(RawFiles, RoundTripAndRefuseShortFiles) {
    harness::InstallHeadless(16);
    InitSprites(16);
    const std::string path = ScratchPath("raw");
    const std::vector<uint8_t> indices = TestIndices(kW, kH);
    Sprite original(SpriteKind::Paletted);
    ASSERT_TRUE(original.SetFrom8Bit(kW, kH, indices.data()));
    ASSERT_TRUE(original.SaveRawFile(path.c_str()));
    PALETTE palette;
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<unsigned char>(i & 63), 63, 0, 0};
    Sprite loaded(SpriteKind::Paletted);
    // Loading takes its colours from the palette given, while the bitmap must match the saved one
    // pixel for pixel.
    ASSERT_TRUE(loaded.LoadRawFile(path.c_str(), palette));
    EXPECT_TRUE(SamePixels(original.GetBitmap(), loaded.GetBitmap()));
    ASSERT_NE(loaded.GetColourTable(), nullptr);
    // Loaded colours are the 6-bit components times 4, so index 5 gives 20, 252 and 0.
    EXPECT_EQ(loaded.GetColourTable()[5], static_cast<uint32_t>(makecol_depth(16, 20, 252, 0)));

    FILE* file = std::fopen(path.c_str(), "wb");
    const uint8_t short_image[] = {4, 4, 1, 2, 3};
    std::fwrite(short_image, 1, sizeof short_image, file);
    std::fclose(file);
    // A five-byte file is refused, and so is a path that does not exist.
    EXPECT_FALSE(loaded.LoadRawFile(path.c_str(), nullptr));
    EXPECT_FALSE(loaded.LoadRawFile((path + ".missing").c_str(), nullptr));
    Sprite truecolour(SpriteKind::Bitmap);
    ASSERT_TRUE(truecolour.SetFrom8Bit(kW, kH, indices.data()));
    // A Bitmap sprite refuses to save a raw file.
    EXPECT_FALSE(truecolour.SaveRawFile(path.c_str()));
    std::remove(path.c_str());
}

}  // namespace

namespace {

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = ScratchPath(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

// An 18-byte TGA header for a 4 x 2 image of the type and depth.
std::vector<uint8_t> TgaHeader(uint8_t type, uint8_t bits, uint8_t map_type = 0, uint16_t map_length = 0) {
    // Builds the TGA header fields in order: no image id, map type, image type, map start 0, and
    // map length in little-endian. Then come 24-bit map entries when there is a map, origin 0,
    // width 4, height 2, bits per pixel, and descriptor 0, which stores rows bottom to top.
    return {0, map_type, type, 0, 0, static_cast<uint8_t>(map_length), static_cast<uint8_t>(map_length >> 8),
            static_cast<uint8_t>(map_type ? 24 : 0), 0, 0, 0, 0, 4, 0, 2, 0, bits, 0};
}

std::vector<uint8_t> Plus(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Read to its end, /dev/zero would grow the buffer to gigabytes.
TEST(SpriteFiles, WhatIsNoRegularFileIsRefused) {
    harness::InstallHeadless(16);
    InitSprites(16);
    // Both a device file and the temporary directory must be refused by either loader.
    for (const std::string& path : {std::string("/dev/zero"), ::testing::TempDir()}) {
        SCOPED_TRACE(path);
        Sprite bitmap(SpriteKind::Bitmap);
        EXPECT_FALSE(bitmap.LoadTgaFile(path.c_str(), false));
        Sprite paletted(SpriteKind::Paletted);
        EXPECT_FALSE(paletted.LoadRawFile(path.c_str(), nullptr));
    }
}

TEST(TgaFiles, LoadIntoTheSpritesKindAndRefuseWhatOverrunsTheReader) {
    harness::InstallHeadless(16);
    InitSprites(16);
    const std::string saved = ScratchPath("saved.tga");
    BitmapPtr rgba = Filled(32, 3, 2, makeacol32(10, 20, 30, 200));
    // save_tga keeps alpha for a 32-bit bitmap, so the alpha sprite can read 200 back.
    ASSERT_EQ(save_tga(saved.c_str(), rgba.get(), nullptr), 0);
    Sprite alpha(SpriteKind::AlphaBitmap);
    ASSERT_TRUE(alpha.LoadTgaFile(saved.c_str(), true));
    EXPECT_EQ(alpha.GetKind(), SpriteKind::AlphaBitmap);
    EXPECT_EQ(geta32(getpixel(alpha.GetBitmap(), 1, 1)), 200);
    Sprite rle(SpriteKind::Rle);
    ASSERT_TRUE(rle.LoadTgaFile(saved.c_str(), false));
    EXPECT_EQ(rle.GetKind(), SpriteKind::Rle);
    // A run-length sprite loaded from the same file is converted to the sprite depth of 16.
    EXPECT_EQ(rle.GetRle()->color_depth, 16);

    // One run per row: blue 0x10, green 0x20, red 0x30 (stored b, g, r).
    const std::vector<uint8_t> runs = {0x83, 0x10, 0x20, 0x30, 0x83, 0x10, 0x20, 0x30};
    Sprite bitmap(SpriteKind::Bitmap);
    ASSERT_TRUE(bitmap.LoadTgaFile(WriteFile("good.tga", Plus(TgaHeader(10, 24), runs)).c_str(), false));
    // Type 10 is run-length true colour, and the last pixel comes out as red 0x30, green 0x20,
    // blue 0x10.
    EXPECT_EQ(PixelRgb(bitmap.GetBitmap(), 3, 1), RgbOf(16, makecol_depth(16, 0x30, 0x20, 0x10)));

    // Each case must be refused: a run of 6 in a 4-pixel row, the second row missing, 23 of the 24
    // raw bytes, a 300-entry map, a header of 4 of its 18 bytes, and image type 5.
    const std::pair<const char*, std::vector<uint8_t>> refused[] = {
        {"run across a row end", Plus(TgaHeader(10, 24), {0x85, 1, 2, 3, 0x81, 1, 2, 3})},
        {"runs missing", Plus(TgaHeader(10, 24), {0x83, 1, 2, 3})},
        {"pixels missing", Plus(TgaHeader(2, 24), std::vector<uint8_t>(23, 1))},
        {"colour map too long", Plus(TgaHeader(1, 8, 1, 300), std::vector<uint8_t>(908, 1))},
        // The reader skips no bytes for 15-bit map entries, so it takes the
        // map for runs: here one that crosses the end of the first row.
        {"15-bit colour map", [] {
             std::vector<uint8_t> header = TgaHeader(9, 8, 1, 1);
             header[7] = 15;
             header[17] = 0x20;  // rows top to bottom
             return Plus(Plus(header, {0x85, 7}), {0x83, 1, 0x83, 2});
         }()},
        {"header cut", {0, 0, 2, 0}},
        {"unknown type", Plus(TgaHeader(5, 24), std::vector<uint8_t>(24, 1))},
    };
    for (const auto& [what, bytes] : refused) {
        EXPECT_FALSE(bitmap.LoadTgaFile(WriteFile("bad.tga", bytes).c_str(), false)) << what;
    }
    Sprite paletted(SpriteKind::Paletted);
    // A Paletted sprite refuses even the valid file saved above.
    EXPECT_FALSE(paletted.LoadTgaFile(saved.c_str(), false));
    for (const char* name : {"saved.tga", "good.tga", "bad.tga"}) std::remove(ScratchPath(name).c_str());
}

}  // namespace

namespace {

TEST(SpriteBlender, LitDrawingMultipliesBeforeAnyBlenderModeWasSet) {
    harness::InstallHeadless(16);
    // The library's 16-bit blender slot is cleared while InitSprites runs, as if no blender mode
    // had ever been set, and is restored at once for the tests that follow.
    BLENDER_FUNC* slot = &_blender_func16;
    const BLENDER_FUNC saved = *slot;
    *slot = nullptr;
    InitSprites(16);
    *slot = saved;
    const uint8_t index = 1;
    Sprite sprite(SpriteKind::Paletted);
    ASSERT_TRUE(sprite.SetFrom8Bit(1, 1, &index));
    const uint32_t white = static_cast<uint32_t>(makecol_depth(16, 248, 252, 248));
    const std::vector<uint32_t> table(256, white);
    sprite.SetColourTable(table.data());
    const uint32_t* lit = BuildLitColourTable(sprite, white);
    // The lit colour must still be white multiplied by white through the 16-bit multiply blender.
    EXPECT_EQ(lit[1], static_cast<uint32_t>(MultiplyBlender16(white, white, 0)));
}

}  // namespace
