#include "world/indexed.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "writers/recordwriter.h"
#include "support/filemngr.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes LittleEndianWords(std::initializer_list<uint32_t> words) {
    Bytes bytes;
    for (uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    return bytes;
}

// Database files in a scratch directory that the file manager searches.
class IndexedTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        char pattern[] = "/tmp/indexed_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = std::string(pattern) + "/";
        FileManager::InitWithBase(nullptr, root_.c_str());
    }
    void TearDown() override {
        FileManager::Shutdown();
        fs::remove_all(root_);
    }
    std::string At(const char* name) const { return root_ + name; }
    void Put(const char* name, const Bytes& bytes) const { ASSERT_TRUE(WriteWholeFile(At(name).c_str(), bytes)); }

    // Three records in both columns, of different sizes; the second parts
    // are smaller than the first, so mixing up the columns shows.
    RecordDatabaseWriter WriteCharacters() const {
        RecordDatabaseWriter writer;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(writer.Add(Bytes(10 + 7 * i, static_cast<uint8_t>('a' + i)),
                                   Bytes(2 + i, static_cast<uint8_t>('A' + i))));
        }
        EXPECT_TRUE(writer.Write(At("chars.idx").c_str(), At("chars.dat").c_str(), At("charsa.dat").c_str()));
        return writer;
    }

    std::string root_;
};

TEST_F(IndexedTest, ReadsEveryRecordOfBothColumnsBack) {
    WriteCharacters();
    EXPECT_EQ(fs::file_size(At("chars.idx")) / 8 - 1, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadIndexedRecord("chars.dat", "chars.idx", 0, i), Bytes(10 + 7 * i, 'a' + i));
        EXPECT_EQ(ReadIndexedRecord("charsa.dat", "chars.idx", 1, i), Bytes(2 + i, 'A' + i));
    }
}

TEST_F(IndexedTest, OneFileDatabase) {
    RecordDatabaseWriter writer;
    ASSERT_TRUE(writer.Add({1, 2, 3}));
    ASSERT_TRUE(writer.Add({4}));
    ASSERT_TRUE(writer.Write(At("tips.idx").c_str(), At("tips.dat").c_str()));
    EXPECT_FALSE(fs::exists(At("tipsa.dat")));
    EXPECT_EQ(ReadIndexedRecord("tips.dat", "tips.idx", 0, 1), Bytes{4});
}

TEST_F(IndexedTest, WriterLayout) {
    RecordDatabaseWriter writer;
    EXPECT_EQ(writer.IndexBytes(), LittleEndianWords({0, 0}));  // no records: one end entry
    ASSERT_TRUE(writer.Add({1, 2, 3}, {9}));
    ASSERT_TRUE(writer.Add({4, 5}, {}));
    EXPECT_EQ(writer.Count(), 2u);
    EXPECT_EQ(writer.IndexBytes(), LittleEndianWords({0, 0, 3, 1, 5, 1}));
    EXPECT_EQ(writer.DataBytes(), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(writer.SecondDataBytes(), Bytes{9});
}

struct FatalCase {
    const char* name;
    Bytes index;
    Bytes data;
    uint32_t record;
    const char* message;
};

TEST_F(IndexedTest, DamagedDatabasesAreFatal) {
    const Bytes data(100, 'x');
    const FatalCase cases[] = {
        {"record E - 1 reads past the index", LittleEndianWords({0, 0, 10, 0, 20, 0}), data, 2,
         "Error reading file: db.idx"},
        {"short index", Bytes{0, 0, 0, 0, 10, 0}, data, 0, "Error reading file: db.idx"},
        // The index places a record the data file cannot give: either file
        // may be the damaged one.
        {"empty record", LittleEndianWords({10, 0, 10, 0}), data, 0, "Error reading file: db.dat or db.idx"},
        {"end below start", LittleEndianWords({20, 0, 10, 0}), data, 0, "Error reading file: db.idx"},
        {"record past the data file", LittleEndianWords({90, 0, 110, 0}), data, 0,
         "Error reading file: db.dat or db.idx"},
        {"record far larger than the data file", LittleEndianWords({0, 0, 0xFFFFFFF0u, 0}), data, 0,
         "Error reading file: db.dat or db.idx"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Put("db.idx", c.index);
        Put("db.dat", c.data);
        EXPECT_EXIT(ReadIndexedRecord("db.dat", "db.idx", 0, c.record), ::testing::ExitedWithCode(1),
                    std::string("^Error: src/indexed \\([0-9]+\\): ") + c.message + ", record " +
                        std::to_string(c.record) + "\n");
    }
}

TEST_F(IndexedTest, LastRecordEndsAtTheEndEntry) {
    WriteCharacters();
    EXPECT_EQ(ReadIndexedRecord("chars.dat", "chars.idx", 0, 2), Bytes(24, 'c'));
    EXPECT_EXIT(ReadIndexedRecord("chars.dat", "chars.idx", 0, 3), ::testing::ExitedWithCode(1),
                "Error reading file: chars.idx, record 3");
}

TEST_F(IndexedTest, MissingFileIsFatal) {
    WriteCharacters();
    fs::remove(At("charsa.dat"));
    EXPECT_EXIT(ReadIndexedRecord("charsa.dat", "chars.idx", 1, 0), ::testing::ExitedWithCode(1),
                "^Error: src/support/filemngr \\([0-9]+\\): File not found: charsa.dat\n");
}

TEST_F(IndexedTest, SpanOfAnUnknownColumnIsRefused) {
    WriteCharacters();
    FILE* index = std::fopen(At("chars.idx").c_str(), "rb");
    ASSERT_NE(index, nullptr);
    RecordSpan span{};
    EXPECT_TRUE(ReadRecordSpan(index, 1, 1, &span));
    EXPECT_EQ(span.offset, 2u);
    EXPECT_EQ(span.size, 3u);
    EXPECT_FALSE(ReadRecordSpan(index, 2, 1, &span));
    EXPECT_FALSE(ReadRecordSpan(index, -1, 1, &span));
    std::fclose(index);
}

}  // namespace
