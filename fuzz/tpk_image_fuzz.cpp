// The archive tool's image reader on arbitrary bytes: its own BMP decoder,
// the checked way into the library's TGA reader, the depth conversion and
// the bitmap and RLE encoders. The first byte picks the depth (its value
// modulo 5: 8, 15, 16, 24, 32 bits) and, with bit 3, alpha; the rest is the
// file.
#include <allegro.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "writers/dfwriter.h"
#include "writers/tpksource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (harness::InstallHeadless(16, 64, 64), true);
    (void)installed;
    if (size < 1) return 0;
    constexpr int kDepths[] = {8, 15, 16, 24, 32};
    const int depth = kDepths[data[0] % 5];
    const bool alpha = data[0] & 8;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    BITMAP* image = nullptr;
    try {
        image = DecodeSourceImage(bytes, depth, "fuzz.img", "fuzz.manifest:1");
    } catch (const ManifestError&) {
        return 0;
    }
    if (bitmap_color_depth(image) != depth || image->w > kLargestImageSide || image->h > kLargestImageSide)
        std::abort();
    if (EncodeBitmapObject(image, alpha).empty() || EncodeRleObject(image, alpha).empty()) std::abort();
    destroy_bitmap(image);
    return 0;
}
