/*
 * Tests Lightning flashes. Start takes an index into the flash table, refuses any index outside
 * it, and queues thunder in the sound list when one is passed. Tick steps a running flash through
 * its brightness levels. When idle in a storm, each Tick takes one random draw: draws of 0 and
 * 3000 strike, while 1 and 2999 do not. Level() reports the current brightness, and running()
 * reads -1 when no flash is active. Draws come from a scripted source, so a test can both choose
 * them and count them.
 */
#include "map/lightning.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "harness/scripteddraws.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"

namespace {

// Thunder is entry 6 of a scratch "sfx.tpk", played on recording voices.
class LightningTest : public ::testing::Test {
protected:
    // Seven tone entries, so that sample index 6 exists.
    sound_fakes::SfxArchive archive_{sound_fakes::ToneEntries(7)};
    sound_fakes::FakeVoices voices_;
    SoundList sounds_{&voices_};
    Lightning lightning_;

    // rfind with position 0 matches only at the start of the string, so this is a prefix test for
    // a recorded "start " call.
    bool ThunderStarted() const {
        for (const std::string& call : voices_.calls)
            if (call.rfind("start ", 0) == 0) return true;
        return false;
    }
};

TEST_F(LightningTest, AStrokeBrightensForTwentyTicksWithThunderFromTheFirst) {
    ASSERT_TRUE(lightning_.Start(1, &sounds_));
    ASSERT_EQ(sounds_.Count(), 1);
    EXPECT_EQ(sounds_.At(0)->sample(), Lightning::kThunderSample);
    EXPECT_EQ(sounds_.At(0)->position(), nullptr);
    // The game's tick updates its sound list after the lightning: the
    // thunder starts in the tick of the flash, at full volume.
    sounds_.Update(0, -1, -1);
    EXPECT_TRUE(ThunderStarted());
    EXPECT_EQ(sounds_.At(0)->volume(), 255);
    std::vector<int32_t> levels;
    // The cap of 40 keeps the loop from hanging on a flash that never ends. A stroke gives five
    // ticks at 200, seven at 0 and eight at 100, twenty in all.
    while (lightning_.running() >= 0 && levels.size() < 40) {
        levels.push_back(lightning_.Level());
        lightning_.Tick(false, &sounds_);
    }
    std::vector<int32_t> expected(5, 200);
    expected.insert(expected.end(), 7, 0);
    expected.insert(expected.end(), 8, 100);
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(lightning_.Level(), 0);
    EXPECT_EQ(sounds_.Count(), 1);
}

TEST_F(LightningTest, AFlickerLastsTwoTicks) {
    ASSERT_TRUE(lightning_.Start(0, nullptr));
    EXPECT_EQ(lightning_.Level(), 32);
    lightning_.Tick(false, nullptr);
    EXPECT_EQ(lightning_.Level(), 32);
    lightning_.Tick(false, nullptr);
    EXPECT_EQ(lightning_.running(), -1);
    EXPECT_EQ(lightning_.Level(), 0);
}

TEST_F(LightningTest, FlashesOutsideTheTableAreRefused) {
    // The extreme int values check that out-of-range indices are refused without any table access,
    // and that no thunder gets queued.
    for (int32_t flash : {-1, 2, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(lightning_.Start(flash, &sounds_)) << flash;
        EXPECT_EQ(lightning_.running(), -1);
    }
    EXPECT_EQ(sounds_.Count(), 0);
}

TEST_F(LightningTest, AStormStrikesOnOneTickInThreeThousand) {
    harness::ScriptedDraws draws({1, 2999, 3000});
    lightning_.Tick(true, &sounds_);
    lightning_.Tick(true, &sounds_);
    EXPECT_EQ(lightning_.running(), -1);
    EXPECT_EQ(sounds_.Count(), 0);
    lightning_.Tick(true, &sounds_);
    EXPECT_EQ(lightning_.running(), Lightning::kStormFlash);
    EXPECT_EQ(lightning_.Level(), 200);
    EXPECT_EQ(sounds_.Count(), 1);
}

TEST_F(LightningTest, WithoutAStormNothingStrikesAndNothingIsDrawn) {
    harness::ScriptedDraws draws({});
    for (int tick = 0; tick < 100; ++tick) lightning_.Tick(false, &sounds_);
    EXPECT_EQ(lightning_.running(), -1);
    EXPECT_EQ(draws.taken(), 0u);
}

// A running flash draws nothing; the next can only strike on the tick after
// it ended.
TEST_F(LightningTest, TheNextStrokeWaitsForTheTickAfterTheLastEnded) {
    ASSERT_TRUE(lightning_.Start(1, &sounds_));
    {
        harness::ScriptedDraws none({});
        for (int tick = 0; tick < 20; ++tick) lightning_.Tick(true, &sounds_);
        EXPECT_EQ(none.taken(), 0u);
    }
    EXPECT_EQ(lightning_.running(), -1);
    // A draw of 0 strikes on the first idle tick. The count is 2 because the first stroke's
    // thunder is still in the list.
    harness::ScriptedDraws strike({0});
    lightning_.Tick(true, &sounds_);
    EXPECT_EQ(lightning_.running(), Lightning::kStormFlash);
    EXPECT_EQ(sounds_.Count(), 2);
}

}  // namespace
