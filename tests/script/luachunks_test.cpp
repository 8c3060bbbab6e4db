/*
 * Checks that numbered Lua chunks are read from the entries of "lscripts.tpk", found through the
 * file manager's data directory. It also checks that an installed host's chunk source replaces the
 * archive, and that bad archives end the process. SetUp writes a three-entry archive into a fresh
 * temporary directory and only then points the file manager at it. TearDown shuts the manager
 * down, unloads any datafile objects and deletes the files, so each test starts from the same
 * archive.
 */
#include "script/luachunks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "harness/headless.h"
#include "world/lsmngr.h"
#include "support/archive_fixture.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/host.h"
#include "world_fakes.h"

namespace {

using fixture::Body;
using fixture::Bytes;
using fixture::Object;

// The bytes carry no closing zero; only the packed entry gets one, appended by hand in SetUp.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A data directory holding "lscripts.tpk", found through the file manager.
class ArchiveChunksTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/lscripts_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        archive_ = directory_ + "/lscripts.tpk";
        Bytes padded = Text("packed = 'yes'");
        // The stored entry ends in a zero byte, yet the test expects the text without it, so the
        // fetched chunk stops before that zero.
        padded.push_back(0);
        // Entry 0 holds plain text, entry 1 the zero-terminated text, and entry 2 has no objects
        // at all.
        WriteBytesToFile(archive_, BuildVolume({
                                       Body({Object("DATA", Text("started = 1"))}),
                                       Body({Object("DATA", padded, true)}),
                                       Body({}),
                                   }));
        FileManager::InitWithBase(nullptr, (directory_ + "/").c_str());
    }
    void TearDown() override {
        FileManager::Shutdown();
        UnloadAllDatafileObjects();
        std::remove(archive_.c_str());
        rmdir(directory_.c_str());
    }

    std::string directory_;
    std::string archive_;
};

TEST_F(ArchiveChunksTest, ChunkNIsTheTextOfEntryN) {
    std::string text;
    ASSERT_TRUE(FetchScriptChunk(0, &text));
    EXPECT_EQ(text, "started = 1");
    ASSERT_TRUE(FetchScriptChunk(1, &text));
    EXPECT_EQ(text, "packed = 'yes'");
    // Entry 2 exists but is empty, so it reports no chunk, just like the index past the end and a
    // negative one.
    EXPECT_FALSE(FetchScriptChunk(2, &text));
    EXPECT_FALSE(FetchScriptChunk(3, &text));
    EXPECT_FALSE(FetchScriptChunk(-1, &text));
    // No datafile objects stay loaded after the fetches, yet `text` still holds its chunk, so the
    // text is kept apart from the archive's objects.
    EXPECT_EQ(LoadedDatafileObjectCount(), 0);
}

// A host's source stands in for the archive while it is installed, even for
// chunks the archive has; the archive answers again once it is gone.
TEST_F(ArchiveChunksTest, TheHostsSourceStandsInForTheArchiveWhileInstalled) {
    std::string text;
    {
        HostScope chunks(HostWith(&Host::script_chunks, [](int32_t n, std::string* out) {
            *out = "given " + std::to_string(n);
            // Chunk 1 is refused by the host even though the archive has it, so the archive is not
            // asked while the host is installed.
            return n != 1;
        }));
        ASSERT_TRUE(FetchScriptChunk(0, &text));
        EXPECT_EQ(text, "given 0");
        EXPECT_FALSE(FetchScriptChunk(1, &text));
        EXPECT_FALSE(FetchScriptChunk(-1, &text));
        // This call reads the archive directly and ignores the installed host.
        ASSERT_TRUE(FetchArchiveScriptChunk(0, &text));
        EXPECT_EQ(text, "started = 1");
    }
    ASSERT_TRUE(FetchScriptChunk(0, &text));
    EXPECT_EQ(text, "started = 1");
}

TEST_F(ArchiveChunksTest, ScriptManagerRunsChunksFromTheArchive) {
    Game game;
    LuaScriptManager scripts(game.ScriptState());
    // Require(1) runs chunk 1 in the game's Lua state, so after it the global "packed" holds
    // "yes".
    scripts.Require(1);
    lua_getglobal(game.ScriptState(), "packed");
    EXPECT_STREQ(lua_tostring(game.ScriptState(), -1), "yes");
    lua_pop(game.ScriptState(), 1);
    // A chunk that does not exist is fatal in Require, with exit code 1; the regex escapes the
    // parentheses around the source line number.
    EXPECT_EXIT(scripts.Require(5), ::testing::ExitedWithCode(1),
                "src/lsmngr \\([0-9]+\\): Error reading file: lscripts.tpk, no chunk 5");
}

// An empty entry is a chunk the game keeps for later; an archive that
// cannot be read is the same fatal error as any other archive's.
TEST_F(ArchiveChunksTest, AnEmptyEntryIsNoChunkAndADamagedArchiveIsFatal) {
    std::string text = "kept";
    EXPECT_FALSE(FetchArchiveScriptChunk(2, &text));
    // The file is overwritten with bytes that are not a volume, and the fatal message names the
    // entry that was asked for.
    WriteBytesToFile(archive_, Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'});
    EXPECT_EXIT(FetchArchiveScriptChunk(0, &text), ::testing::ExitedWithCode(1),
                "Error reading file: lscripts.tpk, entry 0");
    std::remove(archive_.c_str());
    EXPECT_EXIT(FetchArchiveScriptChunk(0, &text), ::testing::ExitedWithCode(1), "File not found: lscripts.tpk");
}

TEST(ArchiveChunksMissing, MissingArchiveIsFatal) {
    // This test has no fixture, so the base points at a directory that does not exist and the
    // archive cannot be found.
    harness::InstallHeadless();
    FileManager::InitWithBase(nullptr, "/nonexistent/");
    std::string text;
    EXPECT_EXIT(FetchScriptChunk(0, &text), ::testing::ExitedWithCode(1), "File not found: lscripts.tpk");
    FileManager::Shutdown();
}

}  // namespace
