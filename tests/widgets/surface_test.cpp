/*
 * Tests the drawing surfaces that CreateSubBitmap cuts from a parent bitmap at an offset that may
 * lie partly or wholly outside it. Every drawing, read and clip made through such a surface must
 * stay within the parent pixels it covers. Each test clears a 32x24 parent to one colour, works
 * through a surface in a second colour, and uses InkedArea to measure the box of parent pixels
 * that changed. A surface is made before use and freed with DestroySubBitmap, after which
 * IsSubBitmapSurface no longer reports it. A surface of a surface adds its offset to its parent's.
 */
#include "widgets/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "harness/headless.h"

namespace {

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless display has to be installed first, because the colours and the bitmap made
        // below depend on it.
        harness::InstallHeadless(16, 64, 48);
        // Two clearly different colours, so that any parent pixel equal to ink_ was reached by
        // drawing.
        under_ = makecol(0, 0, 80);
        ink_ = makecol(250, 250, 0);
        parent_ = create_bitmap(32, 24);
        clear_to_color(parent_, under_);
    }
    void TearDown() override { destroy_bitmap(parent_); }

    // The parent's pixels that the ink reached, as a rectangle (x1, y1, x2, y2), or all -1.
    std::array<int, 4> InkedArea() {
        // The -1 values remain when no pixel matches, which is how the cases that lie wholly
        // outside the parent expect nothing.
        std::array<int, 4> area = {-1, -1, -1, -1};
        for (int y = 0; y < parent_->h; ++y)
            for (int x = 0; x < parent_->w; ++x) {
                if (getpixel(parent_, x, y) != ink_) continue;
                // The first inked pixel seeds the box, so the min and max on the next line only
                // ever widen it.
                if (area[0] < 0) area = {x, y, x, y};
                area = {std::min(area[0], x), std::min(area[1], y), std::max(area[2], x), std::max(area[3], y)};
            }
        return area;
    }

    BITMAP* parent_ = nullptr;
    int under_ = 0;
    int ink_ = 0;
};

struct PlaceCase {
    int x, y, w, h;
    std::array<int, 4> inked;  // on the parent, corners included
    // The size the surface reports is cut at the parent's right and bottom edges and never drops
    // below 1, but it is not cut at the left or top. For example, x 25 with w 20 on the 32-wide
    // parent gives 7, x -10 with w 50 gives 42, x 40 gives 1, and -20,-20 keeps 10x10.
    int surface_w, surface_h;
};

// A surface starting left of or above its parent, or running over its right
// or bottom edge, or lying wholly outside it, draws only on the parent.
const PlaceCase kPlaces[] = {
    {4, 3, 10, 6, {4, 3, 13, 8}, 10, 6},
    {-5, -4, 10, 8, {0, 0, 4, 3}, 10, 8},
    {25, 20, 20, 20, {25, 20, 31, 23}, 7, 4},
    {-10, 10, 50, 4, {0, 10, 31, 13}, 42, 4},
    {40, 5, 10, 10, {-1, -1, -1, -1}, 1, 10},
    {5, 30, 10, 10, {-1, -1, -1, -1}, 10, 1},
    {-20, -20, 10, 10, {-1, -1, -1, -1}, 10, 10},
};

TEST_F(SurfaceTest, DrawingReachesOnlyThePartOfTheParentUnderTheSurface) {
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " size " << c.w << "x" << c.h);
        clear_to_color(parent_, under_);
        // The parent is cleared on each pass, so the box found for one case never includes ink
        // left over from another.
        BITMAP* surface = CreateSubBitmap(parent_, c.x, c.y, c.w, c.h);
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(IsSubBitmapSurface(surface));
        EXPECT_EQ(surface->w, c.surface_w);
        EXPECT_EQ(surface->h, c.surface_h);
        // Every kind of drawing, far past the surface on every side.
        rectfill(surface, -100, -100, 200, 200, ink_);
        line(surface, -50, -50, 150, 150, ink_);
        textout_ex(surface, font, "Wide text", -30, 0, ink_, ink_);
        circlefill(surface, 0, 0, 60, ink_);
        EXPECT_EQ(InkedArea(), c.inked);
        DestroySubBitmap(surface);
        // Once destroyed, the pointer is no longer counted as a surface.
        EXPECT_FALSE(IsSubBitmapSurface(surface));
    }
}

TEST_F(SurfaceTest, SurfacePixelZeroIsTheParentsPixelAtTheOffset) {
    BITMAP* surface = CreateSubBitmap(parent_, 7, 5, 8, 8);
    putpixel(surface, 0, 0, ink_);
    putpixel(surface, 3, 2, ink_);
    EXPECT_EQ(getpixel(parent_, 7, 5), ink_);
    EXPECT_EQ(getpixel(parent_, 10, 7), ink_);
    EXPECT_EQ(surface->x_ofs, 7);
    EXPECT_EQ(surface->y_ofs, 5);
    DestroySubBitmap(surface);
}

TEST_F(SurfaceTest, ASurfaceOfASurfaceKeepsToWhatItsParentMayDrawIn) {
    BITMAP* outer = CreateSubBitmap(parent_, -6, -6, 20, 20);  // may draw in (6, 6)-(19, 19)
    BITMAP* inner = CreateSubBitmap(outer, 2, 10, 30, 4);      // the parent's (-4, 4)-(25, 7)
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->x_ofs, -4);
    EXPECT_EQ(inner->y_ofs, 4);
    rectfill(inner, 0, 0, 99, 99, ink_);
    // The inner surface's parent offset is outer's -6 plus 2, giving -4 and 4. Outer may draw in
    // its own 6..19, which is the parent's 0..13. Cut with inner's parent rows 4..7, that leaves
    // 0..13 by 4..7.
    EXPECT_EQ(InkedArea(), (std::array<int, 4>{0, 4, 13, 7}));
    DestroySubBitmap(inner);
    DestroySubBitmap(outer);
}

TEST_F(SurfaceTest, ReadsAnswerOnlyForPixelsTheSurfaceMayDrawIn) {
    putpixel(parent_, 0, 0, ink_);
    BITMAP* surface = CreateSubBitmap(parent_, -3, -2, 10, 10);
    // With offset (-3,-2), surface (3,2) is the parent's (0,0). Each outside point either falls
    // left of or above the parent, or lies past the 10x10 surface, and reads -1.
    EXPECT_EQ(SurfaceGetPixel(surface, 3, 2), ink_);
    EXPECT_EQ(SurfaceGetPixel(surface, 4, 2), under_);
    for (const auto& outside : {std::array<int, 2>{0, 0}, {2, 5}, {5, 1}, {10, 3}, {3, 10}, {-1, 4}})
        EXPECT_EQ(SurfaceGetPixel(surface, outside[0], outside[1]), -1) << outside[0] << "," << outside[1];
    DestroySubBitmap(surface);
    // Once the surface is freed, SurfaceGetPixel on an ordinary bitmap reads the pixel as usual.
    EXPECT_EQ(SurfaceGetPixel(parent_, 0, 0), ink_) << "any other bitmap reads as usual";
}

TEST_F(SurfaceTest, ClippingNeverReachesPastWhatTheSurfaceMayDrawIn) {
    // At offset -4, the surface's own 4..15 is the parent's 0..11, and that is all it may draw in.
    BITMAP* surface = CreateSubBitmap(parent_, -4, -4, 16, 16);
    SetSurfaceClip(surface, 0, 0, 15, 15);
    rectfill(surface, 0, 0, 15, 15, ink_);
    EXPECT_EQ(InkedArea(), (std::array<int, 4>{0, 0, 11, 11}));
    clear_to_color(parent_, under_);
    // The clip's x 6..8 and y 6..9 map to the parent's 2..4 and 2..5, which lie inside the
    // drawable part.
    SetSurfaceClip(surface, 6, 6, 8, 9);
    rectfill(surface, 0, 0, 15, 15, ink_);
    EXPECT_EQ(InkedArea(), (std::array<int, 4>{2, 2, 4, 5}));
    clear_to_color(parent_, under_);
    // Resetting brings back the full drawable area, not the whole 16x16.
    ResetSurfaceClip(surface);
    rectfill(surface, 0, 0, 15, 15, ink_);
    EXPECT_EQ(InkedArea(), (std::array<int, 4>{0, 0, 11, 11}));
    DestroySubBitmap(surface);
}

TEST_F(SurfaceTest, OnlyItsOwnSurfacesAreFreedAndThereIsNoSurfaceWithoutParent) {
    EXPECT_EQ(CreateSubBitmap(nullptr, 0, 0, 4, 4), nullptr);
    DestroySubBitmap(parent_);  // not a surface: left alone
    EXPECT_EQ(getpixel(parent_, 1, 1), under_);
    EXPECT_FALSE(IsSubBitmapSurface(parent_));
}

TEST_F(SurfaceTest, TheParentAndItsSurfacesShareAnIdSoBlitsBetweenThemAreSafe) {
    BITMAP* surface = CreateSubBitmap(parent_, 2, 2, 8, 8);
    // The Allegro checks treat the surface as a sub-bitmap of the same parent, the condition under
    // which Allegro's blit handles overlapping source and destination.
    EXPECT_TRUE(is_same_bitmap(parent_, surface));
    EXPECT_TRUE(is_sub_bitmap(surface));
    DestroySubBitmap(surface);
}

}  // namespace
