/*
 * Checks ReadWholeFile, which reads a path or an open FILE into a byte vector and answers a
 * WholeFile status: kRead, kNotRegular, kMissing or kTooLarge. The output vector starts non-empty
 * in each test to show it is replaced, and it is left empty on every refusal. An optional limit in
 * bytes makes a larger file kTooLarge.
 */
#include "support/wholefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/scratchfile.h"

namespace {

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // The i / 251 term shifts the pattern every 251 bytes, so it does not repeat every 256 bytes
    // and a block read at the wrong offset shows.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(WholeFileTest, ReadsARegularFileWhole) {
    // Several read blocks, the last one partial.
    const std::vector<uint8_t> contents = Pattern(200 * 1024 + 17);
    const harness::ScratchFile file(AsText(contents));
    std::vector<uint8_t> bytes = {1, 2, 3};
    ASSERT_EQ(ReadWholeFile(file.path(), &bytes), WholeFile::kRead);
    EXPECT_EQ(bytes, contents);

    // A default ScratchFile is empty, and an empty file still reads as kRead.
    const harness::ScratchFile empty;
    ASSERT_EQ(ReadWholeFile(empty.path(), &bytes), WholeFile::kRead);
    EXPECT_TRUE(bytes.empty());
}

struct Refusal {
    const char* name;
    std::string path;
    WholeFile expected;
};

// Each of these would read without end, ask for an absurd size or wait
// forever if it were read as a file.
TEST(WholeFileTest, RefusesWhatIsNoRegularFile) {
    const std::string fifo = ::testing::TempDir() + "wholefile_fifo";
    // A pipe left by an earlier run would make mkfifo fail, so it is removed first.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Refusal cases[] = {
        {"directory", ::testing::TempDir(), WholeFile::kNotRegular},
        {"endless device", "/dev/zero", WholeFile::kNotRegular},
        {"named pipe without a writer", fifo, WholeFile::kNotRegular},
        {"missing", ::testing::TempDir() + "wholefile_no_such_file", WholeFile::kMissing},
        {"below a file", "/dev/null/x", WholeFile::kMissing},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = {9};
        EXPECT_EQ(ReadWholeFile(c.path.c_str(), &bytes), c.expected);
        EXPECT_TRUE(bytes.empty());
    }
    std::remove(fifo.c_str());
}

TEST(WholeFileTest, ReadsUpToTheLimitAndRefusesMore) {
    const harness::ScratchFile file(std::string(100, 'x'));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(file.path(), &bytes, 100), WholeFile::kRead);
    EXPECT_EQ(bytes.size(), 100u);
    // 100 bytes against a limit of 99 is refused, and the vector is emptied.
    EXPECT_EQ(ReadWholeFile(file.path(), &bytes, 99), WholeFile::kTooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(file.path(), &bytes, SIZE_MAX), WholeFile::kRead);
    EXPECT_EQ(bytes.size(), 100u);
}

// A stream without a descriptor cannot be checked beforehand; its read
// still stops one byte past the limit.
TEST(WholeFileTest, AnOpenStreamIsReadFromItsPositionWithinTheLimit) {
    std::string text = "headerbody";
    FILE* memory = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(memory, nullptr);
    // Reading starts at the stream's position, so skipping "header" leaves "body".
    std::fseek(memory, 6, SEEK_SET);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(memory, &bytes), WholeFile::kRead);
    EXPECT_EQ(AsText(bytes), "body");
    std::rewind(memory);
    // From the start the stream holds 10 bytes, one more than the limit of 9.
    EXPECT_EQ(ReadWholeFile(memory, &bytes, 9), WholeFile::kTooLarge);
    std::fclose(memory);

    const FilePtr zero(std::fopen("/dev/zero", "rb"));
    ASSERT_NE(zero, nullptr);
    // /dev/zero has a descriptor, so it is checked first and refused rather than read without end.
    EXPECT_EQ(ReadWholeFile(zero.get(), &bytes), WholeFile::kNotRegular);
}

}  // namespace
