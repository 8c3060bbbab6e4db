// Archive reading speed against the library's own routines.
//
// LzssDecodeAgainstLibrary: our decoder and the library's lzss_read expand
// the same packed bytes from memory, each into its own buffer, and each
// output is checked; counter "speedup" is the library's time over ours.
// ArchiveAgainstLibraryDatafile: every entry of an archive of 2,000 small
// sprites, one per entry, loaded with LoadDatafileObject, against the same
// sprites in an ordinary datafile made by the library's "dat" utility and
// loaded with load_datafile; counter "speedup" is again theirs over ours.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "harness/memstream.h"
#include "support/dfload.h"
#include "writers/dfwriter.h"
#include "support/lzss.h"
#include "support/volume.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr int kSprites = 2000;

// Map-like data: runs of repeated cells with some variety.
Bytes MapLikeData(size_t size) {
    std::mt19937 random(11);
    Bytes out;
    while (out.size() < size) {
        const uint8_t value = static_cast<uint8_t>(random() % 24);
        out.insert(out.end(), 1 + random() % 40, value);
        out.push_back(static_cast<uint8_t>(random()));
    }
    out.resize(size);
    return out;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void LzssDecodeAgainstLibrary(benchmark::State& state) {
    harness::InstallHeadless();
    const Bytes original = MapLikeData(4 << 20);
    const Bytes packed = EncodeLzss(original.data(), original.size(), kLzssZeroFill);
    // Each side starts from the packed bytes in memory and writes into its
    // own buffer; the library's stream and state are made outside the timing.
    Bytes ours(original.size()), theirs(original.size());
    size_t ours_length = 0;
    int theirs_length = 0;
    double ours_time = 0, theirs_time = 0;
    for (auto _ : state) {
        PACKFILE* stream = harness::OpenMemoryReader(packed);
        LZSS_UNPACK_DATA* unpack = create_lzss_unpack_data();
        const auto t0 = Clock::now();
        ours_length = DecodeLzss(packed.data(), packed.size(), ours.data(), ours.size(), kLzssZeroFill);
        benchmark::DoNotOptimize(ours.data());
        const auto t1 = Clock::now();
        theirs_length = lzss_read(stream, unpack, static_cast<int>(theirs.size()), theirs.data());
        benchmark::DoNotOptimize(theirs.data());
        const auto t2 = Clock::now();
        free_lzss_unpack_data(unpack);
        pack_fclose(stream);
        ours_time += Seconds(t1 - t0);
        theirs_time += Seconds(t2 - t1);
    }
    if (ours_length != original.size() || ours != original) state.SkipWithError("our decoder's output is wrong");
    if (theirs_length != static_cast<int>(original.size()) || theirs != original)
        state.SkipWithError("the library's output is wrong");
    state.counters["speedup"] = theirs_time / ours_time;
    state.counters["ours_MBps"] = original.size() * state.iterations() / ours_time / 1e6;
}
BENCHMARK(LzssDecodeAgainstLibrary)->Unit(benchmark::kMillisecond);

BITMAP* Sprite(int i) {
    BITMAP* b = create_bitmap_ex(16, 24, 32);
    clear_to_color(b, bitmap_mask_color(b));
    circlefill(b, 12, 16, 6 + i % 6, makecol16(i % 255, 90, 200));
    return b;
}

// The two files, made once.
struct SpriteFiles {
    std::string directory, archive, datafile;
    bool ok = false;
    ~SpriteFiles() {
        if (!directory.empty()) std::filesystem::remove_all(directory);
    }
};

const SpriteFiles& MakeSpriteFiles() {
    static SpriteFiles files;
    if (!files.directory.empty()) return files;
    char pattern[] = "/tmp/archive_bench_XXXXXX";
    files.directory = mkdtemp(pattern);
    files.archive = files.directory + "/sprites.tpk";
    files.datafile = files.directory + "/sprites.dat";
    std::vector<Bytes> entries;
    std::string list;
    for (int i = 0; i < kSprites; ++i) {
        BITMAP* b = Sprite(i);
        const std::string name = "s" + std::to_string(i);
        DatafileObject object;
        object.type = static_cast<uint32_t>(DAT_BITMAP);
        object.data = EncodeBitmapObject(b);
        object.properties = {{static_cast<uint32_t>(DAT_NAME), name + "_BMP"}};
        entries.push_back(EncodeDatafileBody({object}, ChunkStyle::kArchive));
        const std::string image = files.directory + "/" + name + ".bmp";
        save_bitmap(image.c_str(), b, nullptr);
        list += " '" + image + "'";
        destroy_bitmap(b);
    }
    WriteBytesToFile(files.archive, BuildVolume(entries));
    const std::string command = "cd '" + files.directory + "' && dat -a -t BMP -bpp 16 -c0 -s1 '" +
                                files.datafile + "'" + list + " >/dev/null";
    files.ok = std::system(command.c_str()) == 0;
    return files;
}

void ArchiveAgainstLibraryDatafile(benchmark::State& state) {
    harness::InstallHeadless(16);
    set_color_conversion(COLORCONV_NONE);
    const SpriteFiles& files = MakeSpriteFiles();
    if (!files.ok) {
        state.SkipWithError("the library's dat utility is not available");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int n = 0; n < kSprites; ++n) benchmark::DoNotOptimize(LoadDatafileObject(files.archive.c_str(), n));
        UnloadAllDatafileObjects();
        const auto t1 = Clock::now();
        DATAFILE* dat = load_datafile(files.datafile.c_str());
        benchmark::DoNotOptimize(dat);
        unload_datafile(dat);
        const auto t2 = Clock::now();
        if (!dat) state.SkipWithError("load_datafile failed");
        ours += Seconds(t1 - t0);
        theirs += Seconds(t2 - t1);
    }
    state.counters["speedup"] = theirs / ours;
}
BENCHMARK(ArchiveAgainstLibraryDatafile)->Unit(benchmark::kMillisecond);

}  // namespace
