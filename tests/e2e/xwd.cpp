/*
 * Reads an XWD screenshot file and decodes its pixels to RGB. Load reads the big-endian header
 * words and accepts only ZPixmap images of 24 or 32 bits per pixel. It records the geometry, the
 * pixel byte order and the colour masks, then keeps only the pixel rows after the header and
 * colour records. At assembles one pixel's bytes and splits it with the masks through Channel.
 * Count runs a predicate over a rectangle through At.
 */
#include "e2e/xwd.h"

#include <fstream>
#include <iterator>
#include <ostream>

namespace e2e {
namespace {

// The header's words are always stored most significant byte first.
uint32_t BigEndianWord(const std::vector<uint8_t>& bytes, size_t index) {
    // Word index 4 (kWidth) reads bytes 16 to 19.
    const size_t at = index * 4;
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The mask's bits moved down and scaled to 0-255.
int Channel(uint32_t pixel, uint32_t mask) {
    // Without this, the search below for the mask's lowest set bit would never stop.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    // A 5-bit mask shifted down by 11 has max 31, so a field of 16 scales to 16 * 255 / 31 = 131.
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

// Positions of the 32-bit header words in file order; the 25 words set the smallest readable file
// at 100 bytes.
enum HeaderWord {
    kHeaderSize, kVersion, kFormat, kDepth, kWidth, kHeight, kXOffset, kByteOrder, kBitmapUnit, kBitOrder,
    kPad, kBitsPerPixel, kBytesPerLine, kVisualClass, kRedMask, kGreenMask, kBlueMask, kBitsPerRgb,
    kColormapEntries, kColourCount, kHeaderWords = 25,
};
constexpr uint32_t kZPixmap = 2;
constexpr uint32_t kColourRecordSize = 12;

}  // namespace

bool XwdImage::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also rejects an unreadable file, which leaves the byte vector empty.
    if (bytes.size() < kHeaderWords * 4) return false;
    const uint32_t bits = BigEndianWord(bytes, kBitsPerPixel);
    if (BigEndianWord(bytes, kFormat) != kZPixmap || (bits != 24 && bits != 32)) return false;
    width_ = static_cast<int>(BigEndianWord(bytes, kWidth));
    height_ = static_cast<int>(BigEndianWord(bytes, kHeight));
    bytes_per_line_ = BigEndianWord(bytes, kBytesPerLine);
    bytes_per_pixel_ = bits / 8;
    // A byte order of 1 means each pixel's bytes are stored most significant first.
    msb_first_ = BigEndianWord(bytes, kByteOrder) == 1;
    masks_[0] = BigEndianWord(bytes, kRedMask);
    masks_[1] = BigEndianWord(bytes, kGreenMask);
    masks_[2] = BigEndianWord(bytes, kBlueMask);
    // A 100-byte header with 256 colour records puts the pixels at byte 100 + 256 * 12 = 3172.
    const uint64_t start =
        uint64_t{BigEndianWord(bytes, kHeaderSize)} + uint64_t{BigEndianWord(bytes, kColourCount)} * kColourRecordSize;
    const uint64_t size = uint64_t{bytes_per_line_} * static_cast<uint64_t>(height_);
    // Rejects files too short for every row, and rows too narrow for the width; 64-bit sums keep
    // large header values from wrapping.
    if (start + size > bytes.size() || uint64_t{bytes_per_pixel_} * static_cast<uint64_t>(width_) > bytes_per_line_)
        return false;
    pixels_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return true;
}

Rgb XwdImage::At(int x, int y) const {
    // Points outside the picture read as -1 in every channel, a value Channel never returns.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
    const uint8_t* p = &pixels_[static_cast<size_t>(y) * bytes_per_line_ + static_cast<size_t>(x) * bytes_per_pixel_];
    uint32_t pixel = 0;
    for (uint32_t i = 0; i < bytes_per_pixel_; ++i) {
        // Bytes are always combined most significant first, so a least-significant-first pixel is
        // read from its last byte back.
        const uint32_t byte = msb_first_ ? p[i] : p[bytes_per_pixel_ - 1 - i];
        pixel = pixel << 8 | byte;
    }
    return {Channel(pixel, masks_[0]), Channel(pixel, masks_[1]), Channel(pixel, masks_[2])};
}

int XwdImage::Count(int x, int y, int w, int h, const std::function<bool(const Rgb&)>& is) const {
    int n = 0;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) n += is(At(column, row));
    return n;
}

}  // namespace e2e
