#include "support/dirtyrct.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "harness/headless.h"

static bool operator==(const DirtyRect& a, const DirtyRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

static void PrintTo(const DirtyRect& r, std::ostream* out) {
    *out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

namespace {

std::vector<DirtyRect> CurrentList() { return {DirtyRects(), DirtyRects() + DirtyRectCount()}; }

class DirtyRectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless(16, 64, 48);
        InitDirtyRects();
    }
    void TearDown() override { ShutdownDirtyRects(); }
};

struct OptimizeCase {
    const char* name;
    std::vector<DirtyRect> added;
    std::vector<DirtyRect> expected;
};

TEST_F(DirtyRectsTest, OptimizeBuildsNonOverlappingBands) {
    const OptimizeCase cases[] = {
        {"overlap", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 10, 5}, {0, 5, 15, 5}, {5, 10, 10, 5}}},
        {"touching edges merge", {{0, 0, 10, 4}, {10, 0, 6, 4}}, {{0, 0, 16, 4}}},
        {"gap stays apart", {{0, 0, 10, 4}, {11, 0, 6, 4}}, {{0, 0, 10, 4}, {11, 0, 6, 4}}},
        {"contained", {{0, 0, 20, 20}, {5, 5, 3, 3}}, {{0, 0, 20, 5}, {0, 5, 20, 3}, {0, 8, 20, 12}}},
        {"empty list", {}, {}},
        {"below the last line", {{0, 48, 10, 10}, {0, 100, 5, 5}}, {}},
        {"negative corner clipped", {{-5, -5, 10, 10}}, {{0, 0, 5, 5}}},
        {"past the right edge clipped", {{60, 40, 10, 10}}, {{60, 40, 4, 8}}},
        {"empty and inverted dropped", {{3, 3, 0, 5}, {3, 3, 5, -2}, {70, 0, 5, 5}}, {}},
    };
    for (const OptimizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDirtyRects();
        for (const DirtyRect& r : c.added) AddDirtyRect(r.x, r.y, r.w, r.h);
        OptimizeDirtyRects();
        EXPECT_EQ(CurrentList(), c.expected);
    }
}

TEST_F(DirtyRectsTest, BandsStopWhereScreenLinesStopIncreasing) {
    // Lines 24-47 of this screen lie in memory before lines 0-23, as on a
    // display whose picture wraps around in video memory.
    std::vector<unsigned char*> original(screen->line, screen->line + screen->h);
    for (int y = 0; y < screen->h; ++y) screen->line[y] = original[(y + 24) % screen->h];
    InitDirtyRects();
    AddDirtyRect(0, 20, 8, 10);
    OptimizeDirtyRects();
    const std::vector<DirtyRect> expected = {{0, 20, 8, 4}, {0, 24, 8, 6}};
    EXPECT_EQ(CurrentList(), expected);
    for (int y = 0; y < screen->h; ++y) screen->line[y] = original[y];
}

// Counts how often each pixel of the screen is covered by `rects`.
std::vector<int> Coverage(const std::vector<DirtyRect>& rects, int width, int height) {
    std::vector<int> count(width * height, 0);
    for (const DirtyRect& r : rects)
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, height); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, width); ++x) ++count[y * width + x];
    return count;
}

TEST_F(DirtyRectsTest, RandomSetsAreCoveredExactlyOnce) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> position(-20, 70), size(-2, 30), how_many(0, 40);
    for (int round = 0; round < 300; ++round) {
        ClearDirtyRects();
        std::vector<DirtyRect> added(how_many(random));
        for (DirtyRect& r : added) {
            r = {position(random), position(random), size(random), size(random)};
            AddDirtyRect(r.x, r.y, r.w, r.h);
        }
        OptimizeDirtyRects();
        const std::vector<int> wanted = Coverage(added, 64, 48);
        const std::vector<DirtyRect> result = CurrentList();
        const std::vector<int> got = Coverage(result, 64, 48);
        for (int i = 0; i < 64 * 48; ++i) {
            ASSERT_EQ(got[i], wanted[i] ? 1 : 0) << "round " << round << " pixel " << i % 64 << "," << i / 64;
        }
        for (const DirtyRect& r : result) {
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= 64 && r.y + r.h <= 48);
        }
    }
}

class DirtyRectScreenTest : public DirtyRectsTest {
protected:
    void SetUp() override {
        DirtyRectsTest::SetUp();
        back_colour_ = makecol(200, 40, 10);
        old_colour_ = makecol(0, 0, 90);
        target_ = create_bitmap(64, 48);
        clear_to_color(target_, old_colour_);
    }
    void TearDown() override {
        mouse_sprite = nullptr;
        gui_mouse_x = saved_mouse_x_;
        gui_mouse_y = saved_mouse_y_;
        SetUpdaterPointerShown(false);
        destroy_bitmap(target_);
        DirtyRectsTest::TearDown();
    }
    // Every pixel of the target is the back buffer's where `expected` is set
    // and untouched elsewhere.
    void ExpectCopied(const BITMAP* back, const std::vector<int>& expected) {
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const int want = expected[y * 64 + x] ? getpixel(const_cast<BITMAP*>(back), x, y) : old_colour_;
                ASSERT_EQ(getpixel(target_, x, y), want) << x << "," << y;
            }
    }

    int back_colour_ = 0, old_colour_ = 0;
    BITMAP* target_ = nullptr;
    int (*saved_mouse_x_)() = gui_mouse_x;
    int (*saved_mouse_y_)() = gui_mouse_y;
};

TEST_F(DirtyRectScreenTest, BecomesTheCurrentScreenUntilDestroyed) {
    {
        DirtyRectScreen updater(64, 48, target_);
        EXPECT_EQ(CurrentScreen(), &updater);
        EXPECT_TRUE(updater.IsValid());
        EXPECT_EQ(updater.Bitmap()->w, 64);
    }
    EXPECT_EQ(CurrentScreen(), nullptr);
}

TEST_F(DirtyRectScreenTest, CopiesExactlyTheDirtyPixels) {
    DirtyRectScreen updater(64, 48, target_);
    BITMAP* back = updater.Bitmap();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) putpixel(back, x, y, makecol(x * 4, y * 5, 7));
    const std::vector<DirtyRect> dirty = {{2, 3, 10, 10}, {8, 8, 10, 10}, {40, 30, 30, 30}, {-4, 44, 6, 9}};
    for (const DirtyRect& r : dirty) AddDirtyRect(r.x, r.y, r.w, r.h);
    updater.Update();
    ExpectCopied(back, Coverage(dirty, 64, 48));
    EXPECT_EQ(DirtyRectCount(), 0);
}

TEST_F(DirtyRectScreenTest, WithoutDirtyRectanglesOnlyThePointerAreasAreCopied) {
    DirtyRectScreen updater(64, 48, target_);
    BITMAP* back = updater.Bitmap();
    clear_to_color(back, back_colour_);
    BITMAP* sprite = create_bitmap(4, 3);
    const int pointer_colour = makecol(255, 255, 0);
    clear_to_color(sprite, pointer_colour);
    mouse_sprite = sprite;
    mouse_x_focus = 1;
    mouse_y_focus = 1;
    static int mouse_x_now = 0;
    mouse_x_now = 11;
    gui_mouse_x = [] { return mouse_x_now; };
    gui_mouse_y = [] { return 6; };
    SetUpdaterPointerShown(true);

    updater.Update();
    // The pointer is drawn on the target at (10, 5), and the back buffer
    // keeps what was drawn under it.
    std::vector<int> area = Coverage({{10, 5, 4, 3}}, 64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int want = area[y * 64 + x] ? pointer_colour : old_colour_;
            ASSERT_EQ(getpixel(target_, x, y), want) << x << "," << y;
            ASSERT_EQ(getpixel(back, x, y), back_colour_) << x << "," << y;
        }

    // Next frame the pointer has moved: its old place is repaired from the
    // back buffer.
    mouse_x_now = 31;
    updater.Update();
    EXPECT_EQ(getpixel(target_, 10, 5), back_colour_);
    EXPECT_EQ(getpixel(target_, 30, 5), pointer_colour);
    EXPECT_EQ(getpixel(target_, 20, 5), old_colour_);
    mouse_sprite = nullptr;
    destroy_bitmap(sprite);
}

TEST_F(DirtyRectScreenTest, ABufferOfAnotherSizeIsStretchedOverTheWholeTarget) {
    DirtyRectScreen updater(32, 24, target_);
    clear_to_color(updater.Bitmap(), back_colour_);
    updater.Update();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(getpixel(target_, x, y), back_colour_) << x << "," << y;
}

TEST_F(DirtyRectScreenTest, AnEightBitTargetGetsAFullCopy) {
    BITMAP* target8 = create_bitmap_ex(8, 64, 48);
    clear_to_color(target8, 0);
    DirtyRectScreen updater(64, 48, target8);
    clear_to_color(updater.Bitmap(), makecol(255, 255, 255));
    updater.Update();
    int changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) changed += getpixel(target8, x, y) != 0;
    EXPECT_EQ(changed, 64 * 48);
    destroy_bitmap(target8);
}

TEST_F(DirtyRectsTest, PageFlippingWithoutVideoMemoryIsNotValid) {
    PageFlipScreen flipping(64, 48);
    EXPECT_EQ(CurrentScreen(), &flipping);
    EXPECT_FALSE(flipping.IsValid());
    flipping.Update();  // nothing to show, and no crash
}

}  // namespace
