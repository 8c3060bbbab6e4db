// The MultiAnim file format, and building frames from its raw pixels.
#include "maf/maf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "maf/sprite.h"
#include "support/byteorder.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "support/wholefile.h"

namespace {

// Names this unit in the fatal message that PixelKindFor raises for an unexpected colour depth.
constexpr char kUnit[] = "src/maf/maf";
// Sixteen bytes that LoadFromMemory compares before reading anything else, and that SaveToMemory
// writes first.
constexpr char kMagic[16] = {'M', 'u', 'l', 't', 'i', 'A', 'n', 'i', 'm', ' ', 'F', 'i', 'l', 'e', 0x1A, 0x00};
// Magic, then six 16-bit header values at offsets 16 to 26 (chunk count, frame count, largest
// width and height, sequence count, version), zero padded to 128 bytes; the first chunk follows
// right after.
constexpr size_t kHeaderSize = 128;
// A 4-byte tag, a 4-byte size that counts these 16 bytes too, then 8 zero bytes.
constexpr size_t kChunkHeaderSize = 16;
constexpr size_t kFrameHeaderSize = 32;
constexpr size_t kSequenceHeaderSize = 32;
// Six 16-bit fields per step at offsets 0 to 10; the writer and ReadSequenceSteps use the same
// offsets.
constexpr size_t kStepSize = 12;
constexpr size_t kPaletteBytes = 768;
// The text chunk body has 16 zero bytes before its NUL-terminated text.
constexpr size_t kTextOffset = 16;
// Written at header offset 26. On load, only this exact value makes sequence chunks carry a name
// flag and name after their steps.
constexpr int32_t kVersion = 1;

// A chunk tag as the little-endian word whose bytes spell it in the file.
constexpr uint32_t ChunkTag(const char (&text)[5]) {
    // Byte 0 goes to bits 0 to 7 and byte 3 to bits 24 to 31, so a little-endian read of the
    // file's four tag bytes equals this word.
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 24);
}
constexpr uint32_t kFrameTag = ChunkTag("FRAM");
constexpr uint32_t kSequenceTag = ChunkTag("PSEQ");
constexpr uint32_t kPaletteTag = ChunkTag("PAL8");
constexpr uint32_t kTextTag = ChunkTag("TEXT");

// A bounded view of part of the image; every read is checked by the caller
// with Has first.
struct Bytes {
    const uint8_t* data;
    size_t size;

    // count is compared with size - offset only after offset <= size holds, so a huge offset or
    // count cannot wrap around and pass. Example: size 10, offset 8, count 3 fails, since 3 > 2.
    bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    int16_t I16(size_t offset) const { return static_cast<int16_t>(ReadLE16(data + offset)); }
    uint32_t U32(size_t offset) const { return ReadLE32(data + offset); }
    // No check is made here; callers test Has on the same range first.
    Bytes From(size_t offset, size_t count) const { return {data + offset, count}; }
    // A NUL-terminated text starting at offset and ending inside these bytes.
    const char* TextAt(size_t offset) const {
        // Null when offset is at or past the end, or when no NUL follows within the view, so the
        // answered text never runs past these bytes.
        if (offset >= size || !std::memchr(data + offset, 0, size - offset)) return nullptr;
        return reinterpret_cast<const char*>(data + offset);
    }
};

// 0 marks an unknown kind; AddFrame and ReadChunks reject such frames before any pixel size is
// computed from it.
int32_t BytesPerPixel(int32_t pixel_kind) {
    switch (pixel_kind) {
        case kPixelsIndexed:
            return 1;
        case kPixelsRgb:
            return 3;
        case kPixelsRgba:
            return 4;
        default:
            return 0;
    }
}

// Appends fields to a vector the caller owns. I16 asks AppendLE for two bytes, so only the low 16
// bits of its value are kept.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>* out) : out_(out) {}
    void U8(uint32_t value) { out_->push_back(static_cast<uint8_t>(value)); }
    void I16(int32_t value) { AppendLE(*out_, static_cast<uint32_t>(value), 2); }
    void U32(uint32_t value) { AppendLE(*out_, value); }
    void Zeros(size_t count) { out_->insert(out_->end(), count, 0); }
    void Raw(const void* bytes, size_t count) {
        const uint8_t* from = static_cast<const uint8_t*>(bytes);
        out_->insert(out_->end(), from, from + count);
    }
    // size is the chunk's whole length, these 16 bytes included, and is cut to 32 bits.
    void ChunkHeader(uint32_t tag, size_t size) {
        U32(tag);
        U32(static_cast<uint32_t>(size));
        Zeros(8);
    }

private:
    std::vector<uint8_t>* out_;
};

// The frame's image as a bitmap to read pixels from: the sprite's own, or a
// picture of its run-length image (freed by the holder).
class FramePicture {
public:
    // A sprite with its own bitmap is used as it is. A run-length sprite is drawn onto a new
    // bitmap of its depth and size, cleared to the mask colour first so that skipped runs stay
    // transparent. Get answers null when the sprite has neither, or the bitmap cannot be made.
    explicit FramePicture(const Sprite& sprite) {
        if (BITMAP* own = sprite.GetBitmap()) {
            bitmap_ = own;
        } else if (RLE_SPRITE* rle = sprite.GetRle()) {
            temporary_ = create_bitmap_ex(rle->color_depth, rle->w, rle->h);
            if (temporary_) {
                clear_to_color(temporary_, bitmap_mask_color(temporary_));
                draw_rle_sprite(temporary_, rle, 0, 0);
            }
            bitmap_ = temporary_;
        }
    }
    // Only the bitmap made here is destroyed; the sprite's own bitmap is left alone.
    ~FramePicture() {
        if (temporary_) destroy_bitmap(temporary_);
    }
    // Copying is deleted so that the temporary bitmap is destroyed exactly once.
    FramePicture(const FramePicture&) = delete;
    FramePicture& operator=(const FramePicture&) = delete;
    BITMAP* Get() const { return bitmap_; }

private:
    BITMAP* bitmap_ = nullptr;
    BITMAP* temporary_ = nullptr;
};

bool KeepsAlpha(const Sprite& sprite) {
    return sprite.GetKind() == SpriteKind::AlphaBitmap || sprite.GetKind() == SpriteKind::AlphaRle;
}

// 15-, 16- and 24-bit pictures are all stored as RGB bytes; a 32-bit picture keeps alpha only for
// the two alpha sprite kinds. Any other depth is fatal.
int32_t PixelKindFor(const Sprite& sprite, int depth) {
    switch (depth) {
        case 8:
            return kPixelsIndexed;
        case 15:
        case 16:
        case 24:
            return kPixelsRgb;
        case 32:
            return KeepsAlpha(sprite) ? kPixelsRgba : kPixelsRgb;
        default:
            Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    }
}

// Row by row and left to right without padding: one index byte per pixel, or r, g, b (and a for
// RGBA) read through the library's channel getters at the picture's depth.
void WritePixels(ByteWriter& out, BITMAP* picture, int32_t pixel_kind) {
    const int depth = bitmap_color_depth(picture);
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x) {
            const int c = getpixel(picture, x, y);
            if (pixel_kind == kPixelsIndexed) {
                out.U8(static_cast<uint32_t>(c));
                continue;
            }
            out.U8(getr_depth(depth, c));
            out.U8(getg_depth(depth, c));
            out.U8(getb_depth(depth, c));
            if (pixel_kind == kPixelsRgba) out.U8(geta_depth(depth, c));
        }
}

// Writes a frame chunk: the chunk header, a 32-byte frame header (width, height, hot x and y,
// opacity and pixel kind as 16-bit values, the data size, 16 zero bytes), then the pixels.
// Example: a 10 by 4 RGBA frame has 160 data bytes, so its chunk size is 16 + 32 + 160 = 208.
uint32_t WriteFrame(ByteWriter& out, const MultiAnimFrame& frame) {
    const FramePicture picture(*frame.sprite);
    BITMAP* bitmap = picture.Get();
    // A frame drawn by a callback has no pixels to store.
    if (!bitmap) return kMafNoMemory;
    const int32_t pixel_kind = PixelKindFor(*frame.sprite, bitmap_color_depth(bitmap));
    // Taken in size_t, so width times height times bytes per pixel does not overflow int.
    const size_t data_size = static_cast<size_t>(bitmap->w) * bitmap->h * BytesPerPixel(pixel_kind);
    out.ChunkHeader(kFrameTag, kChunkHeaderSize + kFrameHeaderSize + data_size);
    out.I16(bitmap->w);
    out.I16(bitmap->h);
    out.I16(frame.hot_x);
    out.I16(frame.hot_y);
    out.I16(frame.sprite->GetOpacity());
    out.I16(pixel_kind);
    out.U32(static_cast<uint32_t>(data_size));
    out.Zeros(16);
    WritePixels(out, bitmap, pixel_kind);
    return kMafOk;
}

// Writes a sequence chunk: a 32-byte header (step count, type, 28 zero bytes), 12 bytes per step,
// a flag byte, then the name with its NUL when the flag is 1. Example: three steps named run give
// 16 + 32 + 36 + 1 + 4 = 89.
void WriteSequence(ByteWriter& out, const AnimSequence& sequence) {
    const char* name = sequence.GetName();
    const size_t name_bytes = name ? std::strlen(name) + 1 : 0;
    const int32_t steps = sequence.GetStepCount();
    out.ChunkHeader(kSequenceTag, kChunkHeaderSize + kSequenceHeaderSize + kStepSize * steps + 1 + name_bytes);
    out.I16(steps);
    out.I16(static_cast<int32_t>(sequence.GetType()));
    out.Zeros(28);
    for (int32_t i = 0; i < steps; ++i) {
        const AnimStep& step = sequence.GetStep(i);
        for (int32_t value : {step.frame, step.delay, step.field4, step.field5, step.dx, step.dy}) out.I16(value);
    }
    // Always written, so the reader finds the flag for any image with the current version.
    out.U8(name ? 1 : 0);
    if (name) out.Raw(name, name_bytes);
}

// Writes a palette chunk: 16 zero bytes, then r, g and b for each of the library's PAL_SIZE
// entries, 768 bytes for its 256 colours.
void WritePalette(ByteWriter& out, const RGB* palette) {
    out.ChunkHeader(kPaletteTag, kChunkHeaderSize + 16 + kPaletteBytes);
    out.Zeros(16);
    for (int i = 0; i < PAL_SIZE; ++i) {
        out.U8(palette[i].r);
        out.U8(palette[i].g);
        out.U8(palette[i].b);
    }
}

// The written size counts the text's NUL, and the NUL is written too, so TextAt finds the end
// inside the chunk on load.
void WriteText(ByteWriter& out, const std::string& text) {
    out.ChunkHeader(kTextTag, kChunkHeaderSize + kTextOffset + text.size() + 1);
    out.Zeros(kTextOffset);
    out.Raw(text.c_str(), text.size() + 1);
}

// Bit positions of the four channels in a 32-bit pixel.
struct ChannelShifts {
    int r, g, b, a;
};

// Fills a 32-bit memory bitmap from rows of r, g, b (and a) bytes; the
// alpha byte is kept under `alpha_mask`, else the pixel is what makecol
// gives, so magenta stays the mask colour. Loading time is spent here, so
// the two usual channel layouts (red high or red low) get constant shifts
// the compiler can vectorise.
template <int kBytes, int kRedShift, int kBlueShift>
void FillTrueColour(BITMAP* picture, const uint8_t* pixels, ChannelShifts shifts, uint32_t alpha_mask) {
    // Known layouts replace the runtime shifts with template constants; -1 keeps the shifts passed
    // in. Green at 8 and alpha at 24 are fixed by the dispatching overload's test.
    if (kRedShift >= 0) shifts = {kRedShift, 8, kBlueShift, 24};
    const int width = picture->w, height = picture->h;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(picture->line[y]);
        // The row start is computed in size_t, so large pictures do not overflow int.
        const uint8_t* p = pixels + static_cast<size_t>(y) * width * kBytes;
        for (int x = 0; x < width; ++x) {
            const uint8_t* px = p + x * kBytes;
            // RGB rows always get alpha 0. For RGBA rows, a mask of 0xFF keeps the alpha byte and
            // a mask of 0 drops it.
            const uint32_t alpha = kBytes == 4 ? px[kBytes - 1] & alpha_mask : 0;
            // Example with shifts 16, 8, 0, 24: bytes 0x12, 0x34, 0x56 and kept alpha 0x78 give
            // 0x78123456.
            row[x] = (uint32_t{px[0]} << shifts.r) | (uint32_t{px[1]} << shifts.g) | (uint32_t{px[2]} << shifts.b) |
                     (alpha << shifts.a);
        }
    }
}

// Picks a specialisation from the library's current 32-bit shifts: red at 16 with blue at 0, or
// red at 0 with blue at 16, each needing green at 8 and alpha at 24. Any other layout uses the
// runtime shifts.
template <int kBytes>
void FillTrueColour(BITMAP* picture, const uint8_t* pixels, uint32_t alpha_mask) {
    const ChannelShifts shifts{_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32, _rgb_a_shift_32};
    const bool usual = shifts.g == 8 && shifts.a == 24;
    if (usual && shifts.r == 16 && shifts.b == 0)
        FillTrueColour<kBytes, 16, 0>(picture, pixels, shifts, alpha_mask);
    else if (usual && shifts.r == 0 && shifts.b == 16)
        FillTrueColour<kBytes, 0, 16>(picture, pixels, shifts, alpha_mask);
    else
        FillTrueColour<kBytes, -1, -1>(picture, pixels, shifts, alpha_mask);
}

// A 32-bit picture of the raw rows, in the library's own pixel layout, with
// the alpha of RGBA rows only when it is kept.
BITMAP* TrueColourPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t pixel_kind,
                          bool keep_alpha) {
    // Always 32-bit, whatever the current colour depth.
    BITMAP* picture = create_bitmap_ex(32, width, height);
    if (!picture) return nullptr;
    if (pixel_kind == kPixelsRgba) FillTrueColour<4>(picture, pixels, keep_alpha ? 0xFF : 0);
    else FillTrueColour<3>(picture, pixels, 0);
    return picture;
}

// Indexed pixels become a paletted sprite built from the 8-bit indices. Other kinds become a
// 32-bit bitmap sprite, of the alpha kind only when keep_alpha is set and the rows carry alpha.
// Null when the image cannot be made.
std::unique_ptr<Sprite> BuildFrameSprite(const uint8_t* pixels, int32_t width, int32_t height, int32_t pixel_kind,
                                         bool keep_alpha) {
    if (pixel_kind == kPixelsIndexed) {
        auto sprite = std::make_unique<Sprite>(SpriteKind::Paletted);
        if (!sprite->SetFrom8Bit(width, height, pixels)) return nullptr;
        return sprite;
    }
    const bool alpha = keep_alpha && pixel_kind == kPixelsRgba;
    BITMAP* picture = TrueColourPicture(pixels, width, height, pixel_kind, alpha);
    if (!picture) return nullptr;
    auto sprite = std::make_unique<Sprite>(alpha ? SpriteKind::AlphaBitmap : SpriteKind::Bitmap);
    sprite->SetFromBitmap(picture, alpha);
    return sprite;
}

// Step i is read at 32 + 12 * i; the caller has already checked that every step fits in body. When
// keep_alpha is false the field at offset 6 is not read and -1 is passed for it. Stops at the
// first failing insert and answers its code.
uint32_t ReadSequenceSteps(AnimSequence* sequence, Bytes body, int32_t steps, bool keep_alpha) {
    for (int32_t i = 0; i < steps; ++i) {
        const size_t at = kSequenceHeaderSize + kStepSize * i;
        const int32_t field5 = keep_alpha ? body.I16(at + 6) : -1;
        const uint32_t result = sequence->InsertStep(i, body.I16(at), body.I16(at + 8), body.I16(at + 10),
                                                     body.I16(at + 2), body.I16(at + 4), field5);
        if (result != kMafOk) return result;
    }
    return kMafOk;
}

}  // namespace

// Sizes and pixel kind are checked before building, so BuildFrameSprite never sizes pixels for an
// unknown kind. The sprite stays in the unique_ptr until AddFrameSprite succeeds and is released
// only then, so any failure deletes it here. Hot spot values are cut to 16 bits.
uint32_t MultiAnim::AddFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                             int32_t pixel_kind, int32_t opacity, bool keep_alpha) {
    // Every failure here, bad input included, is reported as kMafNoMemory.
    if (width <= 0 || height <= 0 || BytesPerPixel(pixel_kind) == 0) return kMafNoMemory;
    std::unique_ptr<Sprite> sprite = BuildFrameSprite(pixels, width, height, pixel_kind, keep_alpha);
    if (!sprite) return kMafNoMemory;
    sprite->SetOpacity(opacity);
    if (AddFrameSprite(sprite.get(), static_cast<int16_t>(hot_x), static_cast<int16_t>(hot_y)) != kMafOk)
        return kMafNoMemory;
    sprite.release();
    return kMafOk;
}

// Does nothing without a palette; otherwise hands the palette to each frame's sprite.
void MultiAnim::ApplyPalette() {
    if (palette_.empty()) return;
    for (MultiAnimFrame& frame : frames_) frame.sprite->ApplyPalette(palette_.data());
}

// Fewer than 16 bytes is a short read and a wrong magic is bad magic; only then must the whole
// 128-byte header be present. Clear runs only after these checks, so a rejected image leaves the
// current contents. Any later failure clears again, so the object ends up with the whole image or
// nothing.
uint32_t MultiAnim::LoadFromMemory(const uint8_t* image, size_t length, bool keep_text, bool keep_alpha) {
    const Bytes all{image, length};
    if (!all.Has(0, sizeof kMagic)) return kMafShortRead;
    if (std::memcmp(image, kMagic, sizeof kMagic) != 0) return kMafBadMagic;
    if (!all.Has(0, kHeaderSize)) return kMafShortRead;
    Clear();
    uint32_t result = ReadChunks(image, length, keep_text, keep_alpha);
    // Indexes are checked only after all chunks are read, since a sequence may name frames or
    // sequences from later chunks.
    if (result == kMafOk) result = CheckStepIndexes();
    if (result != kMafOk) Clear();
    return result;
}

// Reads chunk_count chunks from offset 128, each one bounded by its own size. Unknown tags, and
// text chunks when keep_text is false, are skipped by their size. Returns at the first bad or
// failing chunk and leaves clearing to LoadFromMemory.
uint32_t MultiAnim::ReadChunks(const uint8_t* image, size_t length, bool keep_text, bool keep_alpha) {
    const Bytes all{image, length};
    // Both header fields lie inside the 128 bytes LoadFromMemory has checked. The chunk count is a
    // signed 16-bit value, so a negative count reads no chunks.
    const int32_t chunk_count = all.I16(16);
    const bool named_sequences = all.I16(26) == kVersion;
    size_t offset = kHeaderSize;
    for (int32_t chunk = 0; chunk < chunk_count; ++chunk) {
        if (!all.Has(offset, kChunkHeaderSize)) return kMafShortRead;
        const uint32_t tag = all.U32(offset);
        const uint32_t size = all.U32(offset + 4);
        // A size under 16 would make the body length wrap around; Has keeps the whole chunk inside
        // the image.
        if (size < kChunkHeaderSize || !all.Has(offset, size)) return kMafShortRead;
        const Bytes body = all.From(offset + kChunkHeaderSize, size - kChunkHeaderSize);
        offset += size;
        uint32_t result = kMafOk;
        if (tag == kFrameTag) {
            if (!body.Has(0, kFrameHeaderSize)) return kMafShortRead;
            const int32_t width = body.I16(0), height = body.I16(2), pixel_kind = body.I16(10);
            // An unknown pixel kind cannot be built, and is reported as no memory.
            if (BytesPerPixel(pixel_kind) == 0) return kMafNoMemory;  // no image can be built
            // Negative sizes count as zero, and the product is taken in 64 bits so 16-bit sizes
            // times 4 cannot overflow. The stored data size must equal it exactly and the pixels
            // must fit. Example: 32 by 32 RGB wants 3072 bytes.
            const uint64_t wanted = static_cast<uint64_t>(std::max(width, 0)) * std::max(height, 0) *
                                    BytesPerPixel(pixel_kind);
            if (body.U32(12) != wanted || !body.Has(kFrameHeaderSize, wanted)) return kMafShortRead;
            result = AddFrame(body.data + kFrameHeaderSize, width, height, body.I16(4), body.I16(6), pixel_kind,
                              body.I16(8), keep_alpha);
        } else if (tag == kPaletteTag) {
            if (!body.Has(16, kPaletteBytes)) return kMafShortRead;
            // The 768 colour bytes start after the chunk body's 16 zero bytes.
            result = SetPaletteRgb(body.data + 16);
        } else if (tag == kSequenceTag) {
            if (!body.Has(0, kSequenceHeaderSize)) return kMafShortRead;
            const int32_t steps = body.I16(0);
            // std::max keeps a negative count out of the size computation; the next line then
            // rejects it.
            const size_t steps_end = kSequenceHeaderSize + kStepSize * std::max(steps, 0);
            if (steps < 0 || !body.Has(0, steps_end)) return kMafShortRead;
            // The sequence stays in the unique_ptr until AddSequence succeeds, so every early
            // return deletes it.
            auto sequence = std::make_unique<AnimSequence>(static_cast<AnimSequenceType>(body.I16(2)));
            result = ReadSequenceSteps(sequence.get(), body, steps, keep_alpha);
            if (result != kMafOk) return result;
            // Images with any other version carry no flag or name, and their sequences stay
            // unnamed.
            if (named_sequences) {
                if (!body.Has(steps_end, 1)) return kMafShortRead;
                // A zero flag means no name; any other value means a NUL-terminated name follows
                // inside the chunk.
                if (body.data[steps_end] != 0) {
                    const char* name = body.TextAt(steps_end + 1);
                    if (!name) return kMafShortRead;
                    sequence->SetName(name);
                }
            }
            result = AddSequence(sequence.get());
            if (result == kMafOk) sequence.release();
        } else if (tag == kTextTag && keep_text) {
            const char* text = body.TextAt(kTextOffset);
            if (!text) return kMafShortRead;
            result = AddText(text);
        }
        if (result != kMafOk) return result;
    }
    return kMafOk;
}

// Steps must name frames that exist; a composite step must name a sequence
// whose own steps name frames, so a player never reads past either array.
uint32_t MultiAnim::CheckStepIndexes() const {
    for (const AnimSequence* sequence : sequences_) {
        const bool composite = IsComposite(sequence->GetType());
        for (int32_t i = 0; i < sequence->GetStepCount(); ++i) {
            const int32_t index = sequence->GetStep(i).frame;
            if (!composite) {
                if (index < 0 || index >= GetFrameCount()) return kMafBadIndex;
                continue;
            }
            // A composite step's frame field is a sequence index, and that sequence may not be
            // composite itself, so nesting is one level deep.
            if (index < 0 || index >= GetSequenceCount() || IsComposite(sequences_[index]->GetType()))
                return kMafBadIndex;
        }
    }
    return kMafOk;
}

// The header counts every chunk (frames, sequences, texts and one palette if present) and records
// the frame count, the largest frame width and height, the sequence count and the version. Chunks
// follow in that order: frames, sequences, palette, texts. If a frame cannot be written, the
// answer is no memory and image keeps what was written so far.
uint32_t MultiAnim::SaveToMemory(std::vector<uint8_t>* image) const {
    image->clear();
    int32_t largest_width = 0, largest_height = 0;
    for (const MultiAnimFrame& frame : frames_) {
        largest_width = std::max(largest_width, frame.sprite->GetWidth());
        largest_height = std::max(largest_height, frame.sprite->GetHeight());
    }
    ByteWriter out(image);
    out.Raw(kMagic, sizeof kMagic);
    // This must equal the number of chunks written below, since ReadChunks reads exactly that
    // many.
    out.I16(GetFrameCount() + GetSequenceCount() + GetTextCount() + (palette_.empty() ? 0 : 1));
    out.I16(GetFrameCount());
    out.I16(largest_width);
    out.I16(largest_height);
    out.I16(GetSequenceCount());
    out.I16(kVersion);
    out.Zeros(100);
    for (const MultiAnimFrame& frame : frames_)
        if (WriteFrame(out, frame) != kMafOk) return kMafNoMemory;
    for (const AnimSequence* sequence : sequences_) WriteSequence(out, *sequence);
    if (!palette_.empty()) WritePalette(out, palette_.data());
    for (const std::string& text : texts_) WriteText(out, text);
    return kMafOk;
}

// A missing file is fatal through the file manager. A file that cannot be
// read whole (a directory, a device, more than the whole-file limit) counts
// as a short read.
uint32_t MultiAnim::LoadFile(const char* path, bool keep_text, bool keep_alpha) {
    const FilePtr file(FileManager::OpenFile(path, "rb", 1, 0));
    std::vector<uint8_t> image;
    if (ReadWholeFile(file.get(), &image) != WholeFile::kRead) return kMafShortRead;
    return LoadFromMemory(image.data(), image.size(), keep_text, keep_alpha);
}

uint32_t MultiAnim::SaveFile(const char* path) const {
    std::vector<uint8_t> image;
    // The whole image is built before the file is opened, so a frame that cannot be written
    // creates no file.
    const uint32_t result = SaveToMemory(&image);
    if (result != kMafOk) return result;
    FILE* file = std::fopen(path, "wb");
    if (!file) return kMafCannotCreate;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // A file that could not be written whole is as good as not created.
    if (std::fclose(file) != 0 || !written) return kMafCannotCreate;
    return kMafOk;
}
