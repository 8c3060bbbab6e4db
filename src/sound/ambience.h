// The ambient sounds of the current map: up to eight samples that loop for
// as long as the map is loaded, each heard everywhere at the volume that the
// listening cell gives it, so that a waterfall swells as the party walks up
// to it and fades as it walks away.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class Sound;
class SoundList;

constexpr int kAmbientSoundCount = 8;
constexpr int32_t kNoAmbientSound = -1;

class MapAmbience {
public:
    // For each sample other than kNoAmbientSound, a looping sound that stays
    // silent until the first SetVolumes. Sounds of an earlier start are
    // detached first.
    void Start(SoundList* list, const std::array<int32_t, kAmbientSoundCount>& samples);
    // Detaches every sound (leaving the map).
    void Stop();
    // The listening cell's eight volume bytes; null when the listening point
    // is outside the map. With `ambience_on` false every sound is silent.
    void SetVolumes(const uint8_t* cell_volumes, bool ambience_on);

    Sound* sound(int index) const { return sounds_[static_cast<size_t>(index)]; }

private:
    SoundList* list_ = nullptr;
    std::array<Sound*, kAmbientSoundCount> sounds_{};
};
