// The sound effects of "sfx.tpk": each entry holds one sample ("SAMP", or
// "AUD " compressed with IMA ADPCM), loaded on its first use and shared by
// reference count, indexed by its entry number.
#pragma once

#include <allegro.h>

#include <cstdint>

namespace SoundManager {

// Lets the archive reader load "AUD " objects as samples.
void Init();
// Frees every sample still held and the cache.
void Shutdown();

}  // namespace SoundManager

// Takes one reference to entry `index` of "sfx.tpk", loading it on the first.
// An entry that is missing or holds no sample is fatal.
SAMPLE* FetchSample(int32_t index);
// Drops one reference; the last one frees the sample. An index that holds no
// reference is left alone.
void ReleaseSample(int32_t index);
// Whether "sfx.tpk" has an entry `index` (or one is loaded there): what a
// script may name. Whether the entry holds a sample is the loader's to say.
bool IsSoundEntry(int32_t index);
// How many references entry `index` has.
int32_t SampleReferenceCount(int32_t index);

// Music is not played: these do nothing, at the points where it would start,
// stop and change its volume.
void InitMusic();
void ShutdownMusic();
void StartMusic();
void StopMusic();
void SetMusicVolume(int32_t volume);
