// Tinted and haloed copies of animations: what each copy holds, the colours
// of its pixels at every depth and from every kind of picture, where a halo
// reaches, and the library state the operations borrow and give back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "maf/maf.h"
#include "maf/sprite.h"
#include "map/sprfx.h"
#include "world/isosprit.h"

namespace {

// One pixel of the test picture as 8-bit channels; an alpha of 0 is what marks the transparent
// corner.
struct Rgba {
    int r, g, b, a;
};

// A 3 x 2 picture: a transparent corner, then red, black, white, grey and
// green, all opaque.
constexpr int kW = 3, kH = 2;
// Row-major, so entry i sits at (i % kW, i / kW): the corner is (0, 0), black is (2, 0) and grey
// is (1, 1). The corner's colour is magenta so that, once alpha is dropped in the 24-bit bytes, it
// matches the mask colour.
const Rgba kPicture[kW * kH] = {{255, 0, 255, 0},   {200, 30, 30, 255},   {0, 0, 0, 255},
                                {255, 255, 255, 255}, {128, 128, 128, 255}, {30, 200, 90, 255}};

bool Transparent(const Rgba& p) { return p.a == 0; }

// Three bytes per pixel, 18 in all; alpha is dropped, so the corner is told apart only by its
// magenta colour.
std::vector<uint8_t> RgbBytes() {
    std::vector<uint8_t> bytes;
    for (const Rgba& p : kPicture) bytes.insert(bytes.end(), {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b)});
    return bytes;
}

// Four bytes per pixel; the transparent corner's colour bytes are zeroed, giving (0, 0, 0, 0),
// while opaque pixels keep their colour and alpha 255.
std::vector<uint8_t> RgbaBytes() {
    std::vector<uint8_t> bytes;
    for (const Rgba& p : kPicture)
        bytes.insert(bytes.end(), {uint8_t(Transparent(p) ? 0 : p.r), uint8_t(Transparent(p) ? 0 : p.g),
                                   uint8_t(Transparent(p) ? 0 : p.b), uint8_t(p.a)});
    return bytes;
}

// The picture in each kind a frame may hold.
struct Kind {
    const char* name;
    // Builds a fresh sprite on each call; the tests hand it straight to Animation and never delete
    // it themselves.
    std::function<Sprite*()> make;
};

// The table is captured by pointer, so the paletted sprite reads the fixture's table when make
// runs and the table must outlive it. Tests pick kinds by position: 0 bitmap, 2 paletted, 3 alpha
// bitmap.
std::vector<Kind> Kinds(const std::vector<uint32_t>* table) {
    return {
        {"bitmap",
         [] {
             auto* s = new Sprite(SpriteKind::Bitmap);
             s->SetFromTrueColour(kW, kH, 24, RgbBytes().data());
             return s;
         }},
        {"rle",
         [] {
             auto* s = new Sprite(SpriteKind::Rle);
             s->SetFromTrueColour(kW, kH, 24, RgbBytes().data());
             return s;
         }},
        {"paletted",
         [table] {
             auto* s = new Sprite(SpriteKind::Paletted);
             // Indices 0 to 5 pick table entries 0 to 5, which SetUp fills with the picture's
             // colours; entry 0 holds the mask colour, so the corner stays transparent.
             const uint8_t indices[kW * kH] = {0, 1, 2, 3, 4, 5};
             s->SetFrom8Bit(kW, kH, indices);
             s->SetColourTable(table->data());
             return s;
         }},
        {"alpha bitmap",
         [] {
             auto* s = new Sprite(SpriteKind::AlphaBitmap);
             s->SetFromTrueColour(kW, kH, 32, RgbaBytes().data());
             return s;
         }},
        {"alpha rle",
         [] {
             auto* s = new Sprite(SpriteKind::AlphaRle);
             s->SetFromTrueColour(kW, kH, 32, RgbaBytes().data());
             return s;
         }},
    };
}

// Three frames (the first the picture, with its hot spot at (5, -7)) and two
// sequences whose steps name the frames out of order.
std::unique_ptr<MultiAnim> Animation(Sprite* first) {
    auto animation = std::make_unique<MultiAnim>();
    animation->AddFrameSprite(first, 5, -7);
    for (int i = 1; i < 3; ++i) {
        auto* other = new Sprite(SpriteKind::Bitmap);
        // A 4 x 4 fill of 48 bytes with every channel 60 * i: grey 60 for frame 1 and 120 for
        // frame 2.
        const std::vector<uint8_t> rgb(4 * 4 * 3, static_cast<uint8_t>(60 * i));
        other->SetFromTrueColour(4, 4, 24, rgb.data());
        animation->AddFrameSprite(other, static_cast<int16_t>(i), static_cast<int16_t>(-i));
    }
    auto* once = new AnimSequence(AnimSequenceType::Once);
    // The first step names frame 2, so sequence 0 visits frames 2, 0, 1; the halo test expects the
    // player to start on frame 2.
    once->InsertStep(0, 2, 1, 2, 3, 4, 5);
    once->InsertStep(1, 0, -1, -2, 6, 7, -1);
    once->InsertStep(2, 1, 0, 0, 2, 0, -1);
    animation->AddSequence(once);
    auto* loop = new AnimSequence(AnimSequenceType::Loop);
    loop->InsertStep(0, 1, 0, 0, 1, 0, -1);
    animation->AddSequence(loop);
    return animation;
}

// The ASSERTs here return only from this helper, so a count mismatch stops the step comparison but
// not the calling test.
void ExpectSameSteps(const MultiAnim& copy, const MultiAnim& source) {
    ASSERT_EQ(copy.GetSequenceCount(), source.GetSequenceCount());
    for (int32_t s = 0; s < source.GetSequenceCount(); ++s) {
        const AnimSequence& a = *copy.GetSequence(s);
        const AnimSequence& b = *source.GetSequence(s);
        EXPECT_EQ(a.GetType(), b.GetType()) << s;
        ASSERT_EQ(a.GetStepCount(), b.GetStepCount()) << s;
        for (int32_t k = 0; k < b.GetStepCount(); ++k) {
            const AnimStep &x = a.GetStep(k), &y = b.GetStep(k);
            EXPECT_EQ(x.frame, y.frame) << s << " " << k;
            EXPECT_EQ(x.dx, y.dx) << s << " " << k;
            EXPECT_EQ(x.dy, y.dy) << s << " " << k;
            EXPECT_EQ(x.delay, y.delay) << s << " " << k;
            EXPECT_EQ(x.field4, y.field4) << s << " " << k;
            EXPECT_EQ(x.field5, y.field5) << s << " " << k;
        }
    }
}

// Parameterised by colour depth. SetUp must set the depth before building the table, because
// makecol packs colours for the current depth.
class SpriteCopyTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        harness::InstallHeadless(depth());
        set_color_depth(depth());
        InitSprites(depth());
        // All 256 entries get a grey first; entries 0 to 5 are then overwritten with the picture's
        // colours, and entry 0 last of all with the screen's mask colour.
        for (int i = 0; i < 256; ++i) table_[i] = static_cast<uint32_t>(makecol(i, i, i));
        for (int i = 0; i < kW * kH; ++i)
            table_[i] = static_cast<uint32_t>(makecol(kPicture[i].r, kPicture[i].g, kPicture[i].b));
        table_[0] = static_cast<uint32_t>(bitmap_mask_color(screen));
    }
    // Installs null blender functions so that a mode left behind by one test cannot reach the
    // next.
    void TearDown() override { set_blender_mode(nullptr, nullptr, nullptr, 0, 0, 0, 0); }
    int depth() const { return GetParam(); }

    // 256 entries, one for each value an 8-bit index can take.
    std::vector<uint32_t> table_ = std::vector<uint32_t>(256);
};

using TintedSpriteTest = SpriteCopyTest;

TEST_P(TintedSpriteTest, FrameZeroAloneIsPulledToPaleBlueFromEveryKindOfPicture) {
    // Every kind must give the same tinted pixels, so the copy depends only on the colours, not on
    // how the picture is stored.
    for (const Kind& kind : Kinds(&table_)) {
        const std::unique_ptr<MultiAnim> source = Animation(kind.make());
        const std::unique_ptr<IsoSprite> tinted = MakeTintedSprite(*source);
        // Only frame 0 is copied, and no sequences, even though the source has three frames and
        // two sequences; the hot spot (5, -7) is kept.
        ASSERT_EQ(tinted->GetFrameCount(), 1) << kind.name;
        EXPECT_EQ(tinted->GetSequenceCount(), 0) << kind.name;
        const MultiAnimFrame& frame = tinted->GetFrame(0);
        EXPECT_EQ(frame.hot_x, 5);
        EXPECT_EQ(frame.hot_y, -7);
        ASSERT_NE(tinted->GetPlayer(), nullptr) << kind.name;
        EXPECT_EQ(tinted->GetPlayer()->GetFrame(), 0) << kind.name;

        // At 32 bits the copy carries alpha; elsewhere it is a plain bitmap.
        const Sprite& sprite = *frame.sprite;
        ASSERT_EQ(sprite.GetKind(), depth() == 32 ? SpriteKind::AlphaBitmap : SpriteKind::Bitmap) << kind.name;
        BITMAP* image = sprite.GetBitmap();
        ASSERT_EQ(image->w, kW);
        ASSERT_EQ(image->h, kH);
        for (int i = 0; i < kW * kH; ++i) {
            const Rgba& p = kPicture[i];
            // Pixel i is read back at (i % kW, i / kW); for example, i = 4 reads grey at (1, 1).
            const int pixel = getpixel(image, i % kW, i / kW);
            if (Transparent(p)) {
                EXPECT_EQ(pixel, static_cast<int>(bitmap_mask_color(image))) << kind.name << " " << i;
                continue;
            }
            // The expected value is the blender's result for the colour packed at the current
            // depth, so 15- and 16-bit rounding is matched. Only r, g and b are compared; at 32
            // bits the alpha of 255 is checked separately.
            const int expected =
                static_cast<int>(TintBlender(0, static_cast<unsigned long>(makecol(p.r, p.g, p.b)), 0));
            EXPECT_EQ(getr(pixel), getr(expected)) << kind.name << " " << depth() << " " << i;
            EXPECT_EQ(getg(pixel), getg(expected)) << kind.name << " " << depth() << " " << i;
            EXPECT_EQ(getb(pixel), getb(expected)) << kind.name << " " << depth() << " " << i;
            if (depth() == 32) {
                EXPECT_EQ(geta32(pixel), 255) << kind.name << " " << i;
            }
        }
    }
}

// Drawing onto a ground colour shows transparency: the corner keeps the ground, and tinted pixels
// replace it.
TEST_P(TintedSpriteTest, TheCopyShowsWhereItsSourceShowsWhenDrawn) {
    const std::unique_ptr<MultiAnim> source = Animation(Kinds(&table_)[0].make());
    const std::unique_ptr<IsoSprite> tinted = MakeTintedSprite(*source);
    BITMAP* target = create_bitmap(kW, kH);
    const int ground = makecol(10, 60, 10);
    clear_to_color(target, ground);
    tinted->GetFrame(0).sprite->Draw(target, 0, 0);
    EXPECT_EQ(getpixel(target, 0, 0), ground);
    // Black tints to (80, 98, 127).
    EXPECT_EQ(getpixel(target, 2, 0), makecol(80, 98, 127));
    // Grey at (1, 1) must come out exactly as the blender tints it.
    EXPECT_EQ(getpixel(target, 1, 1),
              static_cast<int>(TintBlender(0, static_cast<unsigned long>(makecol(128, 128, 128)), 0)));
    // The target comes from create_bitmap, so it is destroyed here; no ASSERT above can skip this
    // line.
    destroy_bitmap(target);
}

// Zero frames in gives zero frames out, and a copy is still returned, since the result is
// dereferenced.
TEST_P(TintedSpriteTest, AnAnimationWithoutFramesGivesOneWithout) {
    const MultiAnim empty;
    EXPECT_EQ(MakeTintedSprite(empty)->GetFrameCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, TintedSpriteTest, ::testing::Values(15, 16, 24, 32));

using HaloSpriteTest = SpriteCopyTest;

// One opaque pixel at (x, y) of a w x h frame, of the kind.
Sprite* OnePixel(SpriteKind kind, int w, int h, int x, int y) {
    // Every pixel starts as (255, 0, 255, 0): the mask colour with no alpha. Only the chosen pixel
    // becomes opaque.
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h) * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 2] = 255;  // the mask colour
    uint8_t* p = &rgba[static_cast<size_t>(y * w + x) * 4];
    p[0] = 40, p[1] = 80, p[2] = 120, p[3] = 255;
    auto* sprite = new Sprite(kind);
    // The alpha kind zeroes the colour of transparent pixels, as RgbaBytes does. The other kinds
    // get 24-bit bytes whose magenta background marks transparency.
    if (kind == SpriteKind::AlphaBitmap) {
        for (size_t i = 3; i < rgba.size(); i += 4)
            if (rgba[i] == 0) rgba[i - 3] = rgba[i - 1] = 0;
        sprite->SetFromTrueColour(w, h, 32, rgba.data());
    } else {
        std::vector<uint8_t> rgb;
        for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        sprite->SetFromTrueColour(w, h, 24, rgb.data());
    }
    return sprite;
}

// What a halo pixel is: the image itself, the halo, or nothing.
char What(BITMAP* canvas, int x, int y, SpriteKind kind) {
    const int pixel = getpixel(canvas, x, y);
    if (pixel == static_cast<int>(bitmap_mask_color(canvas))) return '.';
    if (pixel == makeacol32(200, 100, 0, 96)) return 'h';
    // The image's own colour as its picture holds it (an alpha picture at 32
    // bits, the others at the current depth), opaque.
    const int own = kind == SpriteKind::AlphaBitmap ? makecol32(40, 80, 120) : makecol(40, 80, 120);
    const int depth = kind == SpriteKind::AlphaBitmap ? 32 : get_color_depth();
    if (pixel == makeacol32(getr_depth(depth, own), getg_depth(depth, own), getb_depth(depth, own), 255))
        return 'o';
    return '?';
}

// Scans y then x, ending each row with a newline, so a 5 x 4 canvas gives four lines of five
// characters.
std::string Rows(BITMAP* canvas, SpriteKind kind) {
    std::string rows;
    for (int y = 0; y < canvas->h; ++y) {
        for (int x = 0; x < canvas->w; ++x) rows += What(canvas, x, y, kind);
        rows += '\n';
    }
    return rows;
}

// The halo stays inside the frame's own 5 x 4 size and leaves the source pixel as 'o'. With radius
// 3 at (0, 0), (3, 1) at squared distance 10 takes the halo but (3, 2) at 13 does not; with radius
// 2 at (4, 3), (3, 1) at 5 does and (2, 1) at 8 does not.
TEST_P(HaloSpriteTest, ACornerPixelGetsAQuarterCircleAndRadiusZeroNone) {
    struct Case {
        int x, y, radius;
        std::string rows;
    } const cases[] = {
        {2, 2, 0, ".....\n.....\n..o..\n.....\n"},
        {0, 0, 0, "o....\n.....\n.....\n.....\n"},
        {0, 0, 3,
         "ohhh.\n"
         "hhhh.\n"
         "hhh..\n"
         "hh...\n"},
        {4, 3, 2,
         ".....\n"
         "...hh\n"
         "..hhh\n"
         "..hho\n"},
    };
    for (const SpriteKind kind : {SpriteKind::Bitmap, SpriteKind::AlphaBitmap, SpriteKind::Rle})
        for (const Case& c : cases) {
            MultiAnim source;
            source.AddFrameSprite(OnePixel(kind, 5, 4, c.x, c.y), 0, 0);
            // Colour (200, 100, 0) at alpha 96: the exact value What reports as 'h'.
            const std::unique_ptr<IsoSprite> halo = MakeHaloSprite(source, 200, 100, 0, 96, c.radius);
            ASSERT_EQ(halo->GetFrameCount(), 1);
            const Sprite& sprite = *halo->GetFrame(0).sprite;
            // Whatever the source kind, the halo copy is an alpha bitmap.
            ASSERT_EQ(sprite.GetKind(), SpriteKind::AlphaBitmap);
            EXPECT_EQ(Rows(sprite.GetBitmap(), kind), c.rows)
                << "kind " << static_cast<int>(kind) << " at (" << c.x << ", " << c.y << ") radius " << c.radius;
        }
}

TEST_P(HaloSpriteTest, EveryFrameAndSequenceIsCopiedStepsNamingTheirOwnFrames) {
    // Kind 3 is the alpha bitmap. With radius 1, every frame's hot spot and size must carry over,
    // along with both sequences step for step.
    const std::unique_ptr<MultiAnim> source = Animation(Kinds(&table_)[3].make());
    const std::unique_ptr<IsoSprite> halo = MakeHaloSprite(*source, 255, 255, 0, 128, 1);
    ASSERT_EQ(halo->GetFrameCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const MultiAnimFrame &copy = halo->GetFrame(i), &from = source->GetFrame(i);
        EXPECT_EQ(copy.hot_x, from.hot_x) << i;
        EXPECT_EQ(copy.hot_y, from.hot_y) << i;
        EXPECT_EQ(copy.sprite->GetWidth(), from.sprite->GetWidth()) << i;
        EXPECT_EQ(copy.sprite->GetHeight(), from.sprite->GetHeight()) << i;
    }
    ExpectSameSteps(*halo, *source);
    ASSERT_NE(halo->GetPlayer(), nullptr);
    EXPECT_EQ(halo->GetPlayer()->GetFrame(), 2);  // sequence 0 starts on frame 2
    // The transparent corner of the picture lies within a pixel of the red
    // one: it takes the halo.
    EXPECT_EQ(getpixel(halo->GetFrame(0).sprite->GetBitmap(), 0, 0), makeacol32(255, 255, 0, 128));
}

TEST_P(HaloSpriteTest, BothOperationsGiveThePalettesFirstColourBack) {
    // Overwrites entry 0 of the library's palette with a marker, checks that each operation leaves
    // it unchanged, then restores the saved value. Failed EXPECTs do not return early, so the
    // restore still runs.
    const int kept = palette_color[0];
    palette_color[0] = 0x123456;
    const std::unique_ptr<MultiAnim> source = Animation(Kinds(&table_)[2].make());
    MakeHaloSprite(*source, 1, 2, 3, 4, 2);
    EXPECT_EQ(palette_color[0], 0x123456);
    MakeTintedSprite(*source);
    EXPECT_EQ(palette_color[0], 0x123456);
    palette_color[0] = kept;
}

// Halos are checked at one 16-bit and one 32-bit depth.
INSTANTIATE_TEST_SUITE_P(Depths, HaloSpriteTest, ::testing::Values(16, 32));

}  // namespace
