/*
 * Tests the dirty-rectangle list and the screen updaters built on it. Rectangles enter through
 * AddDirtyRect, and OptimizeDirtyRects turns the list into clipped, non-overlapping horizontal
 * bands. DirtyRectsCostMoreThanFullCopy weighs the list against one copy of the whole screen,
 * under the CopyCosts set by SetCopyCosts. DirtyRectScreen owns a back buffer and registers itself
 * as the current screen. On Update it copies the listed areas and the mouse pointer to its target,
 * then empties the list. Several tests change the global costs, mouse hooks and pointer flag and
 * put them back afterwards.
 */
#include "support/dirtyrct.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "harness/headless.h"

// Equality and PrintTo let gtest compare DirtyRect vectors with EXPECT_EQ and print them as (x, y,
// w, h) on failure.
static bool operator==(const DirtyRect& a, const DirtyRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

static void PrintTo(const DirtyRect& r, std::ostream* out) {
    *out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

namespace {

// Copies the current list out, so results can be compared as a whole.
std::vector<DirtyRect> CurrentList() { return {DirtyRects(), DirtyRects() + DirtyRectCount()}; }

class DirtyRectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 16-bit, 64 by 48 headless screen, which the clipping cases below rely on.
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
        // Each case starts from an empty list.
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
    // Initialised again after the lines are rewired, so the split is found against the new line
    // order.
    InitDirtyRects();
    AddDirtyRect(0, 20, 8, 10);
    OptimizeDirtyRects();
    // The rectangle's rows 20-29 split at row 24, where the next line's address falls back.
    const std::vector<DirtyRect> expected = {{0, 20, 8, 4}, {0, 24, 8, 6}};
    EXPECT_EQ(CurrentList(), expected);
    // Restores the line pointers so later tests see the normal screen.
    for (int y = 0; y < screen->h; ++y) screen->line[y] = original[y];
}

// Counts how often each pixel of the screen is covered by `rects`.
std::vector<int> Coverage(const std::vector<DirtyRect>& rects, int width, int height) {
    // Row-major counts, one per pixel. Parts outside the screen are skipped, and empty or inverted
    // rectangles add nothing because their loops never run.
    std::vector<int> count(width * height, 0);
    for (const DirtyRect& r : rects)
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, height); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, width); ++x) ++count[y * width + x];
    return count;
}

TEST_F(DirtyRectsTest, RandomSetsAreCoveredExactlyOnce) {
    // On a screen this small a full copy soon costs less than the list;
    // here only the optimiser's covering counts.
    SetCopyCosts({0, 0, 0});
    std::mt19937 random(12345);
    // Positions run past every edge and sizes include zero and negatives, so clipping and dropping
    // are exercised along with overlap.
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
        // Each pixel that any input touched must be covered by exactly one output rectangle, and
        // no other pixel by any.
        for (int i = 0; i < 64 * 48; ++i) {
            ASSERT_EQ(got[i], wanted[i] ? 1 : 0) << "round " << round << " pixel " << i % 64 << "," << i / 64;
        }
        for (const DirtyRect& r : result) {
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= 64 && r.y + r.h <= 48);
        }
    }
    SetCopyCosts(kMeasuredCopyCosts);
}

class DirtyRectScreenTest : public DirtyRectsTest {
protected:
    void SetUp() override {
        DirtyRectsTest::SetUp();
        // On a screen this small the fixed costs of a copy make one full
        // copy cheaper than nearly any list; these tests are about which
        // pixels the rectangles copy, so only pixels count.
        SetCopyCosts({0, 0, 0});
        // Two distinct colours, so a copied pixel and an untouched one can be told apart.
        back_colour_ = makecol(200, 40, 10);
        old_colour_ = makecol(0, 0, 90);
        target_ = create_bitmap(64, 48);
        clear_to_color(target_, old_colour_);
    }
    void TearDown() override {
        // Undoes what the pointer tests change, before the base fixture shuts the list down.
        mouse_sprite = nullptr;
        gui_mouse_x = saved_mouse_x_;
        gui_mouse_y = saved_mouse_y_;
        SetUpdaterPointerShown(false);
        SetCopyCosts(kMeasuredCopyCosts);
        destroy_bitmap(target_);
        DirtyRectsTest::TearDown();
    }
    // Every pixel of the target is the back buffer's where `expected` is set
    // and untouched elsewhere.
    void ExpectCopied(const BITMAP* back, const std::vector<int>& expected) {
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // getpixel takes a non-const bitmap, hence the cast.
                const int want = expected[y * 64 + x] ? getpixel(const_cast<BITMAP*>(back), x, y) : old_colour_;
                ASSERT_EQ(getpixel(target_, x, y), want) << x << "," << y;
            }
    }

    int back_colour_ = 0, old_colour_ = 0;
    BITMAP* target_ = nullptr;
    // The hooks are saved when the fixture is built, before any test replaces them, so TearDown
    // can restore them.
    int (*saved_mouse_x_)() = gui_mouse_x;
    int (*saved_mouse_y_)() = gui_mouse_y;
};

TEST_F(DirtyRectScreenTest, BecomesTheCurrentScreenUntilDestroyed) {
    {
        DirtyRectScreen updater(64, 48, target_);
        // Constructing an updater makes it the current screen; leaving the scope destroys it and
        // clears that again.
        EXPECT_EQ(CurrentScreen(), &updater);
        EXPECT_TRUE(updater.IsValid());
        EXPECT_EQ(updater.Bitmap()->w, 64);
    }
    EXPECT_EQ(CurrentScreen(), nullptr);
}

TEST_F(DirtyRectScreenTest, CopiesExactlyTheDirtyPixels) {
    DirtyRectScreen updater(64, 48, target_);
    BITMAP* back = updater.Bitmap();
    // Each pixel gets a colour from its position, so a pixel copied from the wrong place would
    // show.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) putpixel(back, x, y, makecol(x * 4, y * 5, 7));
    // Overlapping and partly off-screen rectangles. The target must match the back buffer exactly
    // where any of them lies.
    const std::vector<DirtyRect> dirty = {{2, 3, 10, 10}, {8, 8, 10, 10}, {40, 30, 30, 30}, {-4, 44, 6, 9}};
    for (const DirtyRect& r : dirty) AddDirtyRect(r.x, r.y, r.w, r.h);
    updater.Update();
    ExpectCopied(back, Coverage(dirty, 64, 48));
    // Update empties the list.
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
    // A focus of (1, 1) puts the sprite's corner one pixel up and left of the mouse, so a mouse at
    // (11, 6) draws it at (10, 5).
    mouse_x_focus = 1;
    mouse_y_focus = 1;
    // Static because the lambdas below must stay captureless to convert to the plain function
    // pointers that gui_mouse_x and gui_mouse_y hold.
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
    // The pointer, now at (31, 6), is drawn at (30, 5). Column 20, between the two spots, is never
    // copied.
    updater.Update();
    EXPECT_EQ(getpixel(target_, 10, 5), back_colour_);
    EXPECT_EQ(getpixel(target_, 30, 5), pointer_colour);
    EXPECT_EQ(getpixel(target_, 20, 5), old_colour_);
    mouse_sprite = nullptr;
    destroy_bitmap(sprite);
}

TEST_F(DirtyRectScreenTest, ABufferOfAnotherSizeIsStretchedOverTheWholeTarget) {
    // A 32 by 24 back buffer on a 64 by 48 target. Every target pixel must take the back colour,
    // though no rectangle was reported.
    DirtyRectScreen updater(32, 24, target_);
    clear_to_color(updater.Bitmap(), back_colour_);
    updater.Update();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(getpixel(target_, x, y), back_colour_) << x << "," << y;
}

TEST_F(DirtyRectScreenTest, AnEightBitTargetGetsAFullCopy) {
    BITMAP* target8 = create_bitmap_ex(8, 64, 48);
    clear_to_color(target8, 0);
    // With an 8-bit target the whole buffer reaches it although nothing was reported. The check is
    // only that every pixel moved off 0.
    DirtyRectScreen updater(64, 48, target8);
    clear_to_color(updater.Bitmap(), makecol(255, 255, 255));
    updater.Update();
    int changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) changed += getpixel(target8, x, y) != 0;
    EXPECT_EQ(changed, 64 * 48);
    destroy_bitmap(target8);
}

// Random rectangles whose corners lie inside the screen, with sides from 1 to `largest`, so they
// may run past the right and bottom edges. The same seed gives the same set.
std::vector<DirtyRect> RandomRects(int count, int largest, int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> x(0, width - 1), y(0, height - 1), size(1, largest);
    std::vector<DirtyRect> rects(static_cast<size_t>(count));
    for (DirtyRect& r : rects) r = {x(random), y(random), size(random), size(random)};
    return rects;
}

// A frame of the real screen size, with the costs measured for it.
class FullCopyFallbackTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 480;
    void SetUp() override {
        harness::InstallHeadless(16, kWidth, kHeight);
        InitDirtyRects();
        // Every test here starts from the measured costs, and TearDown puts them back after the
        // tests that change them.
        SetCopyCosts(kMeasuredCopyCosts);
    }
    void TearDown() override {
        SetCopyCosts(kMeasuredCopyCosts);
        ShutdownDirtyRects();
    }
    static void Report(const std::vector<DirtyRect>& rects) {
        ClearDirtyRects();
        for (const DirtyRect& r : rects) AddDirtyRect(r.x, r.y, r.w, r.h);
    }
};

TEST_F(FullCopyFallbackTest, ManySmallRectanglesCostMoreThanOneFullCopy) {
    struct Case {
        const char* what;
        std::vector<DirtyRect> rects;
        bool full_copy;
    };
    // A dialog-like group of overlapping rectangles, then 96 full-width lines, one in every five.
    std::vector<DirtyRect> widgets = {{170, 140, 300, 200}, {180, 300, 80, 24}, {380, 300, 80, 24}, {180, 160, 280, 120}};
    std::vector<DirtyRect> scanlines;
    for (int y = 0; y < kHeight; y += 5) scanlines.push_back({0, y, kWidth, 1});
    // Covering the whole screen once does not cost more than a full copy; only hundreds of small
    // rectangles tip the balance.
    const Case cases[] = {
        {"nothing", {}, false},
        {"the whole screen", {{0, 0, kWidth, kHeight}}, false},
        {"a dialog and its widgets", widgets, false},
        {"twenty large", RandomRects(20, 160, kWidth, kHeight, 42), false},
        {"twenty middling", RandomRects(20, 64, kWidth, kHeight, 42), false},
        {"a line in every five", scanlines, false},
        {"five hundred small", RandomRects(500, 16, kWidth, kHeight, 42), true},
        {"five hundred middling", RandomRects(500, 48, kWidth, kHeight, 42), true},
        {"two hundred and fifty small", RandomRects(250, 16, kWidth, kHeight, 7), true},
    };
    for (const Case& c : cases) {
        Report(c.rects);
        EXPECT_EQ(DirtyRectsCostMoreThanFullCopy(kWidth, kHeight, 2), c.full_copy) << c.what;
    }
}

// The cut-off against what really copying the rectangles took, as a share
// of one full copy, measured by bench/dirtyrct_bench for the same
// rectangles (seed 42) on a busy machine: the cases that are clearly
// cheaper one way or the other.
TEST_F(FullCopyFallbackTest, TheCutOffPicksTheWayThatMeasuredCheaper) {
    struct Case {
        const char* what;
        int depth, count, largest;
        double measured_share;
    };
    const Case cases[] = {
        {"a hundred small at 16 bits", 16, 100, 16, 0.78},
        {"fifty large at 16 bits", 16, 50, 160, 1.20},
        {"a hundred middling at 16 bits", 16, 100, 48, 1.46},
        {"a hundred middling at 32 bits", 32, 100, 48, 0.63},
        {"two hundred small at 32 bits", 32, 200, 16, 0.62},
        {"a hundred large at 32 bits", 32, 100, 160, 1.33},
        {"two hundred middling at 32 bits", 32, 200, 48, 1.55},
    };
    for (const Case& c : cases) {
        // Each case installs a screen of its own depth and initialises the list for it. (depth +
        // 7) / 8 gives 2 bytes a pixel at 16 bits and 4 at 32.
        harness::InstallHeadless(c.depth, kWidth, kHeight);
        InitDirtyRects();
        Report(RandomRects(c.count, c.largest, kWidth, kHeight, 42));
        // A full copy is expected exactly where copying the rectangles took more than one full
        // copy.
        EXPECT_EQ(DirtyRectsCostMoreThanFullCopy(kWidth, kHeight, (c.depth + 7) / 8), c.measured_share > 1.0)
            << c.what;
    }
}

TEST_F(FullCopyFallbackTest, EachFixedCostCountsAndPixelsAloneNeverTipIt) {
    // Eight single pixels at a fixed cost of 1000 per rectangle cost
    // 8 x (1000 + 2) against 640 x 480 x 2 + 1000: no. At 100000 each, the
    // eight cost more than the pixels of the whole screen and one more.
    std::vector<DirtyRect> pixels;
    for (int i = 0; i < 8; ++i) pixels.push_back({i * 50, i * 40, 1, 1});
    // Ten columns the screen's height: 10 x 480 lines against 480.
    std::vector<DirtyRect> columns;
    // Counted the same way, at 100 a line the columns cost 4800 x 100 + 9600 = 489600 against
    // 48000 + 614400 for the screen. At 1000 a line they cost 4809600 against 1094400.
    for (int i = 0; i < 10; ++i) columns.push_back({i * 60, 0, 1, kHeight});
    // Without fixed costs, even rectangles reported over and over that add
    // up to many screens never cost more than one copy of it.
    const std::vector<DirtyRect> screens(50, DirtyRect{0, 0, kWidth, kHeight});
    struct Case {
        const char* what;
        const std::vector<DirtyRect>& rects;
        CopyCosts costs;
        int bytes_per_pixel;
        bool full_copy;
    };
    // Going by the case names, the three costs are per line, per rectangle and per report.
    const Case cases[] = {
        {"pixels, reports at 1000", pixels, {0, 0, 1000}, 2, false},
        {"pixels, rectangles at 1000", pixels, {0, 1000, 0}, 2, false},
        {"pixels, reports at 100000", pixels, {0, 0, 100000}, 2, true},
        {"pixels, rectangles at 100000", pixels, {0, 100000, 0}, 2, true},
        {"columns, lines at 100", columns, {100, 0, 0}, 2, false},
        {"columns, lines at 1000", columns, {1000, 0, 0}, 2, true},
        {"whole screens, no fixed costs", screens, {0, 0, 0}, 4, false},
    };
    for (const Case& c : cases) {
        SetCopyCosts(c.costs);
        Report(c.rects);
        EXPECT_EQ(DirtyRectsCostMoreThanFullCopy(kWidth, kHeight, c.bytes_per_pixel), c.full_copy) << c.what;
    }
}

// Past the point where a full copy is cheaper the list is the whole screen
// and stays so however many rectangles follow, until it is emptied.
TEST_F(FullCopyFallbackTest, CollectingStopsOnceAFullCopyIsCheaper) {
    const std::vector<DirtyRect> many = RandomRects(500, 16, kWidth, kHeight, 42);
    ClearDirtyRects();
    size_t reported = 0;
    // Reports rectangles until the list collapses into a single full-width rectangle, the sign
    // that a full copy has won.
    while (reported < many.size() && !(DirtyRectCount() == 1 && DirtyRects()[0].w == kWidth)) {
        const DirtyRect& r = many[reported++];
        AddDirtyRect(r.x, r.y, r.w, r.h);
    }
    EXPECT_LT(reported, many.size()) << "five hundred small rectangles tip it before the end";
    EXPECT_GT(reported, 20u) << "a few do not";
    EXPECT_TRUE(DirtyRectsCostMoreThanFullCopy(kWidth, kHeight, 2));
    // Later rectangles do not bring the list back: it stays the one whole-screen rectangle.
    for (size_t i = reported; i < many.size(); ++i) AddDirtyRect(many[i].x, many[i].y, many[i].w, many[i].h);
    ASSERT_EQ(DirtyRectCount(), 1);
    const DirtyRect whole = DirtyRects()[0];
    EXPECT_TRUE(whole.x == 0 && whole.y == 0 && whole.w == kWidth && whole.h == kHeight);
    // Clearing ends the collapsed state, and a new rectangle is kept as given.
    ClearDirtyRects();
    AddDirtyRect(5, 6, 7, 8);
    ASSERT_EQ(DirtyRectCount(), 1);
    EXPECT_EQ(DirtyRects()[0].w, 7);
    EXPECT_FALSE(DirtyRectsCostMoreThanFullCopy(kWidth, kHeight, 2));
}

TEST_F(FullCopyFallbackTest, TheUpdaterCopiesTheWholeBufferWithThePointerWhenThatIsCheaper) {
    BITMAP* target = create_bitmap(kWidth, kHeight);
    const int old_colour = makecol(0, 0, 90), back_colour = makecol(200, 40, 10);
    BITMAP* sprite = create_bitmap(4, 3);
    const int pointer_colour = makecol(255, 255, 0);
    clear_to_color(sprite, pointer_colour);
    int (*saved_mouse_x)() = gui_mouse_x;
    int (*saved_mouse_y)() = gui_mouse_y;
    mouse_sprite = sprite;
    // With a zero focus the pointer covers x 600-603 and y 400-402, which the pixel check below
    // skips.
    mouse_x_focus = mouse_y_focus = 0;
    gui_mouse_x = [] { return 600; };
    gui_mouse_y = [] { return 400; };
    SetUpdaterPointerShown(true);
    {
        DirtyRectScreen updater(kWidth, kHeight, target);
        clear_to_color(updater.Bitmap(), back_colour);
        struct Case {
            const char* what;
            std::vector<DirtyRect> rects;
            bool whole;
        };
        const Case cases[] = {
            {"twenty large", RandomRects(20, 160, kWidth, kHeight, 42), false},
            {"five hundred small", RandomRects(500, 16, kWidth, kHeight, 42), true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The target is reset for each case, so any pixel in the back colour was copied by
            // this Update.
            clear_to_color(target, old_colour);
            Report(c.rects);
            updater.Update();
            EXPECT_EQ(DirtyRectCount(), 0);
            std::vector<bool> dirty(kWidth * kHeight, false);
            // Rectangles from RandomRects never start off-screen, so only their right and bottom
            // ends need clipping.
            for (const DirtyRect& r : c.rects)
                for (int y = r.y; y < std::min(r.y + r.h, kHeight); ++y)
                    for (int x = r.x; x < std::min(r.x + r.w, kWidth); ++x) dirty[y * kWidth + x] = true;
            int clean = 0, copied_clean = 0, missed_dirty = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    if (x >= 600 && x < 604 && y >= 400 && y < 403) continue;  // the pointer
                    const bool copied = getpixel(target, x, y) == back_colour;
                    if (dirty[y * kWidth + x]) {
                        missed_dirty += !copied;
                    } else {
                        ++clean;
                        copied_clean += copied;
                    }
                }
            EXPECT_EQ(missed_dirty, 0);
            // A full copy shows as every clean pixel copied; copying the list alone copies none of
            // them.
            EXPECT_EQ(copied_clean, c.whole ? clean : 0);
            EXPECT_EQ(getpixel(target, 601, 401), pointer_colour);
            EXPECT_EQ(getpixel(updater.Bitmap(), 601, 401), back_colour) << "the back buffer keeps no pointer";
        }
    }
    SetUpdaterPointerShown(false);
    mouse_sprite = nullptr;
    gui_mouse_x = saved_mouse_x;
    gui_mouse_y = saved_mouse_y;
    destroy_bitmap(sprite);
    destroy_bitmap(target);
}

TEST_F(DirtyRectsTest, PageFlippingWithoutVideoMemoryIsNotValid) {
    // With no video memory, the page-flipping screen still becomes current but reports itself
    // invalid.
    PageFlipScreen flipping(64, 48);
    EXPECT_EQ(CurrentScreen(), &flipping);
    EXPECT_FALSE(flipping.IsValid());
    flipping.Update();  // nothing to show, and no crash
}

}  // namespace
