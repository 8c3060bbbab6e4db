/*
 * Checks the cache that keeps a colour-mapped copy of a run-length image after it is drawn through
 * a colour table, so later draws can reuse it. Each check draws once with the uncached
 * DrawRleMapped and once through a Sprite or DrawRleMappedKept onto an identical clipped target,
 * then compares the pixels. Kept images are counted and their bytes totalled against a budget,
 * with the least recently drawn dropped first. The fixture restores the default budget in both
 * SetUp and TearDown so a test that shrinks it cannot affect the next. After set_palette,
 * InitSprites runs again before the current palette's colours are read.
 */
#include "maf/rlecache.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/headless.h"
#include "maf/bitmap_helpers.h"
#include "maf/blitters.h"
#include "maf/pixels.h"
#include "maf/sprite.h"

using namespace testpx;

namespace {

constexpr int kW = 9, kH = 5;

// The target is 20 x 12 with a clip rectangle of columns 2-15 and rows 1-9.
BitmapPtr ClippedTarget(int depth) {
    BitmapPtr t = Filled(depth, 20, 12, makecol_depth(depth, 30, 60, 90));
    set_clip_rect(t.get(), 2, 1, 15, 9);
    return t;
}

class KeptMappedRuns : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        harness::InstallHeadless(depth());
        InitSprites(depth());
        SetMappedRunsBudget(kDefaultMappedRunsBudget);
        indices_ = TestIndices(kW, kH);
        table_ = TestTable(depth());
    }
    void TearDown() override { SetMappedRunsBudget(kDefaultMappedRunsBudget); }
    int depth() const { return GetParam(); }

    // Later tests change table entries in place and expect draws to follow, so the table has to
    // stay alive while the sprite is drawn.
    std::unique_ptr<Sprite> PalettedRle(const uint32_t* table) {
        auto sprite = std::make_unique<Sprite>(SpriteKind::PalettedRle);
        EXPECT_TRUE(sprite->SetFrom8Bit(kW, kH, indices_.data()));
        sprite->SetColourTable(table);
        return sprite;
    }
    // Draws the sprite plainly and answers whether that shows what the
    // mapped blitter draws through `table`.
    ::testing::AssertionResult DrawsThrough(const Sprite& sprite, const uint32_t* table, int x = 3, int y = 2,
                                            int target_depth = 0) {
        // A target_depth of 0 means the fixture's depth.
        const int d = target_depth ? target_depth : depth();
        BitmapPtr expected = ClippedTarget(d), actual = ClippedTarget(d);
        DrawRleMapped(expected.get(), sprite.GetRle(), x, y, table);
        sprite.Draw(actual.get(), x, y);
        return SamePixels(expected.get(), actual.get());
    }

    std::vector<uint8_t> indices_;
    std::vector<uint32_t> table_;
};

// With the clip starting at column 2, x = -1 cuts columns -1, 0 and 1. At x = 12 the image spans
// columns 12-20 and loses 16-20. At y = -2 it loses rows -2 and -1; at y = 8 it loses rows 10-12.
// At x = 16 nothing is inside the clip.
TEST_P(KeptMappedRuns, TheKeptImageDrawsWhatTheMappedBlitterDraws) {
    const struct {
        const char* what;
        int x, y;
    } placements[] = {{"inside", 5, 4},      {"left edge cut by 3", -1, 4}, {"right edge", 12, 4},
                      {"top edge", 5, -2},   {"bottom edge", 5, 8},         {"beyond the clip", 16, 4},
                      {"all four edges", -5, -3}};
    auto sprite = PalettedRle(table_.data());
    const size_t kept_before = KeptMappedRunsCount();
    for (const auto& p : placements) {
        // The first draw makes the kept image, the second draws from it.
        EXPECT_TRUE(DrawsThrough(*sprite, table_.data(), p.x, p.y)) << p.what;
        EXPECT_TRUE(DrawsThrough(*sprite, table_.data(), p.x, p.y)) << p.what << ", again";
    }
    // All placements share one kept image, so the count rose by exactly one.
    EXPECT_EQ(KeptMappedRunsCount(), kept_before + 1);
    // With clipping off, the 9 x 5 image at (1, 1) fits inside the 12 x 6 target.
    BitmapPtr expected = Filled(depth(), 12, 6, 0), actual = Filled(depth(), 12, 6, 0);
    set_clip_state(expected.get(), FALSE);
    set_clip_state(actual.get(), FALSE);
    DrawRleMapped(expected.get(), sprite->GetRle(), 1, 1, table_.data());
    sprite->Draw(actual.get(), 1, 1);
    EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << "clipping off";
}

TEST_P(KeptMappedRuns, NewColoursATableOrAPaletteAreSeen) {
    std::vector<uint32_t> table = table_;
    auto sprite = PalettedRle(table.data());
    ASSERT_TRUE(DrawsThrough(*sprite, table.data()));
    // A colour changed in place, within the indices the image uses.
    table[indices_[1]] = static_cast<uint32_t>(makecol_depth(depth(), 1, 2, 3));
    EXPECT_TRUE(DrawsThrough(*sprite, table.data()));
    // Another table.
    std::vector<uint32_t> other(256);
    for (int i = 0; i < 256; ++i) other[static_cast<size_t>(i)] = static_cast<uint32_t>(makecol_depth(depth(), i, i, 0));
    sprite->SetColourTable(other.data());
    EXPECT_TRUE(DrawsThrough(*sprite, other.data()));
    // Without a table the current palette's colours serve; a new palette
    // makes new ones.
    sprite->SetColourTable(nullptr);
    EXPECT_TRUE(DrawsThrough(*sprite, GetCurrentPaletteColours()));
    PALETTE palette;
    for (int i = 0; i < 256; ++i) {
        palette[i] = {static_cast<unsigned char>(63 - i / 4), static_cast<unsigned char>(i / 8),
                      static_cast<unsigned char>((i * 3) & 63), 0};
    }
    set_palette(palette);
    // Rerun after set_palette so GetCurrentPaletteColours gives the new palette's colours.
    InitSprites(depth());
    EXPECT_TRUE(DrawsThrough(*sprite, GetCurrentPaletteColours()));
    // A target of another pixel size.
    const int other_depth = depth() == 32 ? 16 : 32;
    EXPECT_TRUE(DrawsThrough(*sprite, GetCurrentPaletteColours(), 3, 2, other_depth));
    EXPECT_TRUE(DrawsThrough(*sprite, GetCurrentPaletteColours()));
}

TEST_P(KeptMappedRuns, ANewImageOrTheSpritesEndFreesTheKeptOne) {
    const size_t kept_before = KeptMappedRunsCount(), bytes_before = KeptMappedRunsBytes();
    auto sprite = PalettedRle(table_.data());
    BitmapPtr target = ClippedTarget(depth());
    sprite->Draw(target.get(), 3, 2);
    EXPECT_EQ(KeptMappedRunsCount(), kept_before + 1);
    EXPECT_GT(KeptMappedRunsBytes(), bytes_before);
    std::vector<uint8_t> other(indices_.rbegin(), indices_.rend());
    // Setting a new image drops the kept copy at once, before any draw. The table is set again
    // before the next draw.
    ASSERT_TRUE(sprite->SetFrom8Bit(kW, kH, other.data()));
    EXPECT_EQ(KeptMappedRunsCount(), kept_before);
    sprite->SetColourTable(table_.data());
    EXPECT_TRUE(DrawsThrough(*sprite, table_.data()));
    EXPECT_EQ(KeptMappedRunsCount(), kept_before + 1);
    sprite.reset();
    // Destroying the sprite returns both the count and the byte total to where they started.
    EXPECT_EQ(KeptMappedRunsCount(), kept_before);
    EXPECT_EQ(KeptMappedRunsBytes(), bytes_before);
}

// Through the slots themselves, to see which images stay.
TEST_P(KeptMappedRuns, TheBudgetBoundsTheKeptImagesLeastRecentlyDrawnFirst) {
    RlePtr rle(MakeRle8(kW, kH, indices_.data()));
    BitmapPtr target = ClippedTarget(depth());
    MappedRunsSlot probe = nullptr;
    // The probe measures the bytes of one kept image, and the cache is emptied again before the
    // budget test.
    DrawRleMappedKept(&probe, target.get(), rle.get(), 0, 0, table_.data());
    const size_t one = KeptMappedRunsBytes();
    ForgetMappedRuns(&probe);
    ASSERT_EQ(KeptMappedRunsCount(), 0u);

    // The budget holds three images. Each slot keeps its own copy even though all share one
    // run-length image and table. Draw 0 refreshes slot 0, so draw 3 drops slot 1 and clears that
    // slot.
    SetMappedRunsBudget(3 * one);
    MappedRunsSlot slots[4] = {};
    auto draw = [&](int i) { DrawRleMappedKept(&slots[i], target.get(), rle.get(), i, 1, table_.data()); };
    draw(0);
    draw(1);
    draw(2);
    draw(0);  // now 1 is the least recently drawn
    draw(3);
    EXPECT_EQ(KeptMappedRunsCount(), 3u);
    EXPECT_LE(KeptMappedRunsBytes(), MappedRunsBudget());
    EXPECT_NE(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_NE(slots[2], nullptr);
    EXPECT_NE(slots[3], nullptr);
    // What was dropped still draws right, and comes back.
    BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
    DrawRleMapped(expected.get(), rle.get(), 4, 3, table_.data());
    // Redrawing slot 1 makes a new kept copy, which drops slot 2, then the least recently drawn.
    DrawRleMappedKept(&slots[1], actual.get(), rle.get(), 4, 3, table_.data());
    EXPECT_TRUE(SamePixels(expected.get(), actual.get()));
    EXPECT_NE(slots[1], nullptr);
    EXPECT_EQ(slots[2], nullptr);

    // A smaller budget drops the least recently drawn at once.
    SetMappedRunsBudget(one);
    EXPECT_EQ(KeptMappedRunsCount(), 1u);
    EXPECT_NE(slots[1], nullptr);
    // The loop also passes slots already cleared by eviction.
    for (MappedRunsSlot& slot : slots) ForgetMappedRuns(&slot);
    EXPECT_EQ(KeptMappedRunsCount(), 0u);
    EXPECT_EQ(KeptMappedRunsBytes(), 0u);
}

TEST_P(KeptMappedRuns, AnImageOverAnEighthOfTheBudgetIsDrawnButNotKept) {
    RlePtr rle(MakeRle8(kW, kH, indices_.data()));
    const size_t pixel_bytes = static_cast<size_t>(kW * kH * MappedBytesPerPixel(depth()));
    BitmapPtr target = ClippedTarget(depth());
    // pixel_bytes is 45 times MappedBytesPerPixel. If that gives 2, pixel_bytes is 90 and the
    // budget is 719, whose eighth is under 90, so nothing is kept. A budget of 0 keeps nothing as
    // well.
    for (size_t budget : {8 * pixel_bytes - 1, size_t{0}}) {
        SetMappedRunsBudget(budget);
        MappedRunsSlot slot = nullptr;
        BitmapPtr expected = ClippedTarget(depth()), actual = ClippedTarget(depth());
        DrawRleMapped(expected.get(), rle.get(), 3, 2, table_.data());
        DrawRleMappedKept(&slot, actual.get(), rle.get(), 3, 2, table_.data());
        EXPECT_TRUE(SamePixels(expected.get(), actual.get())) << budget;
        EXPECT_EQ(slot, nullptr) << budget;
        EXPECT_EQ(KeptMappedRunsCount(), 0u) << budget;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, KeptMappedRuns, ::testing::ValuesIn(TrueColourDepths()), DepthName);

// The install is 16-bit but the target is 8-bit. The mapped draw leaves every target pixel alone
// and keeps no image.
TEST(KeptMappedRunsOn8Bit, DrawNothingAndKeepNothing) {
    harness::InstallHeadless(16);
    const std::vector<uint8_t> indices = TestIndices(kW, kH);
    const std::vector<uint32_t> table = TestTable(16);
    RlePtr rle(MakeRle8(kW, kH, indices.data()));
    BitmapPtr target = Filled(8, 20, 12, 77), untouched = Filled(8, 20, 12, 77);
    MappedRunsSlot slot = nullptr;
    DrawRleMappedKept(&slot, target.get(), rle.get(), 1, 1, table.data());
    EXPECT_TRUE(SamePixels(untouched.get(), target.get()));
    EXPECT_EQ(slot, nullptr);
}

}  // namespace
