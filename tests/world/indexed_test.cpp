/*
 * Tests indexed record databases. The index is a sequence of 8-byte entries, each holding two
 * 32-bit little-endian start offsets, one per column. Record i occupies the bytes from entry i to
 * entry i+1, so the final entry only marks the end. RecordDatabaseWriter produces these files, and
 * the tests read them back or check them through ReadIndexedRecord, ReadIndexedRecordIfPresent,
 * ReadRecordSpan, CheckDatabase and CheckDatabaseRecords. Damaged or missing files must exit the
 * process with code 1 and a message naming the file at fault. Each test works in a fresh temporary
 * directory that the file manager searches, so tests pass bare file names.
 */
#include "world/indexed.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "writers/recordwriter.h"
#include "support/filemngr.h"
#include "world/dbrecord.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Emits each word low byte first, so {3} becomes {3, 0, 0, 0}, which is how the index stores its
// offsets.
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
        // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/indexed_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The trailing slash lets At() join a file name by plain concatenation.
        root_ = std::string(pattern) + "/";
        FileManager::InitWithBase(nullptr, root_.c_str());
    }
    void TearDown() override {
        // The file manager is shut down before its directory is deleted.
        FileManager::Shutdown();
        fs::remove_all(root_);
    }
    std::string At(const char* name) const { return root_ + name; }
    // A failed ASSERT here returns only from Put, but the test is still marked failed.
    void Put(const char* name, const Bytes& bytes) const { ASSERT_TRUE(WriteWholeFile(At(name).c_str(), bytes)); }

    // Three records in both columns, of different sizes; the second parts
    // are smaller than the first, so mixing up the columns shows.
    RecordDatabaseWriter WriteCharacters() const {
        // Column 0 records are 10, 17 and 24 bytes and column 1 records are 2, 3 and 4 bytes, so
        // the index entries are {0,0}, {10,2}, {27,5} and {51,9}. EXPECT is used instead of ASSERT
        // because ASSERT cannot be used in a function that returns a value.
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
    // Four 8-byte entries make a 32-byte file: 32 / 8 - 1 gives 3 records.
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
    // When Write gets only one data path, no second-column file is created.
    EXPECT_FALSE(fs::exists(At("tipsa.dat")));
    EXPECT_EQ(ReadIndexedRecord("tips.dat", "tips.idx", 0, 1), Bytes{4});
}

TEST_F(IndexedTest, WriterLayout) {
    RecordDatabaseWriter writer;
    EXPECT_EQ(writer.IndexBytes(), LittleEndianWords({0, 0}));  // no records: one end entry
    ASSERT_TRUE(writer.Add({1, 2, 3}, {9}));
    ASSERT_TRUE(writer.Add({4, 5}, {}));
    EXPECT_EQ(writer.Count(), 2u);
    // After the first Add the entry is {3,1}. After the second it is {5,1}, because the empty
    // second part does not advance column 1.
    EXPECT_EQ(writer.IndexBytes(), LittleEndianWords({0, 0, 3, 1, 5, 1}));
    EXPECT_EQ(writer.DataBytes(), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(writer.SecondDataBytes(), Bytes{9});
}

// Each case writes index and data to db.idx and db.dat, reads column 0 of the given record, and
// expects message as the text following "Error reading file: ".
struct FatalCase {
    const char* name;
    Bytes index;
    Bytes data;
    uint32_t record;
    const char* message;
};

// Each message names the one file at fault and what is wrong with it.
TEST_F(IndexedTest, DamagedDatabasesAreFatalNamingTheFileAtFault) {
    const Bytes data(100, 'x');
    // With three entries only records 0 and 1 exist, so record 2 would need a fourth entry. An
    // entry whose start equals its end, as in the empty-record case, counts as no record.
    const FatalCase cases[] = {
        {"record E - 1 reads past the index", LittleEndianWords({0, 0, 10, 0, 20, 0}), data, 2,
         "db.idx, record 2: no such record"},
        {"index of part of an entry", Bytes{0, 0, 0, 0, 10, 0}, data, 0, "db.idx: 6 bytes, not whole 8-byte entries"},
        {"empty record", LittleEndianWords({10, 0, 10, 0}), data, 0, "db.idx, record 0: no such record"},
        {"end below start", LittleEndianWords({20, 0, 10, 0}), data, 0,
         "db.idx, record 0: its end lies before its start"},
        {"record past the data file", LittleEndianWords({90, 0, 110, 0}), data, 0,
         "db.dat: cut short: 100 bytes, record 0 ends at 110"},
        // A file cut short keeps a good part of what its index counts: an
        // offset many times beyond it is the index's damage.
        {"record far larger than the data file", LittleEndianWords({0, 0, 0xFFFFFFF0u, 0}), data, 0,
         "db.idx, record 0: it ends far beyond all of its data"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Put("db.idx", c.index);
        Put("db.dat", c.data);
        // The pattern is anchored at both ends, so the whole line must match. The bracketed group
        // accepts any number in the parentheses after the source name.
        EXPECT_EXIT(ReadIndexedRecord("db.dat", "db.idx", 0, c.record), ::testing::ExitedWithCode(1),
                    std::string("^Error: src/indexed \\([0-9]+\\): Error reading file: ") + c.message + "\n");
    }
}

// A record the index does not hold is no record; a database that cannot be
// read is no answer to that question.
TEST_F(IndexedTest, ARecordIsAbsentOnlyWhenTheIndexEndsBeforeIt) {
    WriteCharacters();
    Bytes record;
    EXPECT_TRUE(ReadIndexedRecordIfPresent("chars.dat", "chars.idx", 0, 2, &record));
    // Asking for record 3 returns false and clears the output, even though the previous call
    // filled it.
    EXPECT_FALSE(ReadIndexedRecordIfPresent("chars.dat", "chars.idx", 0, 3, &record));
    EXPECT_TRUE(record.empty());
    // An id the sources skip is an empty record: no record either.
    Put("skips.idx", LittleEndianWords({0, 0, 4, 0, 4, 0, 6, 0}));
    Put("skips.dat", Bytes(6, 'x'));
    EXPECT_FALSE(ReadIndexedRecordIfPresent("skips.dat", "skips.idx", 0, 1, &record));
    EXPECT_TRUE(ReadIndexedRecordIfPresent("skips.dat", "skips.idx", 0, 2, &record));
    EXPECT_EQ(record, Bytes(2, 'x'));
    // None of these damages counts as an absent record: missing files, files that are not regular,
    // and truncated files all exit. The messages are matched as substrings.
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* message;
    } cases[] = {
        {"data missing", [&] { fs::remove(At("chars.dat")); }, "File not found: chars.dat"},
        {"index missing", [&] { fs::remove(At("chars.idx")); }, "File not found: chars.idx"},
        {"data a directory", [&] { fs::remove(At("chars.dat")); fs::create_directory(At("chars.dat")); },
         "Not a regular file: chars.dat"},
        {"index a FIFO", [&] { fs::remove(At("chars.idx")); mkfifo(At("chars.idx").c_str(), 0600); },
         "Not a regular file: chars.idx"},
        {"data emptied", [&] { Put("chars.dat", {}); }, "chars.dat: cut short: 0 bytes, record 0 ends at 10"},
        {"index emptied", [&] { Put("chars.idx", {}); }, "chars.idx: holds no entry"},
        {"index cut", [&] { Put("chars.idx", Bytes(13, 0)); }, "chars.idx: 13 bytes, not whole 8-byte entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The database is written again for each case, because the previous damage left it broken.
        WriteCharacters();
        c.damage();
        EXPECT_EXIT(ReadIndexedRecordIfPresent("chars.dat", "chars.idx", 0, 0, &record), ::testing::ExitedWithCode(1),
                    c.message);
        // remove_all also handles the directory that one of the damages leaves behind.
        fs::remove_all(At("chars.dat"));
        fs::remove_all(At("chars.idx"));
    }
}

struct DatabaseCase {
    const char* name;
    Bytes index;
    Bytes data;
    Bytes second;
    // An empty message means the database must pass CheckDatabase.
    const char* message;  // empty: whole
};

TEST_F(IndexedTest, CheckingADatabaseNamesTheFileAtFault) {
    // In the whole case, column 0 ends at 5 and column 1 ends at 2, matching data files of 5 and 2
    // bytes. When the index loses its last entry, column 0 ends at 3, which is short of the 5 data
    // bytes, and that is blamed on the index.
    const DatabaseCase cases[] = {
        {"whole", LittleEndianWords({0, 0, 3, 1, 5, 2}), Bytes(5), Bytes(2), ""},
        {"no record", LittleEndianWords({0, 0}), {}, {}, "db.idx: holds no record"},
        {"emptied index", {}, Bytes(5), Bytes(2), "db.idx: holds no entry"},
        {"index of part of an entry", Bytes(20), Bytes(5), Bytes(2), "db.idx: 20 bytes, not whole 8-byte entries"},
        {"first column goes back", LittleEndianWords({0, 0, 6, 1, 5, 2}), Bytes(5), Bytes(2),
         "db.idx, record 1: its end lies before its start"},
        {"second column goes back", LittleEndianWords({0, 0, 3, 3, 5, 2}), Bytes(5), Bytes(2),
         "db.idx, record 1: its end lies before its start"},
        {"data cut short", LittleEndianWords({0, 0, 3, 1, 5, 2}), Bytes(4), Bytes(2),
         "db.dat: cut short: 4 bytes, its records end at 5"},
        {"second data emptied", LittleEndianWords({0, 0, 3, 1, 5, 2}), Bytes(5), {},
         "dba.dat: cut short: 0 bytes, its records end at 2"},
        {"index lost its last entry", LittleEndianWords({0, 0, 3, 1}), Bytes(5), Bytes(2),
         "db.idx: its records end at 3, short of the 5 bytes of their data"},
        // Flipped bytes in the last entry: the offsets still go forward, but
        // past all the data there is.
        {"last entry flipped", LittleEndianWords({0, 0, 3, 1, 0xA5A5A5A5u, 2}), Bytes(5), Bytes(2),
         "db.idx: its records end at 2779096485, far beyond the 5 bytes of their data"},
        {"every entry flipped alike", LittleEndianWords({0, 0, 0xA50003u, 1, 0xA50005u, 2}), Bytes(5), Bytes(2),
         "db.idx: its records end at 10813445, far beyond the 5 bytes of their data"},
    };
    for (const DatabaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Put("db.idx", c.index);
        Put("db.dat", c.data);
        Put("dba.dat", c.second);
        // A DatabaseFiles lists the index and then one data file for each column.
        const DatabaseFiles database{"db.idx", {"db.dat", "dba.dat"}};
        // A passing CheckDatabase is called directly. If it exited unexpectedly, the test process
        // would die.
        if (*c.message == '\0')
            CheckDatabase(database);
        else
            EXPECT_EXIT(CheckDatabase(database), ::testing::ExitedWithCode(1),
                        std::string("^Error: src/indexed \\([0-9]+\\): Error reading file: ") + c.message + "\n");
    }
}

// Two columns in one file: the file ends where the later column does.
TEST_F(IndexedTest, ColumnsSharingAFileEndItTogether) {
    // Column 0 takes offsets 0, 3, 5 and column 1 takes 3, 5, 7 in the same file. The file must
    // reach the larger end, 7, so 6 bytes fails.
    Put("db.idx", LittleEndianWords({0, 3, 3, 5, 5, 7}));
    Put("db.dat", Bytes(7));
    CheckDatabase(DatabaseFiles{"db.idx", {"db.dat", "db.dat"}});
    Put("db.dat", Bytes(6));
    EXPECT_EXIT(CheckDatabase(DatabaseFiles{"db.idx", {"db.dat", "db.dat"}}), ::testing::ExitedWithCode(1),
                "db.dat: cut short: 6 bytes, its records end at 7");
}

TEST_F(IndexedTest, LastRecordEndsAtTheEndEntry) {
    WriteCharacters();
    // Record 2 is the last one and is 10 + 7 * 2 = 24 bytes long. It ends at the end entry.
    EXPECT_EQ(ReadIndexedRecord("chars.dat", "chars.idx", 0, 2), Bytes(24, 'c'));
    EXPECT_EXIT(ReadIndexedRecord("chars.dat", "chars.idx", 0, 3), ::testing::ExitedWithCode(1),
                "Error reading file: chars.idx, record 3: no such record");
}

TEST_F(IndexedTest, MissingFileIsFatal) {
    WriteCharacters();
    // This error comes from the file manager, not from the indexed reader, so the message prefix
    // differs.
    fs::remove(At("charsa.dat"));
    EXPECT_EXIT(ReadIndexedRecord("charsa.dat", "chars.idx", 1, 0), ::testing::ExitedWithCode(1),
                "^Error: src/support/filemngr \\([0-9]+\\): File not found: charsa.dat\n");
}

TEST_F(IndexedTest, SpanOfAnUnknownColumnIsRefused) {
    WriteCharacters();
    FILE* index = std::fopen(At("chars.idx").c_str(), "rb");
    ASSERT_NE(index, nullptr);
    RecordSpan span{};
    // Column 1 of record 1 runs from offset 2 to offset 5, which gives offset 2 and size 3.
    EXPECT_TRUE(ReadRecordSpan(index, 1, 1, &span));
    EXPECT_EQ(span.offset, 2u);
    EXPECT_EQ(span.size, 3u);
    // Each entry holds only columns 0 and 1, so any other column number returns false.
    EXPECT_FALSE(ReadRecordSpan(index, 2, 1, &span));
    EXPECT_FALSE(ReadRecordSpan(index, -1, 1, &span));
    std::fclose(index);
}

// Every record there is gets read at start, so that one the game reads only
// late is named before play begins; the ids the sources skip are passed
// over.
TEST_F(IndexedTest, EveryRecordThereIsIsCheckedAndTheFirstDamagedOneNamed) {
    // Records "ab", (skipped), "xx"; descriptions "a\0", (skipped), "b\0".
    Put("db.idx", LittleEndianWords({0, 0, 2, 2, 2, 2, 4, 4}));
    Put("db.dat", Bytes{'a', 'b', 'x', 'x'});
    Put("dba.dat", Bytes{'a', 0, 'b', 0});
    // This predicate is true when the record contains no 'x'.
    const auto no_x = [](const uint8_t* bytes, size_t size) { return std::find(bytes, bytes + size, 'x') == bytes + size; };
    const DatabaseFiles database{"db.idx", {"db.dat", "dba.dat"}};
    // A RecordCheck pairs a predicate with the message reported when it fails. A null predicate
    // leaves that column unchecked.
    const RecordCheck descriptions{IsTextPieces, "its description is not text"};
    // This passes because column 0 is unchecked and the empty record 1 is skipped in both columns.
    CheckDatabaseRecords(database, {{nullptr, ""}, descriptions});
    // Record 0 "ab" passes, and the skipped record 1 is not checked. Record 2 "xx" is then named
    // with its data file.
    EXPECT_EXIT(CheckDatabaseRecords(database, {{no_x, "it holds an x"}, descriptions}), ::testing::ExitedWithCode(1),
                "^Error: src/indexed \\([0-9]+\\): Error reading file: db.dat, record 2: it holds an x\n");
    // Record 2's description becomes a byte that does not count as text, so the second column
    // fails at record 2.
    Put("dba.dat", Bytes{'a', 0, 0xE9, 0});
    EXPECT_EXIT(CheckDatabaseRecords(database, {{nullptr, ""}, descriptions}), ::testing::ExitedWithCode(1),
                "Error reading file: dba.dat, record 2: its description is not text\n");
}

// IsTextPieces requires at least one byte and a final NUL, and every piece must be valid text. A
// lone NUL is one empty piece and passes.
TEST(TextPiecesTest, TextsEachEndedByItsNul) {
    const struct {
        std::string bytes;
        bool pieces;
    } cases[] = {
        {std::string("a dagger\0", 9), true},
        {std::string("plain\0sharp\0\0", 14), true},
        {std::string("\0", 1), true},
        {"no end", false},
        {"", false},
        {std::string("caf\xC3\xA9" "\0", 6), true},
        {std::string("flipp\xC4" "d\0", 8), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The test strings hold char, but IsTextPieces takes bytes, so the data is reinterpreted
        // as uint8_t.
        EXPECT_EQ(IsTextPieces(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.pieces);
    }
}

}  // namespace
