/*
 * Checks Path, a list of steps stored destination first and walked from the last index down, with
 * current counting towards -1. The tests cover paths built by the finder and by hand, appending,
 * and a big-endian save record of tag, count, each step's x and y, and current. The loader must
 * reject damaged records and leave the path untouched.
 */
#include "map/path.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/gridmap.h"
#include "harness/headless.h"
#include "harness/savebytes.h"
#include "map/pathfind.h"
#include "support/byteorder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Steps = std::vector<PathStep>;

// Index 0 of the given vector is the destination; the walk starts at the back.
Path MakePath(Steps reversed) { return Path(std::move(reversed)); }

TEST(PathTest, AnEmptyPathHasNoCurrentStep) {
    Path path;
    EXPECT_EQ(path.count(), 0);
    EXPECT_EQ(path.current(), -1);
    EXPECT_EQ(path.GetTag(), MakeTag("PATH"));
}

TEST(PathTest, ThreeDiagonalStepsFromTheFinder) {
    harness::GridMap map(6, 6);
    PathFinder finder(map);
    finder.InitPathFinding(0, {});
    PathResult result = finder.SearchPath(1, 1, 4, 4, nullptr, false, false);
    ASSERT_TRUE(result.path);
    const Path& path = *result.path;
    EXPECT_EQ(path.count(), 3);
    // The start tile (1, 1) is not a step. Current begins at the last index, the step next to the
    // start.
    EXPECT_EQ(path.current(), 2);
    EXPECT_EQ(path.step(2), (PathStep{2, 2}));
    EXPECT_EQ(path.step(1), (PathStep{3, 3}));
    EXPECT_EQ(path.step(0), (PathStep{4, 4}));
}

TEST(PathTest, WalkingCountsCurrentDownToMinusOne) {
    Path path = MakePath({{3, 3}, {2, 2}});
    EXPECT_EQ(path.NextStep(), (PathStep{2, 2}));
    path.Advance();
    EXPECT_EQ(path.NextStep(), (PathStep{3, 3}));
    path.Advance();
    EXPECT_EQ(path.current(), -1);
    path.Advance();
    EXPECT_EQ(path.current(), -1);
}

TEST(PathTest, AppendPutsTheOtherPathAfterThisOne) {
    const struct {
        const char* name;
        Steps first, second, joined;
    } cases[] = {
        {"both", {{2, 0}, {1, 0}}, {{4, 0}, {3, 0}}, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}},
        {"empty other", {{2, 0}, {1, 0}}, {}, {{2, 0}, {1, 0}}},
        {"to an empty path", {}, {{4, 0}, {3, 0}}, {{4, 0}, {3, 0}}},
        {"both empty", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Path path = MakePath(c.first);
        path.Advance();  // partly walked: appending starts the walk over
        path.Append(MakePath(c.second));
        EXPECT_EQ(path.steps(), c.joined);
        // For a two-step first path, Advance left current at 0; Append must set it back to the
        // last index of the joined steps.
        EXPECT_EQ(path.current(), static_cast<int32_t>(c.joined.size()) - 1);
    }
}

TEST(PathTest, AddStepMakesANewDestination) {
    Path path;
    path.AddStep(5, 6);
    EXPECT_EQ(path.count(), 1);
    EXPECT_EQ(path.current(), 0);
    path.AddStep(5, 7);
    // The second step becomes index 0, the new destination. Current still points at the first step
    // added, now index 1.
    EXPECT_EQ(path.steps(), (Steps{{5, 7}, {5, 6}}));
    EXPECT_EQ(path.current(), 1);
}

Bytes Word(uint32_t value) {
    Bytes bytes(4);
    WriteBE32(bytes.data(), value);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class PathSaveTest : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(); }

    static Bytes Save(Path& path) {
        bool ok = false;
        const Bytes bytes = harness::SaveToBytes(path, &ok);
        EXPECT_TRUE(ok);
        return bytes;
    }

    static bool Load(const Bytes& bytes, Path* path) { return harness::LoadFromBytes(*path, bytes); }
};

TEST_F(PathSaveTest, SavedFormIsTagCountStepsAndCurrent) {
    Path path = MakePath({{1, -2}, {3, 4}});
    path.Advance();
    // Advance took current from 1 to 0. The -2 is written as its 32-bit two's complement
    // 0xFFFFFFFE, and current comes last, after the steps in stored order.
    EXPECT_EQ(Save(path), Concat({Word(MakeTag("PATH")), Word(2), Word(1), Word(0xFFFFFFFE), Word(3), Word(4), Word(0)}));
}

TEST_F(PathSaveTest, SaveAndLoadGiveTheSameStepsAndCurrent) {
    Path walked = MakePath({{7, 7}, {6, 6}, {5, 5}});
    walked.Advance();
    Path empty;
    for (Path* path : {&walked, &empty}) {
        // Loading over a path that already holds (9, 9) shows that the load replaces steps and
        // current rather than adding to them.
        Path loaded = MakePath({{9, 9}});
        ASSERT_TRUE(Load(Save(*path), &loaded));
        EXPECT_EQ(loaded.steps(), path->steps());
        EXPECT_EQ(loaded.current(), path->current());
    }
}

TEST_F(PathSaveTest, DamagedRecordsFailAndLeaveThePathAsItWas) {
    const Bytes tag = Word(MakeTag("PATH"));
    // One step (4, 5) with current 0 makes 20 bytes. A cut at 3 ends inside the tag, at 8 right
    // after the count, and at 14 inside the step's y.
    const Bytes good = Concat({tag, Word(1), Word(4), Word(5), Word(0)});
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"wrong tag", Concat({Word(MakeTag("POS ")), Word(1), Word(4), Word(5), Word(0)})},
        {"cut in the tag", Bytes(good.begin(), good.begin() + 3)},
        {"cut after the count", Bytes(good.begin(), good.begin() + 8)},
        {"cut in a step", Bytes(good.begin(), good.begin() + 14)},
        {"cut in current", Bytes(good.begin(), good.end() - 1)},
        {"count beyond the stream", Concat({tag, Word(0x7FFFFFFF), Word(4), Word(5), Word(0)})},
        {"count of 2^32 - 1", Concat({tag, Word(0xFFFFFFFF), Word(4), Word(5), Word(0)})},
        {"negative count", Concat({tag, Word(0x80000000), Word(0)})},
        {"current past the steps", Concat({tag, Word(1), Word(4), Word(5), Word(1)})},
        {"current below -1", Concat({tag, Word(1), Word(4), Word(5), Word(0xFFFFFFFE)})},
        {"empty path with a current step", Concat({tag, Word(0), Word(0)})},
    };
    // Each bad record must fail while the path keeps its two steps and current 1. Refused cases
    // include counts larger than the bytes left, counts with the top bit set, and a current
    // outside -1 to count - 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Path path = MakePath({{9, 9}, {8, 8}});
        EXPECT_FALSE(Load(c.bytes, &path));
        EXPECT_EQ(path.steps(), (Steps{{9, 9}, {8, 8}}));
        EXPECT_EQ(path.current(), 1);
    }
    Path path;
    // The untouched record loads, so each failure above comes from its one change alone.
    EXPECT_TRUE(Load(good, &path));
}

}  // namespace
