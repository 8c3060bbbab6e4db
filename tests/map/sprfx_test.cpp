// Smooth curves through pixel points: how many samples each segment gets,
// where the curve begins and ends, and the directions it passes its points in.
#include "map/sprfx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "harness/headless.h"

namespace {

// The library's fixed-point functions report errors through its state.
class SmoothCurveTest : public ::testing::Test {
protected:
    // Sets up a headless library at 16 bits before each test.
    void SetUp() override { harness::InstallHeadless(16); }
};

std::vector<CurveSample> Curve(const std::vector<CurveSample>& points) {
    // Preset to a non-null value so each test sees that MakeSmoothCurve writes the pointer itself.
    // The buffer is released with std::free once copied.
    CurveSample* raw = reinterpret_cast<CurveSample*>(1);  // any earlier value is dropped
    const int32_t count = MakeSmoothCurve(static_cast<int32_t>(points.size()), points.data(), &raw);
    std::vector<CurveSample> samples(raw, raw + count);
    std::free(raw);
    return samples;
}

// A 64-pixel segment gives 63 samples, and so does a 32-pixel vertical one. A 1000-pixel segment
// is capped at 255 samples, and each extra segment adds its own 63.
TEST_F(SmoothCurveTest, SegmentsGetAboutOneSamplePerPixelWithinTheirBuffers) {
    struct Case {
        const char* name;
        std::vector<CurveSample> points;
        size_t samples;
    } const cases[] = {
        {"64 across", {{0, 0}, {64, 0}}, 63},
        {"32 down counts as 64", {{0, 0}, {0, 32}}, 63},
        {"backwards", {{64, 0}, {0, 0}}, 63},
        {"too long for the buffer", {{0, 0}, {1000, 0}}, 255},
        {"one pixel", {{0, 0}, {1, 0}}, 0},  // one sample, the first point's own
        {"two segments", {{0, 0}, {64, 0}, {128, 0}}, 126},
    };
    for (const Case& c : cases) {
        const std::vector<CurveSample> curve = Curve(c.points);
        ASSERT_EQ(curve.size(), c.samples) << c.name;
        if (curve.empty()) continue;
        // Whenever there are samples, the last one lands exactly on the last point.
        EXPECT_EQ(curve.back().x, c.points.back().x) << c.name;
        EXPECT_EQ(curve.back().y, c.points.back().y) << c.name;
    }
}

// A horizontal line keeps y at 0 and never steps back in x. Sample 31 of 63 must fall between 24
// and 40.
TEST_F(SmoothCurveTest, AStraightLineStaysOnItselfGoingOneWay) {
    const std::vector<CurveSample> curve = Curve({{0, 0}, {64, 0}});
    ASSERT_EQ(curve.size(), 63u);
    for (size_t i = 0; i < curve.size(); ++i) {
        EXPECT_EQ(curve[i].y, 0) << i;
        EXPECT_GE(curve[i].x, 0) << i;
        if (i > 0) {
            EXPECT_GE(curve[i].x, curve[i - 1].x) << i;
        }
    }
    EXPECT_LT(curve[31].x, 40);  // half way along its parameter, near the middle
    EXPECT_GT(curve[31].x, 24);
}

TEST_F(SmoothCurveTest, ItPassesThroughEveryPointItIsGiven) {
    const std::vector<CurveSample> points = {{0, 0}, {64, 32}, {128, 0}, {160, 40}};
    const std::vector<CurveSample> curve = Curve(points);
    // Starts at the second point, so only points after the first must appear among the samples,
    // each matched exactly.
    for (size_t p = 1; p < points.size(); ++p) {
        bool found = false;
        for (const CurveSample& s : curve) found = found || (s.x == points[p].x && s.y == points[p].y);
        EXPECT_TRUE(found) << p;
    }
}

// For counts 0 and 1, the call returns 0 and writes nullptr over the preset pointer.
TEST_F(SmoothCurveTest, FewerThanTwoPointsMakeNoCurve) {
    for (int32_t count : {0, 1}) {
        const CurveSample one{5, 5};
        CurveSample* result = reinterpret_cast<CurveSample*>(1);
        EXPECT_EQ(MakeSmoothCurve(count, &one, &result), 0);
        EXPECT_EQ(result, nullptr);
    }
}

// Angles are fixed point with 256 to a full turn and y growing downward. The spare end p[0] lies
// an eighth of the first segment behind p[1]: 0 - 64 / 8 = -8. Likewise p[4] lies an eighth beyond
// p[3]: 64 + 64 / 8 = 72.
TEST_F(SmoothCurveTest, TheSpareEndsLieAnEighthBeyondAndInnerPointsFaceAlongTheirNeighbours) {
    CurvePoint p[5] = {{0, 0, 0}, {0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 0, 0}};
    ComputeCurveTangents(5, p);
    EXPECT_EQ(p[0].x, -8);
    EXPECT_EQ(p[0].y, 0);
    EXPECT_EQ(p[4].x, 64);
    EXPECT_EQ(p[4].y, 72);
    EXPECT_EQ(p[1].angle, 0);             // east, towards (64, 0)
    EXPECT_EQ(p[2].angle, itofix(32));    // from (0, 0) to (64, 64): down and right
    EXPECT_EQ(p[3].angle, itofix(64));    // straight down
}

TEST_F(SmoothCurveTest, HandlesLeaveAlongTheDirectionsATenthOfTheWayLong) {
    const CurvePoint p{0, 0, 0}, q{64, 0, itofix(64)};
    int32_t control[8] = {};
    // The eight values are p, p plus a handle along p's angle, q minus a handle along q's angle,
    // and q. Because q faces straight down, its handle gives (64, -6).
    ComputeCurveControlPoints(p, q, control, kCurveTension);
    // A handle of about 6.4 pixels: 256 x 0x666 / 65536.
    const int32_t expected[8] = {0, 0, 6, 0, 64, -6, 64, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(control[i], expected[i]) << i;
}

// The level falls from 128 at 0 to 0 by 32, stays 0 through 64, jumps to 255 at 72, and comes down
// to 128 at 128; from 136 it repeats the values from 8.
TEST_F(SmoothCurveTest, TheTintRepeatsEvery128LevelsOfLuminance) {
    struct Case {
        int32_t luminance, level;
    } const cases[] = {{0, 128},  {8, 103},  {16, 75},  {24, 42},  {32, 0},   {48, 0},   {64, 0},
                       {72, 255}, {96, 255}, {104, 214}, {112, 181}, {120, 153}, {128, 128}, {136, 103}};
    for (const Case& c : cases) EXPECT_EQ(TintLevel(c.luminance), c.level) << c.luminance;
}

// Each depth the blender serves: every pixel is pulled to a pale blue by
// the level of its luminance at that depth.
class TintBlenderTest : public ::testing::TestWithParam<int> {};

TEST_P(TintBlenderTest, PixelsArePulledTowardsAPaleBlue) {
    harness::InstallHeadless(GetParam());
    set_color_depth(GetParam());
    struct Case {
        int r, g, b;
    } const cases[] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {30, 200, 90}};
    for (const Case& c : cases) {
        const int pixel = makecol(c.r, c.g, c.b);
        const int r = getr(pixel), g = getg(pixel), b = getb(pixel);
        // The luminance weighs the channels read back from the packed pixel, so 15- and 16-bit
        // rounding feeds into the level.
        const int level = TintLevel((299 * r + 587 * g + 114 * b) / 1000);
        const int tinted = static_cast<int>(TintBlender(0, static_cast<unsigned long>(pixel), 0));
        const int expected = makecol((r + level / 2 + 96) / 2, (g + level / 4 + 164) / 2, (b + 255) / 2);
        EXPECT_EQ(tinted, expected) << GetParam() << " " << c.r;
        // (b + 255) / 2 is at least 127 for any blue, so every tinted pixel stays strongly blue.
        EXPECT_GE(getb(tinted), 120) << GetParam();
    }
    // Black has level 128: ((0 + 64 + 96) / 2, (0 + 32 + 164) / 2, 255 / 2).
    const int black = static_cast<int>(TintBlender(0, static_cast<unsigned long>(makecol(0, 0, 0)), 0));
    EXPECT_EQ(black, makecol(80, 98, 127));
}

// Covers every depth at which the copy tests run.
INSTANTIATE_TEST_SUITE_P(Depths, TintBlenderTest, ::testing::Values(15, 16, 24, 32));

}  // namespace
