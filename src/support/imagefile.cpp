/*
 * Turns image file bytes into library bitmaps. Data that starts with "BM" is decoded here row by
 * row. Anything else goes to the library's TGA reader, but only after TgaWithinBounds has walked
 * the header, the colour map and every pixel packet. Both decoders answer null for any header or
 * length they reject, and for 8-bit images they fill the caller's palette when one is given.
 */
#include "support/imagefile.h"

#include <cstdlib>
#include <cstring>

#include "support/byteorder.h"
#include "support/volume.h"

namespace {

// The library's TGA reader trusts its input: a colour map of more than 256
// entries or a run-length packet that crosses the end of a row writes past
// its buffers. Only files that keep to those bounds and hold all the bytes
// they promise go to it.
int TgaBytesPerPixel(int image_type, int bits) {
    // Bit 3 marks run-length coding, so type 10 is kind 2 with run length. Any other high bit, or
    // kind 0, yields 0.
    const int kind = image_type & 7;
    if (image_type != kind && image_type != kind + 8) return 0;
    if ((kind == 1 || kind == 3) && bits == 8) return 1;
    if (kind == 2 && (bits == 15 || bits == 16)) return 2;
    if (kind == 2 && (bits == 24 || bits == 32)) return bits / 8;
    return 0;
}

bool TgaPixelsPresent(const std::vector<uint8_t>& bytes, size_t at, int width, int height, int pixel_bytes,
                      bool run_length) {
    const size_t size = bytes.size();
    const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(pixel_bytes);
    // The caller has checked that at <= size, so size - at cannot wrap. Raw data needs width *
    // height * pixel bytes: 100 x 50 at 3 bytes needs 15000.
    if (!run_length) return size - at >= row_bytes * static_cast<size_t>(height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            if (at >= size) return false;
            const uint8_t packet = bytes[at++];
            // The low seven bits hold one less than the pixel count, so a packet covers 1 to 128
            // pixels.
            const int count = (packet & 0x7F) + 1;
            // A packet of 10 pixels with 4 left in the row is rejected here.
            if (count > width - x) return false;
            // A repeat packet (high bit set) carries one pixel, and a raw packet carries count
            // pixels.
            const size_t data = (packet & 0x80) ? static_cast<size_t>(pixel_bytes)
                                                : static_cast<size_t>(count) * static_cast<size_t>(pixel_bytes);
            if (size - at < data) return false;
            at += data;
            x += count;
        }
    }
    return true;
}

bool TgaWithinBounds(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 18) return false;
    auto word = [&](size_t i) { return int{ReadLE16(&bytes[i])}; };
    const int id_length = bytes[0], map_type = bytes[1], image_type = bytes[2];
    const int map_first = word(3), map_length = word(5), map_bits = bytes[7];
    const int width = word(12), height = word(14), bits = bytes[16];
    const int pixel_bytes = TgaBytesPerPixel(image_type, bits);
    if (!pixel_bytes || width == 0 || height == 0 || map_type > 1) return false;
    // A colour-mapped image (kind 1) without a map would have nothing to index into.
    if ((image_type & 7) == 1 && map_type != 1) return false;
    // Pixel data begins after the 18-byte header, the image ID and the colour map.
    size_t at = 18 + static_cast<size_t>(id_length);
    if (map_type == 1) {
        // The reader reads entries of 16, 24 and 32 bits only; for any
        // other size it reads nothing and would take the map for pixels.
        if (map_first + map_length > 256 || (map_bits != 16 && map_bits != 24 && map_bits != 32)) {
            return false;
        }
        // Entry bytes round the bit size up: 24 bits take 3 bytes, so 256 entries take 768 bytes.
        at += static_cast<size_t>(map_length) * static_cast<size_t>((map_bits + 7) / 8);
    }
    // Checking at first keeps the unsigned size - at in TgaPixelsPresent from wrapping. Types
    // above 8 are the run-length ones.
    return at <= bytes.size() && TgaPixelsPresent(bytes, at, width, height, pixel_bytes, image_type > 8);
}

constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;
constexpr uint32_t kBmpPlain = 0;
constexpr uint32_t kBmpBitFields = 3;

// Where each component of a 24- or 32-bit pixel word sits: a whole byte's
// shift, or -1 for a component the file lacks (alpha only).
struct BmpShifts {
    int red = 16, green = 8, blue = 0, alpha = 24;
};

// A mask as the shift of the whole byte it covers; -2 when it is no such byte.
int ByteShift(uint32_t mask) {
    // 0 means the component is absent. For example, 0x00FF0000 gives 16, and 0x0000FFF0 gives -2.
    if (mask == 0) return -1;
    for (int shift = 0; shift < 32; shift += 8)
        if (mask == 0xFFu << shift) return shift;
    return -2;
}

bool ReadBitFields(const std::vector<uint8_t>& bytes, size_t header_size, BmpShifts* shifts) {
    const size_t at = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    // The three colour masks follow the 40-byte info header directly, at offset 54.
    if (bytes.size() < at + 12) return false;
    shifts->red = ByteShift(ReadLE32(&bytes[at]));
    shifts->green = ByteShift(ReadLE32(&bytes[at + 4]));
    shifts->blue = ByteShift(ReadLE32(&bytes[at + 8]));
    // The alpha mask belongs to the longer headers only.
    shifts->alpha = header_size >= kBmpInfoHeaderSize + 16 ? ByteShift(ReadLE32(&bytes[at + 12])) : -1;
    // Each colour mask must cover one whole byte; only alpha may be absent.
    return shifts->red >= 0 && shifts->green >= 0 && shifts->blue >= 0 && shifts->alpha >= -1;
}

bool ReadBmpPalette(const std::vector<uint8_t>& bytes, size_t header_size, uint32_t used, RGB* palette) {
    // A used count of 0 stands for a full 256 entries.
    const size_t count = used == 0 ? 256 : used;
    const size_t at = kBmpFileHeaderSize + header_size;
    // DecodeBmp has already bounded the header size, so at lies within the data. Dividing the
    // remaining bytes by 4 avoids multiplying the count. Entries past the count are zeroed.
    if (count > 256 || (bytes.size() - at) / 4 < count) return false;
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* entry = i < count ? &bytes[at + 4 * i] : nullptr;
        // File entries hold blue, green, red and a spare byte, in 8-bit channels. Shifting right
        // by 2 gives the library's 6-bit palette values, so 255 becomes 63.
        palette[i].b = entry ? entry[0] >> 2 : 0;
        palette[i].g = entry ? entry[1] >> 2 : 0;
        palette[i].r = entry ? entry[2] >> 2 : 0;
        palette[i].filler = 0;
    }
    return true;
}

uint8_t Component(uint32_t word, int shift, uint8_t absent) {
    // An absent component takes the given default: 0 for a colour, 255 (opaque) for alpha.
    return shift < 0 ? absent : static_cast<uint8_t>(word >> shift);
}

void FillBmpRow(BITMAP* image, int y, const uint8_t* row, int bits, const BmpShifts& shifts) {
    for (int x = 0; x < image->w; ++x) {
        if (bits == 8) {
            image->line[y][x] = row[x];
            continue;
        }
        const uint32_t word = ReadLE(row + static_cast<size_t>(x) * static_cast<size_t>(bits / 8), bits / 8);
        const int r = Component(word, shifts.red, 0), g = Component(word, shifts.green, 0);
        const int b = Component(word, shifts.blue, 0);
        const int a = Component(word, shifts.alpha, 255);
        putpixel(image, x, y, bits == 24 ? makecol24(r, g, b) : makeacol32(r, g, b, a));
    }
}

}  // namespace

BITMAP* DecodeTga(const std::vector<uint8_t>& bytes, RGB* palette) {
    if (!TgaWithinBounds(bytes)) return nullptr;
    PACKFILE* stream = OpenMemoryStream(bytes);
    if (!stream) return nullptr;
    PALETTE unused;
    BITMAP* image = load_tga_pf(stream, palette ? palette : unused);
    pack_fclose(stream);
    return image;
}

BITMAP* DecodeBmp(const std::vector<uint8_t>& bytes, RGB* palette) {
    const size_t size = bytes.size();
    if (size < kBmpFileHeaderSize + kBmpInfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
    const size_t header_size = ReadLE32(&bytes[14]);
    // Width and height are signed 32-bit fields; a negative height means the rows are stored top
    // down.
    const int64_t width = static_cast<int32_t>(ReadLE32(&bytes[18]));
    const int64_t height = static_cast<int32_t>(ReadLE32(&bytes[22]));
    const int bits = ReadLE16(&bytes[28]);
    const uint32_t compression = ReadLE32(&bytes[30]);
    if (header_size < kBmpInfoHeaderSize || header_size > size - kBmpFileHeaderSize) return nullptr;
    if (width <= 0 || height == 0 || ReadLE16(&bytes[26]) != 1) return nullptr;
    if (bits != 8 && bits != 24 && bits != 32) return nullptr;
    BmpShifts shifts;
    // Bit-field masks are honoured only at 32 bits. Other depths must be uncompressed and keep the
    // default shifts.
    if (compression == kBmpBitFields && bits == 32) {
        if (!ReadBitFields(bytes, header_size, &shifts)) return nullptr;
    } else if (compression != kBmpPlain) {
        return nullptr;
    }
    PALETTE own_palette;
    if (bits == 8 && !ReadBmpPalette(bytes, header_size, ReadLE32(&bytes[46]), palette ? palette : own_palette))
        return nullptr;
    const int64_t rows = std::llabs(height);
    // Rows are padded to whole 32-bit words: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32
    // bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
    const size_t offset = ReadLE32(&bytes[10]);
    // Dividing the remaining bytes by the stride, rather than multiplying rows by it, keeps this
    // size check from overflowing.
    if (offset > size || (size - offset) / stride < static_cast<uint64_t>(rows)) return nullptr;
    BITMAP* image = create_bitmap_ex(bits, static_cast<int>(width), static_cast<int>(rows));
    if (!image) return nullptr;
    for (int64_t y = 0; y < rows; ++y) {
        // Bottom-up files (positive height) store the last image row first.
        const int64_t row = height < 0 ? y : rows - 1 - y;
        FillBmpRow(image, static_cast<int>(y), &bytes[offset + static_cast<size_t>(row * stride)], bits, shifts);
    }
    return image;
}

BITMAP* DecodeImage(const std::vector<uint8_t>& bytes, RGB* palette) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, palette);
    return DecodeTga(bytes, palette);
}
