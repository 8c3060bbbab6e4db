// A script's own saved values: the record's exact bytes, the values back in
// their order and kinds, and damaged records refused.
#include "script/scriptdata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "harness/scratchfile.h"
#include "support/persistent.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Values = std::vector<ScriptValue>;
using Loaded = std::vector<LoadedValue>;

// Maps each written value to its loaded form, so the values passed to SaveScriptData can be
// compared with what LoadScriptData returns.
Loaded AsLoaded(const Values& values) { return Loaded(values.begin(), values.end()); }

// Writes the word most significant byte first, as pack_mgetl reads it back; for example, 4 becomes
// 00 00 00 04.
void PutWord(Bytes* bytes, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes->push_back(static_cast<uint8_t>(word >> shift));
}

class ScriptDataTest : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(); }

    // Writes through a save stream on the scratch file; whether it stayed sound.
    bool Write(const std::function<void(SaveStream&)>& body) {
        // F_WRITE truncates the scratch file, so every case starts from an empty file.
        PACKFILE* out = pack_fopen(file_.path(), F_WRITE);
        if (!out) return false;
        bool ok = false;
        {
            // The inner scope ends the stream before pack_fclose closes the file under it.
            SaveStream stream(out);
            body(stream);
            // An end tag follows the record, so Load can check that the record consumed exactly
            // its own bytes.
            stream.Save32(kEndTag);
            ok = stream.ok();
        }
        pack_fclose(out);
        return ok;
    }
    bool Save(const Values& values) {
        return Write([&values](SaveStream& stream) { SaveScriptData(stream, values); });
    }
    // The record's values, and whether the end tag after it was read.
    std::optional<Loaded> Load(bool* followed = nullptr) {
        PACKFILE* in = pack_fopen(file_.path(), F_READ);
        if (!in) return std::nullopt;
        std::optional<Loaded> values;
        {
            LoadStream stream(in);
            values = LoadScriptData(stream);
            // This reads the word right after the record; if LoadScriptData read too much or too
            // little, it will not be kEndTag.
            const uint32_t next = stream.Load32();
            if (followed) *followed = stream.ok() && next == kEndTag;
        }
        pack_fclose(in);
        return values;
    }
    // The start word and the chunk's bytes as they are once unpacked.
    bool ReadRecord(uint32_t* start, Bytes* unpacked) {
        PACKFILE* in = pack_fopen(file_.path(), F_READ);
        if (!in) return false;
        *start = static_cast<uint32_t>(pack_mgetl(in));
        // The chunk after the start word is opened on its own; when its pack flag is set,
        // pack_getc yields the unpacked bytes.
        PACKFILE* chunk = pack_fopen_chunk(in, 0);
        const bool packed = chunk && (chunk->normal.flags & PACKFILE_FLAG_PACK);
        for (int c; chunk && (c = pack_getc(chunk)) != EOF;) unpacked->push_back(static_cast<uint8_t>(c));
        if (chunk) pack_fclose_chunk(chunk);
        pack_fclose(in);
        return packed;
    }

    harness::ScratchFile file_;
};

TEST_F(ScriptDataTest, TheRecordHoldsTheCountTheTypedValuesAndTheEndMarkerPacked) {
    const std::string abc = "abc";
    Bytes string_record;
    // A string is stored as its length including the closing zero (4 here), then its bytes, then a
    // checksum over those same 4 bytes.
    PutWord(&string_record, 4);
    string_record.insert(string_record.end(), {'a', 'b', 'c', 0});
    PutWord(&string_record, StringChecksum(reinterpret_cast<const unsigned char*>(abc.c_str()), 4));

    Bytes three;
    // The count 3 comes first, then each value as a type word and its data. Type 0 is an integer,
    // such as 7 here, or -1 written as 0xFFFFFFFF. Type 1 is a string, whose record follows.
    for (uint32_t word : {3u, 0u, 7u, 1u}) PutWord(&three, word);
    three.insert(three.end(), string_record.begin(), string_record.end());
    for (uint32_t word : {0u, 0xFFFFFFFFu, kScriptDataEnd}) PutWord(&three, word);
    Bytes none;
    // With no values, the chunk holds only a zero count and the end marker.
    for (uint32_t word : {0u, kScriptDataEnd}) PutWord(&none, word);

    const struct {
        Values values;
        Bytes unpacked;
    } cases[] = {{{}, none}, {{7, std::string("abc"), -1}, three}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Save(c.values));
        uint32_t start = 0;
        Bytes unpacked;
        EXPECT_TRUE(ReadRecord(&start, &unpacked));
        EXPECT_EQ(start, kScriptDataStart);
        EXPECT_EQ(unpacked, c.unpacked) << c.values.size() << " values";
    }
}

TEST_F(ScriptDataTest, ValuesComeBackInTheirOrderAndKind) {
    // The cases cover no values, mixed kinds, a digit string beside the equal integer so the kinds
    // cannot be confused, an empty string, the integer limits, and a string of 5000 bytes.
    const Values cases[] = {
        {},
        {7, std::string("abc"), -1},
        {std::string("123"), 123},
        {std::string(""), INT32_MIN, INT32_MAX},
        {std::string(5000, 'x')},
    };
    for (const Values& values : cases) {
        ASSERT_TRUE(Save(values));
        bool followed = false;
        const std::optional<Loaded> back = Load(&followed);
        ASSERT_TRUE(back.has_value()) << values.size() << " values";
        EXPECT_EQ(*back, AsLoaded(values));
        EXPECT_TRUE(followed) << "the stream after the record";
    }
}

// Records written by hand: the start word, then a packed chunk of words.
TEST_F(ScriptDataTest, ADamagedRecordIsRefused) {
    const struct {
        const char* what;
        uint32_t start;
        std::vector<uint32_t> chunk;
    } cases[] = {
        {"a wrong start marker", 0x100590EB, {0, kScriptDataEnd}},
        {"a wrong end marker", kScriptDataStart, {0, 0x100590EE}},
        {"no end marker", kScriptDataStart, {1, 0, 5}},
        {"an unknown type", kScriptDataStart, {1, 2, 5, kScriptDataEnd}},
        {"more values counted than held", kScriptDataStart, {3, 0, 5, kScriptDataEnd}},
        {"a string longer than the chunk", kScriptDataStart, {1, 1, 40, 0x61626300, 0, kScriptDataEnd}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Write([&c](SaveStream& stream) {
            stream.Save32(c.start);
            SavePackedChunk(stream, [&c](SaveStream& chunk) {
                for (uint32_t word : c.chunk) chunk.Save32(word);
            });
        }));
        // A damaged record yields no values at all, not the values read before the damage.
        EXPECT_FALSE(Load().has_value()) << c.what;
    }
    // The well-formed twin of the cases loads.
    ASSERT_TRUE(Write([](SaveStream& stream) {
        stream.Save32(kScriptDataStart);
        SavePackedChunk(stream, [](SaveStream& chunk) {
            for (uint32_t word : {1u, 0u, 5u, kScriptDataEnd}) chunk.Save32(word);
        });
    }));
    // Count 1, type 0, value 5 and the end marker, after the right start word, load as the single
    // integer 5.
    EXPECT_EQ(Load(), AsLoaded({5}));
}

// A string record read whole whose bytes do not check reads as nothing, and
// the values after it, and the stream after the record, still read.
TEST_F(ScriptDataTest, AStringThatDoesNotCheckReadsAsNothingAndTheRestFollows) {
    const uint32_t abc = 0x61626300;  // "abc" and its closing zero
    const uint32_t abc_sum = StringChecksum(reinterpret_cast<const unsigned char*>("abc"), 4);
    const uint32_t abcd = 0x61626364;  // four letters and no closing zero
    const uint32_t abcd_sum = StringChecksum(reinterpret_cast<const unsigned char*>("abcd"), 4);
    const struct {
        const char* what;
        std::vector<uint32_t> string_record;
    } cases[] = {
        {"a wrong checksum", {4, abc, abc_sum + 1}},
        {"no closing zero", {4, abcd, abcd_sum}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Write([&](SaveStream& stream) {
            stream.Save32(kScriptDataStart);
            SavePackedChunk(stream, [&](SaveStream& chunk) {
                // The count is three, and the first value is a string, whose record comes from the
                // case.
                for (uint32_t word : {3u, 1u}) chunk.Save32(word);
                for (uint32_t word : c.string_record) chunk.Save32(word);
                // After the bad string come the integer 5 and a string "abc" with its correct
                // checksum, then the end marker.
                for (uint32_t word : {0u, 5u, 1u, 4u, abc, abc_sum, kScriptDataEnd}) chunk.Save32(word);
            });
        }));
        bool followed = false;
        // The bad string holds its place as an empty slot, so the later values keep their
        // positions.
        EXPECT_EQ(Load(&followed), (Loaded{std::nullopt, 5, std::string("abc")})) << c.what;
        EXPECT_TRUE(followed) << c.what;
    }
}

}  // namespace
