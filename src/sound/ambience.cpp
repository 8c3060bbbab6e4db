/*
 * Keeps one looping sound per ambient slot in a SoundList: Start creates them, SetVolumes gives
 * each one the listening cell's byte for its slot, and Stop detaches them for the list to delete.
 */
#include "sound/ambience.h"

#include "sound/sndsched.h"

void MapAmbience::Start(SoundList* list, const std::array<int32_t, kAmbientSoundCount>& samples) {
    Stop();
    list_ = list;
    for (int i = 0; i < kAmbientSoundCount; ++i) {
        if (samples[static_cast<size_t>(i)] == kNoAmbientSound) continue;
        Sound* sound = list->CreateSound(samples[static_cast<size_t>(i)], nullptr);
        sound->SetVolume(0, 0);
        // Loop bounds (0, 0) make the voice itself loop, with no pause between plays.
        sound->SetLoop(0, 0);
        sounds_[static_cast<size_t>(i)] = sound;
    }
}

void MapAmbience::Stop() {
    for (Sound*& sound : sounds_) {
        if (sound) list_->DetachSound(sound);
        sound = nullptr;
    }
}

void MapAmbience::SetVolumes(const uint8_t* cell_volumes, bool ambience_on) {
    for (int i = 0; i < kAmbientSoundCount; ++i) {
        Sound* sound = sounds_[static_cast<size_t>(i)];
        if (!sound) continue;
        const int32_t volume = ambience_on && cell_volumes ? cell_volumes[i] : 0;
        sound->SetVolume(volume, volume);
    }
}
