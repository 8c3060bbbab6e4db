/*
 * Tests loading single objects out of a volume archive by index, the registry that counts what is
 * loaded, unloading and forgetting entries, and raw chunk streams over an object's data. SetUp
 * builds a four-body volume in a temporary file. TearDown unloads everything still registered, so
 * each test starts with an empty registry.
 */
#include "support/dfload.h"

#include <gtest/gtest.h>

#include "harness/headless.h"
#include "support/archive_fixture.h"

namespace {

using fixture::Body;
using fixture::Bytes;
using fixture::Object;
using fixture::TempFile;

class DfloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        // Body 0 holds the bytes 0, 1, 2. Body 1 holds a 3000-byte object followed by a one-byte
        // one. Body 2 holds one byte with a NAME property, and body 3 holds two bytes. Valid
        // indexes are therefore 0 to 3.
        archive_ = std::make_unique<TempFile>(BuildVolume({
            Body({Object("DATA", {0, 1, 2})}),
            Body({Object("DATA", Bytes(3000, 'm'), true), Object("DATA", {9})}),
            Body({Object("DATA", {5}, false, {{MakeTypeId("NAME"), "x"}})}),
            Body({Object("DATA", {1, 1})}),
        }));
    }
    void TearDown() override { UnloadAllDatafileObjects(); }
    const char* path() const { return archive_->path(); }

private:
    std::unique_ptr<TempFile> archive_;
};

TEST_F(DfloadTest, LoadsEntriesAndRegistersThem) {
    DATAFILE* first = LoadDatafileObject(path(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0].size, 3);
    EXPECT_EQ(static_cast<uint8_t*>(first[0].dat)[2], 2);
    DATAFILE* second = LoadDatafileObject(path(), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0].size, 3000);
    EXPECT_EQ(second[1].type, DAT_DATA);
    EXPECT_EQ(LoadedDatafileObjectCount(), 2);
}

TEST_F(DfloadTest, FailuresGiveNullAndRegisterNothing) {
    // Index 4 is one past the last body. A file holding a bare body with no volume around it fails
    // just like a missing file.
    EXPECT_EQ(LoadDatafileObject(path(), 4), nullptr);
    EXPECT_EQ(LoadDatafileObject(path(), -1), nullptr);
    EXPECT_EQ(LoadDatafileObject("/nonexistent.tpk", 0), nullptr);
    TempFile not_a_volume(Body({Object("DATA", {1})}));
    EXPECT_EQ(LoadDatafileObject(not_a_volume.path(), 0), nullptr);
    EXPECT_EQ(LoadedDatafileObjectCount(), 0);
}

TEST_F(DfloadTest, UnloadingInAnyOrderKeepsTheRest) {
    DATAFILE* objects[4];
    for (int32_t n = 0; n < 4; ++n) objects[n] = LoadDatafileObject(path(), n);
    // Unloading from the middle and then the front must not disturb the entries loaded after them.
    UnloadDatafileObject(objects[1]);
    UnloadDatafileObject(objects[0]);
    EXPECT_EQ(LoadedDatafileObjectCount(), 2);
    // The others are still live: unloading them again works once each.
    UnloadDatafileObject(objects[3]);
    UnloadDatafileObject(objects[2]);
    EXPECT_EQ(LoadedDatafileObjectCount(), 0);
    // Shutdown frees whatever is left.
    LoadDatafileObject(path(), 0);
    LoadDatafileObject(path(), 3);
    UnloadAllDatafileObjects();
    EXPECT_EQ(LoadedDatafileObjectCount(), 0);
}

TEST_F(DfloadTest, UnloadingWhatWasNeverLoadedIsFatal) {
    DATAFILE* loaded = LoadDatafileObject(path(), 0);
    // A DATAFILE the loader never returned, ended by DAT_END. The exit message names the source
    // file and a line number.
    DATAFILE stranger[1] = {{nullptr, DAT_END, 0, nullptr}};
    EXPECT_EXIT(UnloadDatafileObject(stranger), ::testing::ExitedWithCode(1),
                "Error: src/support/dfload \\([0-9]+\\): Unexpected error");
    UnloadDatafileObject(loaded);
    // A second unload of the same pointer fails like a stranger's, since the first one removed it
    // from the registry.
    EXPECT_EXIT(UnloadDatafileObject(loaded), ::testing::ExitedWithCode(1), "Unexpected error");
}

TEST_F(DfloadTest, ForgetDropsWithoutUnloading) {
    DATAFILE* kept = LoadDatafileObject(path(), 0);
    ForgetDatafileObject(kept);
    EXPECT_EQ(LoadedDatafileObjectCount(), 0);
    // After forgetting, the data is still allocated and readable, so it has to be freed with
    // unload_datafile directly.
    EXPECT_EQ(static_cast<uint8_t*>(kept[0].dat)[1], 1);
    unload_datafile(kept);
}

TEST_F(DfloadTest, ChunkStreamReadsTheFirstObjectsData) {
    PACKFILE* chunk = OpenDatafileChunk(path(), 1);
    ASSERT_NE(chunk, nullptr);
    Bytes data(3001);
    // Asking for one byte more than body 1's first object holds returns only its 3000 bytes and
    // leaves the stream at end of file.
    EXPECT_EQ(pack_fread(data.data(), 3001, chunk), 3000);
    EXPECT_EQ(data[2999], 'm');
    EXPECT_TRUE(pack_feof(chunk));
    CloseDatafileChunk(chunk);
    EXPECT_EQ(OpenDatafileChunk(path(), 9), nullptr);
}

TEST_F(DfloadTest, ChunkStreamPassesOverProperties) {
    PACKFILE* chunk = OpenDatafileChunk(path(), 2);
    ASSERT_NE(chunk, nullptr);
    // The NAME property is not part of the stream: it yields the single data byte 5 and then EOF.
    EXPECT_EQ(pack_getc(chunk), 5);
    EXPECT_EQ(pack_getc(chunk), EOF);
    CloseDatafileChunk(chunk);
}

}  // namespace
