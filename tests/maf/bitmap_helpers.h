// Helpers for pixel tests that hold for any channel layout: colours are
// built with makecol_depth and compared through getr/getg/getb.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testpx {

struct BitmapDeleter {
    void operator()(BITMAP* b) const { destroy_bitmap(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

struct RleDeleter {
    void operator()(RLE_SPRITE* r) const { destroy_rle_sprite(r); }
};
using RlePtr = std::unique_ptr<RLE_SPRITE, RleDeleter>;

inline BitmapPtr Filled(int depth, int w, int h, int colour) {
    BitmapPtr b(create_bitmap_ex(depth, w, h));
    clear_to_color(b.get(), colour);
    return b;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline Rgb RgbOf(int depth, int pixel) {
    return {getr_depth(depth, pixel), getg_depth(depth, pixel), getb_depth(depth, pixel)};
}

inline Rgb PixelRgb(BITMAP* b, int x, int y) { return RgbOf(bitmap_color_depth(b), getpixel(b, x, y)); }

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Every pixel of two bitmaps of the same size and depth; names the first
// difference.
inline ::testing::AssertionResult SamePixels(BITMAP* expected, BITMAP* actual) {
    if (expected->w != actual->w || expected->h != actual->h) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    for (int y = 0; y < expected->h; ++y) {
        for (int x = 0; x < expected->w; ++x) {
            const int e = getpixel(expected, x, y), a = getpixel(actual, x, y);
            if (e != a) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") expected " << std::hex << e << " got " << a;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A small image of indices with holes (0), different colours and a border
// column of index 0, so transparency and clipping both show.
inline std::vector<uint8_t> TestIndices(int w, int h) {
    std::vector<uint8_t> v(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool hole = (x + 2 * y) % 5 == 0 || x == w - 1;
            v[static_cast<size_t>(y * w + x)] = hole ? 0 : static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250);
        }
    }
    return v;
}

// Screen colours of a depth for indices 0-255 (0 holds a colour on purpose).
inline std::vector<uint32_t> TestTable(int depth) {
    std::vector<uint32_t> t(256);
    for (int i = 0; i < 256; ++i) {
        t[static_cast<size_t>(i)] =
            static_cast<uint32_t>(makecol_depth(depth, (i * 37) & 255, (i * 91 + 40) & 255, (i * 53 + 7) & 255));
    }
    // Keep every colour off the mask colour so a truecolour twin of the
    // image has exactly the same holes.
    for (auto& c : t) {
        if (static_cast<int>(c) == makecol_depth(depth, 255, 0, 255)) c = static_cast<uint32_t>(makecol_depth(depth, 0, 0, 0));
    }
    return t;
}

// The truecolour twin of an index image: index 0 the mask colour, others
// their table colour.
inline BitmapPtr TrueColourTwin(int depth, int w, int h, const std::vector<uint8_t>& indices,
                                const std::vector<uint32_t>& table) {
    BitmapPtr b(create_bitmap_ex(depth, w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t i = indices[static_cast<size_t>(y * w + x)];
            putpixel(b.get(), x, y, i ? static_cast<int>(table[i]) : bitmap_mask_color(b.get()));
        }
    }
    return b;
}

inline const std::vector<int>& TrueColourDepths() {
    static const std::vector<int> depths = {15, 16, 24, 32};
    return depths;
}

inline std::string DepthName(const ::testing::TestParamInfo<int>& info) {
    return "bits" + std::to_string(info.param);
}

}  // namespace testpx
