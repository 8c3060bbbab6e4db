/*
 * Turns object trees, images, samples and fonts into the byte layouts of datafile bodies, and
 * reads such bodies back. EncodeDatafileBody and EncodeObjects walk the tree depth first, writing
 * a count, each object's property records, its type and a chunk from EncodeChunk; a "FILE"
 * object's chunk holds its children encoded the same way. ParseDatafileBody reverses this through
 * ParseObjects, which picks the archive or library chunk header by ChunkStyle and shares one
 * unpacking budget across the whole tree. The object encoders build the payloads that go into
 * those chunks, each through a ByteWriter over a caller's vector.
 */
#include "writers/dfwriter.h"

#include <algorithm>
#include <cstdio>

#include <climits>

#include "support/byteorder.h"
#include "support/datafile.h"
#include "support/lzss.h"
#include "support/wholefile.h"

namespace {

// Appends to a vector held by reference, so that vector must outlive the writer; every method only
// appends and never rewrites earlier bytes.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Be(uint32_t value, int width) { AppendBE(out_, value, width); }
    void Le(uint32_t value, int width) { AppendLE(out_, value, width); }
    void Byte(int value) { out_.push_back(static_cast<uint8_t>(value)); }
    void Bytes(const std::vector<uint8_t>& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

private:
    std::vector<uint8_t>& out_;
};

// One step of a linear congruential sequence kept in `state`; dropping the low four bits leaves a
// key below 2^28, and since each call advances the state, a chunk's key depends on how many chunks
// were keyed before it.
uint32_t NextKey(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 4;  // below 2^28
}

// Keys are drawn depth first: a "FILE" object's children take theirs during the recursive call,
// before NextKey runs for the FILE chunk itself, so reordering these steps would change every
// later key. Property records come before their object and are not in the count word, so a reader
// must attach them to the next non-property record, as ParseObjects does.
void EncodeObjects(const std::vector<DatafileObject>& objects, ChunkStyle style, uint32_t& key_state,
                   std::vector<uint8_t>& out) {
    ByteWriter w(out);
    w.Be(static_cast<uint32_t>(objects.size()), 4);
    for (const DatafileObject& object : objects) {
        for (const auto& [id, text] : object.properties) {
            w.Be(static_cast<uint32_t>(DAT_PROPERTY), 4);
            w.Be(id, 4);
            w.Be(static_cast<uint32_t>(text.size()), 4);
            w.Bytes(std::vector<uint8_t>(text.begin(), text.end()));
        }
        w.Be(object.type, 4);
        std::vector<uint8_t> payload = object.data;
        // A FILE object's own `data` is dropped here; its chunk carries its children's encoding
        // instead.
        if (object.type == static_cast<uint32_t>(DAT_FILE)) {
            payload.clear();
            EncodeObjects(object.children, style, key_state, payload);
        }
        w.Bytes(EncodeChunk(payload, object.packed, style, NextKey(key_state)));
    }
}

// The file's 5-6-5 form of a pixel, as the library stores 15- and 16-bit
// images.
uint32_t Pixel565(int depth, int c) {
    // Keeps the top 5 bits of red and blue and the top 6 of green, even at 15 bits; for example
    // red 255, green 128, blue 0 gives 31 << 11 | 32 << 5 | 0 = 64512.
    return static_cast<uint32_t>(((getr_depth(depth, c) >> 3) << 11) | ((getg_depth(depth, c) >> 2) << 5) |
                                 (getb_depth(depth, c) >> 3));
}

// An 8-bit pixel is one palette byte and a 15- or 16-bit one a little-endian 5-6-5 word; any other
// depth writes red, green and blue bytes, plus the alpha byte only when `alpha` is set.
void PutPixel(ByteWriter& w, int depth, int c, bool alpha) {
    switch (depth) {
        case 8: w.Byte(c); break;
        case 15:
        case 16: w.Le(Pixel565(depth, c), 2); break;
        default:
            w.Byte(getr_depth(depth, c));
            w.Byte(getg_depth(depth, c));
            w.Byte(getb_depth(depth, c));
            if (alpha) w.Byte(geta32(static_cast<unsigned>(c)));
    }
}

// The runs of one RLE row: skips (negative) over mask pixels and solid runs
// (positive count, then the pixels), at most 127 pixels a run.
void PutRleRow(ByteWriter& w, BITMAP* bitmap, int y, bool alpha, uint64_t* items) {
    const int depth = bitmap_color_depth(bitmap);
    // Run counts and the end marker each take one word of this size, chosen by depth alone.
    const int word = depth == 8 ? 1 : depth <= 16 ? 2 : 4;
    const int mask = bitmap_mask_color(bitmap);
    int x = 0;
    while (x < bitmap->w) {
        const bool solid = getpixel(bitmap, x, y) != mask;
        int run = 0;
        while (x + run < bitmap->w && run < 127 && (getpixel(bitmap, x + run, y) != mask) == solid) ++run;
        w.Le(static_cast<uint32_t>(solid ? run : -run), word);
        // `items` counts every word the row adds: each run count, each solid pixel and the end
        // marker; a row of two mask pixels then three solid ones adds 1 + 1 + 3 + 1 = 6.
        ++*items;
        if (solid) {
            for (int i = 0; i < run; ++i) PutPixel(w, depth, getpixel(bitmap, x + i, y), alpha);
            *items += static_cast<uint64_t>(run);
        }
        x += run;
    }
    // Each row ends with a marker: 0 at 8 bits, otherwise the library's mask colour for the word's
    // size.
    w.Le(depth == 8 ? 0u : depth <= 16 ? static_cast<uint32_t>(MASK_COLOR_16) : static_cast<uint32_t>(MASK_COLOR_32),
         word);
    ++*items;
}

// A chunk with the library's two header words: stored size, then the
// unpacked size, negated when packed.
bool ReadLibraryChunk(const uint8_t* bytes, size_t size, size_t* position, std::vector<uint8_t>* payload,
                      uint64_t* unpack_budget) {
    // Relies on *position <= size, which ParseObjects keeps, so this subtraction cannot wrap.
    if (size - *position < 8) return false;
    const uint32_t stored = ReadBE32(bytes + *position);
    const int32_t unpacked_word = static_cast<int32_t>(ReadBE32(bytes + *position + 4));
    const size_t start = *position + 8;
    // Comparing with size - start keeps a huge stored size from overflowing the sum; INT32_MIN is
    // refused because it cannot be negated.
    if (stored > size - start || unpacked_word == INT32_MIN) return false;
    const bool packed = unpacked_word < 0;
    const uint32_t unpacked = static_cast<uint32_t>(packed ? -unpacked_word : unpacked_word);
    // The position moves past the chunk only after its data unpacked within the shared budget.
    if (!UnpackChunkData(bytes + start, stored, unpacked, packed, payload, unpack_budget)) return false;
    *position = start + stored;
    return true;
}

bool ParseObjects(const uint8_t* bytes, size_t size, ChunkStyle style, int depth, uint64_t* unpack_budget,
                  std::vector<DatafileObject>* objects) {
    // `depth` is 0 for the top body and rises by one per nested FILE, so a chain nested deeper
    // than kMaxDatafileNesting fails.
    if (size < 4 || depth > kMaxDatafileNesting) return false;
    const uint32_t count = ReadBE32(bytes);
    size_t position = 4;
    DatafileObject next;
    // A count word larger than the records present cannot loop forever: each record consumes at
    // least four bytes, so a bounds check below fails first.
    while (objects->size() < count) {
        if (size - position < 4) return false;
        next.type = ReadBE32(bytes + position);
        position += 4;
        // Property records gather in `next` and do not count toward `count`, so they belong to the
        // object that follows them.
        if (next.type == static_cast<uint32_t>(DAT_PROPERTY)) {
            if (size - position < 8) return false;
            const uint32_t id = ReadBE32(bytes + position), length = ReadBE32(bytes + position + 4);
            position += 8;
            if (length > size - position) return false;
            next.properties.push_back({id, std::string(bytes + position, bytes + position + length)});
            position += length;
            continue;
        }
        const bool read = style == ChunkStyle::kArchive
                              ? ReadChunk(bytes, size, &position, &next.data, unpack_budget)
                              : ReadLibraryChunk(bytes, size, &position, &next.data, unpack_budget);
        if (!read) return false;
        // A FILE object's data is parsed again as a body one level deeper, so it ends up with both
        // its bytes and its children.
        if (next.type == static_cast<uint32_t>(DAT_FILE) &&
            !ParseObjects(next.data.data(), next.data.size(), style, depth + 1, unpack_budget, &next.children))
            return false;
        objects->push_back(std::move(next));
        // Reset after the move so the following object starts with no properties or children.
        next = DatafileObject{};
    }
    return true;
}

// The words both image objects begin with: bits (-32 for alpha), w, h.
void PutImageHeader(ByteWriter& w, BITMAP* bitmap, bool with_alpha) {
    w.Be(static_cast<uint32_t>(with_alpha ? -32 : bitmap_color_depth(bitmap)), 2);
    w.Be(static_cast<uint32_t>(bitmap->w), 2);
    w.Be(static_cast<uint32_t>(bitmap->h), 2);
}

// The library's packfile layer marks a file it compressed whole with
// "slh!" and one it stored as it is with "slh.". Every reference of the
// packed stream yields at most 18 bytes for 2, so nine times the packed
// size holds the whole output; it is still kept within the whole-file limit.
bool UnpackLibraryFile(const std::vector<uint8_t>& file, std::vector<uint8_t>* bytes) {
    if (file.size() < 4) return false;
    const uint32_t magic = ReadBE32(file.data());
    if (magic == static_cast<uint32_t>(F_NOPACK_MAGIC)) {
        bytes->assign(file.begin() + 4, file.end());
        return true;
    }
    if (magic != static_cast<uint32_t>(F_PACK_MAGIC)) return false;
    const size_t packed = file.size() - 4;
    // The extra byte past kWholeFileLimit lets the check below tell output that overruns the limit
    // from output that exactly fills it; the buffer is then cut to the length DecodeLzss returns.
    bytes->resize(std::min(packed * 9, kWholeFileLimit + 1));
    bytes->resize(DecodeLzss(file.data() + 4, packed, bytes->data(), bytes->size(), kLzssZeroFill));
    return bytes->size() <= kWholeFileLimit;
}

}  // namespace

// Archive headers are three words: the unpacked size XORed with the key and the stored size, both
// big-endian, then the key little-endian. For 100 bytes packed to 60 with key 5 they read 97,
// 0xFFFFFFC4 and 5. The library style writes no key.
std::vector<uint8_t> EncodeChunk(const std::vector<uint8_t>& payload, bool packed, ChunkStyle style,
                                 uint32_t key) {
    const std::vector<uint8_t> stored =
        packed ? EncodeLzss(payload.data(), payload.size(), kLzssZeroFill) : payload;
    const uint32_t stored_size = static_cast<uint32_t>(stored.size());
    const uint32_t unpacked_size = static_cast<uint32_t>(payload.size());
    std::vector<uint8_t> out;
    ByteWriter w(out);
    if (style == ChunkStyle::kArchive) {
        key %= kChunkKeyLimit;
        w.Be(unpacked_size ^ key, 4);
        // Subtracting from 0u negates in unsigned arithmetic, giving the two's-complement form
        // without signed overflow.
        w.Be(packed ? 0u - stored_size : stored_size, 4);
        w.Le(key, 4);
    } else {
        w.Be(stored_size, 4);
        w.Be(packed ? 0u - unpacked_size : unpacked_size, 4);
    }
    w.Bytes(stored);
    return out;
}

std::vector<uint8_t> EncodeDatafileBody(const std::vector<DatafileObject>& objects, ChunkStyle style,
                                        uint32_t key_seed) {
    std::vector<uint8_t> out;
    // The same objects and seed always give the same bytes, since every key comes from NextKey
    // starting here.
    uint32_t key_state = key_seed;
    EncodeObjects(objects, style, key_state, out);
    return out;
}

bool ParseDatafileBody(const uint8_t* bytes, size_t size, ChunkStyle style, std::vector<DatafileObject>* objects) {
    objects->clear();
    // The budget is 64-bit so size times kMaxBodyExpansion does not wrap, and one budget covers
    // the whole tree, nested bodies included.
    uint64_t unpack_budget = uint64_t{size} * kMaxBodyExpansion;
    return ParseObjects(bytes, size, style, 0, &unpack_budget, objects);
}

// The file is read whole, stripped of its packfile layer, checked for the DAT_MAGIC word, and the
// rest parsed with library chunk headers.
bool ReadLibraryDatafile(const std::string& path, std::vector<DatafileObject>* objects) {
    std::vector<uint8_t> file;
    if (ReadWholeFile(path.c_str(), &file) != WholeFile::kRead) return false;
    std::vector<uint8_t> bytes;
    if (!UnpackLibraryFile(file, &bytes)) return false;
    if (bytes.size() < 4 || ReadBE32(bytes.data()) != static_cast<uint32_t>(DAT_MAGIC)) return false;
    return ParseDatafileBody(bytes.data() + 4, bytes.size() - 4, ChunkStyle::kLibrary, objects);
}

std::vector<uint8_t> EncodeLibraryDatafile(const std::vector<DatafileObject>& objects) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // Always written unpacked; the default key seed changes nothing, as library chunks carry no
    // key.
    w.Be(static_cast<uint32_t>(F_NOPACK_MAGIC), 4);
    w.Be(static_cast<uint32_t>(DAT_MAGIC), 4);
    w.Bytes(EncodeDatafileBody(objects, ChunkStyle::kLibrary));
    return out;
}

std::vector<uint8_t> EncodeBitmapObject(BITMAP* bitmap, bool alpha) {
    const int depth = bitmap_color_depth(bitmap);
    // The alpha byte is kept only for 32-bit bitmaps; `alpha` is ignored at other depths.
    const bool with_alpha = alpha && depth == 32;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    PutImageHeader(w, bitmap, with_alpha);
    for (int y = 0; y < bitmap->h; ++y)
        for (int x = 0; x < bitmap->w; ++x) PutPixel(w, depth, getpixel(bitmap, x, y), with_alpha);
    return out;
}

std::vector<uint8_t> EncodeRleObject(BITMAP* bitmap, bool alpha) {
    const int depth = bitmap_color_depth(bitmap);
    const bool with_alpha = alpha && depth == 32;
    std::vector<uint8_t> rows;
    ByteWriter row_writer(rows);
    uint64_t items = 0;
    // Rows go to their own buffer first because the size word, items times the depth's word size,
    // must be written before them.
    for (int y = 0; y < bitmap->h; ++y) PutRleRow(row_writer, bitmap, y, with_alpha, &items);
    const uint64_t item_size = depth == 8 ? 1 : depth <= 16 ? 2 : 4;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    PutImageHeader(w, bitmap, with_alpha);
    w.Be(static_cast<uint32_t>(items * item_size), 4);
    w.Bytes(rows);
    return out;
}

std::vector<uint8_t> EncodeSampleObject(const SAMPLE* sample) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    const int channels = sample->stereo ? 2 : 1;
    // Stereo is marked by negating the bit count; len times channels values follow, bytes at 8
    // bits and little-endian 16-bit words otherwise.
    w.Be(static_cast<uint32_t>(sample->stereo ? -sample->bits : sample->bits), 2);
    w.Be(static_cast<uint32_t>(sample->freq), 2);
    w.Be(static_cast<uint32_t>(sample->len), 4);
    const size_t values = static_cast<size_t>(sample->len) * channels;
    for (size_t i = 0; i < values; ++i) {
        if (sample->bits == 8)
            w.Byte(static_cast<const uint8_t*>(sample->data)[i]);
        else
            w.Le(static_cast<const uint16_t*>(sample->data)[i], 2);
    }
    return out;
}

std::vector<uint8_t> EncodeFontObject(const std::vector<FontRange>& ranges) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.Be(0, 2);
    w.Be(static_cast<uint32_t>(ranges.size()), 2);
    for (const FontRange& range : ranges) {
        w.Byte(1);
        w.Be(static_cast<uint32_t>(range.begin), 4);
        // The last code point is inclusive: a range beginning at 32 with 95 glyphs writes 126.
        w.Be(static_cast<uint32_t>(range.begin + static_cast<int32_t>(range.glyphs.size()) - 1), 4);
        for (const FontGlyph& glyph : range.glyphs) {
            w.Be(static_cast<uint32_t>(glyph.w), 2);
            w.Be(static_cast<uint32_t>(glyph.h), 2);
            w.Bytes(glyph.rows);
        }
    }
    return out;
}

uint32_t MakeTypeId(const char* c) {
    uint32_t id = 0;
    // The first character lands in the top byte, and exactly four are read, so `c` must hold at
    // least four characters.
    for (int i = 0; i < 4; ++i) id = (id << 8) | static_cast<unsigned char>(c[i]);
    return id;
}

std::string TypeIdName(uint32_t type) {
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Bytes outside printable ASCII, including those that come out negative where char is
        // signed, show as '?'.
        const char c = static_cast<char>(type >> shift);
        name.push_back(c >= 32 && c < 127 ? c : '?');
    }
    return name;
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // An empty vector writes nothing but still creates or truncates the file; fclose runs even
    // after a short write, and both must succeed.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
