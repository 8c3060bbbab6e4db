/*
 * Implements the voice interface over the library's digital sound calls, clamping volume, pan and
 * the global volume to 0 to 255 and frequency to at least 1 Hz.
 */
#include "sound/sndvoice.h"

#include <algorithm>

namespace {

int Clamp255(int32_t value) { return std::clamp<int32_t>(value, 0, 255); }

}  // namespace

int32_t LibraryVoices::Allocate(const SAMPLE* sample) {
    const int voice = allocate_voice(sample);
    // The library reports a missing voice as a negative number, which is mapped to kNoVoice.
    return voice < 0 ? kNoVoice : voice;
}

void LibraryVoices::Free(int32_t voice) { deallocate_voice(voice); }
void LibraryVoices::SetVolume(int32_t voice, int32_t volume) { voice_set_volume(voice, Clamp255(volume)); }
void LibraryVoices::SetPan(int32_t voice, int32_t pan) { voice_set_pan(voice, Clamp255(pan)); }

void LibraryVoices::SetFrequency(int32_t voice, int32_t hertz) {
    // The mixer steps through the sample by the frequency ratio; nothing at
    // or below zero is a rate it can play.
    voice_set_frequency(voice, std::max<int32_t>(hertz, 1));
}

void LibraryVoices::SetLooping(int32_t voice, bool looping) {
    voice_set_playmode(voice, looping ? PLAYMODE_LOOP : PLAYMODE_PLAY);
}

void LibraryVoices::Start(int32_t voice) { voice_start(voice); }
// A position of -1 means the voice has stopped.
bool LibraryVoices::IsPlaying(int32_t voice) { return voice_get_position(voice) != -1; }
void LibraryVoices::SetDigitalVolume(int32_t volume) { set_volume(Clamp255(volume), -1); }

// A null driver counts as silent.
bool IsAudibleDigitalDriver(const DIGI_DRIVER* driver) { return driver && driver->id != DIGI_NONE; }
