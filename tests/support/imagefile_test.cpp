/*
 * Tests the BMP and TGA decoders. Bmp builds BMP files byte by byte from a BmpFile spec, DecodeBmp
 * or DecodeImage decodes them, and At reads pixels back as red, green, blue and alpha. Each
 * decoded bitmap is held in a BitmapPtr, so destroy_bitmap runs when it goes out of scope. SetUp
 * installs the headless harness before every test. The refusal test requires a null result from
 * both entry points for every malformed file it builds.
 */
#include "support/imagefile.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "support/byteorder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A BMP file: 14-byte file header, an info header of `header_size` bytes
// (BITMAPINFOHEADER fields, the masks after them), the palette, the rows.
struct BmpFile {
    int32_t width = 2, height = 2;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t header_size = 40;
    std::vector<uint32_t> masks;       // written right after the 40 bytes
    std::vector<uint32_t> palette;     // 0x00RRGGBB entries
    uint32_t colours_used = 0;
    Bytes rows;                        // as stored, padding included
};

Bytes Bmp(const BmpFile& spec) {
    // The first row starts after the 14-byte file header, the info header and 4 bytes per palette
    // entry: the default 24-bit spec with no palette gives 14 + 40 = 54.
    const uint32_t pixels_at = 14 + spec.header_size + 4 * static_cast<uint32_t>(spec.palette.size());
    Bytes out = {'B', 'M'};
    // The file-size field is the row offset plus the rows as stored, e.g. 54 + 16 = 70 for two
    // padded 24-bit rows.
    AppendLE(out, pixels_at + static_cast<uint32_t>(spec.rows.size()));
    // The two reserved 16-bit fields of the file header, written as one zero.
    AppendLE(out, 0);
    AppendLE(out, pixels_at);
    AppendLE(out, spec.header_size);
    AppendLE(out, static_cast<uint32_t>(spec.width));
    AppendLE(out, static_cast<uint32_t>(spec.height));
    // Planes is 1 and, like the bit count after it, takes two bytes rather than four.
    AppendLE(out, 1, 2);
    AppendLE(out, spec.bits, 2);
    AppendLE(out, spec.compression);
    // The image-size field counts the row bytes as stored, padding included.
    AppendLE(out, static_cast<uint32_t>(spec.rows.size()));
    AppendLE(out, 2835);
    AppendLE(out, 2835);
    // Colours used comes from the spec; the important-colours field after it is always zero.
    AppendLE(out, spec.colours_used);
    AppendLE(out, 0);
    // The masks follow the 40 standard bytes, and resize then brings the header to exactly
    // header_size bytes, zero-filling the rest.
    for (uint32_t mask : spec.masks) AppendLE(out, mask);
    out.resize(14 + spec.header_size, 0);
    // Each 0x00RRGGBB entry is written little-endian, so it lands in the file as blue, green, red,
    // zero.
    for (uint32_t colour : spec.palette) AppendLE(out, colour);
    out.insert(out.end(), spec.rows.begin(), spec.rows.end());
    return out;
}

struct BitmapDeleter {
    void operator()(BITMAP* bitmap) const { destroy_bitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Components are unpacked with the bitmap's own depth; alpha is read only at 32 bits and is
// otherwise reported as 255.
Rgba At(BITMAP* bitmap, int x, int y) {
    const int depth = bitmap_color_depth(bitmap), c = getpixel(bitmap, x, y);
    return {getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c), depth == 32 ? geta32(c) : 255};
}

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(32); }
};

// Rows bottom-up unless the height is negative; rows padded to four bytes.
TEST_F(ImageFileTest, DecodesTrueColourBmps) {
    BmpFile bottom_up;  // 2 x 2, 24 bits: rows of 6 bytes and 2 of padding
    // Rows are stored bottom-up, so bytes 1, 2, 3 are blue, green and red of pixel (0, 1), and
    // bytes 10, 11, 12 belong to pixel (1, 0).
    bottom_up.rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    BitmapPtr image(DecodeBmp(Bmp(bottom_up), nullptr));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(bitmap_color_depth(image.get()), 24);
    EXPECT_EQ(At(image.get(), 0, 1), (Rgba{3, 2, 1, 255}));  // stored b, g, r
    EXPECT_EQ(At(image.get(), 1, 0), (Rgba{12, 11, 10, 255}));

    BmpFile top_down;
    // A height of -1 is one row stored top-down; at 32 bits the four bytes read as blue 10, green
    // 20, red 30, alpha 40.
    top_down.height = -1;
    top_down.width = 1;
    top_down.bits = 32;
    top_down.rows = {10, 20, 30, 40};
    image.reset(DecodeBmp(Bmp(top_down), nullptr));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image.get(), 0, 0), (Rgba{30, 20, 10, 40}));

    // Masks in a longer header, alpha in the lowest byte.
    BmpFile fields = top_down;
    fields.compression = 3;
    fields.header_size = 108;
    // The stored bytes 10, 20, 30, 40 read as 0x281E140A, so the red mask picks 40, green 30, blue
    // 20 and alpha 10.
    fields.masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
    image.reset(DecodeBmp(Bmp(fields), nullptr));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image.get(), 0, 0), (Rgba{40, 30, 20, 10}));
}

TEST_F(ImageFileTest, DecodesAPalettedBmpWithItsPalette) {
    BmpFile spec;
    spec.bits = 8;
    spec.width = 3;
    spec.height = 1;
    spec.colours_used = 2;
    // Palette components come back in the library's 6-bit range, a quarter of the file's: 0xFC,
    // 0x08, 0x00 gives 63, 2, 0. The row holds indices 1, 0, 1 and one byte of padding.
    spec.palette = {0x00FC0800, 0x0004FC40};
    spec.rows = {1, 0, 1, 0};
    RGB palette[256];
    BitmapPtr image(DecodeBmp(Bmp(spec), palette));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(bitmap_color_depth(image.get()), 8);
    EXPECT_EQ(getpixel(image.get(), 0, 0), 1);
    EXPECT_EQ(getpixel(image.get(), 1, 0), 0);
    EXPECT_EQ((Rgba{palette[0].r, palette[0].g, palette[0].b, 255}), (Rgba{63, 2, 0, 255}));
    EXPECT_EQ((Rgba{palette[1].r, palette[1].g, palette[1].b, 255}), (Rgba{1, 63, 16, 255}));
    // An entry past colours_used comes back as black.
    EXPECT_EQ(palette[2].r + palette[2].g + palette[2].b, 0);
}

// Each of these has the library's reader ask for gigabytes, read past the
// bytes, or misread them.
TEST_F(ImageFileTest, RefusesBmpsThatPromiseMoreThanTheyHold) {
    BmpFile good;
    // Sixteen bytes are exactly two 24-bit rows of 6 bytes, each padded to 8.
    good.rows = Bytes(16, 1);
    ASSERT_NE(BitmapPtr(DecodeBmp(Bmp(good), nullptr)), nullptr);
    // Each refused case is the good file with one field changed in a copy of its spec.
    auto with = [&](auto change) {
        BmpFile spec = good;
        change(spec);
        return Bmp(spec);
    };
    auto cut = [](Bytes bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    // Cutting 8 bytes drops one whole padded row; cutting 20 bytes leaves only 6 bytes of the info
    // header.
    const std::pair<const char*, Bytes> refused[] = {
        {"a row missing", cut(Bmp(good), Bmp(good).size() - 8)},
        {"one byte of padding missing", cut(Bmp(good), Bmp(good).size() - 1)},
        {"huge sides", with([](BmpFile& s) { s.width = s.height = 0x7FFFFFFF; })},
        {"most negative height", with([](BmpFile& s) { s.height = INT32_MIN; })},
        {"no width", with([](BmpFile& s) { s.width = 0; })},
        {"no height", with([](BmpFile& s) { s.height = 0; })},
        {"negative width", with([](BmpFile& s) { s.width = -2; })},
        {"16 bits", with([](BmpFile& s) { s.bits = 16; })},
        {"run-length rows", with([](BmpFile& s) {
             s.bits = 8;
             s.compression = 1;
             s.palette = {0, 0};
         })},
        {"more than 256 colours", with([](BmpFile& s) {
             s.bits = 8;
             s.colours_used = 257;
             s.palette.assign(257, 0);
         })},
        {"a palette shorter than its 256 entries", with([](BmpFile& s) {
             s.bits = 8;
             s.palette.assign(100, 0);
         })},
        {"a mask across bytes", with([](BmpFile& s) {
             s.bits = 32;
             s.compression = 3;
             s.masks = {0x00FF0F00, 0x0000FF00, 0x000000FF};
         })},
        {"an info header longer than the file", [&] {
             Bytes bytes = Bmp(good);
             // Offset 14 holds the info header's size field, set here to 1 MiB, far more than the
             // file holds.
             WriteLE32(&bytes[14], 1 << 20);
             return bytes;
         }()},
        {"a short core header", cut(Bmp(good), 20)},
    };
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(BitmapPtr(DecodeBmp(bytes, nullptr)), nullptr);
        EXPECT_EQ(BitmapPtr(DecodeImage(bytes, nullptr)), nullptr);
    }
}

TEST_F(ImageFileTest, DecodeImageTellsBmpFromTga) {
    // An uncompressed 1 x 1 true-colour TGA.
    const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 10, 20, 30};
    // With no colour conversion, the loader keeps the file's depth, so At reads back the stored
    // components unchanged.
    set_color_conversion(COLORCONV_NONE);
    BitmapPtr image(DecodeImage(tga, nullptr));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image.get(), 0, 0), (Rgba{30, 20, 10, 255}));
    Bytes cut = tga;
    // A file one pixel byte short must be refused.
    cut.pop_back();
    EXPECT_EQ(BitmapPtr(DecodeImage(cut, nullptr)), nullptr);
    BmpFile bmp;
    // Every byte is 5, padding included, so pixel (1, 1) reads 5, 5, 5.
    bmp.rows = Bytes(16, 5);
    image.reset(DecodeImage(Bmp(bmp), nullptr));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image.get(), 1, 1), (Rgba{5, 5, 5, 255}));
}

}  // namespace
