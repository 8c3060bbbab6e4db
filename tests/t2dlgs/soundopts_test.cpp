/*
 * Tests the sound options dialog against the sound list of a running game. The volume bars are
 * heard at once, Cancel and Escape put back the volume that was in force when the dialog opened,
 * and OK writes the nine sound options both to the file and to Options. Turning sounds off greys
 * the five kind boxes. The fixture builds on GameStartTest, so the game comes with the recording
 * queue and screen, and the harness steps are queued before each dialog's Run plays them.
 */
#include "t2dlgs/soundopts.h"

#include <gtest/gtest.h>

#include "options_fixture.h"
#include "screen_fakes.h"
#include "sound/sndsched.h"
#include "widgets/frame.h"
#include "widgets/scrollbar.h"
#include "widgets/toggle.h"

namespace {

using options_fixture::ConfigFile;
using options_fixture::Player;

// A running game, whose sound scheduler the volume bars reach.
class SoundOptionsTest : public screen_fakes::GameStartTest {
protected:
    // The base SetUp comes first so that its host, with the recording queue and screen makers, is
    // in place when the game is made.
    void SetUp() override {
        screen_fakes::GameStartTest::SetUp();
        CreateGame();
        sounds_ = CurrentGame()->Sounds();
    }
    // A click on the track at the middle: the thumb jumps there.
    void ClickTrack(const ScrollBar* bar) { player_.ClickMiddle(bar); }

    // These members are built before SetUp and destroyed after TearDown, so the options are
    // already reset when the game starts. gui_ precedes player_, which holds a reference to it.
    harness::GuiHarness gui_{16};
    ConfigFile config_;
    Player player_{gui_};
    SoundList* sounds_ = nullptr;
};

TEST_F(SoundOptionsTest, TheBarsAreHeardAtOnceAndCancelPutsTheVolumesBack) {
    // Set on the sound list directly, so Options keeps its default of 255. This separates the
    // volume in force from the stored option.
    sounds_->SetVolume(200);  // in force, though not stored
    // The dialog hears through the sounds it was given, current game or not.
    const CurrentGameScope none(nullptr);
    SoundOptionsDialog dialog(sounds_);
    EXPECT_EQ(dialog.SoundVolumeBar()->GetPosition(), 255) << "the bars show the options";
    int32_t previewed = -1, position = -1;
    // The volume bars lie on the second tab, so it is opened before the track clicks.
    player_.ClickTab(dialog, 1);
    ClickTrack(dialog.SoundVolumeBar());
    ClickTrack(dialog.MusicVolumeBar());
    // Runs after both bar clicks but before Cancel, so it records what the game heard in the
    // middle of the dialog.
    gui_.Call([&] {
        previewed = sounds_->volume();
        position = dialog.SoundVolumeBar()->GetPosition();
    });
    player_.ClickButton(dialog, "&Cancel");
    EXPECT_EQ(dialog.Run(), kModalCancel);
    // A click at the middle of the track puts the thumb near the middle of 0 to 255, so anywhere
    // from 65 to 191 passes.
    EXPECT_GT(position, 64);
    EXPECT_LT(position, 192);
    EXPECT_EQ(previewed, position) << "the game heard the bar while it moved";
    EXPECT_EQ(sounds_->volume(), 200) << "the volume in force when the dialog opened";
    EXPECT_EQ(Options::sound_volume, 255);
    EXPECT_EQ(Options::music_volume, 255);
    EXPECT_EQ(config_.Text(), "") << "nothing is stored";
}

// Nothing here changed the volume before the dialog opened, so it must come back to 255 after
// Escape.
TEST_F(SoundOptionsTest, EscapePutsTheVolumesBackToo) {
    SoundOptionsDialog dialog(sounds_);
    player_.ClickTab(dialog, 1);
    ClickTrack(dialog.SoundVolumeBar());
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(dialog.Run(), kModalCancel);
    EXPECT_EQ(sounds_->volume(), 255);
}

// Turns off music and weather sounds, then moves the music bar. The seven sound flags and the
// sound volume keep their defaults, and all nine lines are checked.
TEST_F(SoundOptionsTest, OkStoresTheNineOptionsInTheFileAtOnce) {
    SoundOptionsDialog dialog(sounds_);
    player_.ClickOn(dialog.MusicBox());
    player_.ClickOn(dialog.CategoryBox(1));  // weather sounds
    player_.ClickTab(dialog, 1);
    ClickTrack(dialog.MusicVolumeBar());
    player_.ClickButton(dialog, "&OK");
    EXPECT_EQ(dialog.Run(), kModalOk);
    // Read after Run, so this is where the thumb was when OK was pressed. The test matches the
    // stored line against it rather than against a fixed number.
    const int32_t music = dialog.MusicVolumeBar()->GetPosition();
    EXPECT_LT(music, 255);
    for (const std::string& line :
         {std::string("music_enabled = 0"), std::string("sound_enabled = 1"), std::string("ambience_sounds = 1"),
          std::string("weather_sounds = 0"), std::string("battle_sounds = 1"), std::string("action_sounds = 1"),
          std::string("system_sounds = 1"), "music_volume = " + std::to_string(music),
          std::string("sound_volume = 255")})
        EXPECT_TRUE(config_.Holds(line)) << line << " in:\n" << config_.Text();
    EXPECT_EQ(Options::music_enabled, 0);
    EXPECT_EQ(Options::weather_sounds, 0);
    EXPECT_EQ(Options::music_volume, music);
    // The Sounds box was left alone, so OK keeps the game's sounds enabled.
    EXPECT_TRUE(sounds_->enabled());
}

// The thumb is wider than one step, and yet its last position is 255.
TEST_F(SoundOptionsTest, TheBarsEndAtTheLoudestVolume) {
    SoundOptionsDialog dialog(sounds_);
    player_.ClickTab(dialog, 1);
    ClickTrack(dialog.SoundVolumeBar());
    // A large wheel turn drives the thumb to its end. The checks below show that both the bar and
    // the preview reach 255 even though the thumb is wider than one step.
    gui_.Wheel(400);
    int32_t previewed = -1;
    gui_.Call([&] { previewed = sounds_->volume(); });
    player_.ClickButton(dialog, "&OK");
    EXPECT_EQ(dialog.Run(), kModalOk);
    EXPECT_EQ(dialog.SoundVolumeBar()->GetPosition(), 255);
    EXPECT_EQ(previewed, 255);
    EXPECT_TRUE(config_.Holds("sound_volume = 255"));
}

// "Sounds" switches the five kinds with it; off, the game's sounds stop on OK.
TEST_F(SoundOptionsTest, SoundsOffDisablesTheFiveKindsAndTheGamesSounds) {
    SoundOptionsDialog dialog(sounds_);
    bool disabled_after_off = false, enabled_after_on = false;
    // True only when every kind box has the given enabled state. It is called inside queued steps,
    // so it sees the dialog while it runs.
    const auto all = [&dialog](bool enabled) {
        for (int32_t i = 0; i < SoundOptionsDialog::kCategoryCount; ++i)
            if (dialog.CategoryBox(i)->IsEnabled() != enabled) return false;
        return true;
    };
    // The Sounds box is clicked three times, so it ends off: the checks after OK expect
    // sound_enabled = 0.
    player_.ClickOn(dialog.SoundsBox());
    gui_.Call([&] { disabled_after_off = all(false); });
    player_.ClickOn(dialog.CategoryBox(0));  // refused while disabled
    player_.ClickOn(dialog.SoundsBox());
    gui_.Call([&] { enabled_after_on = all(true); });
    player_.ClickOn(dialog.SoundsBox());
    player_.ClickButton(dialog, "&OK");
    EXPECT_EQ(dialog.Run(), kModalOk);
    EXPECT_TRUE(disabled_after_off);
    EXPECT_TRUE(enabled_after_on);
    // The click on box 0 while it was disabled was refused, so the box stays checked through the
    // off-on-off sequence.
    EXPECT_TRUE(dialog.CategoryBox(0)->IsChecked());
    EXPECT_TRUE(config_.Holds("sound_enabled = 0"));
    EXPECT_TRUE(config_.Holds("ambience_sounds = 1"));
    // OK with Sounds off disables the game's sound list itself, not only the stored option.
    EXPECT_FALSE(sounds_->enabled());
}

TEST_F(SoundOptionsTest, EachControlHasItsHelp) {
    SoundOptionsDialog dialog(sounds_);
    EXPECT_STREQ(dialog.MusicBox()->GetHelpText(), "Check this if thou want to hear music");
    EXPECT_STREQ(dialog.SoundsBox()->GetHelpText(), "Check this if thou want to hear sound effects");
    EXPECT_STREQ(dialog.CategoryBox(0)->GetHelpText(),
                 "Check this if thou want to hear ambience sounds.\x01 Ambience sounds are used to add a life like "
                 "atmosphere to the game, usually associated with the area around thou.\x01 For example, thou will "
                 "hear the near river flow, or thy torch's crackling fire.");
    EXPECT_STREQ(dialog.CategoryBox(4)->GetHelpText(),
                 "Check this if thou want to hear system sounds.\x01 System sounds are all game specific sounds.\x01 "
                 "For example, thou will hear user interface buttons being triggered.");
    EXPECT_STREQ(dialog.MusicVolumeBar()->GetHelpText(), "Tune the music volume");
    EXPECT_STREQ(dialog.SoundVolumeBar()->GetHelpText(), "Tune the sound volume");
    EXPECT_STREQ(dialog.GetFrame()->GetTitle(), "Sound options");
}

}  // namespace
