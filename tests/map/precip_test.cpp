/*
 * Tests a precipitation field and a view shake through their public calls, with the random source
 * swapped for a fixed value so every new drop is predictable. Follow sets the kind, a level that
 * picks the target count, and a wind. Each Update then moves the count toward the target and moves
 * every drop one fall, wrapping it across the field's edges. Draw is checked pixel by pixel on
 * small headless bitmaps at 16 and 32 bits, both solid and translucent. The shake tests play each
 * fixed offset sequence and check that it stops at 0.
 */
#include "map/precip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "harness/scripteddraws.h"
#include "support/random.h"

namespace {

// Every draw the same: new rain drops of speed 5 + draw % 11 at x = draw %
// width, y = -(draw % height).
class ConstantDraws {
public:
    // Installs a source that returns value on every draw and counts how often it was asked. The
    // destructor calls Replace with nullptr rather than restoring an earlier source, so two
    // instances must not overlap.
    explicit ConstantDraws(int32_t value) {
        RandomSource::Replace([this, value] {
            ++taken_;
            return value;
        });
    }
    ~ConstantDraws() { RandomSource::Replace(nullptr); }
    int32_t taken() const { return taken_; }

private:
    int32_t taken_ = 0;
};

class PrecipitationTest : public ::testing::Test {
protected:
    // The worked numbers in the tests below assume this 100 by 50 area at the origin.
    void SetUp() override { field_.SetArea(0, 0, 100, 50); }
    PrecipitationField field_;
};

TEST_F(PrecipitationTest, TheCountMovesTowardsTheTargetByOneAndAThirtySecondOfTheDifference) {
    ConstantDraws draws(0);
    // Steady rain sets a target of 4000 but adds no drops until the first Update.
    field_.Follow(Precipitation::kRain, Sky::kSteady, 0);
    EXPECT_EQ(field_.target(), 4000);
    EXPECT_EQ(field_.count(), 0);
    field_.Update();
    EXPECT_EQ(field_.count(), 126);  // 1 + 4000 / 32
    field_.Update();
    EXPECT_EQ(field_.count(), 248);  // 126 + 1 + 3874 / 32
    // A lighter class thins the field the same way.
    field_.Follow(Precipitation::kRain, Sky::kNoPrecipitation, 0);
    field_.Update();
    EXPECT_EQ(field_.count(), 240);  // 248 - 1 - 248 / 32
    // Never past the target.
    field_.Follow(Precipitation::kRain, Sky::kSprinkle, 0);
    // 400 ticks is far more than needed: starting from 240, the count lands exactly on 400, so the
    // last step stops at the target instead of overshooting.
    for (int tick = 0; tick < 400; ++tick) field_.Update();
    EXPECT_EQ(field_.count(), 400);
}

// The level is used as a plain index from 0 to 4. In the other tests, kNoPrecipitation gives 0,
// kSprinkle 400 and kSteady 4000 for rain, so those are levels 0, 1 and 4.
TEST_F(PrecipitationTest, EachClassWantsItsNumberOfDrops) {
    for (int32_t level = 0; level < 5; ++level) {
        field_.Follow(Precipitation::kRain, level, 0);
        EXPECT_EQ(field_.target(), (std::vector<int32_t>{0, 400, 800, 2000, 4000})[level]);
        field_.Follow(Precipitation::kSnow, level, 0);
        EXPECT_EQ(field_.target(), (std::vector<int32_t>{0, 1000, 4000, 8000, 16000})[level]);
    }
}

TEST_F(PrecipitationTest, WhenNothingFallsTheFieldEmptiesAtOnce) {
    ConstantDraws draws(0);
    field_.Follow(Precipitation::kRain, Sky::kHeavy, 3);
    field_.Update();
    ASSERT_GT(field_.count(), 0);
    // Switching to kNone clears count, target and type at once, without waiting for an Update,
    // unlike a lighter level, which thins the field step by step.
    field_.Follow(Precipitation::kNone, Sky::kHeavy, 3);
    EXPECT_EQ(field_.count(), 0);
    EXPECT_EQ(field_.target(), 0);
    EXPECT_EQ(field_.type(), Precipitation::kNone);
}

TEST_F(PrecipitationTest, AChangeBetweenRainAndSnowStartsFromNoDrops) {
    ConstantDraws draws(0);
    field_.Follow(Precipitation::kRain, Sky::kSteady, 0);
    field_.Update();
    field_.Update();
    ASSERT_EQ(field_.count(), 248);
    // Rain to snow discards the 248 rain drops before any Update, so the first snow tick grows
    // from zero toward 16000.
    field_.Follow(Precipitation::kSnow, Sky::kSteady, 0);
    EXPECT_EQ(field_.count(), 0);
    field_.Update();
    EXPECT_EQ(field_.count(), 501);  // 1 + 16000 / 32
    // The same kind again keeps its drops.
    field_.Follow(Precipitation::kSnow, Sky::kShower, 0);
    // Changing only the level of the same kind keeps the 501 flakes; later updates then move the
    // count toward the new target.
    EXPECT_EQ(field_.count(), 501);
}

// With every draw the same, all new drops are alike: speed 5-15 for rain
// and 1-4 for snow, x on the field, y above it (or on its top row); then
// they fall once, with the wind's drift and, for snow, a flutter.
TEST_F(PrecipitationTest, NewDropsStartAboveTheFieldAtTheirDrawnSpeed) {
    // Each expected drop is written as the sum of its parts. For rain with draw 130: speed is 5 +
    // 130 % 11 = 14, x is 130 % 100 = 30 and y is -(130 % 50) = -30. After one fall y is -16,
    // still above the field, so the height is added to give 34, and the wind of 1 moves x by -2 to
    // 28.
    struct Case {
        Precipitation what;
        int32_t draw;
        Drop expected;
    };
    for (const Case& c : {// Still above the field after the fall: it wraps to the bottom.
                          Case{Precipitation::kRain, 130, {28, -30 + 14 + 50, 14, 0, 30, -30}},
                          Case{Precipitation::kRain, 0, {98, 5, 5, 0, 0, 0}},
                          Case{Precipitation::kSnow, 130, {30 - 2 + 1, -30 + 3 + 50, 3, 0, 30, -30}},
                          Case{Precipitation::kSnow, 50, {50 - 2 + 2, 0 + 3, 3, 1, 50, 0}}}) {
        ConstantDraws draws(c.draw);
        PrecipitationField field;
        field.SetArea(0, 0, 100, 50);
        // With draw 0, rain starts at (0, 0) and drifts to x -2, which wraps to 98; that wrap
        // leaves trail 0. The snow drop from draw 50 starts on the top row, wraps nowhere and
        // keeps trail 1.
        field.Follow(c.what, Sky::kSprinkle, 1);
        field.Update();
        ASSERT_GT(field.count(), 0);
        // Snow x also gets a flutter on top of the drift of -2: +1 for draw 130 and +2 for draw
        // 50. The drop is read from the back because it is the newest one, made from this case's
        // draw in a fresh field.
        const Drop& d = field.drops().back();
        const Drop& e = c.expected;
        EXPECT_EQ((std::vector<int32_t>{d.x, d.y, d.speed, d.trail, d.previous_x, d.previous_y}),
                  (std::vector<int32_t>{e.x, e.y, e.speed, e.trail, e.previous_x, e.previous_y}))
            << static_cast<int>(c.what) << " " << c.draw;
    }
}

// With no SetArea the field is 10 by 10: draw 17 gives x = 17 % 10 = 7 and y = -(17 % 10) = -7.
// These are read from previous_x and previous_y because those hold the start before the fall.
TEST_F(PrecipitationTest, ANewFieldIsTenPixelsSquare) {
    ConstantDraws draws(17);
    PrecipitationField field;
    field.Follow(Precipitation::kRain, Sky::kSprinkle, 0);
    field.Update();
    EXPECT_EQ(field.drops().back().previous_x, 7);
    EXPECT_EQ(field.drops().back().previous_y, -7);
}

// Only that drops appear is checked; where they land in a 0 by 0 area is not.
TEST_F(PrecipitationTest, AFieldOfNoSizeStillGivesDrops) {
    ConstantDraws draws(17);
    field_.SetArea(0, 0, 0, 0);
    field_.Follow(Precipitation::kSnow, Sky::kSprinkle, 0);
    field_.Update();
    EXPECT_GT(field_.count(), 0);
}

// Drops placed by hand, moved once in a field of 100 x 50 with a drift of 4.
TEST_F(PrecipitationTest, ADropWrapsAcrossOneEdgeATickWithoutAStreak) {
    // With speed 7 and a wind of 2, x moves by -4 per tick. A wrap adds or subtracts the width 100
    // or height 50 and clears trail. A drop that starts above the field, like y -3 going to 4,
    // also gets trail 0 without wrapping. In the one-wrap case x goes 1 - 4 = -3 and wraps to 97,
    // while y goes 48 + 7 = 55 and stays below the field; the next tick takes y to 62 and wraps it
    // to 12.
    struct Case {
        const char* what;
        Drop before, after;
    };
    for (const Case& c : {
             Case{"falls with a streak", {50, 10, 7, 0, 0, 0}, {46, 17, 7, 1, 50, 10}},
             Case{"above the field: no streak", {50, -3, 7, 1, 0, 0}, {46, 4, 7, 0, 50, -3}},
             Case{"left edge to right", {2, 10, 7, 1, 0, 0}, {98, 17, 7, 0, 2, 10}},
             Case{"bottom to top", {50, 45, 7, 1, 0, 0}, {46, 2, 7, 0, 50, 45}},
             // Left and bottom at once: only the left wraps this tick.
             Case{"one wrap only", {1, 48, 7, 1, 0, 0}, {97, 55, 7, 0, 1, 48}},
             // and the bottom on the next.
             Case{"the other wrap next", {97, 55, 7, 0, 1, 48}, {93, 12, 7, 0, 97, 55}},
         }) {
        ConstantDraws draws(0);
        PrecipitationField field;
        field.SetArea(0, 0, 100, 50);
        field.Follow(Precipitation::kRain, Sky::kSprinkle, 2);
        field.drops() = {c.before};
        // The field grows behind the placed drop.
        field.Update();
        const Drop& d = field.drops().front();
        const Drop& e = c.after;
        EXPECT_EQ((std::vector<int32_t>{d.x, d.y, d.speed, d.trail, d.previous_x, d.previous_y}),
                  (std::vector<int32_t>{e.x, e.y, e.speed, e.trail, e.previous_x, e.previous_y}))
            << c.what;
    }
}

// ---- drawing ----

struct DrawCase {
    // depth sets the colour depth for both the headless driver and the bitmap. translucent is
    // passed to Draw and tells ExpectDrop to expect a blend.
    int depth;
    bool translucent;
};

class PrecipitationDrawTest : public ::testing::TestWithParam<DrawCase> {
protected:
    void SetUp() override {
        harness::InstallHeadless(GetParam().depth);
        // A 12 by 8 bitmap holds the field at (2, 1), 8 by 6 in size, so a field point maps to the
        // bitmap by adding 2 to x and 1 to y. The border around it shows that nothing is drawn
        // outside the field.
        bitmap_ = create_bitmap_ex(GetParam().depth, 12, 8);
        ASSERT_NE(bitmap_, nullptr);
        clear_to_color(bitmap_, Colour(0, 0, 200));
        field_.SetArea(2, 1, 8, 6);
    }
    void TearDown() override {
        destroy_bitmap(bitmap_);
        // Clears any replaced random source so it cannot reach later tests.
        RandomSource::Replace(nullptr);
    }
    int Colour(int r, int g, int b) const { return makecol_depth(GetParam().depth, r, g, b); }

    // What a drop of (r, g, b) leaves on the blue background: itself, or
    // `alpha` / 256 of the way from the background to it.
    void ExpectDrop(int x, int y, int r, int g, int b, int alpha) const {
        const int depth = GetParam().depth;
        const int pixel = getpixel(bitmap_, x, y);
        const int want[3] = {r, g, b};
        const int background[3] = {0, 0, 200};
        const int got[3] = {getr_depth(depth, pixel), getg_depth(depth, pixel), getb_depth(depth, pixel)};
        // At 16 bits a channel keeps only 5 or 6 bits, so rounding can miss by up to 9; at 32 bits
        // it misses by at most 1.
        const int tolerance = depth == 16 ? 9 : 1;
        for (int c = 0; c < 3; ++c) {
            // Example for rain grey 128 at alpha 96: red is 0 + 128 * 96 / 256 = 48, and blue is
            // 200 + (128 - 200) * 96 / 256 = 173.
            const int expected =
                GetParam().translucent ? background[c] + (want[c] - background[c]) * alpha / 256 : want[c];
            EXPECT_NEAR(got[c], expected, tolerance) << "channel " << c << " at " << x << ", " << y;
        }
    }
    void ExpectBackground(int x, int y) const {
        EXPECT_EQ(getpixel(bitmap_, x, y), Colour(0, 0, 200)) << x << ", " << y;
    }
    void MakeRain() {
        field_.Follow(Precipitation::kRain, Sky::kSprinkle, 0);
        // A streak from (1, 0) to (1, 3) of the field; a drop that wrapped.
        field_.drops() = {{1, 3, 3, 1, 1, 0}, {5, 2, 3, 0, 5, 40}};
    }
    void MakeSnow() {
        field_.Follow(Precipitation::kSnow, Sky::kSprinkle, 0);
        // On the field's corners, and one above it.
        field_.drops() = {{0, 0, 1, 0, 0, 0}, {7, 5, 1, 0, 0, 0}, {4, -1, 1, 0, 0, 0}};
    }

    BITMAP* bitmap_ = nullptr;
    PrecipitationField field_;
};

// The streak covers bitmap column 3, rows 1 to 4: field x 1 plus 2, and y 0 to 3 plus 1. The
// wrapped drop at field (5, 2) has trail 0, so bitmap (7, 3) stays blue, and nothing is drawn
// toward its old y of 40 either.
TEST_P(PrecipitationDrawTest, RainDrawsGreyStreaksWhereTheyHaveTrails) {
    MakeRain();
    field_.Draw(bitmap_, false, GetParam().translucent);
    for (int y = 1; y <= 4; ++y) ExpectDrop(3, y, 128, 128, 128, 96);
    ExpectBackground(3, 5);
    ExpectBackground(3, 0);
    ExpectBackground(7, 3);
    ExpectBackground(7, 6);
}

// Flakes at field corners (0, 0) and (7, 5) land at bitmap (2, 1) and (9, 6). The flake at y -1
// would be (6, 0), outside the field, and is not drawn. Each flake is one pixel, so (3, 1) stays
// blue.
TEST_P(PrecipitationDrawTest, SnowDrawsPaleFlakesOnTheField) {
    MakeSnow();
    field_.Draw(bitmap_, false, GetParam().translucent);
    ExpectDrop(2, 1, 200, 200, 200, 128);
    ExpectDrop(9, 6, 200, 200, 200, 128);
    ExpectBackground(6, 0);
    ExpectBackground(3, 1);
}

// The snow Draw lands on a bitmap that rain has already drawn on, so only (9, 6), a pixel rain
// never touches, is checked after it.
TEST_P(PrecipitationDrawTest, AFlashLightsTheDropsUp) {
    MakeRain();
    field_.Draw(bitmap_, true, GetParam().translucent);
    ExpectDrop(3, 2, 255, 200, 255, 96);
    MakeSnow();
    field_.Draw(bitmap_, true, GetParam().translucent);
    ExpectDrop(9, 6, 255, 255, 255, 128);
}

// Pixel (0, 0) lies outside the field. Writing white there and reading it back unblended shows
// that Draw leaves the drawing mode solid after a translucent pass.
TEST_P(PrecipitationDrawTest, DrawingIsSolidAgainAfterwards) {
    MakeSnow();
    field_.Draw(bitmap_, false, GetParam().translucent);
    putpixel(bitmap_, 0, 0, Colour(255, 255, 255));
    EXPECT_EQ(getpixel(bitmap_, 0, 0), Colour(255, 255, 255));
}

// The suffix gives names such as 16bitSolid and 32bitTranslucent.
INSTANTIATE_TEST_SUITE_P(Depths, PrecipitationDrawTest,
                         ::testing::Values(DrawCase{16, false}, DrawCase{16, true}, DrawCase{32, false},
                                           DrawCase{32, true}),
                         [](const ::testing::TestParamInfo<DrawCase>& info) {
                             return std::to_string(info.param.depth) +
                                    (info.param.translucent ? "bitTranslucent" : "bitSolid");
                         });

// ---- the view shake ----

TEST(ViewShakeTest, EachSequencePlaysItsOffsetsOnceAndStops) {
    // Offsets in play order for sequences 0 to 2; there must be kSequenceCount entries.
    const std::vector<std::vector<int32_t>> sequences = {
        {-1, 0, 1, 0},
        {-1, 0, 1, 2, 1, 0, -1, -2, -1, 0, 1, 0},
        {-2, -4, -2, 0, 2, 4, 2, 0, -2, -4, -2, 0, 2, 4, 2, 0}};
    for (int32_t n = 0; n < ViewShake::kSequenceCount; ++n) {
        ViewShake shake;
        ASSERT_TRUE(shake.Start(n));
        std::vector<int32_t> offsets;
        // Records the offset after each Step while a sequence still plays, and stops at 40 entries
        // so a sequence that never ends fails instead of hanging.
        while (shake.sequence() >= 0 && offsets.size() < 40) {
            shake.Step();
            if (shake.sequence() >= 0) offsets.push_back(shake.offset());
        }
        EXPECT_EQ(offsets, sequences[static_cast<size_t>(n)]) << n;
        // Once a sequence ends the offset is 0, and further steps keep it there.
        EXPECT_EQ(shake.offset(), 0);
        shake.Step();
        EXPECT_EQ(shake.offset(), 0);
    }
}

TEST(ViewShakeTest, RefusesSequencesItDoesNotHaveAndStartsOverWhenAsked) {
    ViewShake shake;
    // Out-of-range numbers are refused and start nothing: sequence stays -1 and a Step gives
    // offset 0.
    for (int32_t n : {-1, 3, 1000}) EXPECT_FALSE(shake.Start(n)) << n;
    EXPECT_EQ(shake.sequence(), -1);
    shake.Step();
    EXPECT_EQ(shake.offset(), 0);
    ASSERT_TRUE(shake.Start(2));
    shake.Step();
    shake.Step();
    EXPECT_EQ(shake.offset(), -4);
    // After two steps sequence 2 shows -4; calling Start(2) again and stepping once shows its
    // first offset, -2.
    ASSERT_TRUE(shake.Start(2));
    shake.Step();
    EXPECT_EQ(shake.offset(), -2);
}

}  // namespace
