/*
 * Builds and runs the sound options dialog on two tabs: check boxes for music, sound effects and
 * five kinds of effect, and two volume bars. The kinds come from the kCategories table. Each row
 * gives the option that a box starts from and the setter that Store calls on OK, so categories_[i]
 * belongs to kCategories[i]. Moves of the volume bars reach Broadcast and are applied at once. Run
 * keeps the volumes in force first, so that any ending but OK can put them back.
 */
#include "t2dlgs/soundopts.h"

#include "sound/sndmngr.h"
#include "sound/sndsched.h"
#include "support/options.h"
#include "widgets/frame.h"
#include "widgets/scrollbar.h"
#include "widgets/toggle.h"

namespace {

constexpr int32_t kWidth = 360, kHeight = 270;
// Both bars run from 0 to 255 inclusive.
constexpr int32_t kMaxVolume = 255;

// One effect kind. The box's first state is read from option, and store receives 0 or 1 when the
// dialog ends with OK.
struct Category {
    const char* label;
    const char* help;
    int32_t* option;
    void (*store)(int32_t value);
};

const Category kCategories[SoundOptionsDialog::kCategoryCount] = {
    {"Ambience sounds",
     "Check this if thou want to hear ambience sounds." OPTIONS_BREAK
     " Ambience sounds are used to add a life like atmosphere to the game, usually associated with the area "
     "around thou." OPTIONS_BREAK " For example, thou will hear the near river flow, or thy torch's crackling fire.",
     &Options::ambience_sounds, Options::SetAmbienceSounds},
    {"Weather sounds",
     "Check this if thou want to hear weather sounds." OPTIONS_BREAK
     " For example, thou will hear the wind or the rain hitting the ground.",
     &Options::weather_sounds, Options::SetWeatherSounds},
    {"Battle sounds",
     "Check this if thou want to hear battle sounds." OPTIONS_BREAK
     " For example, battle sounds will include arrows being fired, or two metal swords clashing.",
     &Options::battle_sounds, Options::SetBattleSounds},
    {"Action sounds",
     "Check this if thou want to hear action sounds." OPTIONS_BREAK
     " Action sounds are triggered whenever thou make any change to the game thru a character action." OPTIONS_BREAK
     " For example, thou will hear the rising portcullis when thou trigger its command lever.",
     &Options::action_sounds, Options::SetActionSounds},
    {"System sounds",
     "Check this if thou want to hear system sounds." OPTIONS_BREAK " System sounds are all game specific sounds." OPTIONS_BREAK
     " For example, thou will hear user interface buttons being triggered.",
     &Options::system_sounds, Options::SetSystemSounds},
};

}  // namespace

SoundOptionsDialog::SoundOptionsDialog(SoundList* game_sounds)
    : OptionsDialog("Sound options", kWidth, kHeight, true), game_sounds_(game_sounds) {
    AddTab("Sounds");
    music_ = AddCheckBox("Music", Options::music_enabled != 0, "Check this if thou want to hear music", 14, 12);
    sounds_ = AddCheckBox("Sounds", Options::sound_enabled != 0, "Check this if thou want to hear sound effects", 14,
                          12 + 18);
    // The kind boxes are indented to x 30 under Sounds and stacked 18 pixels apart from the third
    // row: kind 0 is at y 48 and kind 4 at y 120.
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        const Category& category = kCategories[i];
        categories_[i] = AddCheckBox(category.label, *category.option != 0, category.help, 30, 12 + 18 * (2 + i));
    }
    AddTab("Volume");
    // The group spans the page less 12 pixels on each side and holds both labels and both bars,
    // which lie between y 30 and y 88.
    AddGroup("Volume", nullptr, 12, 12, GetPage()->GetWidth() - 24, 104);
    AddLabel("Music volume", 24, 30, 200);
    music_volume_ = AddScrollBar(Options::music_volume, 0, kMaxVolume, "Tune the music volume", 24, 50,
                                 GetPage()->GetWidth() - 48);
    AddLabel("Sound volume", 24, 68, 200);
    sound_volume_ = AddScrollBar(Options::sound_volume, 0, kMaxVolume, "Tune the sound volume", 24, 88,
                                 GetPage()->GetWidth() - 48);
    Finish();

    // The callbacks are attached only after Finish has built the pages.
    music_->SetCallback([this](int32_t) { OnMusicToggled(); }, 0);
    sounds_->SetCallback([this](int32_t) { EnableCategories(sounds_->IsChecked()); }, 0);
    // Greys out the kind boxes when sound effects start off, so they agree with the Sounds box
    // before it is touched.
    EnableCategories(sounds_->IsChecked());
}

void SoundOptionsDialog::OnMusicToggled() {
    // Music follows the box at once, not at OK. RestoreVolumes does not undo this, and Store later
    // writes the box's state.
    if (music_->IsChecked()) StartMusic();
    else StopMusic();
}

void SoundOptionsDialog::EnableCategories(bool enabled) {
    for (ToggleButton* box : categories_) {
        if (enabled) box->Enable();
        else box->Disable();
    }
}

int SoundOptionsDialog::Broadcast(int msg, int c) {
    // c is the index of the widget that sent the message. The music volume always reaches the
    // player. The sound volume reaches only a running game's list, so between games moving the
    // sound bar changes nothing until OK stores it.
    if (msg == kMsgScrollBarMoved) {
        const Widget* moved = WidgetAt(c);
        if (moved == music_volume_) SetMusicVolume(BarValue(music_volume_));
        if (moved == sound_volume_)
            if (game_sounds_) game_sounds_->SetVolume(BarValue(sound_volume_));
    }
    // The message is passed on in every case, so the base dialog still handles it.
    return OptionsDialog::Broadcast(msg, c);
}

int32_t SoundOptionsDialog::Run() {
    kept_music_volume_ = Options::music_volume;
    // With a game running, the list's live volume is kept instead of the stored option, because
    // that is the value RestoreVolumes must put back.
    kept_sound_volume_ = game_sounds_ ? game_sounds_->volume() : Options::sound_volume;
    const int32_t result = RunModal();
    // Any result but kModalOk counts as a cancel.
    if (result == kModalOk) Store();
    else RestoreVolumes();
    return result;
}

void SoundOptionsDialog::Store() {
    Options::SetMusicEnabled(music_->IsChecked() ? 1 : 0);
    Options::SetSoundEnabled(sounds_->IsChecked() ? 1 : 0);
    for (int32_t i = 0; i < kCategoryCount; ++i) kCategories[i].store(categories_[i]->IsChecked() ? 1 : 0);
    Options::SetMusicVolume(BarValue(music_volume_));
    Options::SetSoundVolume(BarValue(sound_volume_));
    // Only sound_enabled is pushed to the running list here. The kind options are stored but not
    // sent to it.
    if (game_sounds_) game_sounds_->SetEnabled(Options::sound_enabled != 0);
}

void SoundOptionsDialog::RestoreVolumes() {
    SetMusicVolume(kept_music_volume_);
    // Mirrors Broadcast: the music volume is always put back, and the sound volume only when a
    // game's list exists.
    if (game_sounds_) game_sounds_->SetVolume(kept_sound_volume_);
}
