/*
 * Loads the samples of the sound archive on demand into a cache indexed by entry number, each with
 * a reference count. FetchSample loads and counts, ReleaseSample uncounts and frees at zero, and
 * Shutdown frees whatever remains. A slot holds a sample while its count is above zero, which is
 * what HoldsReference tests. The music calls are empty.
 */
#include "sound/sndmngr.h"

#include <string>
#include <vector>

#include "support/adpcm.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "support/volume.h"

namespace {

constexpr char kUnit[] = "src/sndmngr";
constexpr char kArchive[] = "sfx.tpk";

struct CachedSample {
    int32_t references = 0;
    SAMPLE* sample = nullptr;
};

std::vector<CachedSample> cache;

bool IsSampleType(int type) { return type == DAT_SAMPLE || type == kAudType; }

// The sample of entry `index`, taken out of its datafile wrapper. The entry
// is looked up before the cache grows, so a script's wild index cannot make
// the cache huge.
SAMPLE* LoadSample(int32_t index) {
    const char* path = FileManager::FindFile(kArchive, 1, 0);
    std::string problem = "no such entry";
    // A negative index skips the lookup and falls through to the fatal report with the default
    // problem.
    DATAFILE* wrapper = index < 0 ? nullptr : LoadDatafileObject(path, index, &problem);
    if (wrapper && !IsSampleType(wrapper[0].type)) {
        UnloadDatafileObject(wrapper);
        wrapper = nullptr;
        problem = "not a sound";
    }
    if (!wrapper)
        Fatal("%s (%d): Error reading file: %s, entry %d: %s", kUnit, __LINE__, kArchive, static_cast<int>(index),
              problem.c_str());
    // The sample is taken out of the wrapper and its pointer there is nulled before the wrapper is
    // unloaded, so the cache keeps it.
    auto* sample = static_cast<SAMPLE*>(wrapper[0].dat);
    wrapper[0].dat = nullptr;
    UnloadDatafileObject(wrapper);
    if (!sample) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
    return sample;
}

bool HoldsReference(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < cache.size() && cache[index].references > 0;
}

}  // namespace

void SoundManager::Init() { RegisterAudSampleType(); }

void SoundManager::Shutdown() {
    for (CachedSample& entry : cache)
        if (entry.sample) destroy_sample(entry.sample);
    cache.clear();
    cache.shrink_to_fit();
}

SAMPLE* FetchSample(int32_t index) {
    if (!HoldsReference(index)) {
        SAMPLE* sample = LoadSample(index);
        // The cache grows only after LoadSample has succeeded, since a failure is fatal; entry 10
        // with a 4-slot cache resizes it to 11.
        if (static_cast<size_t>(index) >= cache.size()) cache.resize(static_cast<size_t>(index) + 1);
        cache[index].sample = sample;
    }
    ++cache[index].references;
    return cache[index].sample;
}

void ReleaseSample(int32_t index) {
    if (!HoldsReference(index)) return;
    CachedSample& entry = cache[index];
    // Only the last reference frees the sample; a count of 3 becomes 2 and the sample stays.
    if (--entry.references > 0) return;
    destroy_sample(entry.sample);
    entry.sample = nullptr;
}

bool IsSoundEntry(int32_t index) {
    if (HoldsReference(index)) return true;
    // A held index answers without touching the archive; otherwise a negative index or an archive
    // that is not found answers false.
    const char* path = index < 0 ? nullptr : FileManager::FindFile(kArchive, 0, 0);
    return path && index < VolumeEntryCount(path);
}

int32_t SampleReferenceCount(int32_t index) { return HoldsReference(index) ? cache[index].references : 0; }

void InitMusic() {}
void ShutdownMusic() {}
void StartMusic() {}
void StopMusic() {}
void SetMusicVolume(int32_t) {}
