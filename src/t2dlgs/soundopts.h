// The sound options: music and sound effects on or off, the five kinds of
// sound effects, and the two volumes, which are heard at once while the
// bars move and put back unless the dialog ends with OK.
#pragma once

#include <cstdint>

#include "t2dlgs/optpages.h"

class ScrollBar;
class SoundList;
class ToggleButton;

class SoundOptionsDialog : public OptionsDialog {
public:
    static constexpr int32_t kCategoryCount = 5;

    // The controls show the options in force. The running game's sounds
    // (null between games) hear the sound volume bar and the switch.
    explicit SoundOptionsDialog(SoundList* game_sounds);

    // Runs the dialog. OK stores the nine options (and switches the running
    // game's sounds on or off); any other ending puts back the volumes that
    // were in force when it opened. Answers the result code.
    int32_t Run();

    // Hears the volume bars.
    int Broadcast(int msg, int c) override;

    ToggleButton* MusicBox() const { return music_; }
    ToggleButton* SoundsBox() const { return sounds_; }
    ToggleButton* CategoryBox(int32_t index) const { return categories_[index]; }
    ScrollBar* MusicVolumeBar() const { return music_volume_; }
    ScrollBar* SoundVolumeBar() const { return sound_volume_; }

private:
    void OnMusicToggled();
    void EnableCategories(bool enabled);
    void Store();
    void RestoreVolumes();

    SoundList* game_sounds_;
    ToggleButton* music_;
    ToggleButton* sounds_;
    ToggleButton* categories_[kCategoryCount];
    ScrollBar* music_volume_;
    ScrollBar* sound_volume_;
    int32_t kept_music_volume_ = 0;
    int32_t kept_sound_volume_ = 0;
};
