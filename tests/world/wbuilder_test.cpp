#include "world/wbuilder.h"

#include <gtest/gtest.h>

#include <string>

#include "world/isosprit.h"
#include "maf/bitmap_helpers.h"
#include "sprite_archives.h"
#include "world/sprmngr.h"

namespace {

using namespace sprite_archives;
using testpx::Rgb;

// A group with base 2: pieces at items 1 (red), 2 (green) and 4 (blue), the
// combinations at 3 (m = 3), 5 (m = 5), 6 (m = 6) and 7 (m = 7).
constexpr int32_t kBase = 2;
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

DatafileObject Piece(const Rgb& colour, int w, int h, int x, int y) {
    return ImageObject("RLE ", Plain(16, w, h, colour.r, colour.g, colour.b),
                       {{Id("DX  "), std::to_string(x)}, {Id("DY  "), std::to_string(y)}});
}

DatafileObject Combination(const char* type = "RLE ") {
    return ImageObject(type, Plain(16, 1, 1, 7, 7, 7), {{Id("GENW"), std::to_string(kBase)}});
}

class WidgetBuilderTest : public SpriteArchiveTest {
protected:
    // The pieces of the worked example: item 2 at (0, 10) of 48 x 30, item 4
    // at (24, 0) of 24 x 20; item 1 at (-6, 4) of 10 x 10.
    void WriteGroup(const char* combination_type = "RLE ") {
        WriteArchive("fringes.tpk", {Piece(kRed, 1, 1, 0, 0), Piece(kRed, 10, 10, -6, 4), Piece(kGreen, 48, 30, 0, 10),
                                     Combination(combination_type), Piece(kBlue, 24, 20, 24, 0),
                                     Combination(combination_type), Combination(combination_type),
                                     Combination(combination_type), Combination(combination_type)});
    }

    // The composed frame drawn onto black, so that untouched pixels show.
    testpx::BitmapPtr Drawn(const MultiAnimFrame& frame) {
        testpx::BitmapPtr target =
            testpx::Filled(16, frame.sprite->GetWidth(), frame.sprite->GetHeight(), makecol16(0, 0, 0));
        frame.sprite->Draw(target.get(), 0, 0);
        return target;
    }
};

struct MaskCase {
    int32_t mask;
    int32_t left, top, width, height;
    struct Probe {
        int x, y;  // in the composed image
        Rgb colour;
    } probes[3];
};

const Rgb kNone{0, 0, 0};
const MaskCase kMaskCases[] = {
    // Red and green: union of (-6, 4, 10 x 10) and (0, 10, 48 x 30).
    {3, -6, 4, 54, 36, {{0, 0, kRed}, {6, 6, kGreen}, {53, 0, kNone}}},
    // Red and blue: (-6, 4, 10 x 10) and (24, 0, 24 x 20).
    {5, -6, 0, 54, 20, {{0, 4, kRed}, {30, 0, kBlue}, {6, 15, kNone}}},
    // The worked example: 48 x 40 at (0, 0), blue drawn at (24, 0).
    {6, 0, 0, 48, 40, {{0, 10, kGreen}, {24, 0, kBlue}, {0, 0, kNone}}},
    // All three, blue last: it covers green where they meet.
    {7, -6, 0, 54, 40, {{0, 4, kRed}, {30, 12, kBlue}, {6, 39, kGreen}}},
};

class WidgetBuilderMaskTest : public WidgetBuilderTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(WidgetBuilderMaskTest, ComposesTheMaskedPieces) {
    const MaskCase& c = GetParam();
    WriteGroup();
    // One piece is held already; composing must leave every count as it was.
    FringeSprites().AddRef(kBase);
    const int32_t item = kBase + c.mask - 2;
    FringeSprites().AddRef(item);
    const IsoSprite* composed = FringeSprites().Get(item);
    ASSERT_NE(composed, nullptr);
    ASSERT_EQ(composed->GetFrameCount(), 1);
    const MultiAnimFrame& frame = composed->GetFrame(0);
    EXPECT_EQ(frame.hot_x, c.left);
    EXPECT_EQ(frame.hot_y, c.top);
    EXPECT_EQ(frame.sprite->GetWidth(), c.width);
    EXPECT_EQ(frame.sprite->GetHeight(), c.height);
    testpx::BitmapPtr drawn = Drawn(frame);
    for (const MaskCase::Probe& probe : c.probes)
        EXPECT_EQ(testpx::PixelRgb(drawn.get(), probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;

    EXPECT_EQ(FringeSprites().GetRefCount(kBase - 1), 0);
    EXPECT_EQ(FringeSprites().GetRefCount(kBase), 1);
    EXPECT_EQ(FringeSprites().GetRefCount(kBase + 2), 0);
    EXPECT_EQ(FringeSprites().Get(kBase - 1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Masks, WidgetBuilderMaskTest, ::testing::ValuesIn(kMaskCases),
                         [](const ::testing::TestParamInfo<MaskCase>& info) {
                             return "m" + std::to_string(info.param.mask);
                         });

TEST_F(WidgetBuilderTest, ABitmapObjectTakesTheComposedBitmap) {
    WriteGroup("BMP ");
    IsoSprite composed("fringes.tpk", kBase + 4, true);
    const MultiAnimFrame& frame = composed.GetFrame(0);
    EXPECT_EQ(frame.sprite->GetWidth(), 48);
    EXPECT_EQ(frame.sprite->GetHeight(), 40);
    testpx::BitmapPtr drawn = Drawn(frame);
    EXPECT_EQ(testpx::PixelRgb(drawn.get(), 24, 0), kBlue);
    EXPECT_EQ(testpx::PixelRgb(drawn.get(), 0, 0), kNone);
}

TEST_F(WidgetBuilderTest, AMaskOutsideTheFourCombinationsIsFatal) {
    WriteGroup();
    for (int32_t item : {1, 2, 4, 8}) {
        DATAFILE object{};
        object.type = DAT_RLE_SPRITE;
        int32_t x = 0, y = 0;
        EXPECT_EXIT(WidgetBuilder().Build(item, kBase, &object, &x, &y), ::testing::ExitedWithCode(1),
                    "src/wbuilder \\([0-9]+\\): Unexpected error")
            << "m = " << item - kBase + 2;
    }
    // Item 8 of the archive names base 2 too: m = 8.
    EXPECT_EXIT(FringeSprites().AddRef(8), ::testing::ExitedWithCode(1), "src/wbuilder \\([0-9]+\\): Unexpected error");
}

TEST_F(WidgetBuilderTest, AnObjectThatIsNoImageIsFatal) {
    WriteGroup();
    DATAFILE object{};
    object.type = DAT_ID('D', 'A', 'T', 'A');
    int32_t x = 0, y = 0;
    EXPECT_EXIT(WidgetBuilder().Build(kBase + 1, kBase, &object, &x, &y), ::testing::ExitedWithCode(1),
                "src/wbuilder \\([0-9]+\\): Unexpected error");
}

}  // namespace
