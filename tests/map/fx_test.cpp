// Effects on a map: where a pixel puts them, how long they live, and how a
// saved effect keeps or replaces its animation's player.
#include "map/fx.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/savebytes.h"
#include "sprite_archives.h"
#include "support/isometric.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"

namespace {

using namespace sprite_archives;

constexpr int32_t kMapHeight = 20;
constexpr int32_t kOnce = 0;     // misc item 0: a run of four frames that ends
constexpr int32_t kLooping = 1;  // misc item 1: three frames over and over
constexpr int32_t kStill = 2;    // misc item 2: one image

// Four frames of one tick each in a sequence that plays once.
Bytes OnceAnimation() {
    MultiAnim animation;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> rgb(4 * 4 * 3, static_cast<uint8_t>(30 + 50 * i));
        animation.AddFrame(rgb.data(), 4, 4, 0, 0, kPixelsRgb, -1, false);
    }
    auto* once = new AnimSequence(AnimSequenceType::Once);
    for (int i = 0; i < 4; ++i) once->InsertStep(i, i, 0, 0, 1, 0, -1);
    animation.AddSequence(once);
    Bytes image;
    animation.SaveToMemory(&image);
    return image;
}

class FxTest : public SpriteArchiveTest {
protected:
    void SetUp() override {
        SpriteArchiveTest::SetUp();
        WriteArchive("misc.tpk", {fixture::Object("MAF ", OnceAnimation()),
                                  fixture::Object("MAF ", AnimationImage(3, 4, 4, 1)),
                                  ImageObject("RLE ", Plain(16, 3, 3, 200, 10, 10))});
    }

    // The tick on which a fresh player of the misc sprite first answers 0.
    static int32_t TicksUntilTheAnimationEnds(int32_t sprite) {
        MiscSprites().AddRef(sprite);
        AnimPlayer player(MiscSprites().Get(sprite));
        player.SetSequence(0);
        int32_t tick = 1;
        while (player.Tick() != 0 && tick < 1000) ++tick;
        MiscSprites().Release(sprite);
        return tick;
    }

    // The tick on which the effect answers 0; 0 when it is still alive
    // after `limit` ticks.
    static int32_t TickOfRemoval(Fx& effect, int32_t limit = 200) {
        for (int32_t tick = 1; tick <= limit; ++tick)
            if (effect.Tick() == 0) return tick;
        return 0;
    }
};

TEST_F(FxTest, TheAnimationOrTheLifetimeEndsItWhicheverComesFirst) {
    const int32_t end = TicksUntilTheAnimationEnds(kOnce);
    ASSERT_GT(end, 2);
    ASSERT_LT(end, 20);
    struct Case {
        int32_t sprite, lifetime, removed_on;
    } const cases[] = {
        {kOnce, -1, end},          // as long as the animation runs
        {kOnce, 0, 1},             // nothing left
        {kOnce, 1, 2},             // one tick more than the first
        {kOnce, end - 2, end - 1}, // the lifetime runs out a tick early
        {kOnce, 10, end},          // the animation ends first
        {kLooping, 10, 11},        // the tenth tick after the first
        {kLooping, -1, 0},         // a loop never ends it
        {kStill, 3, 4},
        {kStill, -1, 0},
        {-1, 2, 3},                // no sprite: the lifetime alone
    };
    for (const Case& c : cases) {
        Fx effect(1, 100, 100, kMapHeight, c.sprite, 0, 255, c.lifetime);
        EXPECT_EQ(TickOfRemoval(effect), c.removed_on) << c.sprite << " " << c.lifetime;
    }
}

TEST_F(FxTest, APixelPutsItOnTheCellBeneathWithTheRemainderAsItsOffset) {
    for (const auto& [px, py] : std::vector<std::pair<int32_t, int32_t>>{{24, 36}, {0, 0}, {300, 111}, {47, 23}}) {
        Fx effect(7, px, py, kMapHeight, kStill, 0, 128, -1);
        int32_t x = 0, y = 0, rem_x = 0, rem_y = 0;
        ScreenToMap(px, py, kMapHeight, &x, &y, &rem_x, &rem_y);
        EXPECT_EQ(effect.position().map, 7u);
        EXPECT_EQ(effect.position().x, x);
        EXPECT_EQ(effect.position().y, y);
        EXPECT_EQ(effect.offset_x(), rem_x);
        EXPECT_EQ(effect.offset_y(), rem_y);
        // The cell's anchor plus the offset is the pixel again.
        int32_t ax = 0, ay = 0;
        MapToScreen(x, y, kMapHeight, &ax, &ay);
        EXPECT_EQ(ax + effect.offset_x(), px) << px << "," << py;
        EXPECT_EQ(ay + effect.offset_y(), py) << px << "," << py;
        EXPECT_EQ(effect.alpha(), 128 << 16);
    }
}

TEST_F(FxTest, PixelTwentyFourThirtySixLiesOnTheCellTheMapsHeightGives) {
    struct Case {
        int32_t map_height, x, y, offset_x, offset_y;
    } const cases[] = {
        {1, 1, 1, 0, 0},       // the anchor of cell (1, 1) itself
        {2, 1, 2, 0, -12},     // the top corner of cell (1, 2)
        {20, -8, 11, 0, -12},  // left of the map: the cell is still the one the pixel names
    };
    for (const Case& c : cases) {
        const Fx effect(1, 24, 36, c.map_height, kStill, 0, 255, -1);
        EXPECT_EQ(effect.position().x, c.x) << c.map_height;
        EXPECT_EQ(effect.position().y, c.y) << c.map_height;
        EXPECT_EQ(effect.offset_x(), c.offset_x) << c.map_height;
        EXPECT_EQ(effect.offset_y(), c.offset_y) << c.map_height;
    }
}

TEST_F(FxTest, ABlankEffectIsOpaqueUnlitAndAtNoPixel) {
    Fx effect;
    EXPECT_EQ(effect.sprite(), -1);
    EXPECT_EQ(effect.player(), nullptr);
    EXPECT_EQ(effect.pixel_x(), -1);
    EXPECT_EQ(effect.pixel_y(), -1);
    EXPECT_EQ(effect.alpha(), 255 << 16);
    EXPECT_EQ(effect.lifetime(), -1);
    EXPECT_FALSE(effect.light().IsOn());
}

TEST_F(FxTest, ItHoldsItsSpriteWhileItLives) {
    {
        Fx first(1, 10, 10, kMapHeight, kLooping, 0, 255, -1);
        Fx second(1, 10, 10, kMapHeight, kLooping, 0, 255, -1);
        EXPECT_EQ(MiscSprites().GetRefCount(kLooping), 2);
        second.SetSprite(kStill, 0);
        EXPECT_EQ(MiscSprites().GetRefCount(kLooping), 1);
        EXPECT_EQ(MiscSprites().GetRefCount(kStill), 1);
    }
    EXPECT_EQ(MiscSprites().GetRefCount(kLooping), 0);
    EXPECT_EQ(MiscSprites().GetRefCount(kStill), 0);
}

TEST_F(FxTest, EachPlaysAtItsOwnPace) {
    Fx early(1, 10, 10, kMapHeight, kLooping, 0, 255, -1);
    early.Tick();
    Fx late(1, 10, 10, kMapHeight, kLooping, 0, 255, -1);
    ASSERT_NE(early.player(), nullptr);
    ASSERT_NE(late.player(), nullptr);
    EXPECT_NE(early.player()->GetFrame(), late.player()->GetFrame());
}

TEST_F(FxTest, LoadingTheSpriteThatPlaysKeepsItsPlayerAndTakesTheSavedFrame) {
    Fx saved(3, 120, 64, kMapHeight, kLooping, 0, 90, 25);
    saved.light() = LightSource(255, 128, 0, 2, 0, 1);
    saved.Tick();
    const std::vector<uint8_t> bytes = harness::SaveToBytes(saved);

    Fx same(1, 0, 0, kMapHeight, kLooping, 0, 255, -1);
    const AnimPlayer* kept = same.player();
    ASSERT_TRUE(harness::LoadFromBytes(same, bytes));
    EXPECT_EQ(same.player(), kept);
    EXPECT_EQ(same.player()->GetFrame(), saved.player()->GetFrame());
    EXPECT_NE(same.player()->GetFrame(), 0);

    Fx other(1, 0, 0, kMapHeight, kStill, 0, 255, -1);
    ASSERT_TRUE(harness::LoadFromBytes(other, bytes));
    EXPECT_EQ(other.sprite(), kLooping);
    EXPECT_EQ(other.player()->GetFrame(), saved.player()->GetFrame());
    EXPECT_EQ(MiscSprites().GetRefCount(kStill), 0);

    for (Fx* loaded : {&same, &other}) {
        EXPECT_EQ(loaded->position().map, 3u);
        EXPECT_EQ(loaded->pixel_x(), 120);
        EXPECT_EQ(loaded->pixel_y(), 64);
        EXPECT_EQ(loaded->offset_x(), saved.offset_x());
        EXPECT_EQ(loaded->offset_y(), saved.offset_y());
        EXPECT_EQ(loaded->alpha(), 90 << 16);
        EXPECT_EQ(loaded->lifetime(), 24);
        EXPECT_TRUE(loaded->light().IsOn());
        EXPECT_EQ(loaded->light().colour(), saved.light().colour());
        EXPECT_EQ(harness::SaveToBytes(*loaded), bytes);
    }
}

TEST_F(FxTest, AnEffectWithoutASpriteSavesAndLoadsToTheSameBytes) {
    Fx blank;
    const std::vector<uint8_t> bytes = harness::SaveToBytes(blank);
    Fx loaded(1, 5, 5, kMapHeight, kStill, 0, 255, 3);
    ASSERT_TRUE(harness::LoadFromBytes(loaded, bytes));
    EXPECT_EQ(loaded.sprite(), -1);
    EXPECT_EQ(loaded.player(), nullptr);
    EXPECT_EQ(MiscSprites().GetRefCount(kStill), 0);
    EXPECT_EQ(harness::SaveToBytes(loaded), bytes);
}

TEST_F(FxTest, ASavedSpriteTheArchiveLacksIsRefused) {
    Fx saved(1, 5, 5, kMapHeight, kStill, 0, 255, 3);
    std::vector<uint8_t> bytes = harness::SaveToBytes(saved);
    bytes[7] = 99;  // the sprite word after the tag, big-endian
    Fx loaded;
    EXPECT_FALSE(harness::LoadFromBytes(loaded, bytes));
    EXPECT_EQ(loaded.sprite(), -1);
}

TEST_F(FxTest, ReloadedSpritesRestartTheAnimationAndOtherDeletionsDoNot) {
    Fx effect(1, 10, 10, kMapHeight, kOnce, 0, 255, -1);
    Fx reference(1, 10, 10, kMapHeight, kOnce, 0, 255, -1);
    for (Fx* e : {&effect, &reference}) e->Tick();
    {
        Fx passing(1, 10, 10, kMapHeight, kStill, 0, 255, -1);
    }  // the last reference on another sprite goes
    for (Fx* e : {&effect, &reference}) e->Tick();
    ASSERT_NE(effect.player(), nullptr);
    EXPECT_EQ(effect.player()->GetFrame(), reference.player()->GetFrame());
    EXPECT_NE(effect.player()->GetFrame(), 0);

    ReloadWorldSprites();
    EXPECT_EQ(effect.player(), nullptr);  // it pointed into the old animation
    effect.Tick();
    Fx fresh(1, 10, 10, kMapHeight, kOnce, 0, 255, -1);
    fresh.Tick();
    ASSERT_NE(effect.player(), nullptr);
    EXPECT_EQ(effect.player()->GetFrame(), fresh.player()->GetFrame());
}

TEST_F(FxTest, EffectsAndGroundEffectsAreEffectsThatSaveAlike) {
    Effect effect(2, 50, 60, kMapHeight, 77, kLooping, 0, 200, 5);
    GroundFx ground(2, 50, 60, kMapHeight, kLooping, 0, 200, 5);
    EXPECT_EQ(effect.word(), 77);
    EXPECT_EQ(harness::SaveToBytes(effect), harness::SaveToBytes(ground));
    EXPECT_EQ(effect.GetTag(), MakeTag("FX  "));
}

}  // namespace
