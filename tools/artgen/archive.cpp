/*
 * Collects drawn items into a map keyed by archive index and writes them out as one volume of
 * datafile bodies. Image, Animation and Palette each encode their input as a DatafileObject and
 * hand it to Put, which attaches the properties and refuses a second item at the same index.
 * Before encoding, Image and Animation let Override swap the drawn Canvas for a PNG from the
 * source directory. Write fills every index up to the highest one drawn, so the archive's item
 * numbers match the indices passed in.
 */
#include "archive.h"

#include <loadpng.h>

#include <cstdio>
#include <stdexcept>

#include "maf/sprite.h"
#include "support/volume.h"

namespace art {

namespace {

// Converts a canvas to packed r, g, b, a bytes, row by row, with the coverage (0-1) scaled into
// the alpha byte.
std::vector<uint8_t> Rgba(const Canvas& picture) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour c = picture.At(x, y);
            // Clamps to 0-255 and rounds to nearest; for example, 254.6 becomes 255 and -3 becomes
            // 0.
            auto channel = [](float v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5f); };
            const float cover = picture.Coverage(x, y);
            rgba.insert(rgba.end(), {channel(c.r), channel(c.g), channel(c.b), channel(cover * 255)});
        }
    return rgba;
}

}  // namespace

ArchiveDrawing::ArchiveDrawing(std::string name, std::string source_directory)
    : name_(std::move(name)), source_directory_(std::move(source_directory)) {}

bool ArchiveDrawing::Override(const std::string& file, Canvas* picture) {
    const std::string path = source_directory_ + "/" + file;
    // A missing file is not an error, and the drawn picture stays. A file that exists but cannot
    // be decoded throws, so a bad override stops generation instead of being silently ignored.
    if (!exists(path.c_str())) return false;
    // Loads the PNG at its own depth, without conversion, so a 32-bit file keeps its alpha for
    // FromBitmap.
    set_color_conversion(COLORCONV_NONE);
    BITMAP* loaded = load_png(path.c_str(), nullptr);
    if (!loaded) throw std::runtime_error(path + ": cannot read the PNG file");
    *picture = Canvas::FromBitmap(loaded);
    destroy_bitmap(loaded);
    // Counts only the pictures actually replaced; OverridesUsed reports this total.
    ++overrides_;
    return true;
}

void ArchiveDrawing::Put(int32_t index, DatafileObject object, const Properties& properties) {
    if (items_.count(index)) throw std::runtime_error(name_ + ": item " + std::to_string(index) + " drawn twice");
    for (const auto& [id, text] : properties) {
        std::string padded = id;
        // Property ids are four-character type ids, so short names are padded with spaces: "XY"
        // becomes "XY  ".
        padded.resize(4, ' ');
        object.properties.push_back({MakeTypeId(padded.c_str()), text});
    }
    items_[index] = std::move(object);
}

void ArchiveDrawing::Image(int32_t index, const Canvas& drawn, const Properties& properties, Storage storage) {
    Canvas picture = drawn;
    // The returned flag is ignored; the picture is either the drawn one or its replacement.
    Override(std::to_string(index) + ".png", &picture);
    // Only kRleAlpha gives a 32-bit bitmap with coverage as alpha; kRle16 and kBitmap16 use 16
    // bits with a mask colour.
    const bool alpha = storage == Storage::kRleAlpha;
    BITMAP* bitmap = picture.ToBitmap(alpha ? 32 : 16, alpha);
    DatafileObject object;
    object.type = MakeTypeId(storage == Storage::kBitmap16 ? "BMP " : "RLE ");
    object.data = storage == Storage::kBitmap16 ? EncodeBitmapObject(bitmap) : EncodeRleObject(bitmap, alpha);
    object.packed = true;
    destroy_bitmap(bitmap);
    Put(index, std::move(object), properties);
}

void ArchiveDrawing::Animation(int32_t index, const std::vector<Frame>& frames, const std::vector<Sequence>& sequences,
                               const Properties& properties, bool alpha) {
    MultiAnim animation;
    for (size_t f = 0; f < frames.size(); ++f) {
        Canvas picture = frames[f].picture;
        Override(std::to_string(index) + "-" + std::to_string(f) + ".png", &picture);
        // Alpha frames carry coverage as a fourth byte; opaque frames use ToRgb, where empty
        // pixels become magenta.
        const std::vector<uint8_t> pixels = alpha ? Rgba(picture) : picture.ToRgb();
        if (animation.AddFrame(pixels.data(), picture.Width(), picture.Height(), frames[f].hot_x, frames[f].hot_y,
                               alpha ? kPixelsRgba : kPixelsRgb, -1, alpha) != kMafOk)
            throw std::runtime_error(name_ + ": item " + std::to_string(index) + ": a frame could not be made");
    }
    for (const Sequence& sequence : sequences) {
        auto* made = new AnimSequence(sequence.type);
        for (const auto& [frame, delay] : sequence.steps)
            made->InsertStep(made->GetStepCount(), frame, 0, 0, delay, 0, -1);
        animation.AddSequence(made);
    }
    DatafileObject object;
    object.type = MakeTypeId("MAF ");
    if (animation.SaveToMemory(&object.data) != kMafOk)
        throw std::runtime_error(name_ + ": item " + std::to_string(index) + ": the animation could not be written");
    object.packed = true;
    Put(index, std::move(object), properties);
}

void ArchiveDrawing::Palette(int32_t index, const RGB* palette) {
    DatafileObject object;
    object.type = MakeTypeId("PAL ");
    // Each entry takes four bytes (r, g, b and a zero), 1024 bytes in all, which is the size the
    // checker requires of a palette.
    for (int i = 0; i < 256; ++i) object.data.insert(object.data.end(), {palette[i].r, palette[i].g, palette[i].b, 0});
    Put(index, std::move(object), {});
}

bool ArchiveDrawing::Write(const std::string& path) const {
    std::vector<std::vector<uint8_t>> bodies;
    // The highest index sets the count; for example, items 0, 1 and 4 give five entries.
    const int32_t count = items_.empty() ? 0 : items_.rbegin()->first + 1;
    for (int32_t index = 0; index < count; ++index) {
        const auto it = items_.find(index);
        // Indices that were never drawn get an empty body, which keeps later items at their own
        // numbers.
        bodies.push_back(it == items_.end() ? EncodeDatafileBody({}, ChunkStyle::kArchive)
                                            : EncodeDatafileBody({it->second}, ChunkStyle::kArchive,
                                                                 static_cast<uint32_t>(index + 1)));
    }
    return WriteBytesToFile(path, BuildVolume(bodies));
}

}  // namespace art
