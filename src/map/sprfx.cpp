#include "map/sprfx.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "maf/maf.h"
#include "maf/sprite.h"
#include "support/slicer.h"
#include "world/isosprit.h"

namespace {

// The library's itofix shifts a signed value, which is undefined for a
// negative one; this is its value without the shift.
fixed ToFixed(int32_t value) { return static_cast<fixed>(static_cast<uint32_t>(value) << 16); }

// A segment's per-segment sample buffers hold this many points.
constexpr int32_t kMostSegmentSamples = 256;

// The length from q to p in units of 64 pixels across, a pixel down
// counting twice.
fixed SegmentLength(const CurvePoint& p, const CurvePoint& q) {
    const fixed dx = ToFixed(p.x - q.x) / 64;
    const fixed dy = ToFixed(p.y - q.y) / 32;
    return fixsqrt(fixmul(dx, dx) + fixmul(dy, dy));
}

}  // namespace

int32_t MakeSmoothCurve(int32_t count, const CurveSample* points, CurveSample** result) {
    *result = nullptr;
    if (count < 2) return 0;
    std::vector<CurvePoint> records(static_cast<size_t>(count) + 2);
    for (int32_t i = 0; i < count; ++i) records[i + 1] = {points[i].x, points[i].y, 0};
    ComputeCurveTangents(count + 2, records.data());
    return SampleCurve(count + 2, records.data(), kCurveTension, result);
}

void ComputeCurveTangents(int32_t count, CurvePoint* p) {
    p[0].x = p[1].x - (p[2].x - p[1].x) / 8;
    p[0].y = p[1].y - (p[2].y - p[1].y) / 8;
    p[count - 1].x = p[count - 2].x - (p[count - 3].x - p[count - 2].x) / 8;
    p[count - 1].y = p[count - 2].y - (p[count - 3].y - p[count - 2].y) / 8;
    if (count - 1 <= 1) return;
    for (int32_t i = 1; i <= count - 2; ++i)
        p[i].angle = fixatan2(ToFixed(p[i + 1].y - p[i - 1].y), ToFixed(p[i + 1].x - p[i - 1].x));
}

void ComputeCurveControlPoints(const CurvePoint& p, const CurvePoint& q, int32_t control[8], fixed tension) {
    const fixed handle = fixmul(256 * SegmentLength(p, q), tension);
    control[0] = p.x;
    control[1] = p.y;
    control[2] = p.x + fixtoi(fixmul(fixcos(p.angle), handle));
    control[3] = p.y + fixtoi(fixmul(fixsin(p.angle), handle));
    control[4] = q.x - fixtoi(fixmul(fixcos(q.angle), handle));
    control[5] = q.y - fixtoi(fixmul(fixsin(q.angle), handle));
    control[6] = q.x;
    control[7] = q.y;
}

int32_t SampleCurve(int32_t count, const CurvePoint* p, fixed tension, CurveSample** result) {
    *result = nullptr;
    int32_t total = 0;
    int xs[kMostSegmentSamples], ys[kMostSegmentSamples];
    for (int32_t i = 1; i <= count - 3; ++i) {
        const int32_t samples =
            std::clamp((fixtoi(256 * SegmentLength(p[i], p[i + 1])) + 3) / 4, 1, kMostSegmentSamples);
        auto* grown = static_cast<CurveSample*>(
            std::realloc(*result, sizeof(CurveSample) * static_cast<size_t>(total + samples + 1)));
        if (!grown) Fatal("%s (%d): Not enough memory", "src/map/sprfx", __LINE__);
        *result = grown;
        int32_t control[8];
        ComputeCurveControlPoints(p[i], p[i + 1], control, tension);
        calc_spline(control, samples, xs, ys);
        for (int32_t k = 1; k < samples; ++k) (*result)[total++] = {xs[k], ys[k]};
    }
    return total;
}

int32_t TintLevel(int32_t luminance) {
    return std::clamp(128 + fixtoi(fixmul(fixtan(ToFixed(128 - luminance)), ToFixed(128))), 0, 255);
}

unsigned long TintBlender(unsigned long, unsigned long y, unsigned long) {
    const int pixel = static_cast<int>(y);
    const int r = getr(pixel), g = getg(pixel), b = getb(pixel);
    const int c = TintLevel((299 * r + 587 * g + 114 * b) / 1000);
    return static_cast<unsigned long>(makecol((r + c / 2 + 96) / 2, (g + c / 4 + 164) / 2, (b + 255) / 2));
}

namespace {

constexpr char kUnit[] = "src/map/sprfx";

[[noreturn]] void OutOfMemory(int line) { Fatal("%s (%d): Not enough memory", kUnit, line); }

struct BitmapDeleter {
    void operator()(BITMAP* bitmap) const { destroy_bitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

BITMAP* MaskedBitmap(int depth, int width, int height, int line) {
    BITMAP* bitmap = create_bitmap_ex(depth, width, height);
    if (!bitmap) OutOfMemory(line);
    clear_to_color(bitmap, bitmap_mask_color(bitmap));
    return bitmap;
}

// Index 0 of a paletted picture drawn while an operation runs comes out as
// the mask colour, so it stays transparent in the copy; the entry is put
// back when the operation ends.
class PaletteZeroMasked {
public:
    PaletteZeroMasked() : kept_(palette_color[0]) { palette_color[0] = makecol(255, 0, 255); }
    ~PaletteZeroMasked() { palette_color[0] = kept_; }
    PaletteZeroMasked(const PaletteZeroMasked&) = delete;
    PaletteZeroMasked& operator=(const PaletteZeroMasked&) = delete;

private:
    int kept_;
};

// A frame's picture as a bitmap to read pixels from: a 32-bit bitmap with
// its alpha for the alpha kinds (the sprite's own, or its runs unpacked),
// the sprite's own bitmap when it has one at the current depth, else the
// sprite drawn at the current depth over the mask colour.
class FramePicture {
public:
    explicit FramePicture(const Sprite& sprite) {
        const int depth = get_color_depth();
        switch (sprite.GetKind()) {
            case SpriteKind::AlphaBitmap:
                bitmap_ = sprite.GetBitmap();
                alpha_ = true;
                return;
            case SpriteKind::AlphaRle:
                made_.reset(MaskedBitmap(32, sprite.GetWidth(), sprite.GetHeight(), __LINE__));
                draw_rle_sprite(made_.get(), sprite.GetRle(), 0, 0);
                bitmap_ = made_.get();
                alpha_ = true;
                return;
            case SpriteKind::Bitmap:
                if (bitmap_color_depth(sprite.GetBitmap()) == depth) {
                    bitmap_ = sprite.GetBitmap();
                    return;
                }
                break;
            default: break;
        }
        made_.reset(MaskedBitmap(depth, sprite.GetWidth(), sprite.GetHeight(), __LINE__));
        sprite.Draw(made_.get(), 0, 0);
        bitmap_ = made_.get();
    }

    BITMAP* bitmap() const { return bitmap_; }
    int depth() const { return bitmap_color_depth(bitmap_); }
    bool has_alpha() const { return alpha_; }
    // Whether the pixel is part of the picture: not the mask colour, and
    // not wholly transparent in an alpha picture.
    bool Shows(int pixel) const {
        return pixel != static_cast<int>(bitmap_mask_color(bitmap_)) && (!alpha_ || geta32(pixel) > 0);
    }

private:
    BITMAP* bitmap_ = nullptr;
    BitmapPtr made_;
    bool alpha_ = false;
};

// The picture's shown pixels at the current depth over the mask colour, for
// the library's lit drawer, which wants its source at its target's depth.
BitmapPtr AtCurrentDepth(const FramePicture& picture) {
    BITMAP* source = picture.bitmap();
    BitmapPtr copy(MaskedBitmap(get_color_depth(), source->w, source->h, __LINE__));
    const int depth = picture.depth();
    for (int y = 0; y < source->h; ++y)
        for (int x = 0; x < source->w; ++x) {
            const int pixel = getpixel(source, x, y);
            if (picture.Shows(pixel))
                putpixel(copy.get(), x, y,
                         makecol(getr_depth(depth, pixel), getg_depth(depth, pixel), getb_depth(depth, pixel)));
        }
    return copy;
}

// A 32-bit tinted frame shows: opaque, or as see-through as its source.
void SetTintAlpha(BITMAP* tinted, const FramePicture& picture) {
    const int mask = static_cast<int>(bitmap_mask_color(tinted));
    for (int y = 0; y < tinted->h; ++y)
        for (int x = 0; x < tinted->w; ++x) {
            const int pixel = getpixel(tinted, x, y);
            if (pixel == mask) continue;
            const int alpha = picture.has_alpha() ? geta32(getpixel(picture.bitmap(), x, y)) : 255;
            putpixel(tinted, x, y, makeacol32(getr32(pixel), getg32(pixel), getb32(pixel), alpha));
        }
}

// The frame's picture with a halo: a filled circle of the halo colour
// around every shown pixel, then the shown pixels themselves, opaque.
BITMAP* HaloCanvas(const Sprite& sprite, int halo, int radius) {
    BITMAP* canvas = MaskedBitmap(32, sprite.GetWidth(), sprite.GetHeight(), __LINE__);
    const FramePicture picture(sprite);
    BITMAP* source = picture.bitmap();
    for (int y = 0; y < canvas->h; ++y)
        for (int x = 0; x < canvas->w; ++x)
            if (picture.Shows(getpixel(source, x, y))) circlefill(canvas, x, y, radius, halo);
    const int depth = picture.depth();
    for (int y = 0; y < canvas->h; ++y)
        for (int x = 0; x < canvas->w; ++x) {
            const int pixel = getpixel(source, x, y);
            if (picture.Shows(pixel))
                putpixel(canvas, x, y,
                         makeacol32(getr_depth(depth, pixel), getg_depth(depth, pixel), getb_depth(depth, pixel),
                                    255));
        }
    return canvas;
}

void AddFrame(IsoSprite& result, SpriteKind kind, BITMAP* bitmap, const MultiAnimFrame& source) {
    auto* sprite = new Sprite(kind);
    sprite->SetFromBitmap(bitmap, true);
    result.AddFrameSprite(sprite, source.hot_x, source.hot_y);
}

void CopySequences(const MultiAnim& source, IsoSprite& result) {
    for (int32_t s = 0; s < source.GetSequenceCount(); ++s) {
        const AnimSequence& from = *source.GetSequence(s);
        auto* copy = new AnimSequence(from.GetType());
        for (int32_t k = 0; k < from.GetStepCount(); ++k) {
            const AnimStep& step = from.GetStep(k);
            copy->InsertStep(k, step.frame, step.dx, step.dy, step.delay, step.field4, step.field5);
        }
        result.AddSequence(copy);
    }
}

}  // namespace

std::unique_ptr<IsoSprite> MakeTintedSprite(const MultiAnim& source) {
    const PaletteZeroMasked masked;
    auto result = std::make_unique<IsoSprite>();
    const MultiAnimFrame& first = source.GetFrame(0);
    if (!first.sprite) return result;
    const FramePicture picture(*first.sprite);
    BitmapPtr drawable;
    BITMAP* lit_source = picture.bitmap();
    if (picture.has_alpha() || picture.depth() != get_color_depth()) {
        drawable = AtCurrentDepth(picture);
        lit_source = drawable.get();
    }
    BITMAP* tinted = MaskedBitmap(get_color_depth(), lit_source->w, lit_source->h, __LINE__);
    set_blender_mode(TintBlender, TintBlender, TintBlender, 255, 0, 0, 128);
    draw_lit_sprite(tinted, lit_source, 0, 0, makecol(0, 0, 0));
    if (get_color_depth() == 32) SetTintAlpha(tinted, picture);
    AddFrame(*result, first.sprite->GetKind(), tinted, first);
    result->Play(0);
    return result;
}

std::unique_ptr<IsoSprite> MakeHaloSprite(const MultiAnim& source, int red, int green, int blue, int alpha,
                                          int radius) {
    auto result = std::make_unique<IsoSprite>();
    const PaletteZeroMasked masked;
    const int halo = makeacol32(red, green, blue, alpha);
    for (int32_t i = 0; i < source.GetFrameCount(); ++i) {
        const MultiAnimFrame& frame = source.GetFrame(i);
        if (!frame.sprite) {
            result->AddFrameSprite(nullptr, frame.hot_x, frame.hot_y);
            continue;
        }
        AddFrame(*result, frame.sprite->GetKind(), HaloCanvas(*frame.sprite, halo, radius), frame);
    }
    CopySequences(source, *result);
    result->Play(0);
    return result;
}
