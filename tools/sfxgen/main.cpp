// sfxgen: synthesises the demonstration game's sound effects into "sfx.tpk".
//
//   sfxgen ARCHIVE [WAV_DIRECTORY]
//
// Entry n of the archive is recipe n of recipes.cpp, one sample object named
// after the sound. With a directory, each sound is also written there as a
// 16-bit WAVE file (NN-name.wav) to listen to or inspect.
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sfxgen/recipes.h"
#include "support/adpcm.h"
#include "support/volume.h"
#include "writers/dfwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Clamps to [-1, 1] and rounds to the nearest step of ±32767, e.g. 0.5 gives 16383.5, rounded to
// 16384.
int16_t ToPcm(float value) {
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

// The library's sample: unsigned values, 0x8000 (or 0x80) the silence.
SAMPLE* ToSample(const synth::Wave& wave, int bits) {
    SAMPLE* sample = create_sample(bits, 0, synth::kRate, static_cast<int>(wave.size()));
    if (!sample) return nullptr;
    for (size_t i = 0; i < wave.size(); ++i) {
        const int16_t pcm = ToPcm(wave[i]);
        // Flipping the sign bit turns signed PCM into offset values (-32767 becomes 0x0001, 0
        // becomes 0x8000); the 8-bit path keeps the top byte and adds 128, so 16384 becomes 192
        // and -32767 becomes 0.
        if (bits == 16)
            static_cast<uint16_t*>(sample->data)[i] = static_cast<uint16_t>(pcm ^ 0x8000);
        else
            static_cast<uint8_t*>(sample->data)[i] = static_cast<uint8_t>((pcm >> 8) + 128);
    }
    return sample;
}

// Picks 8 bits only for kSample8; ADPCM entries are encoded from a 16-bit sample. A failed
// allocation ends the process with status 1 instead of returning.
DatafileObject SampleObject(const sfx::Recipe& recipe, const synth::Wave& wave) {
    const bool eight_bits = recipe.storage == sfx::Storage::kSample8;
    SAMPLE* sample = ToSample(wave, eight_bits ? 8 : 16);
    if (!sample) {
        std::fprintf(stderr, "sfxgen: out of memory for %s\n", recipe.name);
        std::exit(1);
    }
    DatafileObject object;
    const bool adpcm = recipe.storage == sfx::Storage::kAdpcm;
    object.type = MakeTypeId(adpcm ? "AUD " : "SAMP");
    object.data = adpcm ? EncodeAudSample(sample) : EncodeSampleObject(sample);
    // Only kPackedSample16 asks the writer to pack the chunk; the other storages, ADPCM included,
    // stay unpacked.
    object.packed = recipe.storage == sfx::Storage::kPackedSample16;
    object.properties.push_back({MakeTypeId("NAME"), recipe.name});
    // The library sample is freed once the encoder has produced the object's data.
    destroy_sample(sample);
    return object;
}

// Appends the low width bytes of value, least significant first.
void PutLe(Bytes& out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Builds a 44-byte header for mono 16-bit PCM; the RIFF size excludes its first 8 bytes, so 1000
// samples give 2000 data bytes and a RIFF size of 2036.
Bytes WaveFile(const synth::Wave& wave) {
    Bytes file = {'R', 'I', 'F', 'F'};
    PutLe(file, static_cast<uint32_t>(36 + wave.size() * 2), 4);
    for (char c : std::string("WAVEfmt ")) file.push_back(static_cast<uint8_t>(c));
    PutLe(file, 16, 4);  // format chunk size
    PutLe(file, 1, 2);   // PCM
    PutLe(file, 1, 2);   // mono
    PutLe(file, synth::kRate, 4);
    PutLe(file, synth::kRate * 2, 4);  // bytes a second
    PutLe(file, 2, 2);                 // bytes a frame
    PutLe(file, 16, 2);
    for (char c : std::string("data")) file.push_back(static_cast<uint8_t>(c));
    PutLe(file, static_cast<uint32_t>(wave.size() * 2), 4);
    // The cast through uint16_t keeps the two's-complement bits, so samples are written signed, as
    // WAVE expects for 16 bits.
    for (float value : wave) PutLe(file, static_cast<uint16_t>(ToPcm(value)), 2);
    return file;
}

// Spaces become dashes and indexes below 10 get a leading zero, so recipe 2 "sword hit" is written
// as DIR/02-sword-hit.wav.
std::string WaveFileName(const std::string& directory, size_t index, std::string name) {
    std::replace(name.begin(), name.end(), ' ', '-');
    const std::string number = (index < 10 ? "0" : "") + std::to_string(index);
    return directory + "/" + number + "-" + name + ".wav";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: sfxgen ARCHIVE [WAV_DIRECTORY]\n");
        return 2;
    }
    // The library is started without a platform driver, for the sample routines used below;
    // failure ends with status 1, while a usage error ends with 2.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    std::vector<Bytes> entries;
    const std::vector<sfx::Recipe>& recipes = sfx::Recipes();
    for (size_t index = 0; index < recipes.size(); ++index) {
        const synth::Wave wave = recipes[index].make();
        // Each entry is a body holding one object, numbered index + 1, while the WAVE names count
        // from 0.
        entries.push_back(EncodeDatafileBody({SampleObject(recipes[index], wave)}, ChunkStyle::kArchive,
                                             static_cast<uint32_t>(index + 1)));
        if (argc == 3) {
            const std::string path = WaveFileName(argv[2], index, recipes[index].name);
            if (!WriteBytesToFile(path, WaveFile(wave))) {
                std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    // The archive is written only after every recipe has been rendered; a failed WAVE write
    // returns earlier and leaves no archive.
    if (!WriteBytesToFile(argv[1], BuildVolume(entries))) {
        std::fprintf(stderr, "sfxgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
