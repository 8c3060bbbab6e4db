// Sounds from scripts: samples held and given back, sounds played once at
// once, sounds attached to a character or an object and changed through
// their handles, and every bad argument with its message. The game's sound
// list plays on recording voices.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "host/host.h"
#include "items/object.h"
#include "script_world.h"
#include "sound/sndmngr.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"

namespace {

// Tones 0 to 2 exist, so 3 is the first number that a script gets "no such sound" for.
constexpr int32_t kSamples = 3;
// Frequency arguments scale this rate by thousandths: 500 gives 22050 × 500 / 1000 = 11025, and
// 2000 gives 44100.
constexpr int32_t kToneRate = 22050;

class SoundFunctionsTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        // Installed before the base SetUp so that the fake voices are in place for all it builds.
        voices_host_.emplace(HostWith(&Host::sound_voices, static_cast<SoundVoices*>(&voices_)));
        ScriptWorldTest::SetUp();
        std::vector<DatafileObject> entries;
        // Only the first object of each tone entry is written to the archive.
        for (const auto& entry : sound_fakes::ToneEntries(kSamples)) entries.push_back(entry[0]);
        WriteArchive("sfx.tpk", entries);
        hero_ = NewCharacter(0);
        hero_->BeamTo(3, 3);
        SetGlobal("hero", hero_);
        torch_ = NewObject(1);
        SetGlobal("torch", torch_);
    }
    // Reverses SetUp: the voices host goes last, after the world and the sound manager are down.
    void TearDown() override {
        ScriptWorldTest::TearDown();
        SoundManager::Shutdown();
        voices_host_.reset();
    }
    SoundList& Sounds() { return *game_->Sounds(); }
    // The sound whose handle the global holds.
    Sound* Handle(const char* global) { return static_cast<Sound*>(GlobalPointer(global)); }

    // Declared before voices_host_, so it is destroyed after the scope that points the host at it.
    sound_fakes::FakeVoices voices_;
    std::optional<HostScope> voices_host_;
    Character* hero_ = nullptr;
    Object* torch_ = nullptr;
};

TEST_F(SoundFunctionsTest, PlayingOnceStartsAtOnceWithTheDefaultsOrTheGivenRanges) {
    const struct {
        const char* call;
        int32_t sample, volume, hertz;
    } cases[] = {
        {"PlayBattleSound(0)", 0, 255, kToneRate},
        {"PlayActionSound(1, 100)", 1, 100, kToneRate},
        {"PlayAmbienceSound(2, nil, 500)", 2, 255, kToneRate / 2},
        {"PlayBattleSound(1, 1, 2000)", 1, 1, kToneRate * 2},
    };
    for (const auto& c : cases) {
        const int32_t before = Sounds().Count();
        // Take precedes each call so that the start seen below belongs to this case.
        voices_.Take();
        Run(c.call);
        ASSERT_EQ(Sounds().Count(), before + 1) << c.call;
        // A new sound is appended, so it sits at the old count.
        const Sound& sound = *Sounds().At(before);
        EXPECT_EQ(sound.sample(), c.sample) << c.call;
        EXPECT_EQ(sound.volume(), c.volume) << c.call;
        EXPECT_EQ(sound.frequency(), c.hertz) << c.call;
        EXPECT_TRUE(sound.plays_once()) << c.call;
        // A sound played once is tied to no position.
        EXPECT_EQ(sound.position(), nullptr) << c.call;
        EXPECT_TRUE(voices_.Saw("start")) << c.call << ": started without waiting for a tick";
    }
}

TEST_F(SoundFunctionsTest, AttachedSoundsRepeatFromTheirOwnersAndChangeThroughTheirHandles) {
    Run("h = CharAttachSound(hero, 1) o = ObjectAttachSound(torch, 2)");
    Sound* on_hero = Handle("h");
    Sound* on_torch = Handle("o");
    ASSERT_TRUE(Sounds().Holds(on_hero));
    ASSERT_TRUE(Sounds().Holds(on_torch));
    // The sounds hold the owners' own position objects, so they follow any later move.
    EXPECT_EQ(on_hero->position(), &hero_->position());
    EXPECT_EQ(on_torch->position(), &torch_->position());
    EXPECT_TRUE(on_hero->loops_in_voice());

    // 2000 doubles the tone rate, and a loop delay of 7 replaces looping in the voice with a
    // countdown.
    Run("SetSoundVolume(h, 40, 40) SetSoundFrequency(h, 2000, 2000) SetSoundLoop(h, 7, 7)");
    EXPECT_EQ(on_hero->volume(), 40);
    EXPECT_EQ(on_hero->frequency(), kToneRate * 2);
    EXPECT_EQ(on_hero->countdown(), 7);
    EXPECT_FALSE(on_hero->loops_in_voice());
    // A delay of -1 turns the sound back into a single play.
    Run("SetSoundLoop(h, -1, 0)");
    EXPECT_TRUE(on_hero->plays_once());

    // DetachSound stops the sound and kills its handle at once, but the list keeps the sound until
    // the next tick.
    Run("DetachSound(o)");
    EXPECT_TRUE(on_torch->stopped());
    EXPECT_NE(RunFailing("SetSoundVolume(o, 1, 1)")
                  .find("bad argument #1 to 'SetSoundVolume' (handle is not live or of another kind)"),
              std::string::npos);
    game_->Tick();
    EXPECT_FALSE(Sounds().Holds(on_torch));
}

// The owner's position is never read after the owner has gone: its sound
// ends at the next update, and its handle is dead.
TEST_F(SoundFunctionsTest, ASoundEndsWithItsOwner) {
    Run("h = CharAttachSound(hero, 0)");
    // Only compared from here on, never read after the hero is deleted.
    const Sound* sound = Handle("h");
    Items().Delete(hero_);
    game_->Tick();
    EXPECT_FALSE(Sounds().Holds(sound));
    EXPECT_NE(RunFailing("DetachSound(h)").find("handle is not live"), std::string::npos);
}

// A script gives back only the references it took: a sample that an
// attached sound holds stays loaded however often the script releases it.
TEST_F(SoundFunctionsTest, ReleasingGivesBackOnlyWhatTheScriptFetched) {
    Run("FetchSound(1) FetchSound(1)");
    // Each FetchSound adds one reference.
    EXPECT_EQ(SampleReferenceCount(1), 2);
    // Three releases against two fetches stop at zero, and -5 is ignored without an error.
    Run("ReleaseSound(1) ReleaseSound(1) ReleaseSound(1) ReleaseSound(-5)");
    EXPECT_EQ(SampleReferenceCount(1), 0);
    // The attached sound's reference is not the script's, so two releases leave the count at 1.
    Run("h = CharAttachSound(hero, 2) ReleaseSound(2) ReleaseSound(2)");
    EXPECT_EQ(SampleReferenceCount(2), 1);
}

TEST_F(SoundFunctionsTest, BadArgumentsAreRefusedWithTheirMessages) {
    // Gives a live handle to the cases that take one. Characters and objects reach scripts as
    // tables, hence "got table".
    Run("h = CharAttachSound(hero, 0)");
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"FetchSound(3)", "bad argument #1 to 'FetchSound' (no such sound)"},
        {"FetchSound(-1)", "bad argument #1 to 'FetchSound' (no such sound)"},
        {"FetchSound()", "bad argument #1 to 'FetchSound' (number expected, got no value)"},
        {"PlayBattleSound(9)", "bad argument #1 to 'PlayBattleSound' (no such sound)"},
        {"PlayActionSound(0, 256)", "bad argument #2 to 'PlayActionSound' (not a volume)"},
        {"PlayAmbienceSound(0, 10, 0)", "bad argument #3 to 'PlayAmbienceSound' (not a frequency)"},
        {"CharAttachSound(torch, 0)", "bad argument #1 to 'CharAttachSound' (character expected, got table)"},
        {"CharAttachSound(hero, 3)", "bad argument #2 to 'CharAttachSound' (no such sound)"},
        {"ObjectAttachSound(hero, 0)", "bad argument #1 to 'ObjectAttachSound' (object expected, got table)"},
        {"DMIAttachSound(hero, 0)", "bad argument #1 to 'DMIAttachSound' (map fixture expected, got table)"},
        {"MissileAttachSound(hero, 0)", "bad argument #1 to 'MissileAttachSound' (missile expected, got table)"},
        {"DetachSound(nil)", "bad argument #1 to 'DetachSound' (handle expected, got nil)"},
        {"DetachSound(hero)", "bad argument #1 to 'DetachSound' (handle expected, got table)"},
        {"SetSoundLoop(h, -2, 0)", "bad argument #2 to 'SetSoundLoop' (not a delay)"},
        {"SetSoundVolume(h, 0, 300)", "bad argument #3 to 'SetSoundVolume' (not a volume)"},
        {"SetSoundFrequency(h, -1, 10)", "bad argument #2 to 'SetSoundFrequency' (not a frequency)"},
    };
    const int32_t sounds = Sounds().Count();
    // The second RunFailing after << runs only when the expectation fails, to show what the call
    // gave.
    for (const auto& c : cases)
        EXPECT_NE(RunFailing(c.call).find(c.message), std::string::npos) << c.call << " gave " << RunFailing(c.call);
    // h was already counted in `sounds`, so none of the cases may add or remove a sound.
    EXPECT_EQ(Sounds().Count(), sounds) << "a refused call makes no sound";
}

}  // namespace
