// Pixel identity of sprite drawing: every kind of sprite, plain, lit,
// translucent and lit translucent, at several lights and opacities, at 15,
// 16, 24 and 32 bits, inside the target and clipped at each edge, drawn by
// the live code and by the frozen copy of the drawing it replaced
// (frozen_drawing.h); the two targets must be the same byte for byte.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "maf/frozen_drawing.h"
#include "maf/blitters.h"
#include "maf/pixels.h"
#include "maf/rlecache.h"
#include "maf/sprite.h"

namespace {

// The target is larger than the sprite, so the clip rectangle can lie inside it with room on every
// side.
constexpr int kTargetW = 80, kTargetH = 56;
constexpr int kW = 37, kH = 23;  // odd sizes, so no loop ends on a whole block

// A local copy, since this file does not include bitmap_helpers.h.
struct BitmapDeleter {
    void operator()(BITMAP* b) const { destroy_bitmap(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// The palette becomes current, so sprites without their own colour table draw through it.
void SetTestPalette() {
    PALETTE pal;
    // & 63 keeps each component in the 0 to 63 range of Allegro palette entries.
    for (int i = 0; i < 256; ++i)
        pal[i] = {static_cast<unsigned char>((i * 7) & 63), static_cast<unsigned char>((i * 3 + 10) & 63),
                  static_cast<unsigned char>((i * 5 + 1) & 63), 0};
    set_palette(pal);
}

// Holes of every length, runs of one pixel, a transparent border column.
bool Transparent(int x, int y) {
    // A pixel is transparent outside the ellipse inscribed in the kW by kH box, tested in whole
    // numbers as (dx/kW)² + (dy/kH)² > 1. At x = 0, dx² * kH² alone equals kW² * kH², and dy is
    // odd, so column 0 is always transparent.
    const int dx = 2 * x - kW, dy = 2 * y - kH;
    return dx * dx * kH * kH + dy * dy * kW * kW > kW * kW * kH * kH || (x * 7 + y * 3) % 11 == 0 ||
           (y % 5 == 2 && x % 2 == 1);
}

// Opaque pixels get indices 1 to 199; 0 is the hole.
uint8_t IndexAt(int x, int y) { return Transparent(x, y) ? 0 : static_cast<uint8_t>(1 + (x * 13 + y * 29) % 199); }

// Colours of every brightness, and the ones next to the mask colour.
void RgbOf(uint8_t index, uint8_t* rgb) {
    // White, black, and three colours each one step off magenta (255,0,255). index % 5 makes index
    // 5 white again.
    static const uint8_t kEdges[][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 254}, {254, 0, 255}, {255, 1, 255}};
    if (index < 6) {
        std::memcpy(rgb, kEdges[index % 5], 3);
        return;
    }
    // The casts wrap modulo 256. For example, index 7 gives (3, 178, 38).
    rgb[0] = static_cast<uint8_t>(index * 37);
    rgb[1] = static_cast<uint8_t>(255 - index * 11);
    rgb[2] = static_cast<uint8_t>(index * 5 + 3);
}

std::vector<uint8_t> Indices() {
    std::vector<uint8_t> v(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) v[static_cast<size_t>(y * kW + x)] = IndexAt(x, y);
    return v;
}

// Holes become exact magenta so that a 24-bit load sees the mask colour there.
std::vector<uint8_t> Rgb() {
    std::vector<uint8_t> v(kW * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &v[static_cast<size_t>((y * kW + x) * 3)];
            const uint8_t i = IndexAt(x, y);
            if (i == 0) {
                p[0] = 255, p[1] = 0, p[2] = 255;
            } else {
                RgbOf(i, p);
            }
        }
    return v;
}

// Holes get alpha 0. Because 41 is odd, i * 41 is never a multiple of 256 for indices 1 to 199, so
// no opaque index gets alpha 0.
std::vector<uint8_t> Rgba() {
    std::vector<uint8_t> v(kW * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &v[static_cast<size_t>((y * kW + x) * 4)];
            const uint8_t i = IndexAt(x, y);
            RgbOf(i, p);
            p[3] = i == 0 ? 0 : static_cast<uint8_t>(i * 41);
        }
    return v;
}

// The screen colours of a palette that no sprite shares.
std::vector<uint32_t> OwnTable(int depth) {
    // The channels are rotated (blue, red, green), so each index maps to a different screen colour
    // than the sprites' own RGB data gives it.
    std::vector<uint32_t> table(256);
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        RgbOf(static_cast<uint8_t>(i), rgb);
        table[static_cast<size_t>(i)] = static_cast<uint32_t>(makecol_depth(depth, rgb[2], rgb[0], rgb[1]));
    }
    return table;
}

struct NamedSprite {
    std::string name;
    std::unique_ptr<Sprite> sprite;
};

// Builds ten sprites covering each SpriteKind, from index, 24-bit and 32-bit data. They include
// two kinds that ReduceToPalette turns into paletted ones.
std::vector<NamedSprite> MakeSprites(int depth, const std::vector<uint32_t>& table) {
    std::vector<NamedSprite> sprites;
    auto add = [&](const std::string& name, SpriteKind kind, const std::function<void(Sprite&)>& build) {
        auto sprite = std::make_unique<Sprite>(kind);
        build(*sprite);
        sprites.push_back({name, std::move(sprite)});
    };
    const std::vector<uint8_t> indices = Indices(), rgb = Rgb(), rgba = Rgba();
    add("paletted", SpriteKind::Paletted, [&](Sprite& s) {
        ASSERT_TRUE(s.SetFrom8Bit(kW, kH, indices.data()));
        s.SetColourTable(table.data());
    });
    add("paletted, current palette, used colours", SpriteKind::Paletted, [&](Sprite& s) {
        // Built from an 8-bit bitmap rather than an index array, and given no colour table.
        BITMAP* b = create_bitmap_ex(8, kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) b->line[y][x] = IndexAt(x, y);
        s.SetFromBitmap(b, false);
    });
    add("paletted rle", SpriteKind::PalettedRle, [&](Sprite& s) {
        ASSERT_TRUE(s.SetFrom8Bit(kW, kH, indices.data()));
        s.SetColourTable(table.data());
    });
    // No colour table is set here either.
    add("paletted rle, current palette", SpriteKind::PalettedRle,
        [&](Sprite& s) { ASSERT_TRUE(s.SetFrom8Bit(kW, kH, indices.data())); });
    add("bitmap", SpriteKind::Bitmap, [&](Sprite& s) { ASSERT_TRUE(s.SetFromTrueColour(kW, kH, 24, rgb.data())); });
    add("rle", SpriteKind::Rle, [&](Sprite& s) { ASSERT_TRUE(s.SetFromTrueColour(kW, kH, 24, rgb.data())); });
    add("bitmap reduced to a shared palette", SpriteKind::Bitmap, [&](Sprite& s) {
        ASSERT_TRUE(s.SetFromTrueColour(kW, kH, 24, rgb.data()));
        s.ReduceToPalette();
        ASSERT_EQ(s.GetKind(), SpriteKind::Paletted);
    });
    add("rle reduced to a shared palette", SpriteKind::Rle, [&](Sprite& s) {
        ASSERT_TRUE(s.SetFromTrueColour(kW, kH, 24, rgb.data()));
        s.ReduceToPalette();
        ASSERT_EQ(s.GetKind(), SpriteKind::PalettedRle);
    });
    add("alpha bitmap", SpriteKind::AlphaBitmap,
        [&](Sprite& s) { ASSERT_TRUE(s.SetFromTrueColour(kW, kH, 32, rgba.data())); });
    add("alpha rle", SpriteKind::AlphaRle, [&](Sprite& s) { ASSERT_TRUE(s.SetFromTrueColour(kW, kH, 32, rgba.data())); });
    (void)depth;
    return sprites;
}

// A background where every channel varies, so each blend shows.
BitmapPtr Background(int depth) {
    // Red follows x, green follows y and blue follows x ^ y, so every blend shows in some channel.
    BitmapPtr b(create_bitmap_ex(depth, kTargetW, kTargetH));
    for (int y = 0; y < kTargetH; ++y)
        for (int x = 0; x < kTargetW; ++x) putpixel(b.get(), x, y, makecol_depth(depth, x * 3, y * 4 + 20, (x ^ y) * 5));
    return b;
}

// clip is the clip state that PlaceClip sets for this place.
struct Place {
    const char* name;
    int x, y;
    bool clip;
};

// Inside, across each edge of the clip rectangle (which lies inside the
// bitmap), across the corners, wholly outside; and inside with clipping off.
const Place kPlaces[] = {
    {"inside", 20, 15, true},        {"left edge", 2, 12, true},     {"right edge", 60, 14, true},
    {"top edge", 25, -1, true},      {"bottom edge", 22, 40, true},  {"top left", -30, -18, true},
    {"bottom right", 70, 50, true},  {"outside", 78, 10, true},      {"above", 10, -30, true},
    {"clipping off", 30, 20, false},
};

// The clip rectangle is (4,3) to (74,51) inclusive.
void PlaceClip(BITMAP* b, const Place& place) {
    set_clip_rect(b, 4, 3, kTargetW - 6, kTargetH - 5);
    set_clip_state(b, place.clip);
}

bool SameBytes(BITMAP* expected, BITMAP* actual, std::string* where) {
    // The bytes of the pixels in one row; for example, 80 * 3 = 240 at 24 bits.
    const size_t row_bytes = static_cast<size_t>(kTargetW * BYTES_PER_PIXEL(bitmap_color_depth(expected)));
    for (int y = 0; y < kTargetH; ++y) {
        // memcmp is the fast check; getpixel runs only on a row that differs, to name the first
        // differing pixel.
        if (std::memcmp(expected->line[y], actual->line[y], row_bytes) != 0) {
            for (int x = 0; x < kTargetW; ++x)
                if (getpixel(expected, x, y) != getpixel(actual, x, y)) {
                    std::ostringstream out;
                    out << "(" << x << "," << y << ") expected " << std::hex << getpixel(expected, x, y) << " got "
                        << getpixel(actual, x, y);
                    *where = out.str();
                    return false;
                }
            *where = "row " + std::to_string(y) + " differs in the bytes beyond the pixel values";
            return false;
        }
    }
    return true;
}

// Both functions take the same sprite, target and position. old is the frozen drawing and live is
// the Sprite's own.
struct Operation {
    std::string name;
    std::function<void(const Sprite&, BITMAP*, int, int)> live;
    std::function<void(const Sprite&, BITMAP*, int, int)> old;
};

// Builds 39 operations: one plain draw, and for each of the 5 lights one lit draw plus 5 lit
// translucent opacities, then 8 translucent opacities. setting is captured by value into each
// frozen call.
std::vector<Operation> Operations(int depth, const frozen::Setting& setting) {
    std::vector<Operation> ops;
    ops.push_back({"draw", [](const Sprite& s, BITMAP* b, int x, int y) { s.Draw(b, x, y); },
                   [setting](const Sprite& s, BITMAP* b, int x, int y) { frozen::Draw(s, setting, b, x, y); }});
    const int lights[][3] = {{255, 255, 255}, {0, 0, 0}, {200, 120, 40}, {17, 250, 99}, {128, 128, 128}};
    for (const auto& rgb : lights) {
        // The light is a screen colour at the test depth, as DrawLit takes it.
        const uint32_t light = static_cast<uint32_t>(makecol_depth(depth, rgb[0], rgb[1], rgb[2]));
        const std::string lit = "light " + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," +
                                std::to_string(rgb[2]);
        ops.push_back({"lit, " + lit, [light](const Sprite& s, BITMAP* b, int x, int y) { s.DrawLit(b, x, y, light); },
                       [setting, light](const Sprite& s, BITMAP* b, int x, int y) {
                           frozen::DrawLit(s, setting, b, x, y, light);
                       }});
        for (int opacity : {0, 64, 128, 200, 255}) {
            ops.push_back({"lit translucent " + std::to_string(opacity) + ", " + lit,
                           [light, opacity](const Sprite& s, BITMAP* b, int x, int y) {
                               s.DrawLitTranslucent(b, x, y, light, opacity);
                           },
                           [setting, light, opacity](const Sprite& s, BITMAP* b, int x, int y) {
                               frozen::DrawLitTranslucent(s, setting, b, x, y, light, opacity);
                           }});
        }
    }
    for (int opacity : {0, 1, 7, 8, 100, 128, 254, 255}) {
        ops.push_back({"translucent " + std::to_string(opacity),
                       [opacity](const Sprite& s, BITMAP* b, int x, int y) { s.DrawTranslucent(b, x, y, opacity); },
                       [setting, opacity](const Sprite& s, BITMAP* b, int x, int y) {
                           frozen::DrawTranslucent(s, setting, b, x, y, opacity);
                       }});
    }
    return ops;
}

// 24 and 32 bits share the 24-bit blender.
BLENDER_FUNC Multiply(int depth) {
    return depth == 15 ? MultiplyBlender15 : depth == 16 ? MultiplyBlender16 : MultiplyBlender24;
}

BLENDER_FUNC SoftLight(int depth) {
    return depth == 15 ? SoftLightBlender15 : depth == 16 ? SoftLightBlender16 : SoftLightBlender24;
}

class DrawingIdentity : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        depth_ = GetParam();
        // The screen is the size of the targets.
        harness::InstallHeadless(depth_, kTargetW, kTargetH);
        SetTestPalette();
        // Runs after SetTestPalette; AfterTheColoursChange calls it again after setting a new
        // palette.
        InitSprites(depth_);
        InitAlphaBlenders();
        // Reset in SetUp and again in TearDown.
        ResetSharedPalettes();
        table_ = OwnTable(depth_);
        sprites_ = MakeSprites(depth_, table_);
    }
    // Puts back every global a test may change: the shared palettes, the runs budget, the vector
    // loops and the drawing mode.
    void TearDown() override {
        sprites_.clear();
        ResetSharedPalettes();
        SetMappedRunsBudget(kDefaultMappedRunsBudget);
        UseVectorLoops(true);
        solid_mode();
    }

    // Every sprite at every opacity, place and operation; the first
    // difference ends the test with the case that shows it.
    void ExpectAllSame(BLENDER_FUNC blender) {
        // The frozen drawing gets the depth, the blender the test cached and the current palette's
        // colours.
        const frozen::Setting setting{depth_, blender, GetCurrentPaletteColours()};
        const std::vector<Operation> ops = Operations(depth_, setting);
        BitmapPtr expected(create_bitmap_ex(depth_, kTargetW, kTargetH));
        const BitmapPtr background = Background(depth_);
        BitmapPtr actual(create_bitmap_ex(depth_, kTargetW, kTargetH));
        int compared = 0;
        for (NamedSprite& named : sprites_) {
            // With 10 sprites, 4 opacities, 39 operations and 10 places, each call makes 15600
            // comparisons.
            for (int32_t opacity : {kOpaque, 0, 90, 255}) {
                named.sprite->SetOpacity(opacity);
                for (const Operation& op : ops) {
                    for (const Place& place : kPlaces) {
                        // Both targets start from the same background for every case.
                        blit(background.get(), expected.get(), 0, 0, 0, 0, kTargetW, kTargetH);
                        blit(background.get(), actual.get(), 0, 0, 0, 0, kTargetW, kTargetH);
                        PlaceClip(expected.get(), place);
                        PlaceClip(actual.get(), place);
                        // FAIL returns from ExpectAllSame, so the first difference stops the
                        // sweep.
                        op.old(*named.sprite, expected.get(), place.x, place.y);
                        op.live(*named.sprite, actual.get(), place.x, place.y);
                        std::string where;
                        if (!SameBytes(expected.get(), actual.get(), &where)) {
                            FAIL() << named.name << ", opacity " << opacity << ", " << op.name << ", " << place.name
                                   << ": " << where;
                        }
                        ++compared;
                    }
                }
            }
            // Puts the opacity back to kOpaque once the sweep is done with this sprite.
            named.sprite->SetOpacity(kOpaque);
        }
        // Guards against loops that ran no case.
        EXPECT_GT(compared, 0);
    }

    int depth_ = 16;
    std::vector<uint32_t> table_;
    std::vector<NamedSprite> sprites_;
};

// The blender handed to the frozen drawing must be the one SetMultiplyBlender installs at this
// depth.
TEST_P(DrawingIdentity, WithTheMultiplyBlenderAsTheMapViewInstallsIt) {
    SetMultiplyBlender();
    // Caches the blender just installed; lit drawing uses the cached one.
    CacheSpriteBlender();
    ExpectAllSame(Multiply(depth_));
}

// Lit drawing goes through whatever blender was cached, not only multiply.
TEST_P(DrawingIdentity, WithAnotherBlenderCached) {
    SetSoftLightBlender();
    CacheSpriteBlender();
    ExpectAllSame(SoftLight(depth_));
    // Leaves multiply cached again afterwards.
    SetMultiplyBlender();
    CacheSpriteBlender();
}

// The plain loops that finish each run give what the vector loops give.
TEST_P(DrawingIdentity, WithThePlainLoopsOnly) {
    SetMultiplyBlender();
    CacheSpriteBlender();
    // TearDown turns the vector loops back on.
    UseVectorLoops(false);
    ExpectAllSame(Multiply(depth_));
}

// With no room to keep images, every sprite is drawn straight from its own.
TEST_P(DrawingIdentity, WithoutKeptImages) {
    SetMultiplyBlender();
    CacheSpriteBlender();
    // TearDown restores kDefaultMappedRunsBudget.
    SetMappedRunsBudget(0);
    ExpectAllSame(Multiply(depth_));
}

// Kept images follow the colours their sprite is drawn with: a new colour
// table, and a new current palette for a sprite without one.
TEST_P(DrawingIdentity, AfterTheColoursChange) {
    SetMultiplyBlender();
    CacheSpriteBlender();
    const uint32_t light = static_cast<uint32_t>(makecol_depth(depth_, 200, 160, 90));
    for (NamedSprite& named : sprites_) {
        // Draws each sprite once with the old colours before they change. The temporary
        // backgrounds are thrown away.
        named.sprite->DrawLit(Background(depth_).get(), 10, 10, light);
        named.sprite->Draw(Background(depth_).get(), 10, 10);
    }
    std::vector<uint32_t> other = table_;
    // Inverts each colour within its low 24 bits at 32 bits and its low 16 bits otherwise; for
    // example, 0x001F becomes 0xFFE0.
    for (uint32_t& c : other) c = ~c & (depth_ == 32 ? 0xFFFFFFu : 0xFFFFu);
    // Sprites 0 and 2 are the two built with a colour table.
    sprites_[0].sprite->SetColourTable(other.data());
    sprites_[2].sprite->SetColourTable(other.data());
    PALETTE pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = {static_cast<unsigned char>(63 - (i & 63)), static_cast<unsigned char>(i & 63),
                  static_cast<unsigned char>((i * 9) & 63), 0};
    set_palette(pal);
    // Reruns after the new palette, and the blender is then installed and cached again.
    InitSprites(depth_);
    SetMultiplyBlender();
    CacheSpriteBlender();
    ExpectAllSame(Multiply(depth_));
}

// Names the runs "15bits" to "32bits".
INSTANTIATE_TEST_SUITE_P(Depths, DrawingIdentity, ::testing::Values(15, 16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "bits";
                         });

}  // namespace

namespace {

// The see-through ellipses under figures: every radius the map draws and a
// few more, across each clip edge, at each depth and opacity.
// Twenty-five sizes, more than are kept: the sizes past those are drawn
// the library's way.
TEST(SolidEllipse, DrawsWhatTheLibrarysEllipseDraws) {
    // The headless driver is reinstalled per depth before any bitmap or colour of that depth is
    // made.
    for (int depth : {15, 16, 24, 32}) {
        harness::InstallHeadless(depth, kTargetW, kTargetH);
        const BitmapPtr background = Background(depth);
        BitmapPtr expected(create_bitmap_ex(depth, kTargetW, kTargetH));
        BitmapPtr actual(create_bitmap_ex(depth, kTargetW, kTargetH));
        const int colour = makecol_depth(depth, 192, 0, 192);
        for (int rx = 0; rx < 25; ++rx) {
            // ry mixes the sizes; for example, rx = 2 gives 1, rx = 13 gives 0 and rx = 24 gives
            // 12.
            const int ry = (rx * 7) % 13;
            for (const Place& place : kPlaces) {
                blit(background.get(), expected.get(), 0, 0, 0, 0, kTargetW, kTargetH);
                blit(background.get(), actual.get(), 0, 0, 0, 0, kTargetW, kTargetH);
                PlaceClip(expected.get(), place);
                PlaceClip(actual.get(), place);
                // Offsets from the place so the ellipse crosses the same clip edges as the sprites
                // do.
                const int x = place.x + 10, y = place.y + 8;
                ellipse(expected.get(), x, y, rx, ry, colour);
                // A false return means the size was not drawn, and the library draws it instead.
                if (!DrawSolidEllipse(actual.get(), x, y, rx, ry, colour)) ellipse(actual.get(), x, y, rx, ry, colour);
                std::string where;
                ASSERT_TRUE(SameBytes(expected.get(), actual.get(), &where))
                    << depth << " bits, radii " << rx << "," << ry << ", " << place.name << ": " << where;
            }
        }
        // In XOR mode DrawSolidEllipse must decline.
        drawing_mode(DRAW_MODE_XOR, nullptr, 0, 0);
        EXPECT_FALSE(DrawSolidEllipse(actual.get(), 20, 20, 5, 3, colour)) << "other drawing modes are the library's";
        solid_mode();
    }
}

// The expected picture is the library's ellipse in translucent mode at the given opacity.
// solid_mode is restored before the live call, so DrawTranslucentEllipse must apply the opacity
// itself and accept every size tried, including (1,0), (0,3) and (30,12).
TEST(TranslucentEllipse, DrawsWhatTheLibrarysEllipseDrawsInTranslucentMode) {
    for (int depth : {15, 16, 24, 32}) {
        harness::InstallHeadless(depth, kTargetW, kTargetH);
        const BitmapPtr background = Background(depth);
        BitmapPtr expected(create_bitmap_ex(depth, kTargetW, kTargetH));
        BitmapPtr actual(create_bitmap_ex(depth, kTargetW, kTargetH));
        const int colour = makecol_depth(depth, 192, 0, 192);
        for (int opacity : {0, 64, 128, 255}) {
            static const int kRadii[][2] = {{16, 8}, {14, 7}, {1, 0}, {0, 3}, {30, 12}};
            for (const auto& r : kRadii) {
                for (const Place& place : kPlaces) {
                    blit(background.get(), expected.get(), 0, 0, 0, 0, kTargetW, kTargetH);
                    blit(background.get(), actual.get(), 0, 0, 0, 0, kTargetW, kTargetH);
                    PlaceClip(expected.get(), place);
                    PlaceClip(actual.get(), place);
                    const int x = place.x + 10, y = place.y + 8;
                    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
                    set_trans_blender(0, 0, 0, opacity);
                    ellipse(expected.get(), x, y, r[0], r[1], colour);
                    solid_mode();
                    ASSERT_TRUE(DrawTranslucentEllipse(actual.get(), x, y, r[0], r[1], colour, opacity));
                    std::string where;
                    ASSERT_TRUE(SameBytes(expected.get(), actual.get(), &where))
                        << depth << " bits, opacity " << opacity << ", radii " << r[0] << "," << r[1] << ", "
                        << place.name << ": " << where;
                }
            }
        }
    }
}

}  // namespace
