/*
 * Tests FileManager lookups against a scratch tree under /tmp that stands in for the base
 * directory. The tests cover search order (data directory, res, gfx/pal, then the base), the
 * eight-entry cache of found names kept most recent first, fatal exits for missing or non-regular
 * files, skipping of over-long candidates, and the streams it opens. Each test calls Init or
 * InitWithBase itself, and TearDown calls Shutdown so cached names never carry into the next test.
 */
#include "support/filemngr.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/headless.h"

namespace fs = std::filesystem;

namespace {

// A scratch tree standing in for the executable's directory.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the directory it
        // created.
        char pattern[] = "/tmp/filemngr_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // base_ ends in a slash, so relative names append directly and At("") is the base itself.
        base_ = root_ + "/";
        for (const char* dir : {"data", "res", "gfx/pal"}) fs::create_directories(root_ + "/" + dir);
    }
    void TearDown() override {
        FileManager::Shutdown();
        fs::remove_all(root_);
    }
    void Put(const std::string& relative, const std::string& contents = "x") const {
        // Parent directories are made first, so names under directories that do not exist yet,
        // such as the long data directory, can be written.
        fs::create_directories(fs::path(base_ + relative).parent_path());
        std::ofstream(base_ + relative, std::ios::binary) << contents;
    }
    std::string At(const std::string& relative) const { return base_ + relative; }

    std::string root_, base_;
};

// Turns a null result into "(null)", so EXPECT_EQ can compare it with a std::string and print it
// readably.
std::string OrNull(const char* text) { return text ? text : "(null)"; }

struct OrderCase {
    const char* name;
    const char* data_directory;
    std::vector<std::string> places;  // prefixes holding the file
    const char* expected_prefix;      // nullptr: not found
};

TEST_F(FileManagerTest, SearchOrder) {
    const OrderCase cases[] = {
        {"data directory first", "data/", {"data/", "res/", "gfx/pal/", ""}, "data/"},
        {"then res", "data/", {"res/", "gfx/pal/", ""}, "res/"},
        {"then gfx/pal", "data/", {"gfx/pal/", ""}, "gfx/pal/"},
        {"then the executable's directory", "data/", {""}, ""},
        {"no data directory: res first", nullptr, {"data/", "res/", ""}, "res/"},
        {"no data directory: data not searched", nullptr, {"data/"}, nullptr},
        {"nowhere", "data/", {}, nullptr},
    };
    // The tree is not cleared between cases, so each case gets a fresh file name; otherwise files
    // left by earlier cases would satisfy later ones.
    int serial = 0;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "order" + std::to_string(serial++) + ".dat";
        for (const std::string& place : c.places) Put(place + name);
        // Each case does its own Init and Shutdown, so a name cached in one case cannot answer the
        // next.
        FileManager::InitWithBase(c.data_directory, base_.c_str());
        const std::string expected = c.expected_prefix ? At(c.expected_prefix + name) : "(null)";
        // FindFile uses the cache, and the two calls after it pass 1 as the last argument to
        // bypass it, so each of the three does its own search and must reach the same answer.
        EXPECT_EQ(OrNull(FileManager::FindFile(name.c_str(), 0, 0)), expected);
        EXPECT_EQ(OrNull(FileManager::FindPackFile(name.c_str(), 0, 1)), expected);
        FILE* file = FileManager::OpenFile(name.c_str(), "rb", 0, 1);
        EXPECT_EQ(file != nullptr, c.expected_prefix != nullptr);
        if (file) std::fclose(file);
        FileManager::Shutdown();
    }
}

TEST_F(FileManagerTest, InitTakesTheExecutablesDirectory) {
    // With no explicit base, the base is taken from get_executable_name. The checks need only a
    // trailing slash and a prefix match, after both sides are canonicalized.
    FileManager::Init(nullptr);
    char executable[FileManager::kMaxPath];
    get_executable_name(executable, sizeof executable);
    const std::string base = FileManager::BaseDirectory();
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.back(), '/');
    const std::string expected_directory =
        fs::weakly_canonical(fs::absolute(fs::path(executable).parent_path())).string();
    // rfind with position 0 returns 0 only when expected_directory is a prefix of the base.
    EXPECT_EQ(fs::weakly_canonical(base).string().rfind(expected_directory, 0), 0u) << base;
}

TEST_F(FileManagerTest, NameThatOpensAsGivenIsReturnedUnchangedAndNotCached) {
    Put("res/plain.dat");
    FileManager::InitWithBase(nullptr, base_.c_str());
    const std::string absolute = At("res/plain.dat");
    // Both sides are const char*, so EXPECT_EQ compares pointers: the argument itself must be
    // returned, not a copy.
    EXPECT_EQ(FileManager::FindFile(absolute.c_str(), 1, 0), absolute.c_str());
    EXPECT_EQ(FileManager::CachedName(0), nullptr);
}

// Nine names go into eight slots, so slot i holds names[8 - i] and names[0] has been dropped.
TEST_F(FileManagerTest, CacheKeepsTheLastEightNamesMostRecentFirst) {
    FileManager::InitWithBase(nullptr, base_.c_str());
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) {
        names.push_back("cached" + std::to_string(i) + ".dat");
        Put("res/" + names.back());
        ASSERT_NE(FileManager::FindFile(names.back().c_str(), 1, 0), nullptr);
    }
    for (int i = 0; i < FileManager::kCacheSize; ++i) {
        EXPECT_EQ(OrNull(FileManager::CachedName(i)), names[8 - i]);
        EXPECT_EQ(OrNull(FileManager::CachedPath(i)), At("res/" + names[8 - i]));
    }
    // The first name was dropped, so finding it again puts it at the head.
    FileManager::FindFile(names[0].c_str(), 1, 0);
    EXPECT_EQ(OrNull(FileManager::CachedName(0)), names[0]);
    // Re-finding names[0] pushes out the oldest entry, names[1], so the tail slot now holds
    // names[2].
    EXPECT_EQ(OrNull(FileManager::CachedName(7)), names[2]);
}

// A hit returns the remembered res path even though data/ now holds a copy, and b.dat stays at the
// head, so a hit does not move its entry.
TEST_F(FileManagerTest, CacheHitReturnsTheRememberedPathWithoutReordering) {
    Put("res/a.dat");
    Put("res/b.dat");
    FileManager::InitWithBase("data/", base_.c_str());
    FileManager::FindFile("a.dat", 1, 0);
    FileManager::FindFile("b.dat", 1, 0);
    // A better place appears; the cache still answers where it found the file.
    Put("data/a.dat");
    EXPECT_EQ(OrNull(FileManager::FindFile("a.dat", 1, 0)), At("res/a.dat"));
    EXPECT_EQ(OrNull(FileManager::CachedName(0)), "b.dat");
}

// A cached path whose file is gone makes the lookup fail with no fresh search, even though gfx/pal
// now holds a copy; the fatal form exits.
TEST_F(FileManagerTest, CachedPathThatVanishedFailsAtOnce) {
    Put("res/gone.dat");
    FileManager::InitWithBase(nullptr, base_.c_str());
    ASSERT_EQ(OrNull(FileManager::FindFile("gone.dat", 1, 0)), At("res/gone.dat"));
    fs::remove(At("res/gone.dat"));
    Put("gfx/pal/gone.dat");
    EXPECT_EQ(FileManager::FindFile("gone.dat", 0, 0), nullptr);
    EXPECT_EQ(FileManager::OpenFile("gone.dat", "rb", 0, 0), nullptr);
    EXPECT_EQ(FileManager::FindPackFile("gone.dat", 0, 0), nullptr);
    // The message carries the source name and a line number in parentheses.
    EXPECT_EXIT(FileManager::FindFile("gone.dat", 1, 0), ::testing::ExitedWithCode(1),
                "Error: src/support/filemngr \\([0-9]+\\): File not found: gone.dat");
    // Past the cache, the other copy is found.
    EXPECT_EQ(OrNull(FileManager::FindFile("gone.dat", 0, 1)), At("gfx/pal/gone.dat"));
}

TEST_F(FileManagerTest, BypassNeitherReadsNorFillsTheCache) {
    Put("res/by.dat");
    FileManager::InitWithBase(nullptr, base_.c_str());
    EXPECT_EQ(OrNull(FileManager::FindFile("by.dat", 1, 1)), At("res/by.dat"));
    EXPECT_EQ(FileManager::CachedName(0), nullptr);
}

// A non-fatal miss returns null and caches nothing; each fatal entry point exits with code 1 and
// names the file.
TEST_F(FileManagerTest, MissingFileIsFatalOnlyWhenAsked) {
    FileManager::InitWithBase("data/", base_.c_str());
    EXPECT_EQ(FileManager::FindFile("missing.tpk", 0, 0), nullptr);
    EXPECT_EQ(FileManager::CachedName(0), nullptr);
    EXPECT_EXIT(FileManager::FindFile("missing.tpk", 1, 0), ::testing::ExitedWithCode(1),
                "^Error: src/support/filemngr \\([0-9]+\\): File not found: missing.tpk\n");
    EXPECT_EXIT(FileManager::OpenFile("missing.tpk", "rb", 1, 0), ::testing::ExitedWithCode(1),
                "File not found: missing.tpk");
    EXPECT_EXIT(FileManager::FindPackFile("missing.tpk", 1, 0), ::testing::ExitedWithCode(1),
                "File not found: missing.tpk");
}

// A FIFO would block the open for good: the alarm turns such a hang into a
// failed test.
TEST_F(FileManagerTest, ADataFileThatIsNotARegularFileIsRefusedByName) {
    // res/maps.tpk is a FIFO and data/objs.dat is a directory; neither is a regular file.
    ASSERT_EQ(mkfifo(At("res/maps.tpk").c_str(), 0600), 0);
    fs::create_directories(At("data/objs.dat"));
    FileManager::InitWithBase("data/", base_.c_str());
    // The unary plus turns each captureless lambda into a plain function pointer, so the
    // initializer list has one element type.
    const auto probes = {
        +[] { FileManager::FindFile("maps.tpk", 1, 0); },
        +[] { FileManager::FindPackFile("maps.tpk", 1, 0); },
        +[] { FileManager::OpenFile("maps.tpk", "rb", 1, 0); },
        +[] { FileManager::OpenPackFile("maps.tpk", "r", 1, 0); },
    };
    for (void (*probe)() : probes)
        EXPECT_EXIT(
            {
                alarm(5);
                probe();
            },
            ::testing::ExitedWithCode(1), "^Error: src/support/filemngr \\([0-9]+\\): Not a regular file: maps.tpk\n");
    EXPECT_EXIT(FileManager::OpenFile("objs.dat", "rb", 1, 0), ::testing::ExitedWithCode(1),
                "Not a regular file: objs.dat");
    // Asked without a fatal error, it is not there, at once.
    EXPECT_EXIT(
        {
            alarm(5);
            std::fprintf(stderr, "%s", FileManager::FindFile("maps.tpk", 0, 0) ? "found" : "missing");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^missing$");
}

TEST_F(FileManagerTest, CandidateTooLongForThePathBufferIsSkipped) {
    // The data directory alone nearly fills the buffer; the file exists there.
    const std::string long_directory = std::string(250, 'd') + "/" + std::string(250, 'e') + "/";
    Put(long_directory + "long.dat");
    Put("gfx/pal/long.dat");
    FileManager::InitWithBase(long_directory.c_str(), base_.c_str());
    ASSERT_GE(At(long_directory + "long.dat").size(), static_cast<size_t>(FileManager::kMaxPath));
    // The too-long candidate is skipped, not truncated, and the search goes on to gfx/pal.
    EXPECT_EQ(OrNull(FileManager::FindFile("long.dat", 0, 0)), At("gfx/pal/long.dat"));
    fs::remove(At("gfx/pal/long.dat"));
    // Once the only reachable copy is gone, a bypassing search returns null instead of trying the
    // long path.
    EXPECT_EQ(FileManager::FindFile("long.dat", 0, 1), nullptr);
}

// Opened "r+b", the stream accepts a write. The J overwrites the first byte of "hello" in place,
// and OpenPackFile through the cached path reads back "Jello".
TEST_F(FileManagerTest, OpenFileGivesAStreamInTheRequestedMode) {
    Put("res/text.dat", "hello");
    FileManager::InitWithBase(nullptr, base_.c_str());
    FILE* file = FileManager::OpenFile("text.dat", "r+b", 1, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fputs("J", file), 1);
    std::fclose(file);
    EXPECT_EQ(OrNull(FileManager::CachedPath(0)), At("res/text.dat"));
    PACKFILE* packed = FileManager::OpenPackFile("text.dat", "r", 1, 0);
    ASSERT_NE(packed, nullptr);
    char text[6] = {};
    EXPECT_EQ(pack_fread(text, 5, packed), 5);
    pack_fclose(packed);
    EXPECT_STREQ(text, "Jello");
}

}  // namespace
