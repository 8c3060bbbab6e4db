#include "support/isometric.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "harness/headless.h"

namespace {

TEST(IsometricTest, TileOriginSitsAtTheOffset) {
    int32_t sx = 0, sy = 0;
    MapToScreen(0, 0, 30, &sx, &sy);
    EXPECT_EQ(sx, 24 * 30);
    EXPECT_EQ(sy, 12);
    MapToScreen(5, 2, 30, &sx, &sy);
    EXPECT_EQ(sx, (5 + 30 - 2) * 24);
    EXPECT_EQ(sy, 7 * 12 + 12);
    int32_t only_y = 0;
    MapToScreenOpt(5, 2, 30, nullptr, &only_y);
    EXPECT_EQ(only_y, sy);
}

TEST(IsometricTest, EveryTileOfAMapRoundTrips) {
    // A small map and one far wider than the 16-bit picture range.
    for (const int32_t size : {40, 3000}) {
        const int32_t step = size > 100 ? 37 : 1;
        for (int32_t x = 0; x < size; x += step)
            for (int32_t y = 0; y < size; y += step) {
                int32_t sx, sy, tx, ty, rx, ry;
                MapToScreen(x, y, size, &sx, &sy);
                ScreenToMap(sx, sy, size, &tx, &ty, &rx, &ry);
                ASSERT_EQ(tx, x) << size << ": " << x << "," << y;
                ASSERT_EQ(ty, y) << size << ": " << x << "," << y;
                ASSERT_EQ(rx, 0);
                ASSERT_EQ(ry, 0);
            }
    }
}

// Every pixel belongs to the tile whose diamond holds it: its offset from
// that tile's reference point stays within the 48 x 24 diamond (one pixel
// of rounding at the edges).
TEST(IsometricTest, EveryPixelFallsInsideItsTilesDiamond) {
    for (int32_t sy = -30; sy < 200; ++sy)
        for (int32_t sx = -60; sx < 400; ++sx) {
            int32_t x, y, rx, ry;
            ScreenToMap(sx, sy, 8, &x, &y, &rx, &ry);
            ASSERT_LE(std::abs(rx) * 12 + std::abs(ry) * 24, 288 + 24) << sx << "," << sy;
        }
}

struct CornerCase {
    int32_t dx, dy;    // from the reference point of tile (5, 4)
    int32_t tx, ty;    // the tile expected
};

TEST(IsometricTest, DiamondEdgesSplitBetweenNeighbours) {
    const CornerCase cases[] = {
        {0, -12, 5, 4}, {0, -13, 4, 3},   // top corner, and the tile above
        {0, 11, 5, 4},  {0, 12, 6, 5},    // bottom corner, and the tile below
        {23, 0, 5, 4},  {24, 0, 6, 4},    // right corner
        {-22, 0, 5, 4}, {-23, 0, 5, 5},   // left corner
    };
    int32_t ref_x, ref_y;
    MapToScreen(5, 4, 10, &ref_x, &ref_y);
    for (const CornerCase& c : cases) {
        int32_t x, y;
        ScreenToMapXY(ref_x + c.dx, ref_y + c.dy, 10, &x, &y);
        EXPECT_EQ(x, c.tx) << c.dx << "," << c.dy;
        EXPECT_EQ(y, c.ty) << c.dx << "," << c.dy;
    }
}

TEST(IsometricTest, NegativePositionsFloorTowardNegativeTiles) {
    int32_t x, y;
    ScreenToMapXY(-1, 0, 0, &x, &y);  // a = -1
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 0);
    ScreenToMapXY(0, -1, 0, &x, &y);  // a = -2, b = -1
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    ScreenToMapXY(-96, -48, 0, &x, &y);  // a = -192, b = 0
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 0);
}

// The 16.16 division the conversion was first written with: exact while the
// numerators fit 16 bits.
int32_t FixedFloorDivide(int32_t numerator, int32_t denominator) {
    const fixed low16 = static_cast<fixed>(static_cast<uint32_t>(static_cast<int16_t>(numerator)) << 16);
    return fixdiv(low16, itofix(denominator)) >> 16;
}

TEST(IsometricTest, MatchesSixteenBitFixedPointInsideItsRange) {
    for (int32_t offset : {0, 7, 100})
        for (int32_t sy = -200; sy < 1200; sy += 3)
            for (int32_t sx = -300; sx < 4000; sx += 7) {
                const int32_t a = sx + 2 * sy - 24 * offset, b = sy - sx / 2 + 12 * offset;
                if (a != static_cast<int16_t>(a) || b != static_cast<int16_t>(b)) continue;
                int32_t x, y;
                ScreenToMapXY(sx, sy, offset, &x, &y);
                ASSERT_EQ(x, FixedFloorDivide(a, 48)) << sx << "," << sy;
                ASSERT_EQ(y, FixedFloorDivide(b, 24)) << sx << "," << sy;
            }
}

TEST(IsometricTest, DirectionAnglesOnTheLibraryCircle) {
    harness::InstallHeadless();  // the library's arctangent reports through its errno
    struct AngleCase {
        int32_t x1, y1;
        fixed angle;
    };
    const AngleCase cases[] = {
        {1, 0, 0}, {0, -1, itofix(64)}, {-1, 0, itofix(128)}, {0, 1, itofix(192)}, {5, -5, itofix(32)},
    };
    for (const AngleCase& c : cases) {
        const fixed angle = DirectionAngle(0, 0, c.x1, c.y1);
        EXPECT_NEAR(angle, c.angle, 2) << c.x1 << "," << c.y1;
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, itofix(256));
    }
    EXPECT_NEAR(DirectionAngle(10, 10, 11, 10), 0, 2);
}

}  // namespace
