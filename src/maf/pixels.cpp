/*
 * Turns raw index, RGB and RGBA pixel arrays into the library's bitmaps and run-length sprites,
 * and supplies multiply, soft-light and luminance blenders for 15-, 16- and 24-bit pixels, plus
 * access to the library's alpha blenders. Each bitmap builder fills a new bitmap, either through
 * BuildBitmap or by a row copy for 8-bit, and each run-length builder converts that bitmap through
 * ToRle, which frees it. The blenders share the Channel, Multiply, SoftLight and Luminance
 * helpers, which BlendChannels applies to each channel. The alpha blender pointers are module
 * state that InitAlphaBlenders fills and GetAlphaBlender fills on first use.
 */
#include "maf/pixels.h"

#include <allegro/internal/aintern.h>

#include <algorithm>

namespace {

// Pixels are asked for in row order, by index y * width + x, and written with putpixel at the
// given depth; null comes back when the bitmap cannot be made.
template <typename PixelOf>
BITMAP* BuildBitmap(int depth, int width, int height, PixelOf pixel_of) {
    BITMAP* bitmap = create_bitmap_ex(depth, width, height);
    if (!bitmap) return nullptr;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) putpixel(bitmap, x, y, pixel_of(y * width + x));
    }
    return bitmap;
}

// A null bitmap passes through as null; otherwise the bitmap is destroyed after conversion, so
// callers must not use it again, and the answer is whatever get_rle_sprite gave.
RLE_SPRITE* ToRle(BITMAP* bitmap) {
    if (!bitmap) return nullptr;
    RLE_SPRITE* rle = get_rle_sprite(bitmap);
    destroy_bitmap(bitmap);
    return rle;
}

// One channel of k bits at a fixed place, both operands reduced to it.
template <int kShift, int kBits>
struct Channel {
    // Example: Channel<11, 5> on 0xF800 gives Of = 31, and Place(31) gives 0xF800 back.
    static constexpr unsigned long kMax = (1ul << kBits) - 1;
    static unsigned long Of(unsigned long v) { return (v >> kShift) & kMax; }
    static unsigned long Place(unsigned long v) { return (v & kMax) << kShift; }
};

// Divides by 2^k, not by the channel maximum, so full times full lands one below full: 31 * 31 >>
// 5 = 30.
template <int kBits>
unsigned long Multiply(unsigned long a, unsigned long b) {
    return (a * b) >> kBits;
}

// Mixes the multiply result and the screen result, weighted by b. Example with 8 bits, a = 128 and
// b = 128: darker is 64, lighter is 255 - 63 = 192, and (64 * 127 + 192 * 128) >> 8 = 127.
template <int kBits>
unsigned long SoftLight(unsigned long a, unsigned long b) {
    constexpr unsigned long kMax = (1ul << kBits) - 1;
    unsigned long darker = (a * b) >> kBits;
    unsigned long lighter = kMax - (((kMax - a) * (kMax - b)) >> kBits);
    return (darker * (kMax - b) + lighter * b) >> kBits;
}

// Each channel is taken from both pixels, combined by its own operation and put back in place;
// bits outside the three channels, such as a 32-bit pixel's top byte, come out as zero.
template <typename R, typename G, typename B, unsigned long (*OpR)(unsigned long, unsigned long),
          unsigned long (*OpG)(unsigned long, unsigned long),
          unsigned long (*OpB)(unsigned long, unsigned long)>
unsigned long BlendChannels(unsigned long a, unsigned long b) {
    return R::Place(OpR(R::Of(a), R::Of(b))) | G::Place(OpG(G::Of(a), G::Of(b))) |
           B::Place(OpB(B::Of(a), B::Of(b)));
}

using R15 = Channel<10, 5>;
using G15 = Channel<5, 5>;
using B15 = Channel<0, 5>;
using R16 = Channel<11, 5>;
using G16 = Channel<5, 6>;
using B16 = Channel<0, 5>;
using R24 = Channel<16, 8>;
using G24 = Channel<8, 8>;
using B24 = Channel<0, 8>;

// The weights sum to 1000 but the shift divides by 1024. Example: 24-bit white gives (1000 * 255)
// >> 10 = 249.
template <typename R, typename G, typename B>
unsigned long Luminance(unsigned long a) {
    return (299 * R::Of(a) + 587 * G::Of(a) + 114 * B::Of(a)) >> 10;
}

// Null until InitAlphaBlenders: which of the library's blenders fits
// depends on the pixel layout, and only set_alpha_blender knows.
BLENDER_FUNC alpha_blender15 = nullptr;
BLENDER_FUNC alpha_blender16 = nullptr;
BLENDER_FUNC alpha_blender24 = nullptr;

}  // namespace

BITMAP* MakeBitmap8(int width, int height, const uint8_t* indices) {
    BITMAP* bitmap = create_bitmap_ex(8, width, height);
    if (!bitmap) return nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::copy(row, row + width, bitmap->line[y]);
    }
    return bitmap;
}

BITMAP* MakeBitmapFromIndices(int width, int height, const uint8_t* indices) {
    const int mask = makecol(255, 0, 255);
    return BuildBitmap(get_color_depth(), width, height, [&](int i) {
        return indices[i] ? palette_color[indices[i]] : mask;
    });
}

RLE_SPRITE* MakeRle8(int width, int height, const uint8_t* indices) {
    return ToRle(MakeBitmap8(width, height, indices));
}

RLE_SPRITE* MakeRleFromIndices(int width, int height, const uint8_t* indices) {
    return ToRle(MakeBitmapFromIndices(width, height, indices));
}

BITMAP* MakeBitmapFromRgb(int width, int height, int bits, const uint8_t* data) {
    const int step = bits == 32 ? 4 : 3;
    return BuildBitmap(get_color_depth(), width, height, [&](int i) {
        const uint8_t* p = data + static_cast<size_t>(i) * static_cast<size_t>(step);
        return makecol(p[0], p[1], p[2]);
    });
}

RLE_SPRITE* MakeRleFromRgb(int width, int height, int bits, const uint8_t* data) {
    return ToRle(MakeBitmapFromRgb(width, height, bits, data));
}

BITMAP* MakeAlphaBitmap(int width, int height, const uint8_t* data) {
    return BuildBitmap(32, width, height, [&](int i) {
        const uint8_t* p = data + static_cast<size_t>(i) * 4;
        return makeacol32(p[0], p[1], p[2], p[3]);
    });
}

RLE_SPRITE* MakeAlphaRle(int width, int height, const uint8_t* data) {
    return ToRle(MakeAlphaBitmap(width, height, data));
}

unsigned long MultiplyBlender15(unsigned long a, unsigned long b, unsigned long) {
    return BlendChannels<R15, G15, B15, Multiply<5>, Multiply<5>, Multiply<5>>(a, b);
}

unsigned long MultiplyBlender16(unsigned long a, unsigned long b, unsigned long) {
    return BlendChannels<R16, G16, B16, Multiply<5>, Multiply<6>, Multiply<5>>(a, b);
}

unsigned long MultiplyBlender24(unsigned long a, unsigned long b, unsigned long) {
    return BlendChannels<R24, G24, B24, Multiply<8>, Multiply<8>, Multiply<8>>(a, b);
}

unsigned long SoftLightBlender15(unsigned long a, unsigned long b, unsigned long) {
    return BlendChannels<R15, G15, B15, SoftLight<5>, SoftLight<5>, SoftLight<5>>(a, b);
}

unsigned long SoftLightBlender16(unsigned long a, unsigned long b, unsigned long) {
    return BlendChannels<R16, G16, B16, SoftLight<5>, SoftLight<6>, SoftLight<5>>(a, b);
}

unsigned long SoftLightBlender24(unsigned long a, unsigned long b, unsigned long) {
    return BlendChannels<R24, G24, B24, SoftLight<8>, SoftLight<8>, SoftLight<8>>(a, b);
}

// Multiplying by 1057 (1024 + 32 + 1) copies a 5-bit grey into all three 5-bit channels. Example:
// a grey of 30 puts 30 in red, green and blue.
unsigned long LuminanceBlender15(unsigned long a, unsigned long, unsigned long) {
    return (Luminance<R15, G15, B15>(a) * 1057) & 0x7FFF;
}

unsigned long LuminanceBlender16(unsigned long a, unsigned long, unsigned long) {
    return (Luminance<R16, G16, B16>(a) * 2081) & 0xFFFF;
}

// 65793 is 0x10101, so the grey byte is copied into each of the three channel bytes. Example:
// white gives grey 249, which becomes 0xF9F9F9.
unsigned long LuminanceBlender24(unsigned long a, unsigned long, unsigned long) {
    return (Luminance<R24, G24, B24>(a) * 65793) & 0xFFFFFF;
}

// Each blender-mode setter passes 0 for all four blend-colour components; the blenders ignore
// their third argument in any case.
void SetMultiplyBlender() {
    set_blender_mode(MultiplyBlender15, MultiplyBlender16, MultiplyBlender24, 0, 0, 0, 0);
}

void SetSoftLightBlender() {
    set_blender_mode(SoftLightBlender15, SoftLightBlender16, SoftLightBlender24, 0, 0, 0, 0);
}

void SetLuminanceBlender() {
    set_blender_mode(LuminanceBlender15, LuminanceBlender16, LuminanceBlender24, 0, 0, 0, 0);
}

// The library's blender function pointers are read right after set_alpha_blender has installed
// them, so they hold the alpha blenders for each target depth.
void InitAlphaBlenders() {
    set_alpha_blender();
    alpha_blender15 = _blender_func15x;
    alpha_blender16 = _blender_func16x;
    alpha_blender24 = _blender_func24x;
}

BLENDER_FUNC GetAlphaBlender(int target_depth) {
    // Only the 24-bit pointer is tested. The first call therefore also runs set_alpha_blender,
    // which replaces whatever blender mode was active.
    if (!alpha_blender24) InitAlphaBlenders();
    switch (target_depth) {
        case 15: return alpha_blender15;
        case 16: return alpha_blender16;
        case 24:
        case 32: return alpha_blender24;
        default: return nullptr;
    }
}
