#include "map/lightgrid.h"

#include <gtest/gtest.h>

#include <array>

#include "map/lightsrc.h"
#include "map/los.h"
#include "sight_fixtures.h"
#include "map/tileflags.h"

namespace {

using Darkness = std::array<int, 3>;

// A 24 x 11 map, dark as night, with whatever the case builds on it.
class LightGridTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 24, kHeight = 11;
    LightGridTest() : map_(kWidth, kHeight), sight_(map_) {}
    void SetUp() override {
        InitLightTables();
        Build();
    }
    void TearDown() override { FreeLightTables(); }
    void Build() {
        sight_.Init(kWidth, kHeight);
        sight_.ComputeAll();
        lights_.Init(kWidth, kHeight);
    }
    Darkness At(int32_t x, int32_t y) {
        const uint8_t* d = lights_.Corner(x, y).darkness;
        return {d[0], d[1], d[2]};
    }
    sight::FlagMap map_;
    LosGrid sight_;
    LightGrid lights_;
};

TEST_F(LightGridTest, AFullLightOnFullDarknessLeavesNone) {
    lights_.ApplyLight(sight_, 5, 5, 0x00FFFFFF, 0);
    EXPECT_EQ(At(5, 5), (Darkness{0, 0, 0}));  // 255 * (255 - 255 * 255 / 256) / 256
    // One cell off, strength 180: 255 * (255 - 179) / 256 = 75.
    EXPECT_EQ(At(6, 5), (Darkness{75, 75, 75}));
    EXPECT_EQ(At(5, 9), (Darkness{255, 255, 255}));  // 4 straight steps: beyond the light's reach
}

TEST_F(LightGridTest, ASeenCornerOfStrengthZeroStillLosesAFraction) {
    // Radius 12 sees 11 cells along a row, but its strength ends near 10.1:
    // the factor is then 255 / 256.
    lights_.ApplyLight(sight_, 5, 5, 0x00FFFFFF, 4);
    EXPECT_EQ(At(16, 5), (Darkness{254, 254, 254}));
    EXPECT_EQ(At(17, 5), (Darkness{255, 255, 255}));
}

TEST_F(LightGridTest, EachChannelIsLitByItsOwnColour) {
    lights_.ApplyLight(sight_, 5, 5, 0x00FF8000, 0);
    // Red 255: 255 * 1 / 256 = 0; green 128: 255 * (255 - 127) / 256 = 127; blue 0: 254.
    EXPECT_EQ(At(5, 5), (Darkness{0, 127, 254}));
}

TEST_F(LightGridTest, LightsMultiplyAndDarknessNeverGoesBelowZero) {
    lights_.Corner(8, 5).darkness[0] = 200;
    lights_.ApplyLight(sight_, 8, 5, 0x00808080, 1);
    // 200 * (255 - 128 * 255 / 256) / 256 = 200 * 128 / 256 = 100, then 100 * 128 / 256 = 50.
    EXPECT_EQ(At(8, 5)[0], 100);
    lights_.ApplyLight(sight_, 8, 5, 0x00808080, 1);
    EXPECT_EQ(At(8, 5)[0], 50);
    for (int i = 0; i < 20; ++i) lights_.ApplyLight(sight_, 8, 5, 0x00FFFFFF, 4);
    EXPECT_EQ(At(8, 5), (Darkness{0, 0, 0}));
}

TEST_F(LightGridTest, ALightBehindAnOpaqueWallLeavesTheFarSideDark) {
    for (int32_t y = 0; y < kHeight; ++y) map_.At(12, y) = kTileOpaque;
    Build();
    // A stale visible mark behind the wall must not let the light through.
    sight_.Column(15)[5] |= kLosVisible;
    lights_.ApplyLight(sight_, 8, 5, 0x00FFFFFF, 4);  // radius 12: far past the wall
    EXPECT_LT(At(11, 5)[0], 255);
    EXPECT_LT(At(12, 5)[0], 255);  // the wall's own face is lit
    for (int32_t x = 13; x < kWidth; ++x)
        for (int32_t y = 0; y < kHeight; ++y) EXPECT_EQ(At(x, y), (Darkness{255, 255, 255})) << x << "," << y;
}

TEST_F(LightGridTest, ALightBehindASightWallLeavesTheFarSideDark) {
    for (int32_t y = 0; y < kHeight; ++y) map_.At(12, y) = kTileSightWallX;  // between x = 11 and 12
    Build();
    lights_.ApplyLight(sight_, 8, 5, 0x00FFFFFF, 4);
    EXPECT_LT(At(11, 5)[0], 255);
    for (int32_t x = 12; x < kWidth; ++x)
        for (int32_t y = 0; y < kHeight; ++y) EXPECT_EQ(At(x, y), (Darkness{255, 255, 255})) << x << "," << y;
}

TEST_F(LightGridTest, LightsOnOrOffTheMapsEdgeLightOnlyWhatTheyCanSee) {
    lights_.ApplyLight(sight_, -3, 5, 0x00FFFFFF, 4);  // off the map: sees nothing
    lights_.ApplyLight(sight_, 5, INT32_MAX, 0x00FFFFFF, 4);
    for (int32_t x = 0; x <= kWidth; ++x)
        for (int32_t y = 0; y <= kHeight; ++y) ASSERT_EQ(At(x, y), (Darkness{255, 255, 255}));
    lights_.ApplyLight(sight_, 0, 0, 0x00FFFFFF, 4);
    EXPECT_EQ(At(0, 0), (Darkness{0, 0, 0}));
    EXPECT_EQ(At(kWidth, 0), (Darkness{255, 255, 255}));  // the corners past the last cell are the view's
}

TEST_F(LightGridTest, AMapOfAnotherSizeIsNotLit) {
    sight_.Init(kWidth - 1, kHeight);
    lights_.ApplyLight(sight_, 5, 5, 0x00FFFFFF, 4);
    EXPECT_EQ(At(5, 5), (Darkness{255, 255, 255}));
}

TEST(LightReachTest, ALightIsSkippedWhenItCannotReachTheView) {
    struct Case {
        int32_t x, y, radius_index, reach;
        bool reaches;
    };
    // Centre (50, 50). Radius index 0 is 4 cells.
    const Case cases[] = {
        {60, 50, 0, 6, true},    // 50 / 5 = 10 = 4 + 6
        {61, 50, 0, 6, false},   // 11
        {58, 58, 0, 6, false},   // 5 * 8 + 2 * 8 = 56: 11
        {57, 57, 0, 6, true},    // 49: 9
        {50, 38, 4, 0, true},    // 12
        {-1000, 50, 4, 30, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightReachesView(c.x, c.y, c.radius_index, 50, 50, c.reach), c.reaches) << c.x << "," << c.y;
}

}  // namespace
