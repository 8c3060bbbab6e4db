/*
 * Checks the sample cache over "sfx.tpk". FetchSample loads an entry's sample on first use and
 * counts a reference for each fetch, and ReleaseSample drops one. Once the count reaches zero, the
 * next fetch loads the entry anew. Packed and plain sample objects come back with their own bits
 * and bytes, and IMA ADPCM entries come back decoded to 16 bits. Entries that hold no sample, and
 * a missing archive, end the process.
 */
#include "sound/sndmngr.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound_fakes.h"

namespace {

using sound_fakes::MakeTone;
using sound_fakes::SampleObject;
using sound_fakes::SfxArchive;

// The byte length is the sample count times the bytes per sample: 1 for 8-bit data and 2 for
// 16-bit data.
std::vector<uint8_t> Bytes(const SAMPLE* sample) {
    const auto* data = static_cast<const uint8_t*>(sample->data);
    return std::vector<uint8_t>(data, data + sample->len * (sample->bits / 8));
}

// The entries: 0 a packed 16-bit sample, 1 the same tone as IMA ADPCM, 2 an
// 8-bit sample, 3 a bitmap, 4 empty.
class SampleCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        tone_ = MakeTone(11025, 3000);
        tone8_ = MakeTone(8000, 500, 8);
        BITMAP* picture = create_bitmap_ex(16, 2, 2);
        clear_bitmap(picture);
        archive_ = std::make_unique<SfxArchive>(std::vector<std::vector<DatafileObject>>{
            {SampleObject("SAMP", EncodeSampleObject(tone_), true)},
            {SampleObject("AUD ", EncodeAudSample(tone_), false)},
            {SampleObject("SAMP", EncodeSampleObject(tone8_), false)},
            {SampleObject("BMP ", EncodeBitmapObject(picture), false)},
            {},
        });
        // The bitmap is already encoded into the archive's bytes, so the picture can be destroyed
        // here.
        destroy_bitmap(picture);
    }
    void TearDown() override {
        archive_.reset();
        destroy_sample(tone_);
        destroy_sample(tone8_);
    }

    SAMPLE* tone_ = nullptr;
    SAMPLE* tone8_ = nullptr;
    std::unique_ptr<SfxArchive> archive_;
};

TEST_F(SampleCacheTest, PackedAndPlainEntriesLoadAsTheirSamples) {
    SAMPLE* packed = FetchSample(0);
    EXPECT_EQ(packed->bits, 16);
    EXPECT_EQ(packed->freq, 11025);
    EXPECT_EQ(Bytes(packed), Bytes(tone_));
    SAMPLE* eight = FetchSample(2);
    EXPECT_EQ(eight->bits, 8);
    EXPECT_EQ(Bytes(eight), Bytes(tone8_));
    // Every fetch took a reference, so each one is released to bring the count back to zero.
    ReleaseSample(0);
    ReleaseSample(2);
}

TEST_F(SampleCacheTest, AdpcmEntryLoadsAsTheDecodedSample) {
    SAMPLE* decoded = FetchSample(1);
    ASSERT_EQ(decoded->bits, 16);
    ASSERT_EQ(decoded->len, tone_->len);
    EXPECT_EQ(decoded->freq, 11025);
    // Exactly what the codec decodes from the entry's bytes...
    const std::vector<uint8_t> encoded = EncodeAudSample(tone_);
    PACKFILE* stream = OpenMemoryStream(encoded);
    // The same encoding is decoded directly through the codec, so the cache's result must match it
    // byte for byte.
    SAMPLE* codec = LoadAudSample(stream);
    pack_fclose(stream);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(Bytes(decoded), Bytes(codec));
    destroy_sample(codec);
    // ...which follows the tone closely at four bits a sample.
    const auto* got = static_cast<const uint16_t*>(decoded->data);
    const auto* want = static_cast<const uint16_t*>(tone_->data);
    int64_t total_error = 0;
    for (unsigned i = 0; i < tone_->len; ++i)
        total_error += std::abs(static_cast<int16_t>(got[i] ^ 0x8000) - static_cast<int16_t>(want[i] ^ 0x8000));
    // The mean absolute error must stay under 300, out of a full scale of 32768 each way.
    EXPECT_LT(total_error / tone_->len, 300);
    ReleaseSample(1);
}

TEST_F(SampleCacheTest, ReferencesShareOneSampleUntilTheLastIsReleased) {
    SAMPLE* first = FetchSample(0);
    EXPECT_EQ(FetchSample(0), first);
    EXPECT_EQ(SampleReferenceCount(0), 2);
    ReleaseSample(0);
    EXPECT_EQ(SampleReferenceCount(0), 1);
    ReleaseSample(0);
    EXPECT_EQ(SampleReferenceCount(0), 0);
    // Once more than released: nothing happens, and the next fetch loads anew.
    ReleaseSample(0);
    ReleaseSample(7);
    ReleaseSample(-1);
    EXPECT_EQ(SampleReferenceCount(0), 0);
    EXPECT_EQ(Bytes(FetchSample(0)), Bytes(tone_));
    EXPECT_EQ(SampleReferenceCount(0), 1);
    ReleaseSample(0);
}

TEST_F(SampleCacheTest, EntriesWithoutASampleAreFatal) {
    // Entry 3 holds a bitmap, entry 4 is empty, entry 5 lies past the last, and -1 and 0x7FFFFFFF
    // are out of range; each message ends with the entry and a colon.
    for (int32_t index : {3, 4, 5, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(index);
        EXPECT_EXIT(FetchSample(index), ::testing::ExitedWithCode(1),
                    "Error: src/sndmngr \\([0-9]+\\): Error reading file: sfx.tpk, entry " + std::to_string(index) +
                        ": ");
    }
}

TEST(SampleCacheWithoutArchive, MissingArchiveIsFatal) {
    harness::InstallHeadless();
    FileManager::InitWithBase(nullptr, "/nonexistent/");
    EXPECT_EXIT(FetchSample(0), ::testing::ExitedWithCode(1),
                "Error: src/support/filemngr \\([0-9]+\\): File not found: sfx.tpk");
    FileManager::Shutdown();
}

}  // namespace
