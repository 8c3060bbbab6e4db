/*
 * Tests skin loading. LoadSkin reads an archive built by SkinArchive and fills each slot from the
 * kSkinObjects number, converted to the screen's depth. A missing archive, a missing object or a
 * non-image object leaves its slot null, and a pattern only loads at power-of-two sizes. A second
 * LoadSkin is ignored while a skin is loaded, and LoadWidgetObject fetches further objects from
 * the widget archive or from a named one.
 */
#include "widgets/skin.h"

#include <gtest/gtest.h>

#include <map>

#include "harness/headless.h"
#include "support/dfload.h"
#include "widgets/skin_fixture.h"

namespace {

using widgets_test::LoadedSkin;
using widgets_test::SkinArchive;
using widgets_test::SolidBitmap;

class SkinTest : public ::testing::Test {
protected:
    // A 16-bit headless screen, so 16 is the depth every slot is converted to.
    void SetUp() override { harness::InstallHeadless(16, 64, 48); }
    void TearDown() override {
        for (auto& [n, image] : images_) destroy_bitmap(image);
        // Frees the source bitmaps and every datafile object loaded during the test.
        UnloadAllDatafileObjects();
    }
    // Object n as a bitmap n pixels wide, so that each can be told apart.
    void AddImage(int32_t n, int depth = 16) {
        // Width n, so image->w shows which object filled a slot.
        images_[n] = create_bitmap_ex(depth, n, 1);
        clear_to_color(images_[n], makecol_depth(depth, 200, 100, 50));
    }

    std::map<int32_t, BITMAP*> images_;
};

TEST_F(SkinTest, EachSlotHoldsItsObjectConvertedToTheCurrentDepth) {
    // The sources are 32-bit, so the slots prove the conversion to 16.
    for (int32_t n : kSkinObjects) AddImage(n, 32);
    LoadedSkin skin(images_);
    for (int32_t slot = 0; slot < kSkinSlotCount; ++slot) {
        BITMAP* image = GetSkinImage(static_cast<SkinSlot>(slot));
        ASSERT_NE(image, nullptr) << slot;
        EXPECT_EQ(image->w, kSkinObjects[slot]) << slot;
        EXPECT_EQ(bitmap_color_depth(image), 16);
    }
    // Going by the widths: the pattern is object 64, the check mark object 19 and the pressed down
    // arrow object 24.
    EXPECT_EQ(GetSkinImage(kSkinPattern)->w, 64);
    EXPECT_EQ(GetSkinImage(kSkinCheckMark)->w, 19);
    EXPECT_EQ(GetSkinImage(kSkinArrowDownPressed)->w, 24);
    EXPECT_STREQ(GetWidgetArchive(), skin.path());
}

TEST_F(SkinTest, AMissingArchiveOrObjectLeavesItsSlotsEmpty) {
    LoadSkin("/nonexistent/widgets.tpk");
    for (int32_t slot = 0; slot < kSkinSlotCount; ++slot) EXPECT_EQ(GetSkinImage(static_cast<SkinSlot>(slot)), nullptr);
    // The path is kept even though nothing was read from it.
    EXPECT_STREQ(GetWidgetArchive(), "/nonexistent/widgets.tpk");
    UnloadSkin();

    AddImage(19);
    AddImage(22);  // 20 and 21 become non-image objects, 23 and above are missing
    LoadedSkin skin(images_);
    EXPECT_NE(GetSkinImage(kSkinCheckMark), nullptr);
    EXPECT_NE(GetSkinImage(kSkinArrowRight), nullptr);
    EXPECT_EQ(GetSkinImage(kSkinArrowLeft), nullptr);
    EXPECT_EQ(GetSkinImage(kSkinSpare), nullptr);
    EXPECT_EQ(GetSkinImage(kSkinPattern), nullptr);
    EXPECT_EQ(GetSkinImage(kSkinArrowDownPressed), nullptr);
}

TEST_F(SkinTest, APatternThatDoesNotRepeatByPowersOfTwoIsLeftOut) {
    // A width of 6 is not a power of two, so the pattern is refused; 16x8 is accepted below.
    images_[64] = SolidBitmap(6, 4, makecol(1, 2, 3));
    {
        LoadedSkin skin(images_);
        EXPECT_EQ(GetSkinImage(kSkinPattern), nullptr);
    }
    destroy_bitmap(images_[64]);
    images_[64] = SolidBitmap(16, 8, makecol(1, 2, 3));
    LoadedSkin skin(images_);
    EXPECT_NE(GetSkinImage(kSkinPattern), nullptr);
}

TEST_F(SkinTest, TheSkinLoadsOnce) {
    AddImage(19);
    LoadedSkin first(images_);
    SkinArchive second({});
    // Ignored while the first skin is loaded, so both the path and the slots stay the first
    // skin's.
    LoadSkin(second.path());
    EXPECT_STREQ(GetWidgetArchive(), first.path());
    EXPECT_NE(GetSkinImage(kSkinCheckMark), nullptr);
}

TEST_F(SkinTest, FurtherObjectsComeFromTheWidgetArchiveOrANamedOne) {
    AddImage(19);
    AddImage(56);
    LoadedSkin skin(images_);
    // Returns a DATAFILE whose entry 0 holds the bitmap; it is released with UnloadDatafileObject.
    DATAFILE* frame = LoadWidgetObject(56);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(static_cast<BITMAP*>(frame[0].dat)->w, 56);
    UnloadDatafileObject(frame);
    // Returns the object's data directly instead of its DATAFILE.
    auto* data = static_cast<BITMAP*>(LoadWidgetObjectData(19));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->w, 19);
    // 57 is past the highest object in the archive.
    EXPECT_EQ(LoadWidgetObject(57), nullptr);

    std::map<int32_t, BITMAP*> other = {{3, SolidBitmap(3, 3, 0)}};
    SkinArchive named(other);
    DATAFILE* from_named = LoadWidgetObject(3, named.path());
    ASSERT_NE(from_named, nullptr);
    EXPECT_EQ(static_cast<BITMAP*>(from_named[0].dat)->w, 3);
    // A named archive that is missing also gives null.
    EXPECT_EQ(LoadWidgetObject(3, "/nonexistent.tpk"), nullptr);
    destroy_bitmap(other[3]);
}

}  // namespace
