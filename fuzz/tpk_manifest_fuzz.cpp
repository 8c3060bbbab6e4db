// The archive tool's manifest reader on arbitrary text, with a directory of
// small sources to name: bytes, a glyph file, a BMP and a TGA, a sample and
// a library datafile. Every entry it builds is a datafile body that the
// archive reader parses. Manifests that climb out of that directory with
// ".." are skipped: they would only read whatever files the machine holds.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "support/byteorder.h"
#include "support/volume.h"
#include "writers/dfwriter.h"
#include "writers/tpksource.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string directory;

void RemoveDirectory() { std::filesystem::remove_all(directory); }

void Write(const std::string& name, const Bytes& bytes) {
    if (!WriteBytesToFile(directory + name, bytes)) std::abort();
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// A 16-bit mono RIFF WAVE file of a short tone.
Bytes Wave() {
    Bytes samples;
    for (int i = 0; i < 64; ++i) {
        const auto value = static_cast<int16_t>(9000 * std::sin(i * 0.3));
        AppendLE(samples, static_cast<uint16_t>(value), 2);
    }
    Bytes file;
    Append(file, "RIFF");
    AppendLE(file, static_cast<uint32_t>(36 + samples.size()));
    Append(file, "WAVEfmt ");
    AppendLE(file, 16);        // format chunk size
    AppendLE(file, 1, 2);      // PCM
    AppendLE(file, 1, 2);      // mono
    AppendLE(file, 8000);      // frames a second
    AppendLE(file, 16000);     // bytes a second
    AppendLE(file, 2, 2);      // bytes a frame
    AppendLE(file, 16, 2);     // bits
    Append(file, "data");
    AppendLE(file, static_cast<uint32_t>(samples.size()));
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

// A 2 x 1 BMP of 24 bits.
Bytes Bmp() {
    Bytes file;
    Append(file, "BM");
    for (uint32_t word : {62u, 0u, 54u, 40u, 2u, 1u}) AppendLE(file, word);
    AppendLE(file, 1, 2);   // planes
    AppendLE(file, 24, 2);  // bits
    for (uint32_t word : {0u, 8u, 0u, 0u, 0u, 0u}) AppendLE(file, word);
    for (uint8_t byte : {1, 2, 3, 4, 5, 6, 0, 0}) file.push_back(byte);
    return file;
}

void MakeSources() {
    harness::InstallHeadless(16, 64, 64);
    char pattern[] = "/tmp/tpk_manifest_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    directory = std::string(pattern) + "/";
    std::atexit(RemoveDirectory);
    Write("bytes.bin", Text("some bytes"));
    Write("font.glyphs", Text("height 2\nglyph 65 3\n#.#\n.#.\nglyph 66 1\n#\n.\n"));
    Write("img.bmp", Bmp());
    Write("img.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 10, 20, 30, 40});  // 1 x 1, 32 bits
    Write("tone.wav", Wave());
    DatafileObject data;
    data.type = MakeTypeId("DATA");
    data.data = Text("imported");
    data.properties.push_back({MakeTypeId("NAME"), "lib"});
    Write("lib.dat", EncodeLibraryDatafile({data}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool made = (MakeSources(), true);
    (void)made;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("..") != std::string::npos) return 0;
    std::vector<Bytes> entries;
    try {
        entries = BuildArchiveEntries(text, directory, "fuzz.manifest");
    } catch (const ManifestError&) {
        return 0;
    }
    for (const Bytes& entry : entries) {
        std::vector<DatafileObject> objects;
        if (!ParseDatafileBody(entry.data(), entry.size(), ChunkStyle::kArchive, &objects)) std::abort();
    }
    if (BuildVolume(entries).size() < 32) std::abort();
    return 0;
}
