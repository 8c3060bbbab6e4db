// Pixel identity of the run-length drawers over pictures of many shapes:
// runs of every length up to 150, several short runs a row, holes at
// random, single pixels, rows far longer than one vector. Each is drawn at
// 15, 16, 24 and 32 bits, inside the target and cut at each edge of its
// clip rectangle, plainly, lit, translucently and lit translucently, with
// its image kept as runs and without, and through the mapped run-length
// blitter alone; the live drawing and the frozen copy of the drawing it
// replaced (frozen_drawing.h) must give the same bytes.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "maf/bitmap_helpers.h"
#include "maf/blitters.h"
#include "maf/frozen_drawing.h"
#include "maf/pixels.h"
#include "maf/rlecache.h"
#include "maf/sprite.h"

using namespace testpx;

namespace {

// A picture given by its size and a predicate for which pixels are solid. IndicesOf asks the
// predicate once for each x in [0, w) and y in [0, h), so it may assume those ranges.
struct Shape {
    const char* name;
    int w, h;
    std::function<bool(int, int)> solid;
};

// Tests the pixel's centre (x + 0.5, y + 0.5) against the ellipse inscribed in the w by h box,
// with both half-axes multiplied by scale. For w = 48, h = 60 and pixel (0, 30): dx = (0.5 - 24) /
// 24 ≈ -0.979 and dy = 0.5 / 30 ≈ 0.017, so the sum is about 0.959, which is at most 1, and the
// pixel is inside.
bool InEllipse(int x, int y, int w, int h, double scale = 1.0) {
    const double dx = (x + 0.5 - w / 2.0) / (scale * w / 2.0), dy = (y + 0.5 - h / 2.0) / (scale * h / 2.0);
    return dx * dx + dy * dy <= 1.0;
}

// Row y: solid runs of lengths 1 + (7y + 13k) % 150, each after a gap of
// 1 to 4 pixels.
bool EveryRunLength(int x, int y) {
    // Walks the row from x = 0, adding the gap and then the run of each k until the end passes x.
    // Each step adds at least 1, so the loop ends for any x ≥ 0. On row 0: gap 1 (x = 0 clear),
    // run 1 (x = 1 solid), gap 2 (x = 2 and 3 clear), run 1 + 13 = 14 (x = 4 to 17 solid).
    int at = 0;
    for (int k = 0;; ++k) {
        at += 1 + (y + k) % 4;
        if (x < at) return false;
        at += 1 + (7 * y + 13 * k) % 150;
        if (x < at) return true;
    }
}

std::vector<Shape> Shapes() {
    // Shared so the speckled lambda's copy keeps the holes alive after Shapes returns. The fixed
    // seed gives the same holes on every run, about one pixel in five.
    auto holes = std::make_shared<std::vector<bool>>(64 * 70);
    std::mt19937 random(3);
    for (size_t i = 0; i < holes->size(); ++i) (*holes)[i] = random() % 5 == 0;
    return {
        {"runs of every length", 330, 24, EveryRunLength},
        {"leaves", 48, 60, [](int x, int y) { return InEllipse(x, y, 48, 60) && (x + y / 3) % 7 < 4; }},
        {"speckled", 64, 70,
         [holes](int x, int y) { return InEllipse(x, y, 64, 70) && !(*holes)[static_cast<size_t>(y * 64 + x)]; }},
        {"ring", 90, 40, [](int x, int y) { return InEllipse(x, y, 90, 40) && !InEllipse(x, y, 90, 40, 0.6); }},
        {"single pixels", 41, 17, [](int x, int y) { return (x + y) % 2 == 0; }},
        {"wide ellipse", 203, 31, [](int x, int y) { return InEllipse(x, y, 203, 31); }},
    };
}

std::vector<uint8_t> IndicesOf(const Shape& s) {
    // Index 0 is the transparent index. Solid pixels get 1 + (13x + 29y) % 255, which always lies
    // in 1 to 255, so no solid pixel turns transparent: pixel (1, 0) gets 14 and (0, 1) gets 30.
    std::vector<uint8_t> v(static_cast<size_t>(s.w * s.h));
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            v[static_cast<size_t>(y * s.w + x)] = s.solid(x, y) ? static_cast<uint8_t>(1 + (x * 13 + y * 29) % 255) : 0;
    return v;
}

// A background where every channel varies, so each blend shows.
BitmapPtr Background(int depth, int w, int h) {
    BitmapPtr b(create_bitmap_ex(depth, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) putpixel(b.get(), x, y, makecol_depth(depth, x * 3, y * 4 + 20, (x ^ y) * 5));
    return b;
}

::testing::AssertionResult SameBytes(BITMAP* expected, BITMAP* actual) {
    // Compares only the w pixels of each row through line[], so any padding past a row never
    // counts. Both bitmaps must share size and depth, as ExpectSame makes them; at 24 bits a
    // 370-pixel row is 1110 bytes.
    const size_t row_bytes = static_cast<size_t>(expected->w * BYTES_PER_PIXEL(bitmap_color_depth(expected)));
    for (int y = 0; y < expected->h; ++y)
        if (std::memcmp(expected->line[y], actual->line[y], row_bytes) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

using Drawing = std::function<void(BITMAP*, int, int)>;

struct Operation {
    std::string name;
    Drawing live, old;
};

class RunShapesIdentity : public ::testing::TestWithParam<int> {
protected:
    // setting_ hands the frozen drawers the blender and palette colours set up just above. Depths
    // 15 and 16 each have their own multiply blender, while 24 and 32 share MultiplyBlender24.
    void SetUp() override {
        depth_ = GetParam();
        harness::InstallHeadless(depth_);
        InitSprites(depth_);
        ResetSharedPalettes();
        SetMultiplyBlender();
        CacheSpriteBlender();
        table_ = TestTable(depth_);
        // TestTable gives entry 0 a colour; the sprites' index 0 is
        // transparent whatever it holds.
        setting_ = {depth_, depth_ == 15 ? MultiplyBlender15 : depth_ == 16 ? MultiplyBlender16 : MultiplyBlender24,
                    GetCurrentPaletteColours()};
    }
    // The test turns the budget down and the vector loops off; putting both back keeps the next
    // depth's run on the defaults.
    void TearDown() override {
        SetMappedRunsBudget(kDefaultMappedRunsBudget);
        UseVectorLoops(true);
    }

    // The drawers capture the sprite by reference and the table by pointer, so the list is only
    // good while the sprite and this fixture live; ExpectSame uses it at once. There are 14
    // operations: the mapped blitter, plain drawing, one lit and three lit translucent for each of
    // two lights, then four translucent opacities including the ends 0 and 255.
    std::vector<Operation> Operations(const Sprite& s, const RLE_SPRITE* rle) const {
        const frozen::Setting set = setting_;
        const uint32_t* table = table_.data();
        std::vector<Operation> ops = {
            {"mapped run-length blitter", [rle, table](BITMAP* b, int x, int y) { DrawRleMapped(b, rle, x, y, table); },
             [rle, table](BITMAP* b, int x, int y) { frozen::DrawRleMapped(b, rle, x, y, table); }},
            {"draw", [&s](BITMAP* b, int x, int y) { s.Draw(b, x, y); },
             [&s, set](BITMAP* b, int x, int y) { frozen::Draw(s, set, b, x, y); }},
        };
        for (const uint32_t light : {static_cast<uint32_t>(makecol_depth(depth_, 200, 120, 40)),
                                     static_cast<uint32_t>(makecol_depth(depth_, 255, 255, 255))}) {
            ops.push_back({"lit", [&s, light](BITMAP* b, int x, int y) { s.DrawLit(b, x, y, light); },
                           [&s, set, light](BITMAP* b, int x, int y) { frozen::DrawLit(s, set, b, x, y, light); }});
            for (int opacity : {0, 128, 255})
                ops.push_back({"lit translucent " + std::to_string(opacity),
                               [&s, light, opacity](BITMAP* b, int x, int y) {
                                   s.DrawLitTranslucent(b, x, y, light, opacity);
                               },
                               [&s, set, light, opacity](BITMAP* b, int x, int y) {
                                   frozen::DrawLitTranslucent(s, set, b, x, y, light, opacity);
                               }});
        }
        for (int opacity : {0, 7, 100, 255})
            ops.push_back({"translucent " + std::to_string(opacity),
                           [&s, opacity](BITMAP* b, int x, int y) { s.DrawTranslucent(b, x, y, opacity); },
                           [&s, set, opacity](BITMAP* b, int x, int y) {
                               frozen::DrawTranslucent(s, set, b, x, y, opacity);
                           }});
        return ops;
    }

    // Every operation at every place; the first difference fails with its case.
    void ExpectSame(const Shape& shape, const Sprite& sprite, const RLE_SPRITE* rle, const char* how) {
        // The target leaves 20 pixels of margin left and 15 above, and the clip rectangle stops 3
        // or 4 pixels inside each edge. The cut places put a third of the width or half the height
        // past the clip: for the 48 by 60 shape (target 88 by 90) the right cut spans x = 53 to
        // 100 against a clip ending at 84, so 16 columns fall outside.
        const int tw = shape.w + 40, th = shape.h + 30;
        const BitmapPtr background = Background(depth_, tw, th);
        BitmapPtr expected(create_bitmap_ex(depth_, tw, th)), actual(create_bitmap_ex(depth_, tw, th));
        const struct {
            const char* name;
            int x, y;
            bool clip;
        } places[] = {{"inside", 20, 15, true},
                      {"cut at the left", 3 - shape.w / 3, 14, true},
                      {"cut at the right", tw - 3 - 2 * shape.w / 3, 12, true},
                      {"cut at the top", 18, 2 - shape.h / 2, true},
                      {"cut at the bottom", 16, th - 2 - shape.h / 2, true},
                      {"clipping off", 19, 13, false}};
        for (const Operation& op : Operations(sprite, rle)) {
            for (const auto& place : places) {
                // Both bitmaps start from the same background and clip before each draw, so no
                // earlier case's pixels or clip state carry over.
                for (BITMAP* b : {expected.get(), actual.get()}) {
                    blit(background.get(), b, 0, 0, 0, 0, tw, th);
                    set_clip_rect(b, 3, 2, tw - 4, th - 3);
                    set_clip_state(b, place.clip);
                }
                op.old(expected.get(), place.x, place.y);
                op.live(actual.get(), place.x, place.y);
                // ASSERT_TRUE returns only from ExpectSame; the test checks HasFatalFailure after
                // each call to stop at the first difference.
                ASSERT_TRUE(SameBytes(expected.get(), actual.get()))
                    << shape.name << ", " << how << ", " << op.name << ", " << place.name;
            }
        }
    }

    int depth_ = 16;
    std::vector<uint32_t> table_;
    frozen::Setting setting_{};
};

// Each shape is checked with both paletted kinds in three setups. The first uses the defaults. The
// second sets the mapped-runs budget to 0, so nothing is kept. The third uses plain loops with the
// budget back at its default, so only the loops differ from the first.
TEST_P(RunShapesIdentity, EveryShapeDrawsAsTheFrozenDrawingDid) {
    for (const Shape& shape : Shapes()) {
        const std::vector<uint8_t> indices = IndicesOf(shape);
        const RlePtr rle(MakeRle8(shape.w, shape.h, indices.data()));
        for (SpriteKind kind : {SpriteKind::PalettedRle, SpriteKind::Paletted}) {
            Sprite sprite(kind);
            ASSERT_TRUE(sprite.SetFrom8Bit(shape.w, shape.h, indices.data()));
            sprite.SetColourTable(table_.data());
            const char* name = kind == SpriteKind::PalettedRle ? "paletted rle" : "paletted";
            SetMappedRunsBudget(kDefaultMappedRunsBudget);
            UseVectorLoops(true);
            ExpectSame(shape, sprite, rle.get(), name);
            if (HasFatalFailure()) return;
            SetMappedRunsBudget(0);
            // The temporary string lives until the end of the full expression, so its c_str
            // pointer stays valid through the whole ExpectSame call.
            ExpectSame(shape, sprite, rle.get(), (std::string(name) + ", nothing kept").c_str());
            if (HasFatalFailure()) return;
            SetMappedRunsBudget(kDefaultMappedRunsBudget);
            UseVectorLoops(false);
            ExpectSame(shape, sprite, rle.get(), (std::string(name) + ", plain loops").c_str());
            if (HasFatalFailure()) return;
        }
    }
}

// Names each instance bits15, bits16, bits24 or bits32.
INSTANTIATE_TEST_SUITE_P(Depths, RunShapesIdentity, ::testing::Values(15, 16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return "bits" + std::to_string(info.param); });

}  // namespace
