/*
 * Checks the archive format and its readers. BuildVolume writes a 32-byte header whose 24-byte
 * signature ends in NUL and whose little-endian entry count follows at offset 24, then a table of
 * 8 bytes per entry (offset, then size, both little-endian), then the data area XORed with
 * kVolumeKey. ReadVolumeEntryBytes, ReadVolumeEntry, VolumeEntryCount and VolumeProblem refuse
 * damaged tables, bad counts, non-archives and anything that is not a regular file.
 * OpenVolumeStream in mode "rv" always decodes with the key, while "r" decodes only a file that
 * carries the signature.
 */
#include "support/volume.h"

#include <gtest/gtest.h>

#include <cstring>

#include "harness/fifoguard.h"
#include "harness/headless.h"
#include "support/archive_fixture.h"

namespace {

using fixture::Bytes;
using fixture::TempFile;

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(); }
};

// Counting up from `first` makes every byte's place visible, and uint8_t wraps past 0xFF.
Bytes Sequence(size_t n, uint8_t first) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i);
    return out;
}

Bytes ReadAll(PACKFILE* stream) {
    Bytes out;
    int c;
    while ((c = pack_getc(stream)) != EOF) out.push_back(static_cast<uint8_t>(c));
    return out;
}

TEST_F(VolumeTest, LayoutAndKeyEdges) {
    // Entry 0 at data offset 0, entry 1 at data offset 15.
    const std::vector<Bytes> entries = {Sequence(15, 0x10), Sequence(20, 0x40)};
    const Bytes file = BuildVolume(entries);
    // 32 header bytes, 16 table bytes for two entries, and 15 + 20 data bytes.
    ASSERT_EQ(file.size(), 32u + 16u + 35u);
    EXPECT_EQ(std::memcmp(file.data(), "Tamrel 2 packfile v1.00\0", 24), 0);
    EXPECT_EQ(file[24], 2);
    EXPECT_EQ(file[28] | file[29] | file[30] | file[31], 0);
    EXPECT_EQ(file[32 + 8 + 0], 15);  // entry 1's offset, plain
    const size_t data = 32 + 16;
    // The key runs by position in the whole data area, with byte p using key[(p + 1) % 16]: data
    // byte 0 uses key[1], byte 15 wraps to key[0], and entry 1 does not restart the key.
    EXPECT_EQ(file[data], 0x10 ^ 0x27);       // key[1]
    EXPECT_EQ(file[data + 15], 0x40 ^ 0x5e);  // key[0]
    EXPECT_EQ(file[data + 16], 0x41 ^ 0x27);  // key[1] again

    TempFile archive(file);
    for (int32_t n = 0; n < 2; ++n) {
        Bytes bytes;
        ASSERT_TRUE(ReadVolumeEntryBytes(archive.path(), n, &bytes));
        EXPECT_EQ(bytes, entries[static_cast<size_t>(n)]);
    }
    EXPECT_EQ(VolumeEntryCount(archive.path()), 2);
}

TEST_F(VolumeTest, BadEntriesAndFilesAreRefused) {
    Bytes good = BuildVolume({Sequence(10, 0), Sequence(10, 0)});
    Bytes negative_offset = good;
    // Byte 3 of entry 0's offset is its top byte, so 0x80 makes the offset negative; byte 7 is the
    // top byte of its size.
    negative_offset[32 + 3] = 0x80;
    Bytes negative_size = good;
    negative_size[32 + 7] = 0xFF;
    Bytes past_end = good;
    // Entry 1 then spans offsets 10 to 21 of a 20-byte data area.
    past_end[32 + 8 + 4] = 11;  // entry 1: offset 10, size 11 of 20 bytes
    Bytes bad_signature = good;
    bad_signature[23] = ' ';
    Bytes huge_count = good;
    // Setting the count's top byte to 0x7F makes it 0x7F000002, that is 2130706434 entries.
    huge_count[27] = 0x7F;
    struct Case {
        const char* name;
        Bytes file;
        int32_t n;
        // ReadVolumeEntry succeeds only where the table entry itself is readable, so of these
        // cases only the one that runs past the end passes.
        bool table_words_usable;  // only the entry's bytes are missing
        const char* problem;
    };
    const Case cases[] = {
        {"n equal to the count", good, 2, false, "no such entry"},
        {"negative n", good, -1, false, "no such entry"},
        {"negative offset", negative_offset, 0, false, "its place in the entry table is damaged"},
        {"negative size", negative_size, 0, false, "its place in the entry table is damaged"},
        {"entry past the end of the file", past_end, 1, true, "runs past the end of the file"},
        {"signature differs in its NUL", bad_signature, 0, false, "not an archive"},
        {"table shorter than the count", huge_count, 100, false, "its place in the entry table is damaged"},
        {"empty file", {}, 0, false, "not an archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile archive(c.file);
        Bytes bytes;
        VolumeEntry entry;
        std::string problem;
        EXPECT_FALSE(ReadVolumeEntryBytes(archive.path(), c.n, &bytes, &problem));
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(ReadVolumeEntry(archive.path(), c.n, &entry), c.table_words_usable);
    }
    std::string problem;
    // A null output vector is allowed when only the problem text is wanted.
    EXPECT_FALSE(ReadVolumeEntryBytes("/nonexistent/x.tpk", 0, nullptr, &problem));
    EXPECT_EQ(problem, "no such file");
}

// What start-up says of an archive before anything is loaded from it.
TEST_F(VolumeTest, AnArchiveIsCheckedWholeByItsTables) {
    // VolumeProblem answers an empty string for an archive that passes; a negative offset only
    // marks its entry unusable and does not fail the archive.
    const Bytes good = BuildVolume({Sequence(10, 0), Sequence(10, 0)});
    Bytes past_end = good;
    past_end[32 + 8 + 4] = 11;
    Bytes huge_count = good;
    huge_count[27] = 0x7F;
    Bytes unusable = good;
    unusable[32 + 3] = 0x80;  // a negative offset marks an entry unusable
    const struct {
        const char* name;
        Bytes file;
        const char* problem;
    } cases[] = {
        {"whole", good, ""},
        {"an unusable entry", unusable, ""},
        {"empty", {}, "empty"},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 20), "not an archive"},
        {"cut inside the table", Bytes(good.begin(), good.begin() + 40), "its table of 2 entries runs past its end"},
        {"cut inside the data", Bytes(good.begin(), good.end() - 1), "entry 1 runs past the end of the file"},
        {"an entry past the end", past_end, "entry 1 runs past the end of the file"},
        {"a count no table holds", huge_count, "its table of 2130706434 entries runs past its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile archive(c.file);
        EXPECT_EQ(VolumeProblem(archive.path()), c.problem);
    }
    EXPECT_EQ(VolumeProblem("/nonexistent/x.tpk"), "no such file");
    // A directory exists but is refused as not a regular file.
    EXPECT_EQ(VolumeProblem("/tmp"), "not a regular file");
}

// A named pipe where an archive belongs would hold each open until
// something writes into it: every reader refuses it at once.
TEST_F(VolumeTest, ANamedPipeIsRefusedWithoutWaiting) {
    const harness::ScratchFifo fifo;
    std::string problem;
    // Each call runs inside ReturnsAtOnce, which reports whether it came back without waiting on
    // the pipe.
    EXPECT_TRUE(fifo.ReturnsAtOnce([&] { problem = VolumeProblem(fifo.path()); }));
    EXPECT_EQ(problem, "not a regular file");
    EXPECT_TRUE(fifo.ReturnsAtOnce([&] {
        Bytes bytes;
        EXPECT_FALSE(ReadVolumeEntryBytes(fifo.path(), 0, &bytes, &problem));
    }));
    EXPECT_TRUE(fifo.ReturnsAtOnce([&] { EXPECT_EQ(VolumeEntryCount(fifo.path()), -1); }));
    EXPECT_TRUE(fifo.ReturnsAtOnce([&] { EXPECT_EQ(OpenVolumeStream(fifo.path(), "rv"), nullptr); }));
}

TEST_F(VolumeTest, EntryCountNeedsTheWholeTable) {
    Bytes file = BuildVolume({Sequence(10, 0), Sequence(10, 0)});
    TempFile whole(file);
    EXPECT_EQ(VolumeEntryCount(whole.path()), 2);
    // A count that the file has no table for is no count to walk.
    file[26] = 0x01;  // 65538 entries
    TempFile forged(file);
    EXPECT_EQ(VolumeEntryCount(forged.path()), -1);
    const Bytes empty = BuildVolume({});
    // A bare header with a count of 0 needs no table, so the count is 0 rather than -1.
    TempFile no_entries(Bytes(empty.begin(), empty.begin() + kVolumeHeaderSize));
    EXPECT_EQ(VolumeEntryCount(no_entries.path()), 0);
    EXPECT_EQ(VolumeEntryCount("/nonexistent/x.tpk"), -1);
}

TEST_F(VolumeTest, PlainOpenOfAVolumeReadsItsDecodedDataArea) {
    const Bytes data = Sequence(40, 0x61);
    TempFile archive(BuildVolume({data}));
    PACKFILE* stream = OpenVolumeStream(archive.path(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(stream), data);
    pack_fclose(stream);
}

TEST_F(VolumeTest, VolumeOpenWithoutSignatureIsStillKeyed) {
    const Bytes plain = Sequence(40, 0x00);
    TempFile file(plain);
    PACKFILE* stream = OpenVolumeStream(file.path(), "rv");
    ASSERT_NE(stream, nullptr);
    const Bytes read = ReadAll(stream);
    ASSERT_EQ(read.size(), plain.size());
    // The first byte uses key[1], the same offset by one as the data area of a built volume.
    for (size_t p = 0; p < plain.size(); ++p) EXPECT_EQ(read[p], plain[p] ^ kVolumeKey[(p + 1) % 16]) << p;
    pack_fclose(stream);

    stream = OpenVolumeStream(file.path(), "r");
    EXPECT_EQ(ReadAll(stream), plain);
    pack_fclose(stream);
    // Writing is refused, so a volume can only be opened for reading.
    EXPECT_EQ(OpenVolumeStream(file.path(), "w"), nullptr);
}

TEST_F(VolumeTest, ForwardSeekKeepsTheKeyInStep) {
    const Bytes data = Sequence(100, 0x20);
    TempFile archive(BuildVolume({data}));
    PACKFILE* stream = OpenVolumeStream(archive.path(), "rv");
    EXPECT_EQ(pack_getc(stream), data[0]);
    // The seek moves forward from the current position: after one byte is read it is at 1, so
    // seeking 30 lands on byte 31, and decoding still uses the right key byte there.
    EXPECT_EQ(pack_fseek(stream, 30), 0);
    EXPECT_EQ(pack_getc(stream), data[31]);
    char word[4];
    EXPECT_EQ(pack_fread(word, 4, stream), 4);
    EXPECT_EQ(std::memcmp(word, data.data() + 32, 4), 0);
    // Seeking past the end fails and sets end-of-file.
    EXPECT_NE(pack_fseek(stream, 1000), 0);
    EXPECT_TRUE(pack_feof(stream));
    pack_fclose(stream);
}

TEST_F(VolumeTest, EndOfFileOnlyAfterAShortRead) {
    TempFile archive(BuildVolume({Sequence(4, 1)}));
    // The file stream and the memory stream must behave alike: reading exactly the available 4
    // bytes does not set end-of-file, and only the next, failed read does. Writing to a stream
    // opened for reading fails and sets its error flag.
    for (PACKFILE* stream : {OpenVolumeStream(archive.path(), "r"), OpenMemoryStream(Sequence(4, 1))}) {
        char bytes[8];
        EXPECT_EQ(pack_fread(bytes, 4, stream), 4);
        EXPECT_FALSE(pack_feof(stream));
        EXPECT_EQ(pack_getc(stream), EOF);
        EXPECT_TRUE(pack_feof(stream));
        EXPECT_EQ(pack_putc('x', stream), EOF);
        EXPECT_TRUE(pack_ferror(stream));
        pack_fclose(stream);
    }
}

}  // namespace
