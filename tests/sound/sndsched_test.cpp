/*
 * Checks the sound scheduler. AudibleVolume and StereoPan derive a sound's loudness and pan from
 * its position relative to a SoundListener, and RollBetween picks values in a half-open range.
 * SoundList owns Sounds whose voices are allocated, adjusted, looped and freed on a recording fake
 * driver at each Update. A new sound starts at the next Update unless PlayNow starts it sooner. A
 * once sound is deleted when its voice finishes, while a repeating one waits a rolled pause or
 * loops inside its voice.
 */
#include "sound/sndsched.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/position.h"
#include "sound_fakes.h"
#include "support/random.h"

namespace {

using sound_fakes::FakeVoices;
using sound_fakes::SfxArchive;
using Calls = std::vector<std::string>;

constexpr uint32_t kTown = MakeTag("TOWN");
constexpr uint32_t kCave = MakeTag("CAVE");

const SoundLineOfSight kClear;

struct VolumeCase {
    int32_t dx, dy;
    bool blocked;
    int32_t expected;
};

TEST(AudibleVolumeTest, FallsWithTheFiveSevenDistanceAndAQuarterBehindWalls) {
    // Distance counts 5 for each straight step and 7 for each diagonal one, and volume is (80 -
    // distance) * 255 / 80. For example, (-3, 2) is two diagonals and one straight step, giving
    // 19, which makes (80 - 19) * 255 / 80 = 194. A blocked line keeps a quarter of that, 48, and
    // a distance of 80 or more gives 0.
    const VolumeCase cases[] = {
        {0, 0, false, 255},   {1, 0, false, 239},   {1, 1, false, 232},  {8, 0, false, 127},
        {0, -8, false, 127},  {8, 0, true, 31},     {15, 0, false, 15},  {16, 0, false, 0},
        {16, 1, false, 0},    {-16, -1, false, 0},  {11, 11, false, 9},  {12, 12, false, 0},
        {10, 10, false, 31},  {-3, 2, false, 194},  {-3, 2, true, 48},   {40000, 0, false, 0},
    };
    const SoundListener listener{kTown, 20, 30};
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + (c.blocked ? " blocked" : ""));
        const Position at(kTown, 20 + c.dx, 30 + c.dy);
        const SoundLineOfSight sight = [&](int32_t, int32_t, int32_t, int32_t) { return !c.blocked; };
        EXPECT_EQ(AudibleVolume(&at, 255, listener, sight), c.expected);
    }
}

TEST(AudibleVolumeTest, SoundsElsewhereAndEverywhere) {
    const SoundListener listener{kTown, 5, 5};
    const Position in_cave(kCave, 5, 5);
    // A sound on another map is silent however close its coordinates are.
    EXPECT_EQ(AudibleVolume(&in_cave, 200, listener, kClear), 0);
    // A sound with no position is heard at its full volume from anywhere, even by a default
    // listener.
    EXPECT_EQ(AudibleVolume(nullptr, 200, listener, kClear), 200);
    EXPECT_EQ(AudibleVolume(nullptr, 200, SoundListener(), kClear), 200);
    const Position here(kTown, 5, 5), near(kTown, 6, 5);
    EXPECT_EQ(AudibleVolume(&here, 100, listener, kClear), 100);
    // Volumes come from scripts; a wild one does not overflow.
    EXPECT_EQ(AudibleVolume(&near, INT32_MAX, listener, kClear), static_cast<int32_t>(int64_t{INT32_MAX} * 75 / 80));
}

TEST(AudibleVolumeTest, SightIsTestedFromTheListenerOnlyWhenInHearing) {
    std::vector<std::vector<int32_t>> asked;
    const SoundLineOfSight sight = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        asked.push_back({x0, y0, x1, y1});
        return true;
    };
    const SoundListener listener{kTown, 5, 6};
    const Position near(kTown, 7, 9), far(kTown, 40, 6), elsewhere(kCave, 5, 6);
    AudibleVolume(&near, 255, listener, sight);
    AudibleVolume(&far, 255, listener, sight);
    AudibleVolume(&elsewhere, 255, listener, sight);
    AudibleVolume(nullptr, 255, listener, sight);
    // Sight is asked for once, for the near sound at distance 19, from the listener to the sound.
    // The far sound at distance 175, the cave sound and the sound with no position skip the test.
    EXPECT_EQ(asked, (std::vector<std::vector<int32_t>>{{5, 6, 7, 9}}));
}

struct PanCase {
    int32_t dx, dy, expected;
};

TEST(StereoPanTest, ScreenLeftAndRightOfTheListener) {
    // On the diamond map +x runs down to the right and +y down to the left.
    const PanCase cases[] = {
        {0, 0, 127},  {1, 0, 143},  {0, 1, 111},   {1, -1, 191},  {-1, 1, 63},  {2, 2, 127},
        {4, -4, 255}, {-4, 4, 0},   {3, 0, 151},   {5, 1, 145},   {-2, -2, 127}, {0, -3, 151},
    };
    const SoundListener listener{kTown, 10, 10};
    for (const PanCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const Position at(kTown, 10 + c.dx, 10 + c.dy);
        EXPECT_EQ(StereoPan(&at, listener), c.expected);
    }
    // A sound with no position sits at 128 rather than 127.
    EXPECT_EQ(StereoPan(nullptr, listener), 128);
}

TEST(RollBetweenTest, StaysWithinTheBoundsAndTakesTheFirstWhenTheyCross) {
    EXPECT_EQ(RollBetween(7, 7), 7);
    // When the bounds cross, the first one is returned.
    EXPECT_EQ(RollBetween(9, 3), 9);
    for (int i = 0; i < 200; ++i) {
        const int32_t rolled = RollBetween(10, 14);
        EXPECT_GE(rolled, 10);
        EXPECT_LT(rolled, 14);
    }
    const int32_t wide = RollBetween(INT32_MIN, INT32_MAX);
    // The upper bound is excluded even when the span is wider than an int32.
    EXPECT_LT(wide, INT32_MAX);
    RandomSource::Replace([] { return 7; });
    // With the random source fixed at 7, the roll is low + 7 % span: 10 + 7 % 4 = 13, and -1 + 7 %
    // 21 = 6.
    EXPECT_EQ(RollBetween(10, 14), 13);
    EXPECT_EQ(RollBetween(-1, 20), 6);
    RandomSource::Replace(nullptr);
}

// A sound list over recording voices, with entries 0 to 3 of "sfx.tpk".
class SoundListTest : public ::testing::Test {
protected:
    SoundListTest() : archive_(sound_fakes::ToneEntries(4)), list_(std::make_unique<SoundList>(&voices_)) {}
    void TearDown() override { list_.reset(); }

    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) list_->Update(kTown, 10, 10);
    }

    SfxArchive archive_;
    FakeVoices voices_;
    std::unique_ptr<SoundList> list_;
};

TEST_F(SoundListTest, ANewSoundStartsAtTheNextUpdateAndFollowsTheListener) {
    const Position right(kTown, 12, 8);
    // The sample reference is taken at creation, but the driver sees nothing until the next
    // Update.
    Sound* sound = list_->CreateSound(1, &right);
    EXPECT_EQ(SampleReferenceCount(1), 1);
    EXPECT_TRUE(voices_.Take().empty());
    Tick();
    // Distance 14: (80 - 14) * 255 / 80.
    EXPECT_EQ(voices_.Take(), (Calls{"allocate 0", "volume 0 210", "loop 0 0", "start 0"}));
    EXPECT_EQ(sound->voice(), 0);
    Tick();
    // Every later update sets the volume, pan and frequency again; the pan of 255 comes from dx 2,
    // dy -2.
    EXPECT_EQ(voices_.Take(), (Calls{"volume 0 210", "pan 0 255", "frequency 0 22050"}));
    list_->Update(kTown, 12, 12);
    // With the listener at (12, 12), the sound is 4 steps away, distance 20, so the volume is 60 *
    // 255 / 80 = 191.
    EXPECT_EQ(voices_.Take(), (Calls{"volume 0 191", "pan 0 152", "frequency 0 22050"}));
}

TEST_F(SoundListTest, AOnceSoundIsDeletedWhenItsVoiceFinishes) {
    list_->CreateSound(2, nullptr);
    Tick(3);
    EXPECT_EQ(list_->Count(), 1);
    voices_.Finish(0);
    voices_.Take();
    Tick();
    // The update still adjusts the voice, then finds it finished, frees it, deletes the sound and
    // releases its sample.
    EXPECT_EQ(voices_.Take(), (Calls{"volume 0 255", "pan 0 128", "frequency 0 22050", "free 0"}));
    EXPECT_EQ(list_->Count(), 0);
    EXPECT_EQ(SampleReferenceCount(2), 0);
}

TEST_F(SoundListTest, RepeatBoundsOfTwentyPauseExactlyTwentyTicks) {
    Sound* sound = list_->CreateSound(0, nullptr);
    // Equal bounds of 20 roll exactly 20 ticks of countdown before the first start.
    sound->SetLoop(20, 20);
    // The countdown rolled at SetLoop runs first.
    int ticks = 0;
    while (!voices_.Saw("start")) {
        Tick();
        ++ticks;
        ASSERT_LT(ticks, 100);
    }
    EXPECT_EQ(ticks, 20);
    for (int round = 0; round < 3; ++round) {
        voices_.Finish(sound->voice());
        Tick();  // the voice is found finished and freed
        EXPECT_EQ(sound->voice(), kNoVoice);
        voices_.Take();
        int pause = 0;
        while (!voices_.Saw("start")) {
            Tick();
            ++pause;
            ASSERT_LT(pause, 100);
        }
        EXPECT_EQ(pause, 20);
    }
}

TEST_F(SoundListTest, ZeroRepeatBoundsLoopInTheVoiceWithoutPause) {
    Sound* sound = list_->CreateSound(0, nullptr);
    sound->SetLoop(0, 0);
    Tick();
    // "loop 0 1" means the voice itself loops, so it is never freed and allocated again.
    EXPECT_EQ(voices_.Take(), (Calls{"allocate 0", "volume 0 255", "loop 0 1", "start 0"}));
    Tick(50);
    EXPECT_FALSE(voices_.Saw("allocate"));
    EXPECT_FALSE(voices_.Saw("free"));
    EXPECT_EQ(sound->voice(), 0);
}

TEST_F(SoundListTest, ChangingTheLoopSwitchesAPlayingVoice) {
    Sound* sound = list_->CreateSound(0, nullptr);
    Tick();
    voices_.Take();
    sound->SetLoop(0, 0);
    // Any bounds other than (0, 0) switch the playing voice's loop off at once.
    sound->SetLoop(-1, 0);
    EXPECT_EQ(voices_.Take(), (Calls{"loop 0 1", "loop 0 0"}));
}

TEST_F(SoundListTest, WithoutAFreeVoiceTheStartIsTriedAgainEachTick) {
    // With no free voice the allocation fails, and the sound stays waiting rather than being
    // dropped.
    voices_.free_voices = 0;
    Sound* sound = list_->CreateSound(0, nullptr);
    Tick(3);
    EXPECT_EQ(voices_.Take(), (Calls{"allocate none", "allocate none", "allocate none"}));
    voices_.free_voices = 1;
    Tick();
    EXPECT_EQ(sound->voice(), 0);
    EXPECT_EQ(voices_.Take(), (Calls{"allocate 0", "volume 0 255", "loop 0 0", "start 0"}));
}

TEST_F(SoundListTest, ARepeatingSoundOutOfHearingGivesItsVoiceBackAtOnce) {
    Position place(kTown, 12, 10);
    Sound* sound = list_->CreateSound(0, &place);
    sound->SetLoop(0, 0);
    Tick();
    // At x = 40 the distance is 140, out of hearing, so the repeating sound frees its voice at
    // once.
    place.x = 40;
    voices_.Take();
    Tick();
    EXPECT_EQ(voices_.Take(), (Calls{"free 0"}));
    Tick(5);
    EXPECT_TRUE(voices_.Take().empty());
    place.x = 11;
    Tick();
    // Back at distance 5, it is allocated again at volume 239.
    EXPECT_EQ(voices_.Take(), (Calls{"allocate 0", "volume 0 239", "loop 0 1", "start 0"}));
}

TEST_F(SoundListTest, AOnceSoundOutOfHearingPlaysOnSilentlyToItsEnd) {
    Position place(kTown, 12, 10);
    list_->CreateSound(0, &place);
    Tick();
    // On another map the once sound keeps its voice at volume 0 until the sample ends.
    place.map = kCave;
    voices_.Take();
    Tick(2);
    EXPECT_EQ(voices_.Take(), (Calls{"volume 0 0", "volume 0 0"}));
    voices_.Finish(0);
    Tick();
    EXPECT_EQ(list_->Count(), 0);
}

TEST_F(SoundListTest, AOnceSoundNotHeardAtItsStartIsDropped) {
    const Position far(kTown, 90, 90);
    // Both sounds are at distance 560; the once sound is dropped, while the repeating one stays
    // without a voice.
    list_->CreateSound(0, &far);
    Sound* looping = list_->CreateSound(1, &far);
    looping->SetLoop(0, 0);
    Tick();
    EXPECT_EQ(list_->Count(), 1);
    EXPECT_EQ(list_->At(0), looping);
    EXPECT_TRUE(voices_.Take().empty());
}

TEST_F(SoundListTest, DisablingSilencesEverythingAndEnablingLetsItStartAgain) {
    Sound* once = list_->CreateSound(0, nullptr);
    Sound* looping = list_->CreateSound(1, nullptr);
    looping->SetLoop(0, 0);
    Tick();
    EXPECT_EQ(voices_.AllocatedCount(), 2);
    // Disabling frees every voice but keeps the sounds, and enabling lets both start, the once
    // sound included.
    list_->SetEnabled(false);
    EXPECT_EQ(voices_.AllocatedCount(), 0);
    voices_.Take();
    Tick(10);
    EXPECT_TRUE(voices_.Take().empty());
    EXPECT_EQ(list_->Count(), 2);
    list_->SetEnabled(true);
    Tick();
    EXPECT_NE(once->voice(), kNoVoice);
    EXPECT_NE(looping->voice(), kNoVoice);
    EXPECT_EQ(voices_.AllocatedCount(), 2);
}

TEST_F(SoundListTest, ADetachedSoundIsSilencedAtOnceAndDeletedAtTheNextUpdate) {
    Sound* sound = list_->CreateSound(3, nullptr);
    sound->SetLoop(0, 0);
    Tick();
    voices_.Take();
    // Detaching frees the voice immediately; the sound leaves the list, and its sample is
    // released, only at the next Update.
    list_->DetachSound(sound);
    EXPECT_EQ(voices_.Take(), (Calls{"free 0"}));
    EXPECT_EQ(list_->Count(), 1);
    Tick();
    EXPECT_EQ(list_->Count(), 0);
    EXPECT_EQ(SampleReferenceCount(3), 0);
    EXPECT_TRUE(voices_.Take().empty());
    // A sound the list no longer holds is left alone.
    list_->DetachSound(sound);
}

// What a sound was attached to may be deleted right after detaching it; the
// sanitizer build sees any later read of it.
TEST_F(SoundListTest, ADetachedSoundNeverReadsItsPositionAgain) {
    auto place = std::make_unique<Position>(kTown, 11, 10);
    Sound* sound = list_->CreateSound(0, place.get());
    sound->SetLoop(0, 0);
    Tick();
    list_->DetachSound(sound);
    // The position is destroyed after detaching, so neither PlayNow nor Update may read it.
    place.reset();
    list_->PlayNow(sound);
    Tick();
    EXPECT_EQ(list_->Count(), 0);
}

TEST_F(SoundListTest, PlayNowStartsASoundBeforeTheNextUpdate) {
    Tick();
    Sound* sound = list_->CreateSound(0, nullptr);
    // Equal bounds give exactly 90, and PlayNow allocates and starts the voice without waiting for
    // Update.
    sound->SetVolume(90, 90);
    list_->PlayNow(sound);
    EXPECT_EQ(voices_.Take(), (Calls{"allocate 0", "volume 0 90", "loop 0 0", "start 0"}));
    list_->SetEnabled(false);
    Sound* later = list_->CreateSound(1, nullptr);
    list_->PlayNow(later);
    EXPECT_EQ(later->voice(), kNoVoice);
}

TEST_F(SoundListTest, FrequencyIsPerMilleOfTheSamplesOwn) {
    Sound* sound = list_->CreateSound(0, nullptr);
    // The frequency starts at the tone's own 22050; 500 per mille halves it to 11025.
    EXPECT_EQ(sound->frequency(), 22050);
    sound->SetFrequency(500, 500);
    EXPECT_EQ(sound->frequency(), 11025);
    Tick(2);
    EXPECT_TRUE(voices_.Saw("frequency 0 11025"));
}

TEST_F(SoundListTest, VolumeRollsBetweenItsBounds) {
    Sound* sound = list_->CreateSound(0, nullptr);
    for (int i = 0; i < 50; ++i) {
        sound->SetVolume(100, 110);
        // The rolled volume lies in [100, 110), matching RollBetween's half-open range.
        EXPECT_GE(sound->volume(), 100);
        EXPECT_LT(sound->volume(), 110);
    }
}

TEST_F(SoundListTest, TheDigitalVolumeGoesToTheDriver) {
    list_->SetVolume(77);
    EXPECT_EQ(list_->volume(), 77);
    EXPECT_EQ(voices_.Take(), (Calls{"digital volume 77"}));
}

TEST_F(SoundListTest, TheSoundMovedIntoADeletedOnesPlaceIsUpdatedInTheSamePass) {
    list_->CreateSound(0, nullptr);
    list_->CreateSound(1, nullptr);
    Sound* last = list_->CreateSound(2, nullptr);
    last->SetLoop(0, 0);
    Tick();
    voices_.Finish(0);
    voices_.Take();
    Tick();
    EXPECT_EQ(list_->Count(), 2);
    EXPECT_EQ(list_->At(0), last);
    // Deleting sound 0 moves the last sound into slot 0, and the same pass updates it (voice 2)
    // before slot 1 (voice 1).
    EXPECT_EQ(voices_.Take(), (Calls{"volume 0 255", "pan 0 128", "frequency 0 22050", "free 0",
                                     "volume 2 255", "pan 2 128", "frequency 2 22050",
                                     "volume 1 255", "pan 1 128", "frequency 1 22050"}));
}

TEST_F(SoundListTest, TheListFreesItsVoicesAndSamplesWhenDeleted) {
    list_->CreateSound(0, nullptr)->SetLoop(0, 0);
    list_->CreateSound(1, nullptr);
    Tick();
    // Destroying the list frees its voices and releases every sample reference it held.
    list_.reset();
    EXPECT_EQ(voices_.AllocatedCount(), 0);
    EXPECT_EQ(SampleReferenceCount(0), 0);
    EXPECT_EQ(SampleReferenceCount(1), 0);
}

// Quiet mode: no voices at all. Sounds are made, fetched and scheduled as
// usual; what plays once is dropped, what repeats waits.
TEST(QuietSoundListTest, SchedulesWithoutPlaying) {
    SfxArchive archive(sound_fakes::ToneEntries(2));
    // A null driver puts the list in quiet mode, where no voice is ever allocated.
    SoundList list(nullptr);
    EXPECT_TRUE(list.quiet());
    list.SetVolume(40);
    list.CreateSound(0, nullptr);
    Sound* looping = list.CreateSound(1, nullptr);
    looping->SetLoop(0, 0);
    list.PlayNow(looping);
    EXPECT_EQ(SampleReferenceCount(0), 1);
    for (int i = 0; i < 20; ++i) list.Update(kTown, 1, 1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(looping->voice(), kNoVoice);
    // The once sound was dropped at the first update, which released sample 0, while the repeating
    // one waits in the list.
    EXPECT_EQ(SampleReferenceCount(0), 0);
    list.SetEnabled(false);
    list.SetEnabled(true);
    list.DetachSound(looping);
    list.Update(kTown, 1, 1);
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
