/*
 * Tests the LZSS coder. Known packed vectors are decoded through Decode, and the tests check that
 * the decoder never writes past the capacity it is given. Round trips run through EncodeLzss with
 * both ring fills. Our encoder and decoder are also checked against the library's packfile LZSS in
 * both directions. The stream decoder DecodeLzssFromPackfile is checked to consume exactly its
 * block whatever the destination can take. The library tests install the headless harness first.
 */
#include "support/lzss.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "harness/scratchfile.h"
#include "harness/headless.h"
#include "support/volume.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Allocates `capacity` bytes, lets DecodeLzss write at most that many, then shrinks the result to
// the count it returns.
Bytes Decode(const Bytes& packed, size_t capacity, uint8_t fill = kLzssBlankFill) {
    Bytes out(capacity);
    out.resize(DecodeLzss(packed.data(), packed.size(), out.data(), out.size(), fill));
    return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct VectorCase {
    const char* name;
    Bytes packed;
    Bytes expected;
};

TEST(LzssDecode, KnownVectors) {
    // A flag byte governs the next eight items, lowest bit first. A set bit means one literal
    // byte. A clear bit means a two-byte reference: the first byte, joined with the second byte's
    // high nibble above it, gives a ring position, and the low nibble plus three gives the length.
    // For example, 0xEE, 0xF3 gives position 0xFEE = 4078 and length 6.
    const VectorCase cases[] = {
        {"eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, Text("abcdefgh")},
        {"reference to position 0 at the start gives blanks", {0x00, 0x00, 0x00}, Text("   ")},
        {"nothing", {}, {}},
        {"reference missing its second byte", {0x01, 'x', 0x00}, Text("x")},
        {"literal missing after its flag", {0x01}, {}},
        // Two literals at 4078 and 4079, then 6 bytes from 4078: the copy
        // overlaps the bytes it produces.
        {"overlapping reference", {0x03, 'a', 'b', 0xEE, 0xF3}, Text("abababab")},
        {"longest reference", {0x00, 0x00, 0x0F}, Text(std::string(18, ' '))},
        {"flag bits low first", {0xFE, 0x00, 0x00, 'z'}, Text("   z")},
    };
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A capacity of 64 exceeds every expected output, so only the packed bytes limit what is
        // decoded.
        EXPECT_EQ(Decode(c.packed, 64), c.expected);
    }
}

TEST(LzssDecode, RingFillIsAParameter) {
    // The same reference to position 0 yields zeros when the ring starts zero-filled.
    EXPECT_EQ(Decode({0x00, 0x00, 0x00}, 8, kLzssZeroFill), Bytes(3, 0));
    // Positions 4078 to 4095 are filled too, not left undefined.
    EXPECT_EQ(Decode({0x00, 0xF0, 0xF0}, 8, 0x41), Bytes(3, 0x41));
}

TEST(LzssDecode, NeverWritesPastTheCapacity) {
    const Bytes packed = {0x00, 0x00, 0x0F, 0x00, 0x0F};  // 36 bytes
    // Capacities of 17, 18 and 19 stop inside, exactly at and just past the end of the first
    // 18-byte reference.
    for (size_t capacity : {0u, 1u, 17u, 18u, 19u, 35u}) {
        // Guard bytes of 0xAA past the capacity must survive, and the count returned must equal
        // the capacity.
        Bytes out(capacity + 4, 0xAA);
        EXPECT_EQ(DecodeLzss(packed.data(), packed.size(), out.data(), capacity), capacity);
        for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xAA) << i;
    }
}

// The fixed seed makes the noise repeatable; each byte is the low byte of one draw.
Bytes Noise(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<uint8_t>(random());
    return out;
}

// Random picks from eight words give highly repetitive text, with seed 7 so every run sees the
// same bytes.
Bytes Prose(size_t n) {
    static const char* words[] = {"the ", "party ", "walks ", "north ", "through ", "a ", "dark ", "forest\n"};
    std::mt19937 random(7);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[random() % 8];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    }
    out.resize(n);
    return out;
}

TEST(LzssRoundTrip, SizesTextAndNoiseBothFills) {
    std::vector<std::pair<std::string, Bytes>> inputs;
    // Sizes straddle the 4096-byte ring, with 0 and 1 as the trivial ends.
    for (size_t n : {0u, 1u, 4095u, 4096u, 4097u}) {
        inputs.push_back({"text " + std::to_string(n), Prose(n)});
        inputs.push_back({"noise " + std::to_string(n), Noise(n, static_cast<unsigned>(n))});
    }
    inputs.push_back({"1 MB text", Prose(1 << 20)});
    inputs.push_back({"1 MB noise", Noise(1 << 20, 99)});
    inputs.push_back({"1 MB of one byte", Bytes(1 << 20, ' ')});
    for (const auto& [name, input] : inputs) {
        for (uint8_t fill : {kLzssBlankFill, kLzssZeroFill}) {
            SCOPED_TRACE(name + " fill " + std::to_string(fill));
            const Bytes packed = EncodeLzss(input.data(), input.size(), fill);
            EXPECT_EQ(Decode(packed, input.size(), fill), input);
            // Only text longer than 4000 bytes is required to pack to under half its size.
            if (name.rfind("text", 0) == 0 && input.size() > 4000) {
                EXPECT_LT(packed.size(), input.size() / 2);
            }
        }
    }
}

TEST(LzssRoundTrip, FillMattersForDataThatMatchesTheRing) {
    const Bytes blanks(100, ' ');
    const Bytes packed = EncodeLzss(blanks.data(), blanks.size(), kLzssBlankFill);
    // A hundred blanks match the blank-filled ring from the start, so they pack into a few
    // references.
    EXPECT_LT(packed.size(), 20u);
    // Decoding with the other fill gives different bytes, so encoder and decoder must agree on the
    // fill.
    EXPECT_NE(Decode(packed, blanks.size(), kLzssZeroFill), blanks);
}

// The library's own packfile LZSS is the same scheme with a zero-filled ring.
class LzssLibraryAgreement : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(); }
};

TEST_F(LzssLibraryAgreement, LibraryReadsOurOutput) {
    for (const Bytes& input : {Prose(100000), Noise(50000, 3), Bytes(9000, 0)}) {
        const Bytes packed = EncodeLzss(input.data(), input.size(), kLzssZeroFill);
        PACKFILE* stream = OpenMemoryStream(packed);
        ASSERT_NE(stream, nullptr);
        LZSS_UNPACK_DATA* state = create_lzss_unpack_data();
        Bytes out(input.size());
        // lzss_read returns the number of bytes it produced, which must be the whole input.
        EXPECT_EQ(lzss_read(stream, state, static_cast<int>(out.size()), out.data()),
                  static_cast<int>(out.size()));
        free_lzss_unpack_data(state);
        pack_fclose(stream);
        EXPECT_EQ(out, input);
    }
}

TEST_F(LzssLibraryAgreement, WeReadTheLibrarysOutput) {
    const Bytes input = Prose(70000);
    const harness::ScratchFile scratch;
    const char* path = scratch.path();
    PACKFILE* file = pack_fopen(path, F_WRITE);
    ASSERT_NE(file, nullptr);
    LZSS_PACK_DATA* state = create_lzss_pack_data();
    Bytes copy = input;
    // TRUE marks this as the last write, so the library finishes the block before the file is
    // closed.
    ASSERT_EQ(lzss_write(file, state, static_cast<int>(copy.size()), copy.data(), TRUE), 0);
    free_lzss_pack_data(state);
    pack_fclose(file);
    FILE* raw = std::fopen(path, "rb");
    // Twice the input size is room enough for the packed file; fread then shrinks the buffer to
    // what was read.
    Bytes packed(input.size() * 2);
    packed.resize(std::fread(packed.data(), 1, packed.size(), raw));
    std::fclose(raw);
    EXPECT_EQ(Decode(packed, input.size(), kLzssZeroFill), input);
}

TEST_F(LzssLibraryAgreement, DecodeFromAStreamReadsOnlyWhatIsThere) {
    const Bytes input = Prose(5000);
    Bytes packed = EncodeLzss(input.data(), input.size());
    packed.push_back(0x99);  // a byte past the block stays unread
    PACKFILE* stream = OpenMemoryStream(packed);
    Bytes out(input.size());
    // The block length excludes the trailing 0x99, and the result is the number of bytes decoded.
    EXPECT_EQ(DecodeLzssFromPackfile(stream, out.data(), static_cast<int32_t>(packed.size() - 1),
                                     static_cast<int32_t>(out.size())),
              static_cast<int32_t>(input.size()));
    EXPECT_EQ(out, input);
    EXPECT_EQ(pack_getc(stream), 0x99);
    pack_fclose(stream);

    // A forged length far beyond the stream: decodes what there is.
    stream = OpenMemoryStream(Bytes{0xFF, 'a', 'b'});
    Bytes small(16);
    // The stream holds only a flag byte and two literals, so the forged length decodes 2 bytes; a
    // zero length then decodes none.
    EXPECT_EQ(DecodeLzssFromPackfile(stream, small.data(), 0x7FFFFFFF, 16), 2);
    EXPECT_EQ(DecodeLzssFromPackfile(stream, small.data(), 0, 16), 0);
    pack_fclose(stream);
}

TEST_F(LzssLibraryAgreement, DecodeFromAStreamConsumesTheBlockWhateverTheCapacity) {
    // The next block starts right after this one even when nothing of this
    // one fits the destination.
    for (int32_t capacity : {0, -1}) {
        SCOPED_TRACE(capacity);
        PACKFILE* stream = OpenMemoryStream(Bytes{0xFF, 'a', 'b', 0x77});
        // Even with no destination, and a zero or negative capacity, the three block bytes are
        // read, leaving 0x77 next.
        EXPECT_EQ(DecodeLzssFromPackfile(stream, nullptr, 3, capacity), 0);
        EXPECT_EQ(pack_getc(stream), 0x77);
        pack_fclose(stream);
    }
}

}  // namespace
