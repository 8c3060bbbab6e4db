/*
 * Tests the ADPCM sample loader and encoder with object images built by hand: a 12-byte header
 * (frequency, block budget, decoded byte size, flag byte, check byte) followed by blocks, each an
 * 8-byte header and its code bytes. AdpcmChannel is checked directly for single steps and
 * clamping. LoadAudSample is checked for known output, per-channel state, silence and the refusal
 * of malformed or oversize input. EncodeAudSample and the file wrappers are checked by a round
 * trip measured as a signal-to-noise ratio.
 */
#include "support/adpcm.h"

#include <gtest/gtest.h>

#include <cmath>

#include "harness/headless.h"
#include "support/volume.h"

namespace {

using Bytes = std::vector<uint8_t>;

class AdpcmTest : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(); }
};

// Appends the low `width` bytes of value, least significant first; PutLe(out, 8000, 2) appends
// 0x40 then 0x1F.
void PutLe(Bytes& out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The budget counts every block byte, block headers included, and decoded_size is in bytes of
// 16-bit output, so 8 means four mono samples or two stereo frames. Byte 10 is the flag byte, with
// 2 for 16 bits and bit 0 for stereo, and the last byte is the check byte, where 'x' is refused
// below.
Bytes Header(uint32_t budget, uint32_t decoded_size, bool stereo, uint8_t check = 'c') {
    Bytes out;
    PutLe(out, 8000, 2);
    PutLe(out, budget, 4);
    PutLe(out, decoded_size, 4);
    out.push_back(static_cast<uint8_t>(2 | (stereo ? 1 : 0)));
    out.push_back(check);
    return out;
}

// A block of n code bytes uses 8 + n bytes of the budget: a two-byte code count, two zero bytes,
// the four-byte marker, then the codes.
void PutBlock(Bytes& out, const Bytes& codes, uint32_t marker = 0xDEAF) {
    PutLe(out, static_cast<uint32_t>(codes.size()), 2);
    PutLe(out, 0, 2);
    PutLe(out, marker, 4);
    out.insert(out.end(), codes.begin(), codes.end());
}

// The stream is closed here; the caller owns any sample returned.
SAMPLE* Load(const Bytes& bytes) {
    PACKFILE* stream = OpenMemoryStream(bytes);
    SAMPLE* sample = LoadAudSample(stream);
    pack_fclose(stream);
    return sample;
}

// Samples are stored unsigned with a 0x8000 offset, so flipping the top bit gives the signed
// value, e.g. 0x800B gives 11; stereo data holds len frames of two interleaved values.
std::vector<int32_t> Values(const SAMPLE* sample) {
    std::vector<int32_t> out;
    const size_t n = static_cast<size_t>(sample->len) * (sample->stereo ? 2 : 1);
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<int16_t>(static_cast<const uint16_t*>(sample->data)[i] ^ 0x8000));
    return out;
}

TEST(AdpcmChannelTest, CodeSevenAtIndexZero) {
    AdpcmChannel channel;
    // At index 0, code 7 decodes to 11 and raises the step index by eight.
    EXPECT_EQ(channel.Decode(0x7), 11);
    EXPECT_EQ(channel.index, 8);
}

TEST(AdpcmChannelTest, ZeroCodesStayNearZeroAndLowerTheIndex) {
    AdpcmChannel channel;
    channel.index = 20;
    // Forty zero codes pull the index from 20 down to its floor of 0 while the predictor moves
    // only a little.
    for (int i = 0; i < 40; ++i) channel.Decode(0);
    EXPECT_EQ(channel.index, 0);
    EXPECT_LT(std::abs(channel.predictor), 200);
}

TEST(AdpcmChannelTest, PredictorIsClamped) {
    AdpcmChannel channel;
    // Repeated 0x7 codes drive the predictor to the 16-bit ceiling and repeated 0xF codes to the
    // floor, and the index stops at 88 however many codes follow.
    for (int i = 0; i < 200; ++i) channel.Decode(0x7);
    EXPECT_EQ(channel.predictor, 32767);
    for (int i = 0; i < 400; ++i) channel.Decode(0xF);
    EXPECT_EQ(channel.predictor, -32768);
    EXPECT_EQ(channel.index, 88);
}

TEST_F(AdpcmTest, KnownInputDecodesToKnownSamples) {
    // One block of two code bytes needs a budget of 8 + 2, and 8 decoded bytes hold four mono
    // samples.
    Bytes bytes = Header(8 + 2, 8, false);
    PutBlock(bytes, {0x77, 0x07});
    SAMPLE* sample = Load(bytes);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->bits, 16);
    EXPECT_EQ(sample->freq, 8000);
    // Low nibble first: 0x77 gives codes 7 and 7, and 0x07 gives 7 then 0, so the predictor climbs
    // 11, 41, 104 and then takes a small step to 113.
    EXPECT_EQ(Values(sample), (std::vector<int32_t>{11, 41, 104, 113}));
    destroy_sample(sample);
}

TEST_F(AdpcmTest, StereoChannelsKeepTheirOwnStateAcrossBlocks) {
    // Two blocks of one code byte each need a budget of 2 × 9, and 8 decoded bytes hold two stereo
    // frames.
    Bytes bytes = Header(2 * (8 + 1), 8, true);
    PutBlock(bytes, {0x07});  // left 7, right 0
    PutBlock(bytes, {0x07});  // the next block starts with the left channel again
    SAMPLE* sample = Load(bytes);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->len, 2u);
    // Each byte's low nibble feeds the left channel and its high nibble the right; the second
    // block's left 7 continues from 11 to 41, so channel state is not reset between blocks.
    EXPECT_EQ(Values(sample), (std::vector<int32_t>{11, 0, 41, 0}));
    destroy_sample(sample);
}

TEST_F(AdpcmTest, ZeroBudgetGivesSilenceOfTheHeadersLength) {
    // With no blocks at all, the 20 decoded bytes come back as ten zero samples instead of a
    // refusal.
    SAMPLE* sample = Load(Header(0, 20, false));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->len, 10u);
    EXPECT_EQ(Values(sample), std::vector<int32_t>(10, 0));
    destroy_sample(sample);
}

TEST_F(AdpcmTest, MoreCodesThanTheSampleHoldsAreDropped) {
    Bytes bytes = Header(8 + 4, 2, false);  // one sample, eight codes
    PutBlock(bytes, {0x77, 0x77, 0x77, 0x77});
    SAMPLE* sample = Load(bytes);
    ASSERT_NE(sample, nullptr);
    // Decoding stops once the single sample is filled; the seven remaining codes are ignored
    // rather than refused.
    EXPECT_EQ(Values(sample), std::vector<int32_t>{11});
    destroy_sample(sample);
}

TEST_F(AdpcmTest, MalformedObjectsGiveNull) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // 0xBEEF stands where the block marker belongs.
    Bytes wrong_marker = Header(9, 4, false);
    PutBlock(wrong_marker, {0x11}, 0xBEEF);
    // A budget of 9 covers a block of one code byte, but this block declares two.
    Bytes block_past_budget = Header(9, 4, false);
    PutBlock(block_past_budget, {0x11, 0x22});
    // A budget of 100 runs past the 9 bytes of block actually present.
    Bytes budget_past_stream = Header(100, 4, false);
    PutBlock(budget_past_stream, {0x11});
    // A budget of 5 is shorter than the 8-byte block header.
    Bytes budget_inside_header = Header(5, 4, false);
    PutBlock(budget_inside_header, {});
    // Setting byte 10, the flag byte, to 0 clears the 16-bit flag.
    const Case cases[] = {
        {"bad check byte", Header(0, 4, false, 'x')},
        {"8-bit flag", [] { Bytes b = Header(0, 4, false); b[10] = 0; return b; }()},
        {"short header", Bytes{1, 2, 3}},
        {"wrong marker", wrong_marker},
        {"block longer than the budget left", block_past_budget},
        {"stream ends inside the blocks", budget_past_stream},
        {"budget too small for a block header", budget_inside_header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAMPLE* sample = Load(c.bytes);
        // Every case must give null; anything returned is destroyed so that one failing case does
        // not leak into the next.
        EXPECT_EQ(sample, nullptr);
        if (sample) destroy_sample(sample);
    }
}

TEST_F(AdpcmTest, ObjectSizeBoundsTheDecodedSize) {
    // The header claims 4000 decoded bytes in a 12-byte object with no blocks; plain Load would
    // give silence, as in ZeroBudget, but LoadAudSampleOfSize is given the object's size and
    // refuses.
    const Bytes bytes = Header(0, 4000, false);
    PACKFILE* stream = OpenMemoryStream(bytes);
    EXPECT_EQ(LoadAudSampleOfSize(stream, static_cast<long>(bytes.size())), nullptr);
    pack_fclose(stream);
}

TEST_F(AdpcmTest, FileSizeBoundsTheDecodedSize) {
    // Twelve bytes of header cannot stand for 64 MB of sound.
    const std::string path = ::testing::TempDir() + "adpcm_forged.aud";
    const Bytes bytes = Header(0, 64u << 20, false);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    // LoadAudSampleFile bounds the decoded size by the file's length, so this file is refused.
    SAMPLE* sample = LoadAudSampleFile(path.c_str());
    EXPECT_EQ(sample, nullptr);
    if (sample) destroy_sample(sample);
    std::remove(path.c_str());
}

// Gives 10·log10 of signal energy over error energy; the noise is floored at 1 so that an exact
// decode gives a finite ratio instead of a division by zero.
double SignalToNoise(const SAMPLE* original, const SAMPLE* decoded) {
    const std::vector<int32_t> a = Values(original), b = Values(decoded);
    double signal = 0, noise = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        signal += double(a[i]) * a[i];
        noise += double(a[i] - b[i]) * (a[i] - b[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

// A 16-bit sine of amplitude 20000 with a different rate per channel (0.05 radians per frame left,
// 0.021 right), so the two channels carry different signals.
SAMPLE* Sine(bool stereo, int length) {
    SAMPLE* sample = create_sample(16, stereo, 22050, length);
    auto* data = static_cast<uint16_t*>(sample->data);
    const int channels = stereo ? 2 : 1;
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channels; ++c)
            data[i * channels + c] = static_cast<uint16_t>(
                static_cast<int16_t>(20000 * std::sin(i * (c ? 0.021 : 0.05))) ^ 0x8000);
    return sample;
}

TEST_F(AdpcmTest, SineRoundTripKeepsThirtyDecibels) {
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        SAMPLE* original = Sine(stereo, 5001);  // several blocks, the last one partial
        SAMPLE* decoded = Load(EncodeAudSample(original));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->len, original->len);
        EXPECT_EQ(decoded->stereo, original->stereo);
        EXPECT_EQ(decoded->freq, original->freq);
        // 30 dB means the error energy is below a thousandth of the signal energy.
        EXPECT_GT(SignalToNoise(original, decoded), 30.0);
        destroy_sample(decoded);
        destroy_sample(original);
    }
}

TEST_F(AdpcmTest, OnlySixteenBitSamplesEncode) {
    SAMPLE* eight = create_sample(8, FALSE, 8000, 10);
    // An 8-bit sample is not encoded; the result is empty.
    EXPECT_TRUE(EncodeAudSample(eight).empty());
    destroy_sample(eight);
}

TEST_F(AdpcmTest, FileWrappersRoundTrip) {
    SAMPLE* original = Sine(false, 3000);
    const std::string path = ::testing::TempDir() + "adpcm_roundtrip.aud";
    // Saves through the file wrapper and reads back through the other; the path is removed at the
    // end.
    ASSERT_TRUE(SaveAudSampleFile(path.c_str(), original));
    SAMPLE* loaded = LoadAudSampleFile(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_GT(SignalToNoise(original, loaded), 30.0);
    destroy_sample(loaded);
    destroy_sample(original);
    std::remove(path.c_str());
}

}  // namespace
