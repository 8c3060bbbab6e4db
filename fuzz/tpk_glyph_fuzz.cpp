// The archive tool's glyph file reader on arbitrary text. What it accepts
// holds glyphs of the sides the font object's words can store, each with
// all its rows, in ranges of consecutive code points; the font encoder
// takes it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "writers/dfwriter.h"
#include "writers/tpksource.h"

namespace {

void Check(const std::vector<FontRange>& ranges) {
    for (const FontRange& range : ranges) {
        if (range.begin < 0 || range.begin + static_cast<int64_t>(range.glyphs.size()) - 1 > kLargestCodePoint)
            std::abort();
        for (const FontGlyph& glyph : range.glyphs) {
            if (glyph.w <= 0 || glyph.w > kLargestGlyphSide || glyph.h <= 0 || glyph.h > kLargestGlyphSide)
                std::abort();
            if (glyph.rows.size() != static_cast<size_t>(glyph.h) * static_cast<size_t>((glyph.w + 7) / 8))
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<FontRange> ranges;
    try {
        ranges = ParseGlyphText(text, "fuzz.glyphs");
    } catch (const ManifestError&) {
        return 0;
    }
    Check(ranges);
    if (EncodeFontObject(ranges).empty()) std::abort();
    return 0;
}
