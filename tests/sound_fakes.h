// Stand-ins for sound tests: voices that record what would have played, and
// a scratch "sfx.tpk" found through the file manager.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "sound/sndmngr.h"
#include "sound/sndvoice.h"
#include "support/adpcm.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/volume.h"
#include "writers/dfwriter.h"

namespace sound_fakes {

// Records every call as text ("start 0", "volume 0 127", ...) and keeps
// each voice playing until the test finishes it.
class FakeVoices : public SoundVoices {
public:
    int32_t Allocate(const SAMPLE* sample) override {
        if (static_cast<int32_t>(playing_.size()) >= free_voices) {
            Record("allocate none");
            return kNoVoice;
        }
        int32_t voice = 0;
        while (playing_.count(voice)) ++voice;
        playing_[voice] = true;
        samples[voice] = sample;
        Record("allocate " + std::to_string(voice));
        return voice;
    }
    void Free(int32_t voice) override {
        playing_.erase(voice);
        Record("free " + std::to_string(voice));
    }
    void SetVolume(int32_t voice, int32_t volume) override {
        volumes[voice] = volume;
        Record("volume " + std::to_string(voice) + " " + std::to_string(volume));
    }
    void SetPan(int32_t voice, int32_t pan) override {
        Record("pan " + std::to_string(voice) + " " + std::to_string(pan));
    }
    void SetFrequency(int32_t voice, int32_t hertz) override {
        Record("frequency " + std::to_string(voice) + " " + std::to_string(hertz));
    }
    void SetLooping(int32_t voice, bool looping) override {
        Record("loop " + std::to_string(voice) + " " + std::to_string(looping));
    }
    void Start(int32_t voice) override { Record("start " + std::to_string(voice)); }
    bool IsPlaying(int32_t voice) override { return playing_.count(voice) && playing_[voice]; }
    void SetDigitalVolume(int32_t volume) override { Record("digital volume " + std::to_string(volume)); }

    // The voice has played to its end.
    void Finish(int32_t voice) { playing_[voice] = false; }
    int32_t AllocatedCount() const { return static_cast<int32_t>(playing_.size()); }
    bool IsAllocated(int32_t voice) const { return playing_.count(voice) != 0; }
    // The calls recorded since the last call, and forgets them.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    // Whether a recorded call begins with `prefix`.
    bool Saw(const std::string& prefix) const {
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0) return true;
        return false;
    }

    int32_t free_voices = 32;
    std::vector<std::string> calls;
    std::map<int32_t, int32_t> volumes;
    std::map<int32_t, const SAMPLE*> samples;

private:
    void Record(const std::string& call) { calls.push_back(call); }
    std::map<int32_t, bool> playing_;
};

// A 16-bit mono sample of a sine wave, for archives and comparisons.
inline SAMPLE* MakeTone(int frequency, int length, int bits = 16) {
    SAMPLE* sample = create_sample(bits, 0, frequency, length);
    for (int i = 0; i < length; ++i) {
        const double value = std::sin(i * 0.05) * 0.5;
        if (bits == 16)
            static_cast<uint16_t*>(sample->data)[i] = static_cast<uint16_t>(static_cast<int>(value * 32767) ^ 0x8000);
        else
            static_cast<uint8_t*>(sample->data)[i] = static_cast<uint8_t>(static_cast<int>(value * 127) + 128);
    }
    return sample;
}

inline DatafileObject SampleObject(const char* type, std::vector<uint8_t> data, bool packed) {
    DatafileObject object;
    object.type = MakeTypeId(type);
    object.data = std::move(data);
    object.packed = packed;
    return object;
}

// A scratch directory holding "sfx.tpk" with the given entries, found
// through the file manager; the sound manager is started and shut down.
class SfxArchive {
public:
    explicit SfxArchive(const std::vector<std::vector<DatafileObject>>& entries) {
        harness::InstallHeadless();
        directory_ = ::testing::TempDir() + "sfx_XXXXXX";
        if (!mkdtemp(directory_.data())) std::abort();
        std::vector<std::vector<uint8_t>> bodies;
        for (const std::vector<DatafileObject>& entry : entries)
            bodies.push_back(EncodeDatafileBody(entry, ChunkStyle::kArchive));
        path_ = directory_ + "/sfx.tpk";
        if (!WriteBytesToFile(path_, BuildVolume(bodies))) std::abort();
        FileManager::InitWithBase(nullptr, (directory_ + "/").c_str());
        SoundManager::Init();
    }
    ~SfxArchive() {
        SoundManager::Shutdown();
        FileManager::Shutdown();
        UnloadAllDatafileObjects();
        std::remove(path_.c_str());
        rmdir(directory_.c_str());
    }
    SfxArchive(const SfxArchive&) = delete;
    SfxArchive& operator=(const SfxArchive&) = delete;

private:
    std::string directory_;
    std::string path_;
};

// An archive whose every entry is a short 22050 Hz tone.
inline std::vector<std::vector<DatafileObject>> ToneEntries(int count) {
    std::vector<std::vector<DatafileObject>> entries;
    SAMPLE* tone = MakeTone(22050, 64);
    for (int i = 0; i < count; ++i) entries.push_back({SampleObject("SAMP", EncodeSampleObject(tone), false)});
    destroy_sample(tone);
    return entries;
}

}  // namespace sound_fakes
