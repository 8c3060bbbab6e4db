/*
 * Tests a reference-counted cache of sprites read from one archive. AddRef loads an item on its
 * first reference and grows the table, and Release deletes the item when its count returns to 0.
 * Run-time sprites added with AddDynamic take indices from a fixed first index onward. The fixture
 * writes small archives through the shared sprite-archive helpers and points the log at a file of
 * its own, so that refused releases can be read back. Further tests cover ticking animated
 * sprites, reloading after the transparency option changes, fatal exits, and the six global
 * caches.
 */
#include "world/sprmngr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "world/isosprit.h"
#include "sprite_archives.h"
#include "support/slicer.h"

namespace {

using namespace sprite_archives;

class SpriteManagerTest : public SpriteArchiveTest {
protected:
    void SetUp() override {
        SpriteArchiveTest::SetUp();
        // The log goes into the test directory and is listed in written_ with the archives;
        // SetLogFile is pointed at it before any test step can log.
        log_path_ = directory_ + "log.txt";
        written_.push_back("log.txt");
        SetLogFile(log_path_.c_str());
    }
    void TearDown() override {
        // Points the log back at its default path before the base teardown runs.
        SetLogFile("./log.txt");
        SpriteArchiveTest::TearDown();
    }

    // An archive of `count` small images; item 3 is an animation of two
    // frames that change every tick, item 4 an image with alpha.
    void WriteSprites(const std::string& name, int count) {
        std::vector<DatafileObject> entries;
        for (int i = 0; i < count; ++i) {
            // Items other than 3 and 4 are plain 3 x 3 images whose first colour value is i % 256,
            // so neighbouring items differ.
            if (i == 3)
                entries.push_back(fixture::Object("MAF ", AnimationImage(2, 4, 4, 1)));
            else if (i == 4)
                entries.push_back(ImageObject("RLE ", WithAlpha(3, 3, 20, 40, 60, 90), {}, true));
            else
                entries.push_back(ImageObject("RLE ", Plain(16, 3, 3, i % 256, 10, 10)));
        }
        WriteArchive(name, entries);
    }

    // Reads the whole log file back as one string, for checking after the calls that should have
    // logged.
    std::string Logged() const {
        std::ifstream in(log_path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string log_path_;
};

TEST_F(SpriteManagerTest, FirstReferenceGrowsPastTheIndexAndLoadsOnce) {
    WriteSprites("floors.tpk", 201);
    SpriteManager floors("floors.tpk", 52);
    // Constructing the manager loads nothing and allocates no slots.
    EXPECT_EQ(floors.GetCapacity(), 0);
    floors.AddRef(200);
    // The expected capacities fit the referenced index plus 33: 200 gives 233 here, and the
    // run-time test's 175 gives 208.
    EXPECT_EQ(floors.GetCapacity(), 233);
    const IsoSprite* loaded = floors.Get(200);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetItem(), 200);
    // A second reference only raises the count: the same pointer comes back and the capacity stays
    // 233.
    floors.AddRef(200);
    EXPECT_EQ(floors.Get(200), loaded);
    EXPECT_EQ(floors.GetRefCount(200), 2);
    EXPECT_EQ(floors.GetCapacity(), 233);
    // An unreferenced slot inside the table answers null, and so does an index at or past the
    // capacity or below 0.
    EXPECT_EQ(floors.Get(199), nullptr);
    EXPECT_EQ(floors.Get(233), nullptr);
    EXPECT_EQ(floors.Get(-1), nullptr);
}

TEST_F(SpriteManagerTest, TheLastReleaseDeletesAndTheNextReferenceLoadsAgain) {
    WriteSprites("misc.tpk", 6);
    SpriteManager misc("misc.tpk", 51);
    misc.AddRef(3);
    misc.AddRef(3);
    // Item 3 is the animation, so it enters the animated count once, whatever its reference count.
    EXPECT_EQ(misc.GetAnimatedCount(), 1);
    misc.Release(3);
    EXPECT_NE(misc.Get(3), nullptr);
    // The second release brings the count to 0, so the sprite is deleted and leaves the animated
    // count.
    misc.Release(3);
    EXPECT_EQ(misc.Get(3), nullptr);
    EXPECT_EQ(misc.GetAnimatedCount(), 0);
    // Referencing it again rereads it from the archive, with its two frames and a fresh count of
    // 1.
    misc.AddRef(3);
    ASSERT_NE(misc.Get(3), nullptr);
    EXPECT_EQ(misc.Get(3)->GetFrameCount(), 2);
    EXPECT_EQ(misc.GetRefCount(3), 1);
    EXPECT_EQ(misc.GetAnimatedCount(), 1);
}

TEST_F(SpriteManagerTest, RunTimeSpritesTakeTheIndicesAfterTheArchives) {
    // No archive is written, because run-time sprites need none.
    SpriteManager objects("objs.tpk", 175);
    auto* first = new IsoSprite;
    auto* second = new IsoSprite;
    // The first dynamic index given to the constructor, 175, is handed out first, then 176, and
    // each starts with one reference.
    EXPECT_EQ(objects.AddDynamic(first), 175);
    EXPECT_EQ(objects.AddDynamic(second), 176);
    EXPECT_EQ(objects.Get(175), first);
    EXPECT_EQ(objects.Get(176), second);
    EXPECT_EQ(objects.GetRefCount(176), 1);
    EXPECT_EQ(objects.GetCapacity(), 175 + 33);
    EXPECT_EQ(objects.GetAnimatedCount(), 0);
    // Releasing that single reference deletes the run-time sprite, just as for a loaded one.
    objects.Release(175);
    EXPECT_EQ(objects.Get(175), nullptr);
    // Clearing starts the run-time numbers again.
    objects.Clear();
    // The table is emptied, so the capacity returns to 0.
    EXPECT_EQ(objects.GetCapacity(), 0);
    EXPECT_EQ(objects.AddDynamic(new IsoSprite), 175);
}

TEST_F(SpriteManagerTest, ReleasingWhatHoldsNoReferenceIsRefusedAndLogged) {
    WriteSprites("chars.tpk", 3);
    SpriteManager chars("chars.tpk", 47);
    chars.Release(2);      // never referenced, beyond the capacity
    chars.AddRef(1);
    chars.Release(1);
    chars.Release(1);      // already at 0
    // A negative index is refused and logged the same way.
    chars.Release(-5);
    EXPECT_EQ(chars.GetRefCount(1), 0);
    const std::string log = Logged();
    // Each refused release names the archive and the index in the log.
    EXPECT_NE(log.find("chars.tpk sprite 2, which holds no reference"), std::string::npos) << log;
    EXPECT_NE(log.find("chars.tpk sprite 1, which holds no reference"), std::string::npos) << log;
    EXPECT_NE(log.find("chars.tpk sprite -5, which holds no reference"), std::string::npos) << log;
    // The count did not go below 0: one reference makes the sprite live and
    // one release ends it.
    chars.AddRef(1);
    EXPECT_EQ(chars.GetRefCount(1), 1);
    chars.Release(1);
    EXPECT_EQ(chars.Get(1), nullptr);
}

TEST_F(SpriteManagerTest, AnimateAllTicksTheAnimatedSprites) {
    WriteSprites("objs.tpk", 5);
    // Item 2 is a still image, and item 3 is the two-frame animation that changes on each tick.
    SpriteManager objects("objs.tpk", 175);
    objects.AddRef(2);
    objects.AddRef(3);
    EXPECT_EQ(objects.GetAnimatedCount(), 1);
    const AnimPlayer* player = objects.Get(3)->GetPlayer();
    EXPECT_EQ(player->GetFrame(), 0);
    // One AnimateAll advances every animated sprite by one tick. With two frames, the frame goes
    // from 0 to 1, then back to 0 after the second call.
    objects.AnimateAll();
    EXPECT_EQ(player->GetFrame(), 1);
    objects.AnimateAll();
    EXPECT_EQ(player->GetFrame(), 0);
    // The still image has a player too, but AnimateAll leaves it at frame 0.
    EXPECT_EQ(objects.Get(2)->GetPlayer()->GetFrame(), 0);
}

TEST_F(SpriteManagerTest, ReloadAllFollowsATransparencyChange) {
    WriteSprites("misc.tpk", 5);
    SpriteManager misc("misc.tpk", 51);
    // With transparency on, item 4's alpha image loads as an AlphaRle sprite.
    Options::transparency = 1;
    misc.AddRef(4);
    misc.AddRef(3);
    misc.AddDynamic(new IsoSprite);
    EXPECT_EQ(misc.Get(4)->GetFrame(0).sprite->GetKind(), SpriteKind::AlphaRle);
    Options::transparency = 0;
    // With the option off, ReloadAll rereads the loaded items, so item 4 is no longer AlphaRle.
    // The reference counts, the run-time sprite at 51 and the animated list all survive the
    // reload.
    misc.ReloadAll();
    EXPECT_NE(misc.Get(4)->GetFrame(0).sprite->GetKind(), SpriteKind::AlphaRle);
    EXPECT_EQ(misc.GetRefCount(4), 1);
    EXPECT_EQ(misc.GetRefCount(51), 1);
    EXPECT_EQ(misc.GetAnimatedCount(), 1);
    misc.AnimateAll();
    // The reloaded animation is still ticked, moving from frame 0 to 1.
    EXPECT_EQ(misc.Get(3)->GetPlayer()->GetFrame(), 1);
}

TEST_F(SpriteManagerTest, AnItemTheArchiveLacksIsTheLoadersFatalError) {
    WriteSprites("floors.tpk", 3);
    SpriteManager floors("floors.tpk", 52);
    // The archive holds items 0 to 2 only. Referencing item 3, or -1, makes the loader print the
    // file and entry and exit with code 1.
    EXPECT_EXIT(floors.AddRef(3), ::testing::ExitedWithCode(1),
                "src/isosprit \\([0-9]+\\): Error reading file: floors.tpk, entry 3: no such entry\n");
    EXPECT_EXIT(floors.AddRef(-1), ::testing::ExitedWithCode(1),
                "src/isosprit \\([0-9]+\\): Error reading file: floors.tpk, entry -1: no such entry\n");
}

// Generated walls reference their pieces in the fringes cache while their
// own slot of it is being loaded.
TEST_F(SpriteManagerTest, AGeneratedWallLoadsThroughTheCacheItReferences) {
    // The GENW property gives base 2, so item 3 is composed from the pieces at 1, 2 and 4.
    const Properties genw = {{Id("GENW"), "2"}};
    WriteArchive("fringes.tpk", {ImageObject("RLE ", Plain(16, 2, 2, 1, 1, 1)),
                                 ImageObject("RLE ", Plain(16, 4, 4, 200, 0, 0)),
                                 ImageObject("RLE ", Plain(16, 4, 4, 0, 200, 0)),
                                 ImageObject("RLE ", Plain(16, 1, 1, 0, 0, 0), genw),
                                 ImageObject("RLE ", Plain(16, 4, 4, 0, 0, 200))});
    // Item 3 loads through FringeSprites while its own slot is filling. The pieces are referenced
    // only for the build, so their counts end at 0.
    FringeSprites().AddRef(3);
    ASSERT_NE(FringeSprites().Get(3), nullptr);
    EXPECT_EQ(FringeSprites().GetRefCount(3), 1);
    for (int32_t piece : {1, 2, 4}) EXPECT_EQ(FringeSprites().GetRefCount(piece), 0) << piece;
}

TEST_F(SpriteManagerTest, AWallThatNeedsItselfToLoadIsFatal) {
    // Item 3 is made of 1, 2 and 4; item 4 of 2, 3 and 5.
    WriteArchive("fringes.tpk", {ImageObject("RLE ", Plain(16, 2, 2, 1, 1, 1)),
                                 ImageObject("RLE ", Plain(16, 2, 2, 1, 1, 1)),
                                 ImageObject("RLE ", Plain(16, 2, 2, 1, 1, 1)),
                                 ImageObject("RLE ", Plain(16, 1, 1, 0, 0, 0), {{Id("GENW"), "2"}}),
                                 ImageObject("RLE ", Plain(16, 1, 1, 0, 0, 0), {{Id("GENW"), "3"}}),
                                 ImageObject("RLE ", Plain(16, 2, 2, 1, 1, 1))});
    // Item 3 needs item 4, whose base of 3 makes it need item 3 again while that slot is still
    // loading, so the manager exits with an unexpected error.
    EXPECT_EXIT(FringeSprites().AddRef(3), ::testing::ExitedWithCode(1), "src/sprmngr \\([0-9]+\\): Unexpected error");
}

// Each global cache answers its own archive name and the first index it gives to run-time sprites.
TEST(SpriteManagersTest, SixCachesWithTheirArchivesAndRunTimeIndices) {
    struct {
        SpriteManager& manager;
        const char* archive;
        int32_t first;
    } const cases[] = {{MiscSprites(), "misc.tpk", 51},     {FloorSprites(), "floors.tpk", 52},
                       {FringeSprites(), "fringes.tpk", 188}, {CharSprites(), "chars.tpk", 47},
                       {ObjectSprites(), "objs.tpk", 175},  {WidgetSprites(), "widgets.tpk", 65}};
    for (const auto& c : cases) {
        EXPECT_STREQ(c.manager.GetArchive(), c.archive);
        EXPECT_EQ(c.manager.GetFirstDynamicIndex(), c.first) << c.archive;
    }
}

}  // namespace
