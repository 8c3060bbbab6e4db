/*
 * Tests the datafile reader: ReadDatafileBody must build the same DATAFILE arrays that the
 * library's load_datafile builds from the same objects, keep each object's contents, and return
 * null on forged, truncated or endlessly nested input, while ReadChunk handles single chunks.
 * Archives are written with the program's own writers, and EveryType gathers every object type,
 * packed and unpacked, with properties and nested files. SameDatafile, SameProperties and
 * SameObject compare two arrays recursively by type, properties and size, and by drawn pixels or
 * sample data. PackRepeating builds a hand-made LZSS stream for the test of packing nested inside
 * packing.
 */
#include "support/datafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "harness/headless.h"
#include "support/adpcm.h"
#include "support/archive_fixture.h"
#include "support/byteorder.h"

namespace {

using fixture::Body;
using fixture::Bytes;
using fixture::Object;
using fixture::TempFile;

class DatafileTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless(16);
        // Bitmaps loaded by the library keep the depth they were stored at instead of being
        // converted to the screen's depth.
        set_color_conversion(COLORCONV_NONE);
    }
    void TearDown() override {
        // Destroys every image made by Image, so tests need not free them.
        for (BITMAP* b : bitmaps_) destroy_bitmap(b);
    }

public:
    // A test image with a transparent border and a gradient inside.
    BITMAP* Image(int depth, int w = 13, int h = 7) {
        BITMAP* b = create_bitmap_ex(depth, w, h);
        clear_to_color(b, bitmap_mask_color(b));
        // The border keeps the mask colour, and each row starts at 1 + y % 2, so odd rows leave
        // one more transparent pixel and the RLE runs start at varying places. At 8 bits the pixel
        // is a palette index, e.g. x = 3, y = 2 gives 23.
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1 + y % 2; x < w - 1; ++x)
                putpixel(b, x, y, depth == 8 ? (x * 7 + y) & 0xFF
                                             : makeacol_depth(depth, x * 19, y * 31, (x * y * 5) & 0xFF, 200));
        bitmaps_.push_back(b);
        return b;
    }

private:
    std::vector<BITMAP*> bitmaps_;
};

bool SameBitmap(BITMAP* a, BITMAP* b) {
    // Two bitmaps are the same only at equal size and depth with every getpixel value equal; a
    // null on either side counts as different.
    if (!a || !b || a->w != b->w || a->h != b->h || bitmap_color_depth(a) != bitmap_color_depth(b)) return false;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
    return true;
}

BITMAP* DrawRle(const RLE_SPRITE* sprite) {
    BITMAP* b = create_bitmap_ex(sprite->color_depth, sprite->w, sprite->h);
    // Filling with the mask colour first makes the sprite's transparent pixels come out as the
    // mask colour, like the border of the images it was made from.
    clear_to_color(b, bitmap_mask_color(b));
    draw_rle_sprite(b, sprite, 0, 0);
    return b;
}

BITMAP* DrawText(FONT* f, const char* text) {
    BITMAP* b = create_bitmap_ex(8, 64, 24);
    clear_to_color(b, 0);
    // Background -1 draws only glyph pixels, in colour 1 on 0, so two fonts compare by the pixels
    // they set.
    textout_ex(b, f, text, 0, 0, 1, -1);
    return b;
}

// Declared ahead because SameObject and SameDatafile call each other for nested files.
bool SameObject(const DATAFILE& a, const DATAFILE& b);

bool SameDatafile(const DATAFILE* a, const DATAFILE* b) {
    int i = 0;
    // Walks both arrays in step; b must not end early, and it must end where a does, so arrays of
    // different lengths differ.
    for (; a[i].type != DAT_END; ++i)
        if (b[i].type == DAT_END || !SameObject(a[i], b[i])) return false;
    return b[i].type == DAT_END;
}

bool SameProperties(const DATAFILE& a, const DATAFILE& b) {
    int count_a = 0, count_b = 0;
    // Each property of a must read the same in b, and both must hold as many properties.
    for (; a.prop && a.prop[count_a].type != DAT_END; ++count_a)
        if (std::strcmp(get_datafile_property(&b, a.prop[count_a].type), a.prop[count_a].dat) != 0) return false;
    while (b.prop && b.prop[count_b].type != DAT_END) ++count_b;
    return count_a == count_b;
}

bool SameObject(const DATAFILE& a, const DATAFILE& b) {
    if (a.type != b.type || !SameProperties(a, b)) return false;
    // A nested datafile's size counts its chunk headers, which differ in
    // length between archives and the library's own files.
    if (a.type != DAT_FILE && a.size != b.size) return false;
    switch (a.type) {
        case DAT_FILE: return SameDatafile(static_cast<DATAFILE*>(a.dat), static_cast<DATAFILE*>(b.dat));
        case DAT_BITMAP: return SameBitmap(static_cast<BITMAP*>(a.dat), static_cast<BITMAP*>(b.dat));
        case DAT_RLE_SPRITE: {
            BITMAP* x = DrawRle(static_cast<RLE_SPRITE*>(a.dat));
            BITMAP* y = DrawRle(static_cast<RLE_SPRITE*>(b.dat));
            const bool same = SameBitmap(x, y);
            destroy_bitmap(x);
            destroy_bitmap(y);
            return same;
        }
        case DAT_FONT: {
            BITMAP* x = DrawText(static_cast<FONT*>(a.dat), "AB A");
            BITMAP* y = DrawText(static_cast<FONT*>(b.dat), "AB A");
            const bool same = SameBitmap(x, y);
            destroy_bitmap(x);
            destroy_bitmap(y);
            return same;
        }
        case DAT_SAMPLE: {
            const auto* x = static_cast<SAMPLE*>(a.dat);
            const auto* y = static_cast<SAMPLE*>(b.dat);
            // Byte count is length × channels × bytes per value, e.g. 300 stereo 16-bit frames
            // compare 1200 bytes; memcmp runs only after the formats have matched.
            const size_t bytes = x->len * (x->stereo ? 2u : 1u) * (x->bits / 8u);
            return x->bits == y->bits && x->stereo == y->stereo && x->freq == y->freq && x->len == y->len &&
                   std::memcmp(x->data, y->data, bytes) == 0;
        }
        // Other types, raw data included, compare their first size bytes, the sizes having been
        // checked equal above.
        default: return std::memcmp(a.dat, b.dat, static_cast<size_t>(a.size)) == 0;
    }
}

// Two glyphs, 'A' (a box) and 'B' (a bar), 6 pixels wide.
std::vector<FontRange> SmallFont() {
    FontRange range;
    range.begin = 'A';
    // Each glyph is its width, its height and one byte per row with the most significant bit
    // leftmost: 0xFC sets pixels 0 to 5 and 0x84 sets pixels 0 and 5, so 'A' is a hollow box and
    // 'B' a single middle bar.
    range.glyphs = {{6, 3, {0xFC, 0x84, 0xFC}}, {6, 3, {0x00, 0xFC, 0x00}}};
    FontRange blank;
    blank.begin = ' ';
    blank.glyphs = {{4, 3, {0, 0, 0}}};
    return {blank, range};
}

SAMPLE* MakeSample(int bits, bool stereo, int length) {
    // Values are unsigned, centred on 128 or on 32768, and stereo data interleaves the channels,
    // so the loop writes length × channels values.
    SAMPLE* s = create_sample(bits, stereo, 11025, length);
    const size_t values = static_cast<size_t>(length) * (stereo ? 2 : 1);
    for (size_t i = 0; i < values; ++i) {
        const double v = std::sin(static_cast<double>(i) * 0.07);
        if (bits == 8)
            static_cast<uint8_t*>(s->data)[i] = static_cast<uint8_t>(128 + 100 * v);
        else
            static_cast<uint16_t*>(s->data)[i] = static_cast<uint16_t>(32768 + 20000 * v);
    }
    return s;
}

// Every object type the program knows, each packed and unpacked, with
// properties, and nested.
std::vector<DatafileObject> EveryType(DatafileTest* test, BITMAP* (DatafileTest::*image)(int, int, int)) {
    std::vector<DatafileObject> objects;
    const uint32_t dx = MakeTypeId("DX  "), name = MakeTypeId("NAME");
    for (bool packed : {false, true}) {
        for (int depth : {8, 15, 16, 24, 32}) {
            // Each depth gives a bitmap and an RLE sprite of the same image, each with properties.
            BITMAP* b = (test->*image)(depth, 13, 7);
            objects.push_back(Object("BMP ", EncodeBitmapObject(b), packed, {{dx, "3"}, {MakeTypeId("HOTY"), "-4"}}));
            objects.push_back(Object("RLE ", EncodeRleObject(b), packed, {{MakeTypeId("OPAC"), "128"}}));
        }
        // 32-bit images with their alpha kept, once as a bitmap and once as RLE.
        objects.push_back(Object("BMP ", EncodeBitmapObject((test->*image)(32, 5, 5), true), packed));
        objects.push_back(Object("RLE ", EncodeRleObject((test->*image)(32, 6, 4), true), packed));
        objects.push_back(Object("FONT", EncodeFontObject(SmallFont()), packed, {{name, "small"}}));
        for (int bits : {8, 16}) {
            // An 8-bit mono sample and a 16-bit stereo one.
            SAMPLE* s = MakeSample(bits, bits == 16, 300);
            objects.push_back(Object("SAMP", EncodeSampleObject(s), packed));
            destroy_sample(s);
        }
        objects.push_back(Object("DATA", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, packed,
                                 {{MakeTypeId("GENW"), "1"}, {name, "bytes"}}));
        // An empty object, and an object of a type with no special loader, compared as plain
        // bytes.
        objects.push_back(Object("DATA", {}, packed));
        objects.push_back(Object("ODD?", Bytes(3, 0xEE), packed));
        // A nested file holding data, a packed font and a further nested file, so each pass adds
        // nesting two levels deep.
        DatafileObject nested = Object("FILE", {}, packed, {{name, "inner"}});
        nested.children = {Object("DATA", {42}), Object("FONT", EncodeFontObject(SmallFont()), true)};
        DatafileObject deeper = Object("FILE", {});
        deeper.children = {Object("DATA", {7, 7}, true, {{dx, "9"}})};
        nested.children.push_back(deeper);
        objects.push_back(nested);
    }
    return objects;
}

TEST_F(DatafileTest, EveryTypeReadsAsTheLibraryReadsItsOwnDatafile) {
    // Repeated at two screen depths, so neither reader's output may depend on the current colour
    // depth.
    for (int screen_depth : {16, 32}) {
        SCOPED_TRACE(screen_depth);
        set_color_depth(screen_depth);
        const auto objects = EveryType(this, &DatafileTest::Image);
        const Bytes body = Body(objects);
        DATAFILE* ours = ReadDatafileBody(body.data(), body.size());
        ASSERT_NE(ours, nullptr);
        // The same objects in the library's own datafile format, in a scratch file because
        // load_datafile reads from a path.
        TempFile library_file(EncodeLibraryDatafile(objects));
        DATAFILE* theirs = load_datafile(library_file.path());
        ASSERT_NE(theirs, nullptr);
        EXPECT_TRUE(SameDatafile(ours, theirs));
        unload_datafile(ours);
        unload_datafile(theirs);
    }
}

TEST_F(DatafileTest, ObjectsKeepTheirContents) {
    BITMAP* image = Image(16);
    // The 'A'..'B' range alone, without the blank range.
    FontRange range = SmallFont()[1];
    SAMPLE* sine = MakeSample(16, false, 4000);
    const std::vector<DatafileObject> objects = {
        Object("BMP ", EncodeBitmapObject(image), true, {{MakeTypeId("HOTX"), "12"}}),
        Object("RLE ", EncodeRleObject(image)),
        Object("FONT", EncodeFontObject({range})),
        Object("AUD ", EncodeAudSample(sine), true),
        Object("DATA", {9, 8, 7}),
    };
    const Bytes body = Body(objects);
    DATAFILE* dat = ReadDatafileBody(body.data(), body.size());
    ASSERT_NE(dat, nullptr);
    EXPECT_TRUE(SameBitmap(static_cast<BITMAP*>(dat[0].dat), image));
    EXPECT_STREQ(get_datafile_property(&dat[0], MakeTypeId("HOTX")), "12");
    // The RLE object has no HOTX, and get_datafile_property answers a missing property with an
    // empty string.
    EXPECT_STREQ(get_datafile_property(&dat[1], MakeTypeId("HOTX")), "");
    BITMAP* drawn = DrawRle(static_cast<RLE_SPRITE*>(dat[1].dat));
    EXPECT_TRUE(SameBitmap(drawn, image));
    destroy_bitmap(drawn);
    FONT* f = static_cast<FONT*>(dat[2].dat);
    EXPECT_EQ(text_height(f), 3);
    // Two glyphs 6 pixels wide make 12, and the height is their 3 rows.
    EXPECT_EQ(text_length(f, "AB"), 12);
    BITMAP* text = DrawText(f, "A");
    // Row 0 of 'A' is 0xFC and row 1 is 0x84, so pixels (0,0) and (5,1) are set and (1,1) is
    // clear.
    EXPECT_EQ(getpixel(text, 0, 0), 1);
    EXPECT_EQ(getpixel(text, 1, 1), 0);
    EXPECT_EQ(getpixel(text, 5, 1), 1);
    destroy_bitmap(text);
    const auto* decoded = static_cast<SAMPLE*>(dat[3].dat);
    EXPECT_EQ(dat[3].type, kAudType);
    EXPECT_EQ(decoded->len, 4000u);
    EXPECT_EQ(decoded->bits, 16);
    EXPECT_EQ(dat[4].size, 3);
    EXPECT_EQ(static_cast<uint8_t*>(dat[4].dat)[2], 7);
    // Five objects, then the array's end marker.
    EXPECT_EQ(dat[5].type, DAT_END);
    destroy_sample(sine);
    unload_datafile(dat);
}

TEST_F(DatafileTest, ChunkHeaderWords) {
    const Bytes payload = {1, 2, 3, 4, 5};
    // A 5-byte payload with r = 0x0ABCDEF1 gives a 12-byte header: a big-endian word equal to 5
    // xor r (0x0ABCDEF4), the stored size 5 big-endian, then r.
    const Bytes chunk = EncodeChunk(payload, false, ChunkStyle::kArchive, 0x0ABCDEF1);
    ASSERT_EQ(chunk.size(), 12u + 5u);
    const uint32_t w1 = uint32_t{chunk[0]} << 24 | chunk[1] << 16 | chunk[2] << 8 | chunk[3];
    EXPECT_EQ(w1 ^ 0x0ABCDEF1u, 5u);
    EXPECT_EQ(chunk[7], 5);
    EXPECT_EQ(chunk[8], 0xF1);  // r is little-endian
    EXPECT_EQ(chunk[11], 0x0A);
    size_t position = 0;
    Bytes read;
    // Reading checks the header and moves the position past the whole chunk.
    ASSERT_TRUE(ReadChunk(chunk.data(), chunk.size(), &position, &read));
    EXPECT_EQ(read, payload);
    EXPECT_EQ(position, chunk.size());

    // For a packed chunk the second word holds the packed length negated, so its top byte is 0x80
    // or more, and ReadChunk unpacks it back to the 1000 bytes.
    const Bytes packed = EncodeChunk(Bytes(1000, 'z'), true, ChunkStyle::kArchive, 77);
    EXPECT_GE(packed[4], 0x80);  // negative stored size
    position = 0;
    ASSERT_TRUE(ReadChunk(packed.data(), packed.size(), &position, &read));
    EXPECT_EQ(read, Bytes(1000, 'z'));
}

struct ForgedChunk {
    const char* name;
    Bytes bytes;
};

TEST_F(DatafileTest, ForgedChunksAreRefused) {
    // Same layout as above. 'Packed, decodes short' stores 3 packed bytes that claim 9: flag byte
    // 0x03 marks two literals, 'a' and 'b', so only 2 bytes come out. 'Most negative' stores
    // 0x80000000, whose negation does not fit, and the last case holds 11 of the 12 header bytes.
    const ForgedChunk cases[] = {
        {"sizes disagree", {0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 1, 2, 3}},
        {"stored size past the end", {0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 0, 1, 2, 3}},
        {"r too large", {0x10, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0x10, 1, 2, 3}},
        {"packed, unpacked size beyond any expansion", {0x7F, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0xFF, 1}},
        {"packed, decodes short", {0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFD, 0, 0, 0, 0, 0x03, 'a', 'b'}},
        {"most negative stored size", {0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {"header cut short", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const ForgedChunk& c : cases) {
        SCOPED_TRACE(c.name);
        size_t position = 0;
        Bytes payload;
        EXPECT_FALSE(ReadChunk(c.bytes.data(), c.bytes.size(), &position, &payload));
        // A refused chunk must leave the position untouched.
        EXPECT_EQ(position, 0u);
    }
}

TEST_F(DatafileTest, ForgedObjectsAreRefused) {
    BITMAP* image = Image(16);
    Bytes huge_bitmap = EncodeBitmapObject(image);
    // Setting bytes 2 to 5 to 0xFF makes the bitmap claim far more pixels than its data holds.
    huge_bitmap[2] = huge_bitmap[3] = huge_bitmap[4] = huge_bitmap[5] = 0xFF;
    Bytes long_rle_row = EncodeRleObject(image);
    long_rle_row[3] = 2;  // width 2: the runs are wider
    Bytes rle_small_size = EncodeRleObject(image);
    // Bytes 6 to 9 hold the RLE data size, set here to 4 big-endian, which is below the runs that
    // follow.
    rle_small_size[9] = 4;
    rle_small_size[8] = rle_small_size[7] = rle_small_size[6] = 0;
    Bytes font_many_glyphs = EncodeFontObject(SmallFont());
    font_many_glyphs[5 + 4 + 1] = 0x10;  // first range ends far away
    Bytes old_font = EncodeFontObject(SmallFont());
    // Byte 1 set to 8 marks the font as an older format, which is refused.
    old_font[1] = 8;
    FontRange colour = SmallFont()[0];
    Bytes mixed_font = EncodeFontObject({colour, SmallFont()[1]});
    mixed_font[4] = 0;  // first range claims colour glyphs
    Bytes long_sample = [] {
        SAMPLE* s = MakeSample(8, false, 10);
        Bytes b = EncodeSampleObject(s);
        destroy_sample(s);
        // Byte 4 raised to 0x7F makes the sample's length far beyond its 10 stored values.
        b[4] = 0x7F;
        return b;
    }();
    const std::vector<std::pair<const char*, DatafileObject>> cases = {
        {"bitmap bigger than its bytes", Object("BMP ", huge_bitmap)},
        {"bitmap of 4 bits", Object("BMP ", {0, 4, 0, 2, 0, 2, 0, 0})},
        {"rle row wider than the sprite", Object("RLE ", long_rle_row)},
        {"rle size below its data", Object("RLE ", rle_small_size)},
        {"font with more glyphs than bytes", Object("FONT", font_many_glyphs)},
        {"font in an old format", Object("FONT", old_font)},
        {"font mixing glyph kinds", Object("FONT", mixed_font)},
        {"font without ranges", Object("FONT", {0, 0, 0, 0})},
        {"sample longer than its bytes", Object("SAMP", long_sample)},
        {"library type kept only as bytes elsewhere", Object("MIDI", Bytes(40, 0))},
        {"type code of the array end", Object("\xff\xff\xff\xff", {1, 2})},
        {"property id of the array end", Object("DATA", {1}, false, {{static_cast<uint32_t>(DAT_END), "x"}})},
    };
    for (const auto& [name, object] : cases) {
        SCOPED_TRACE(name);
        // Each forged object follows a valid one, so the whole body must be refused rather than
        // just the bad object skipped.
        const Bytes body = Body({Object("DATA", {1}), object});
        EXPECT_EQ(ReadDatafileBody(body.data(), body.size()), nullptr);
    }
}

TEST_F(DatafileTest, ForgedCountsAndNestingAreRefused) {
    Bytes body = Body({Object("DATA", {1, 2})});
    // 0xFF in the top byte of the big-endian object count asks for about four billion objects.
    body[0] = 0xFF;
    EXPECT_EQ(ReadDatafileBody(body.data(), body.size()), nullptr);
    body[0] = 0;
    body[3] = 2;  // one object more than there is
    EXPECT_EQ(ReadDatafileBody(body.data(), body.size()), nullptr);

    DatafileObject nest = Object("DATA", {1});
    // Wraps the data object in kMaxDatafileNesting + 2 nested FILE objects, which must be refused.
    for (int depth = 0; depth < kMaxDatafileNesting + 2; ++depth) {
        DatafileObject outer = Object("FILE", {});
        outer.children = {nest};
        nest = outer;
    }
    const Bytes deep = Body({nest});
    EXPECT_EQ(ReadDatafileBody(deep.data(), deep.size()), nullptr);
    const Bytes empty = Body({});
    // An empty body is not an error: it gives an array holding only DAT_END.
    DATAFILE* none = ReadDatafileBody(empty.data(), empty.size());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0].type, DAT_END);
    unload_datafile(none);
}

// LZSS with a zero-filled ring, for data that from `start` on repeats every
// 4096 bytes: literals up to there, then references to the ring position
// about to be written (it still holds the byte 4096 back). Each 4096 bytes
// of output take 31 groups of 512 bytes in all (15 literals, 120 references
// of 18 bytes and 113 of 17), so the stream itself repeats every 4096 bytes
// and packs again just as well.
Bytes PackRepeating(const Bytes& data, size_t start) {
    constexpr size_t kRing = 4096;
    Bytes out;
    // flag_at is where the current flag byte sits; each flag byte covers 8 items, and a set bit
    // marks a literal.
    size_t flag_at = 0;
    int items = 0;
    auto begin_item = [&](bool literal) {
        if (items % 8 == 0) {
            flag_at = out.size();
            out.push_back(0);
        }
        if (literal) out[flag_at] |= static_cast<uint8_t>(1u << (items % 8));
        ++items;
    };
    size_t i = 0;
    // Literals run to at least 4096 bytes, or to start if that is later, and on to a multiple of
    // 8; since each literal is one item, the cycle below begins on a fresh flag byte.
    for (; i < data.size() && (i < std::max(start, kRing) || i % 8 != 0); ++i) {
        begin_item(true);
        out.push_back(data[i]);
    }
    // The cycle is 248 items, 31 flag bytes: slot 7 of groups 0 to 14 is a literal and the other
    // 233 items are references, the first 120 of 18 bytes and the rest of 17, so 15 + 120 × 18 +
    // 113 × 17 = 4096 bytes.
    for (int item = 0; i < data.size(); item = (item + 1) % 248) {
        const int group = item / 8, slot = item % 8;
        const bool planned_literal = group < 15 && slot == 7;
        // Counts the references before this item: group 2, slot 3 is reference 16 + 3 − 2 = 17.
        const int ref_number = group * 8 + slot - std::min(group, 15);
        const size_t length = std::min<size_t>(ref_number < 120 ? 18 : 17, data.size() - i);
        // A reference is used only when the next length bytes equal those 4096 back; otherwise, or
        // when fewer than 3 bytes remain, a literal goes out.
        const bool repeats = !planned_literal && length >= 3 &&
                             std::equal(data.begin() + static_cast<long>(i),
                                        data.begin() + static_cast<long>(i + length),
                                        data.begin() + static_cast<long>(i - kRing));
        begin_item(!repeats);
        if (!repeats) {
            out.push_back(data[i++]);
            continue;
        }
        // Output byte i lands in the ring at (4078 + i) mod 4096, since the write position starts
        // 18 bytes before the end; at i = 4096 that is 0xFEE, stored as 0xEE and then 0xF0 | 15
        // for a length of 18.
        const size_t p = (kRing - 18 + i) % kRing;
        out.push_back(static_cast<uint8_t>(p));
        out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (length - 3)));
        i += length;
    }
    return out;
}

// A body of one object whose data is packed by PackRepeating.
Bytes BodyOfPackedObject(const char* type, const Bytes& data, size_t start) {
    const Bytes stored = PackRepeating(data, start);
    Bytes body;
    // The body is written by hand so the object's data is the PackRepeating stream: count 1, type,
    // the size word (equal to the size since r is 0), the stored length negated to mark packing,
    // then r.
    AppendBE(body, 1);
    AppendBE(body, MakeTypeId(type));
    AppendBE(body, static_cast<uint32_t>(data.size()));  // r = 0
    AppendBE(body, 0u - static_cast<uint32_t>(stored.size()));
    AppendLE(body, 0);
    body.insert(body.end(), stored.begin(), stored.end());
    return body;
}

TEST_F(DatafileTest, PackingInsidePackingCannotMultiplyWithoutEnd) {
    // Each level packs about eightfold, within what one chunk may claim.
    std::vector<Bytes> levels = {BodyOfPackedObject("DATA", Bytes(4u << 20, 0), 0)};
    for (int level = 1; level < 3; ++level) {
        // The inner body repeats from past its literal prefix up to its tail.
        const Bytes& inner = levels.back();
        // Moves start back while each preceding byte equals the one 4096 before it, stopping at
        // 4096, so everything before start goes out as literals.
        size_t start = inner.size() - 8192;
        while (start > 4096 && inner[start - 1] == inner[start - 1 - 4096]) --start;
        levels.push_back(BodyOfPackedObject("FILE", inner, start));
    }
    std::vector<DatafileObject> parsed;
    // Two levels: 4.5 MB from about 75 KB, still a body that loads.
    DATAFILE* two = ReadDatafileBody(levels[1].data(), levels[1].size());
    ASSERT_NE(two, nullptr);
    unload_datafile(two);
    // ParseDatafileBody, which fills DatafileObject entries instead of a DATAFILE array, accepts
    // the same two levels.
    EXPECT_TRUE(ParseDatafileBody(levels[1].data(), levels[1].size(), ChunkStyle::kArchive, &parsed));
    // Three levels: the same and more from about 23 KB.
    ASSERT_LT(levels[2].size() * 100, size_t{4u << 20});
    EXPECT_EQ(ReadDatafileBody(levels[2].data(), levels[2].size()), nullptr);
    EXPECT_FALSE(ParseDatafileBody(levels[2].data(), levels[2].size(), ChunkStyle::kArchive, &parsed));
}

TEST_F(DatafileTest, TruncatedAndBitFlippedBodiesNeverOverRead) {
    const Bytes body = Body(EveryType(this, &DatafileTest::Image));
    // Cuts grow by 1 + cut / 16, so every length up to 16 is tried and then ever fewer, e.g. 16,
    // 18, 20; no proper prefix may load.
    for (size_t cut = 0; cut < body.size(); cut += 1 + cut / 16) {
        // An exact copy on the heap, so that a read past it is caught.
        const Bytes prefix(body.begin(), body.begin() + static_cast<long>(cut));
        EXPECT_EQ(ReadDatafileBody(prefix.data(), prefix.size()), nullptr) << cut;
    }
    // The fixed seed 5 makes the 400 trials repeatable; each copy has three bits flipped, and a
    // body that still loads is unloaded, since the flips can leave it valid.
    std::mt19937 random(5);
    for (int trial = 0; trial < 400; ++trial) {
        Bytes flipped = body;
        for (int k = 0; k < 3; ++k) flipped[random() % flipped.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        if (DATAFILE* dat = ReadDatafileBody(flipped.data(), flipped.size())) unload_datafile(dat);
    }
}

}  // namespace
