/*
 * Checks ReplaceFile, which writes a string to a path so that a failed write keeps the old
 * contents whole and leaves no other file behind, and OpenBytesWriter, a PACKFILE whose written
 * bytes gather in a std::string. Each test gets a fresh folder made by mkdtemp in SetUp and
 * removed with everything in it by TearDown. The tests judge results by file contents, permission
 * bits and the folder's listing.
 */
#include "support/replacefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/fulldisk.h"
#include "harness/headless.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        std::string pattern = ::testing::TempDir() + "replace_XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so it needs the string's own writable buffer; it
        // returns null when no folder could be made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string At(const std::string& name) const { return (folder_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names in the folder: a failed write leaves no temporary file.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t Mode(const std::string& path) {
        struct stat st;
        // Masking with 07777 keeps the permission bits and drops the file-type bits; a failed stat
        // gives 0, which matches no expected mode.
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    fs::path folder_;
};

TEST_F(ReplaceFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    std::string problem;
    ASSERT_TRUE(ReplaceFile(At("a.txt").c_str(), "first", &problem)) << problem;
    EXPECT_EQ(Read(At("a.txt")), "first");
    // The umask can only be read by setting it, so it is set to 0 and put straight back; with a
    // mask of 022 the new file is expected at 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(Mode(At("a.txt")), 0666 & ~mask);
    // A mode no new file would get shows that the replacement keeps the old file's permissions
    // rather than taking the default.
    ASSERT_EQ(chmod(At("a.txt").c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(At("a.txt").c_str(), "second, longer", &problem)) << problem;
    EXPECT_EQ(Read(At("a.txt")), "second, longer");
    EXPECT_EQ(Mode(At("a.txt")), 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(ReplaceFileTest, ALinkIsWrittenThroughAndStaysALink) {
    std::string problem;
    ASSERT_TRUE(ReplaceFile(At("real.txt").c_str(), "old", &problem));
    fs::create_symlink(At("real.txt"), At("link.txt"));
    ASSERT_TRUE(ReplaceFile(At("link.txt").c_str(), "new", &problem)) << problem;
    // Writing through the link must update its target and leave the link itself in place.
    EXPECT_TRUE(fs::is_symlink(At("link.txt")));
    EXPECT_EQ(Read(At("real.txt")), "new");
}

// A full disk, a file that cannot take the place of the old one, a folder
// that is not there: the old file keeps every byte, no temporary file is
// left, and the system says why.
TEST_F(ReplaceFileTest, AWriteThatFailsLeavesTheOldFileWholeAndSaysWhy) {
    std::string problem;
    ASSERT_TRUE(ReplaceFile(At("kept.txt").c_str(), "the old contents", &problem));
    {
        // The guard's scope closes before the checks, so reading the file back and listing the
        // folder happen without it.
        const harness::FullDisk full(8);
        EXPECT_FALSE(ReplaceFile(At("kept.txt").c_str(), std::string(4096, 'x'), &problem));
    }
    EXPECT_EQ(problem, "File too large");
    EXPECT_EQ(Read(At("kept.txt")), "the old contents");
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.txt"});

    fs::create_directory(At("taken"));
    // A folder at the target path is refused with the system's message for that error.
    EXPECT_FALSE(ReplaceFile(At("taken").c_str(), "bytes", &problem));
    EXPECT_EQ(problem, "Is a directory");
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept.txt", "taken"}));

    EXPECT_FALSE(ReplaceFile(At("gone/file.txt").c_str(), "bytes", &problem));
    EXPECT_EQ(problem, "No such file or directory");
}

TEST_F(ReplaceFileTest, TheBytesWriterGathersWhatTheLibraryWrites) {
    std::string bytes;
    PACKFILE* out = OpenBytesWriter(&bytes);
    ASSERT_NE(out, nullptr);
    pack_putc('T', out);
    pack_fwrite("GA", 2, out);
    // pack_iputl writes the word low byte first, which gives the bytes 01 02 03 04 expected below.
    pack_iputl(0x04030201, out);
    EXPECT_EQ(pack_fclose(out), 0);
    EXPECT_EQ(bytes, std::string("TGA\x01\x02\x03\x04", 7));
}

}  // namespace
