/*
 * Parses datafile bodies into calloc'd DATAFILE arrays that end in a DAT_END entry, recursing into
 * nested "FILE" objects up to kMaxDatafileNesting levels. ReadObjects reads each object's
 * properties and chunk through a bounds-checked ByteReader. ReadChunk and UnpackChunkData turn the
 * chunk into its payload and charge packed sizes to one budget shared by the whole body, and
 * LoadObject builds the object from that payload. The Valid* walkers check library types before
 * the library's loader sees them through a memory stream. On any failure ReadBody unloads whatever
 * was already loaded.
 */
#include "support/datafile.h"

#include <allegro/internal/aintern.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/adpcm.h"
#include "support/byteorder.h"
#include "support/lzss.h"
#include "support/volume.h"

namespace {

// LZSS turns 17 input bytes into at most 8 * 18 output bytes.
constexpr uint64_t kMaxExpansion = 9;
// Row terminators of hicolour and 32-bit RLE rows: the library's mask colour of that depth.
constexpr uint32_t kEolMarker16 = MASK_COLOR_16;
constexpr uint32_t kEolMarker32 = MASK_COLOR_32;
// Highest Unicode code point; no font range may end above it.
constexpr int kMaxFontCodePoint = 0x10FFFF;

// Bounded big- and little-endian reads over a byte range.
class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size, size_t position = 0)
        : bytes_(bytes), size_(size), position_(position) {}

    size_t Left() const { return size_ - position_; }
    size_t Position() const { return position_; }

    // Hands out a pointer into the range without copying and moves past it; fails without moving
    // when fewer than count bytes remain.
    bool Take(size_t count, const uint8_t** out) {
        if (count > Left()) return false;
        *out = bytes_ + position_;
        position_ += count;
        return true;
    }
    // Takes a 64-bit count so callers can pass products such as w * h * bytes per pixel without
    // overflowing size_t first.
    bool Skip(uint64_t count) {
        if (count > Left()) return false;
        position_ += static_cast<size_t>(count);
        return true;
    }
    // Widths 1 to 4, as ReadBE accepts.
    bool Be(int width, uint32_t* value) {
        const uint8_t* p;
        if (!Take(static_cast<size_t>(width), &p)) return false;
        *value = ReadBE(p, width);
        return true;
    }
    bool Le(int width, uint32_t* value) {
        const uint8_t* p;
        if (!Take(static_cast<size_t>(width), &p)) return false;
        *value = ReadLE(p, width);
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t position_;
};

// Keeps the low 16 bits as a signed value: 0xFFE0 gives -32.
int32_t SignedWord(uint32_t word) { return static_cast<int16_t>(static_cast<uint16_t>(word)); }

// Bytes the file holds per pixel of a bitmap object of the given depth.
int FileBytesPerPixel(int32_t bits) {
    // The file stores 24- and 32-bit images at three bytes per pixel and only -32 at four; 0 marks
    // a depth the walker rejects.
    switch (bits) {
        case 8: return 1;
        case 15:
        case 16: return 2;
        case 24:
        case 32: return 3;
        case -32: return 4;
        default: return 0;
    }
}

bool ValidBitmapPixels(ByteReader& in, int32_t bits) {
    uint32_t w, h;
    const int bytes_per_pixel = FileBytesPerPixel(bits);
    if (!bytes_per_pixel || !in.Be(2, &w) || !in.Be(2, &h) || w == 0 || h == 0) return false;
    // Example: a 640 x 480 16-bit bitmap needs 614400 bytes of pixels after its header.
    return in.Skip(uint64_t{w} * h * static_cast<uint64_t>(bytes_per_pixel));
}

// The reader is taken by value, so the check leaves the caller's position untouched.
bool ValidBitmap(ByteReader in) {
    uint32_t bits;
    return in.Be(2, &bits) && ValidBitmapPixels(in, SignedWord(bits));
}

// Walks the runs of an RLE sprite: h rows of runs that end in a marker, no
// row wider than the sprite. Counts the items the library will store.
bool ValidRleRows(ByteReader& in, int32_t bits, uint32_t w, uint32_t h, uint64_t* items) {
    // -32 is 32 bits with alpha: 32-bit runs whose pixels carry four bytes.
    const int32_t size_bits = bits < 0 ? -bits : bits;
    // Run counts are as wide as a pixel word: one byte at 8 bits, two at 15 or 16, four otherwise.
    const int word = size_bits == 8 ? 1 : size_bits <= 16 ? 2 : 4;
    // Literal pixels take three bytes at 24 and 32 bits and four at -32, even though their counts
    // are four-byte words.
    const int pixel = size_bits == 8 ? 1 : size_bits <= 16 ? 2 : bits > 0 ? 3 : 4;
    const uint32_t eol = size_bits == 8 ? 0 : size_bits <= 16 ? kEolMarker16 : kEolMarker32;
    *items = 0;
    for (uint32_t y = 0; y < h; ++y) {
        uint64_t x = 0;
        for (;;) {
            uint32_t raw;
            if (!in.Le(word, &raw)) return false;
            // Every word read, whether a run header or the end marker, is one item.
            ++*items;
            if (raw == eol) break;
            // Positive counts are literal runs followed by their pixels, and negative counts are
            // transparent runs with no data. Example at 8 bits on a 4-wide row: 03, three pixels,
            // FF, 00 gives x = 4 and 6 items.
            const int64_t count = word == 1   ? static_cast<int8_t>(raw)
                                  : word == 2 ? static_cast<int16_t>(raw)
                                              : static_cast<int32_t>(raw);
            const uint64_t run = count < 0 ? static_cast<uint64_t>(-count) : static_cast<uint64_t>(count);
            x += run;
            // The runs together may not pass the sprite's width.
            if (x > w) return false;
            if (count > 0) {
                if (!in.Skip(run * static_cast<uint64_t>(pixel))) return false;
                *items += run;
            }
        }
    }
    return true;
}

bool ValidRle(ByteReader in) {
    uint32_t bits_word, w, h, size;
    if (!in.Be(2, &bits_word) || !in.Be(2, &w) || !in.Be(2, &h) || !in.Be(4, &size)) return false;
    const int32_t bits = SignedWord(bits_word);
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32 && bits != -32) return false;
    if (w == 0 || h == 0) return false;
    uint64_t items;
    if (!ValidRleRows(in, bits, w, h, &items)) return false;
    // Each item is stored in one byte at 8 bits, two at 15 or 16, and four at 24, 32 and -32.
    const uint64_t item_size = bits == 8 ? 1 : bits == 15 || bits == 16 ? 2 : 4;
    // The declared size must cover all items and may exceed them by at most 16 bytes.
    return items * item_size <= size && size <= items * item_size + 16;
}

bool ValidFontGlyphs(ByteReader& in, bool mono, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t w, h;
        if (!in.Be(2, &w) || !in.Be(2, &h)) return false;
        // Mono glyph rows are padded to whole bytes, so a 10 x 8 glyph takes 16 bytes; colour
        // glyphs take one byte per pixel.
        const uint64_t bytes = mono ? uint64_t{(w + 7) / 8} * h : uint64_t{w} * h;
        // Only colour glyphs must be non-empty.
        if (!mono && (w == 0 || h == 0)) return false;
        if (!in.Skip(bytes)) return false;
    }
    return true;
}

bool ValidFont(ByteReader in) {
    uint32_t height, ranges;
    // The first word must be 0, and there must be at least one range.
    if (!in.Be(2, &height) || height != 0 || !in.Be(2, &ranges) || ranges == 0) return false;
    int kind = -1;  // every range must be of one kind, mono or colour
    for (uint32_t r = 0; r < ranges; ++r) {
        uint32_t mono, begin, end;
        if (!in.Be(1, &mono) || !in.Be(4, &begin) || !in.Be(4, &end)) return false;
        const int this_kind = mono ? 1 : 0;
        if (kind >= 0 && kind != this_kind) return false;
        kind = this_kind;
        if (begin > end || end > kMaxFontCodePoint) return false;
        const uint64_t count = uint64_t{end} - begin + 1;
        // Each glyph needs at least its 4-byte size header, so this bounds the count before
        // looping. Example: range 32 to 127 is 96 glyphs, which need at least 384 bytes left.
        if (count > in.Left() / 4) return false;
        if (!ValidFontGlyphs(in, mono != 0, count)) return false;
    }
    return true;
}

bool ValidSample(ByteReader in) {
    uint32_t bits_word, frequency, length;
    if (!in.Be(2, &bits_word) || !in.Be(2, &frequency) || !in.Be(4, &length)) return false;
    const int32_t bits = SignedWord(bits_word);
    // A negative depth means stereo.
    const uint64_t channels = bits < 0 ? 2 : 1;
    const int32_t magnitude = bits < 0 ? -bits : bits;
    if (magnitude != 8 && magnitude != 16) return false;
    // Length counts frames: -16 bits with length 1000 needs 4000 bytes.
    return in.Skip(uint64_t{length} * channels * static_cast<uint64_t>(magnitude / 8));
}

const DATAFILE_TYPE* LibraryType(uint32_t type) {
    // Scans the whole registered-type table, skipping DAT_END entries.
    for (int i = 0; i < MAX_DATAFILE_TYPES; ++i) {
        const DATAFILE_TYPE& entry = _datafile_type[i];
        if (entry.type == static_cast<int>(type) && entry.type != DAT_END) return &entry;
    }
    return nullptr;
}

void* LoadWithLibrary(const DATAFILE_TYPE& loader, std::vector<uint8_t> payload) {
    const long size = static_cast<long>(payload.size());
    PACKFILE* stream = OpenMemoryStream(std::move(payload));
    if (!stream) return nullptr;
    // The loader reads from memory with the payload's size; the stream is closed whether or not
    // loading succeeded.
    void* object = loader.load(stream, size);
    pack_fclose(stream);
    return object;
}

// Hicolour bitmaps that load without a depth change, the sprites' usual
// case, are read straight from memory; the result equals the library's.
BITMAP* LoadHicolourBitmap(const std::vector<uint8_t>& payload) {
    const int bits = SignedWord(ReadBE(&payload[0], 2));
    // Other depths, and depths the library would convert on load, go to the library's loader
    // instead.
    if ((bits != 15 && bits != 16) || _color_load_depth(bits, FALSE) != bits) return nullptr;
    // Width and height are big-endian; the pixels after them are little-endian.
    const int w = static_cast<int>(ReadBE(&payload[2], 2));
    const int h = static_cast<int>(ReadBE(&payload[4], 2));
    BITMAP* bitmap = create_bitmap_ex(bits, w, h);
    if (!bitmap) return nullptr;
    // Per-channel colours for every 5- or 6-bit field value, built with makecol_depth over the
    // library's scale tables, so each pixel is the OR of three lookups.
    uint32_t red[32], green[64], blue[32];
    for (int i = 0; i < 64; ++i) {
        if (i < 32) red[i] = static_cast<uint32_t>(makecol_depth(bits, _rgb_scale_5[i], 0, 0));
        if (i < 32) blue[i] = static_cast<uint32_t>(makecol_depth(bits, 0, 0, _rgb_scale_5[i]));
        green[i] = static_cast<uint32_t>(makecol_depth(bits, 0, _rgb_scale_6[i], 0));
    }
    // ValidBitmap has already checked the payload length, because LoadObject calls this only after
    // IsWellFormedLibraryObject.
    const uint8_t* in = payload.data() + 6;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<uint16_t*>(bitmap->line[y]);
        for (int x = 0; x < w; ++x, in += 2) {
            const uint32_t c = ReadLE16(in);
            // Both 15- and 16-bit files are read as 5-6-5 words.
            line[x] = static_cast<uint16_t>(red[c >> 11] | green[(c >> 5) & 0x3F] | blue[c & 0x1F]);
        }
    }
    return bitmap;
}

void* CopyBytes(const std::vector<uint8_t>& payload) {
    // At least one byte is allocated so an empty payload still yields non-null, which callers take
    // as success.
    void* copy = std::malloc(payload.empty() ? 1 : payload.size());
    if (copy && !payload.empty()) std::memcpy(copy, payload.data(), payload.size());
    return copy;
}

DATAFILE* ReadBody(const uint8_t* bytes, size_t size, int depth, uint64_t* unpack_budget);

// The object's loaded form, or null. Types the library would destroy with a
// routine of its own (MIDI, compiled sprites) cannot be kept as bytes.
void* LoadObject(uint32_t type, std::vector<uint8_t> payload, int depth, uint64_t* unpack_budget) {
    if (type == static_cast<uint32_t>(DAT_FILE))
        return ReadBody(payload.data(), payload.size(), depth + 1, unpack_budget);
    if (type == static_cast<uint32_t>(kAudType)) {
        // Registered so that unloading destroys it as a sample.
        RegisterAudSampleType();
        const long size = static_cast<long>(payload.size());
        PACKFILE* stream = OpenMemoryStream(std::move(payload));
        if (!stream) return nullptr;
        SAMPLE* sample = LoadAudSampleOfSize(stream, size);
        pack_fclose(stream);
        return sample;
    }
    // Byte types include every type without a registered loader, so past this point the loader is
    // non-null.
    if (IsByteObjectType(type)) return CopyBytes(payload);
    const DATAFILE_TYPE* loader = LibraryType(type);
    // Only bytes a walker accepts reach the library's reader; other types with a destroy routine
    // have no walker and are rejected.
    if (!IsWellFormedLibraryObject(type, payload.data(), payload.size())) return nullptr;
    if (type == static_cast<uint32_t>(DAT_BITMAP))
        if (BITMAP* bitmap = LoadHicolourBitmap(payload)) return bitmap;
    return LoadWithLibrary(*loader, std::move(payload));
}

struct PendingProperty {
    // text is a malloc'd, NUL-terminated copy, owned here until AttachProperties hands it over.
    int type;
    char* text;
};

void FreeProperties(std::vector<PendingProperty>& properties) {
    for (PendingProperty& p : properties) std::free(p.text);
    properties.clear();
}

bool ReadProperty(ByteReader& in, std::vector<PendingProperty>* properties) {
    uint32_t id, length;
    const uint8_t* text;
    // Take bounds the length before anything is allocated.
    if (!in.Be(4, &id) || id == static_cast<uint32_t>(DAT_END) || !in.Be(4, &length) || !in.Take(length, &text))
        return false;
    char* copy = static_cast<char*>(std::malloc(size_t{length} + 1));
    if (!copy) return false;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    properties->push_back({static_cast<int>(id), copy});
    return true;
}

DATAFILE_PROPERTY* AttachProperties(std::vector<PendingProperty>& properties) {
    if (properties.empty()) return nullptr;
    // One extra slot holds the {nullptr, DAT_END} terminator.
    auto* list = static_cast<DATAFILE_PROPERTY*>(std::malloc(sizeof(DATAFILE_PROPERTY) * (properties.size() + 1)));
    // If the list cannot be allocated, the texts are freed and the object carries no properties.
    if (!list) {
        FreeProperties(properties);
        return nullptr;
    }
    for (size_t i = 0; i < properties.size(); ++i) list[i] = {properties[i].text, properties[i].type};
    list[properties.size()] = {nullptr, DAT_END};
    // Cleared without freeing, because the texts now belong to the list.
    properties.clear();
    return list;
}

bool ReadObjects(ByteReader& in, DATAFILE* objects, uint32_t count, int depth, const uint8_t* bytes,
                 size_t size, uint64_t* unpack_budget) {
    std::vector<PendingProperty> properties;
    // c advances only for objects; properties accumulate until the next object takes them.
    for (uint32_t c = 0; c < count;) {
        uint32_t type;
        // DAT_END marks the end of the library's arrays: no object or
        // property may carry it.
        if (!in.Be(4, &type) || type == static_cast<uint32_t>(DAT_END)) break;
        if (type == static_cast<uint32_t>(DAT_PROPERTY)) {
            if (!ReadProperty(in, &properties)) break;
            continue;
        }
        size_t position = in.Position();
        std::vector<uint8_t> payload;
        if (!ReadChunk(bytes, size, &position, &payload, unpack_budget)) break;
        in = ByteReader(bytes, size, position);
        const size_t payload_size = payload.size();
        void* object = LoadObject(type, std::move(payload), depth, unpack_budget);
        if (!object) break;
        // The size field records the payload's unpacked size, taken before LoadObject consumed the
        // payload.
        objects[c] = {object, static_cast<int>(type), static_cast<long>(payload_size),
                      AttachProperties(properties)};
        ++c;
        // Returning here leaves any bytes after the last object unread.
        if (c == count) return true;
    }
    // Every failure ends here; filled slots stay in the array for the caller's unload_datafile.
    FreeProperties(properties);
    // Only an empty body succeeds without reading an object.
    return count == 0;
}

DATAFILE* ReadBody(const uint8_t* bytes, size_t size, int depth, uint64_t* unpack_budget) {
    // Depth counts nested "FILE" levels, with 0 for the outermost body.
    if (depth > kMaxDatafileNesting) return nullptr;
    ByteReader in(bytes, size);
    uint32_t count;
    // Every object needs at least its type and a chunk header.
    if (!in.Be(4, &count) || count > in.Left() / 16) return nullptr;
    auto* objects = static_cast<DATAFILE*>(std::calloc(size_t{count} + 1, sizeof(DATAFILE)));
    if (!objects) return nullptr;
    // Marking every slot DAT_END first keeps the array terminated at the first unloaded slot, so
    // unload_datafile on a partial array reaches only what was loaded.
    for (uint32_t c = 0; c <= count; ++c) objects[c].type = DAT_END;
    if (!ReadObjects(in, objects, count, depth, bytes, size, unpack_budget)) {
        unload_datafile(objects);
        return nullptr;
    }
    return objects;
}

}  // namespace

bool ReadChunk(const uint8_t* bytes, size_t size, size_t* position, std::vector<uint8_t>* payload,
               uint64_t* unpack_budget) {
    ByteReader in(bytes, size, *position);
    uint32_t keyed_size, stored_word, key;
    if (!in.Be(4, &keyed_size) || !in.Be(4, &stored_word) || !in.Le(4, &key)) return false;
    // The key must be below 2^28; XOR with it recovers the unpacked size.
    if (key >= kChunkKeyLimit) return false;
    const uint32_t unpacked = keyed_size ^ key;
    const int32_t stored_signed = static_cast<int32_t>(stored_word);
    // INT32_MIN has no positive counterpart, so it is rejected before negation.
    if (stored_signed == INT32_MIN) return false;
    const bool packed = stored_signed < 0;
    const uint32_t stored = static_cast<uint32_t>(packed ? -stored_signed : stored_signed);
    const uint8_t* data;
    if (!in.Take(stored, &data) || !UnpackChunkData(data, stored, unpacked, packed, payload, unpack_budget))
        return false;
    *position = in.Position();
    return true;
}

bool UnpackChunkData(const uint8_t* data, uint32_t stored, uint32_t unpacked, bool packed,
                     std::vector<uint8_t>* payload, uint64_t* unpack_budget) {
    if (!packed) {
        // Unpacked data must be exactly the stored bytes.
        if (unpacked != stored) return false;
        payload->assign(data, data + stored);
        return true;
    }
    // Example: 10 stored bytes may claim at most 108 unpacked bytes.
    if (unpacked > uint64_t{stored} * kMaxExpansion + 18) return false;
    if (unpack_budget) {
        if (unpacked > *unpack_budget) return false;
        *unpack_budget -= unpacked;
    }
    payload->resize(unpacked);
    // Succeeds only when the decoder produces exactly the claimed size.
    return DecodeLzss(data, stored, payload->data(), unpacked, kLzssZeroFill) == unpacked;
}

bool IsWellFormedLibraryObject(uint32_t type, const uint8_t* bytes, size_t size) {
    // Each walker gets its own copy of the reader; types other than these four are never
    // well-formed.
    const ByteReader in(bytes, size);
    switch (type) {
        case DAT_BITMAP: return ValidBitmap(in);
        case DAT_RLE_SPRITE: return ValidRle(in);
        case DAT_FONT: return ValidFont(in);
        case DAT_SAMPLE: return ValidSample(in);
        default: return false;
    }
}

bool IsByteObjectType(uint32_t type) {
    // Nested bodies and "AUD " samples always become structures.
    if (type == static_cast<uint32_t>(DAT_FILE) || type == static_cast<uint32_t>(kAudType)) return false;
    const DATAFILE_TYPE* loader = LibraryType(type);
    // Unregistered types, and registered ones with no destroy routine, are kept as bytes.
    return !loader || !loader->destroy;
}

DATAFILE* ReadDatafileBody(const uint8_t* bytes, size_t size) {
    // One budget covers all nesting levels: a 1000-byte body may unpack to 81000 bytes in total.
    uint64_t unpack_budget = uint64_t{size} * kMaxBodyExpansion;
    return ReadBody(bytes, size, 0, &unpack_budget);
}
