/*
 * Tests the light tables and LightSource. The tables are precomputed strength maps, one per radius
 * index; InitLightTables and FreeLightTables bracket most tests, and LightMap builds the tables
 * itself when needed. LightSource tests cover colour packing, radius-index validation, the 20-byte
 * save record and per-frame flicker. Flicker draws from a replaceable RandomSource, so the flicker
 * tests script or seed it and restore the default source afterwards.
 */
#include "map/lightsrc.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/savebytes.h"

#include "support/random.h"

namespace {

// Each map is a (2r+1) by (2r+1) grid, laid out with dx as the outer index; adding r moves (-r,
// -r) to element 0. For r = 4, the offset (1, 0) reads element 5 * 9 + 4 = 49.
int32_t StrengthAt(int32_t radius_index, int32_t dx, int32_t dy) {
    const int32_t r = kLightRadii[radius_index];
    return LightMap(radius_index)[(dx + r) * (2 * r + 1) + (dy + r)];
}

TEST(LightMapTest, StrengthFallsFromFullAtTheLightToNothingAtItsRadius) {
    InitLightTables();
    for (int32_t index = 0; index < kLightRadiusCount; ++index) {
        const int32_t r = kLightRadii[index];
        SCOPED_TRACE(r);
        EXPECT_EQ(StrengthAt(index, 0, 0), 255);
        for (auto [dx, dy] : {std::pair{r, 0}, {0, -r}, {-r, r}, {r, r}}) EXPECT_EQ(StrengthAt(index, dx, dy), 0);
        // Symmetric in both axes and in swapping them.
        for (int32_t dx = -r; dx <= r; ++dx)
            for (int32_t dy = -r; dy <= r; ++dy) {
                EXPECT_EQ(StrengthAt(index, dx, dy), StrengthAt(index, -dx, dy));
                EXPECT_EQ(StrengthAt(index, dx, dy), StrengthAt(index, dy, dx));
            }
    }
    FreeLightTables();
}

// Each strength is truncated toward zero: 148.5 gives 148. A negative result such as -22.7 reads
// as 0.
TEST(LightMapTest, StrengthsAreTruncatedFromTheFloatingFormula) {
    InitLightTables();
    struct Case {
        int32_t radius_index, dx, dy, strength;
    };
    const Case cases[] = {
        {0, 1, 0, 180}, {0, 2, 0, 104}, {0, 3, 0, 28},   // 304 - 76d - 48
        {0, 1, 1, 148},                                  // 256 - 1.41421 * 76 = 148.5
        {1, 3, 0, 104},                                  // 3 * 304 / 6 is exactly 152
        {4, 10, 0, 2},  {4, 11, 0, 0},                   // 2.67 and -22.7
        {4, 6, 8, 2},                                    // distance 10
        {2, 0, -5, 66},                                  // 256 - 190 = 66
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrengthAt(c.radius_index, c.dx, c.dy), c.strength)
            << "index " << c.radius_index << " (" << c.dx << ", " << c.dy << ")";
    FreeLightTables();
}

// After a free, the first LightMap call builds the tables again. The second free leaves none
// behind for the next test.
TEST(LightMapTest, MapsAreBuiltOnFirstUseWhenStartUpHasNot) {
    FreeLightTables();
    EXPECT_EQ(StrengthAt(3, 0, 0), 255);
    FreeLightTables();
}

// The sixth constructor argument switches the light on when it is non-zero. The colour is packed
// as r << 16 | g << 8 | b with the top byte zero, so (255, 128, 0) gives 0x00FF8000.
TEST(LightSourceTest, ConstructionAndColourPacking) {
    const LightSource plain;
    EXPECT_FALSE(plain.IsOn());
    EXPECT_EQ(plain.colour(), 0xFFFFFFFFu);
    EXPECT_EQ(plain.radius_index(), 0);
    EXPECT_EQ(plain.flicker(), 0u);
    EXPECT_EQ(plain.GetTag(), MakeTag("LGHT"));

    LightSource torch(255, 128, 0, 2, 30, 7);
    EXPECT_TRUE(torch.IsOn());
    EXPECT_EQ(torch.colour(), 0x00FF8000u);
    EXPECT_EQ(torch.radius(), 8);
    EXPECT_EQ(torch.flicker(), 30u);
    torch.SetColor(1, 2, 3);
    EXPECT_EQ(torch.colour(), 0x00010203u);
    torch.Switch(false);
    EXPECT_FALSE(torch.IsOn());
}

// Valid indices are 0..4. A refused SetRadiusIndex keeps the previous index, while the constructor
// falls back to index 0.
TEST(LightSourceTest, RadiusIndicesOutsideTheTableAreRefused) {
    for (int32_t bad : {-1, 5, 255, INT32_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsLightRadiusIndex(bad));
        LightSource light(9, 9, 9, 3, 0, 1);
        EXPECT_FALSE(light.SetRadiusIndex(bad));
        EXPECT_EQ(light.radius_index(), 3);
        EXPECT_EQ(LightSource(9, 9, 9, bad, 0, 1).radius_index(), 0);
    }
    LightSource light;
    EXPECT_TRUE(light.SetRadiusIndex(4));
    EXPECT_EQ(light.radius(), 12);
}

// The record is the tag followed by four 4-byte big-endian words: on = 1, colour 0x00FF8000,
// radius index 3 and flicker 30.
TEST(LightSourceSaveTest, SavesTheTagAndFourBigEndianWords) {
    LightSource torch(255, 128, 0, 3, 30, 1);
    bool ok = false;
    const std::vector<uint8_t> bytes = harness::SaveToBytes(torch, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'L', 'G', 'H', 'T', 0, 0, 0, 1, 0, 0xFF, 0x80, 0, 0, 0, 0, 3, 0, 0, 0, 30}));

    LightSource loaded;
    ASSERT_TRUE(harness::LoadFromBytes(loaded, bytes));
    EXPECT_TRUE(loaded.IsOn());
    EXPECT_EQ(loaded.colour(), 0x00FF8000u);
    EXPECT_EQ(loaded.radius_index(), 3);
    EXPECT_EQ(loaded.flicker(), 30u);
    EXPECT_EQ(harness::SaveToBytes(loaded), bytes);
}

TEST(LightSourceSaveTest, ABadRecordFailsTheLoadAndChangesNothing) {
    LightSource saved(1, 2, 3, 4, 5, 1);
    const std::vector<uint8_t> good = harness::SaveToBytes(saved);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> bad_radius = good, negative_radius = good, wrong_tag = good;
    // Byte 15 is the low byte of the radius word, so it makes the index 5. Byte 12 is its high
    // byte, so 0xFF there makes the index negative.
    bad_radius[15] = 5;
    negative_radius[12] = 0xFF;
    wrong_tag[0] = 'X';
    const Case cases[] = {
        {"radius index 5", bad_radius},
        {"radius index negative", negative_radius},
        {"wrong tag", wrong_tag},
        {"cut short", {good.begin(), good.end() - 1}},
    };
    for (const Case& c : cases) {
        // The light starts switched off, with values unlike the record's, so any partial write
        // before the failure would show.
        LightSource light(9, 9, 9, 1, 7, 0);
        EXPECT_FALSE(harness::LoadFromBytes(light, c.bytes)) << c.name;
        EXPECT_EQ(light.colour(), 0x00090909u) << c.name;
        EXPECT_EQ(light.radius_index(), 1) << c.name;
        EXPECT_EQ(light.flicker(), 7u) << c.name;
        EXPECT_FALSE(light.IsOn()) << c.name;
    }
}

class FlickerTest : public ::testing::Test {
protected:
    void TearDown() override { RandomSource::Replace(nullptr); }
    // Every frame draws the next of these.
    void Script(std::vector<int32_t> draws) {
        // The lambda owns its copy of draws and its own counter, cycling back to the start with
        // the modulo.
        RandomSource::Replace([draws, i = size_t{0}]() mutable { return draws[i++ % draws.size()]; });
    }
};

TEST_F(FlickerTest, ASteadyLightOrTheOptionOffKeepsTheColourEveryFrame) {
    Script({0, 5, 29});
    const LightSource steady(200, 100, 50, 0, 0, 1);
    const LightSource flickering(200, 100, 50, 0, 30, 1);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(steady.FrameColour(true), steady.colour());
        EXPECT_EQ(flickering.FrameColour(false), flickering.colour());
    }
}

TEST_F(FlickerTest, OneDrawScalesEveryChannel) {
    // The factor is 256 - draw % flicker. Here 200 * 251 / 256 = 196.1 gives 196, 100 gives 98 and
    // 50 gives 49.
    Script({35});  // 35 % 30 = 5: factor 251 / 256
    const LightSource light(200, 100, 50, 0, 30, 1);
    EXPECT_EQ(light.FrameColour(true), (196u << 16) | (98u << 8) | 49u);
}

TEST_F(FlickerTest, FlickerStaysWithinItsRange) {
    RandomSource::Replace(nullptr);
    RandomSource::Seed(12);
    for (uint32_t k : {1u, 30u, 256u, 257u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(k);
        const LightSource light(255, 128, 7, 0, k, 1);
        // For flicker k of 256 or less the factor bottoms out at 256 - (k - 1). Above 256 it can
        // reach 0, so the lower bound becomes 0.
        const uint32_t lowest = k > 256 ? 0 : 256 - (k - 1);  // the smallest factor
        for (int frame = 0; frame < 2000; ++frame) {
            const uint32_t colour = light.FrameColour(true);
            EXPECT_EQ(colour >> 24, 0u);
            EXPECT_LE(RedOf(colour), 255u);
            EXPECT_GE(RedOf(colour), 255 * lowest / 256);
            EXPECT_LE(GreenOf(colour), 128u);
            EXPECT_GE(GreenOf(colour), 128 * lowest / 256);
            EXPECT_LE(BlueOf(colour), 7u);
        }
    }
}

TEST_F(FlickerTest, AFlickerAbove256DimsToDarkNeverBelow) {
    // 999 % 1000 = 999 makes the factor negative; it is clamped to 0, which turns every channel
    // black.
    Script({999});  // factor 256 - 999 would be negative
    const LightSource light(255, 255, 255, 0, 1000, 1);
    EXPECT_EQ(light.FrameColour(true), 0u);
}

}  // namespace
