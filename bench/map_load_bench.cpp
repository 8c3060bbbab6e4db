// Map loading against reading the same bytes.
//
// Each benchmark reads one map entry of an archive twice per iteration:
// once as bytes only (the entry's chunk opened and drained, which is where
// every load starts) and once loaded whole with LoadMapFile (the same read,
// then every section parsed and checked). Counter "ratio" is the load's time
// over the read's. LargestDemoMap is the largest map that the converter makes
// from data/maps; Generated256 a writer-made 256 x 256 map with varied cells,
// fringes, regions and placements.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "map/mapread.h"
#include "writers/mapwriter.h"
#include "writers/recordwriter.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

Bytes Drain(PACKFILE* chunk) {
    Bytes bytes;
    uint8_t piece[1 << 14];
    long got = 0;
    while ((got = pack_fread(piece, sizeof piece, chunk)) > 0) bytes.insert(bytes.end(), piece, piece + got);
    return bytes;
}

MapFile Generated256() {
    std::mt19937 random(256);
    MapFile map = MakeBlankMap(256, 256);
    map.name = "Generated";
    map.region_count = 16;
    for (int32_t x = 0; x < map.width; ++x) {
        for (int32_t y = 0; y < map.height; ++y) {
            CellRecord cell;
            cell.floor = static_cast<uint16_t>((x / 7 + y / 5) % 8);
            if (random() % 5 == 0) cell.floor = static_cast<uint16_t>(random() % 8);
            if (random() % 6 == 0) cell.fringe[0] = static_cast<uint16_t>(1 + random() % 32);
            if (random() % 40 == 0) cell.fringe[2] = 27;
            cell.region = static_cast<uint8_t>((x / 64) * 4 + y / 64);
            cell.cost = static_cast<uint8_t>(cell.floor == 3 ? 3 : 1);
            cell.flags = cell.fringe[0] ? kTileMoveWallX | kTileSightWallX : 0;
            SetMapCell(&map, x, y, cell);
        }
    }
    for (int i = 0; i < 64; ++i) {
        map.locations.push_back({static_cast<uint32_t>(0x41414141 + i), kLocationRect, i * 3, i * 2, 4, 4});
        map.templates.push_back({0, kPlaceLight, 0x00FFC080, EncodeLightId(i % 3, i % 5, 1)});
        map.placements.push_back({i * 4, i * 3, static_cast<uint32_t>(i), 0});
    }
    map.templates.push_back({0, kPlaceEntryPoint, 0, 0});
    map.placements.push_back({1, 1, 64, 0});
    return map;
}

// An archive of the demonstration maps and the generated one, found through
// the file manager; answers the entry of the largest demonstration map.
class Archive {
public:
    Archive() {
        harness::InstallHeadless();
        char pattern[] = "/tmp/map_load_bench_XXXXXX";
        dir_ = std::string(mkdtemp(pattern)) + "/";
        const std::string demo = dir_ + "demo.tpk";
        std::string command = std::string(TAMREL_MAPCONV_BINARY) + " " + demo;
        for (const char* name : {"town", "cave", "hous"})
            command += std::string(" ") + TAMREL_SOURCE_DIR + "/data/maps/" + name + ".tmj";
        if (std::system(command.c_str()) != 0) std::abort();
        std::vector<MapIndexRecord> index;
        std::vector<Bytes> maps;
        size_t largest_cells = 0;
        for (int32_t entry = 1; entry <= 3; ++entry) {
            PACKFILE* chunk = OpenDatafileChunk(demo.c_str(), entry);
            maps.push_back(Drain(chunk));
            CloseDatafileChunk(chunk);
            MapFile map;
            ParseMapFileOrDie(maps.back().data(), maps.back().size(), &map, entry);
            const size_t cells = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
            if (cells > largest_cells) largest_cells = cells, largest_ = entry;
            index.push_back({static_cast<uint32_t>(entry), entry});
        }
        maps.push_back(EncodeMapFile(Generated256()));
        index.push_back({4, 4});
        if (!WriteWholeFile((dir_ + kMapsArchive).c_str(), BuildMapsArchive(index, maps))) std::abort();
        FileManager::InitWithBase(nullptr, dir_.c_str());
    }
    ~Archive() {
        FileManager::Shutdown();
        std::filesystem::remove_all(dir_);
    }
    int32_t largest() const { return largest_; }

private:
    std::string dir_;
    int32_t largest_ = 1;
};

void LoadAgainstRead(benchmark::State& state, int32_t entry) {
    const std::string path = FileManager::FindPackFile(kMapsArchive, 1, 0);
    Clock::duration read{}, load{};
    size_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PACKFILE* chunk = OpenDatafileChunk(path.c_str(), entry);
        const Bytes raw = Drain(chunk);
        CloseDatafileChunk(chunk);
        benchmark::DoNotOptimize(raw.data());
        const auto t1 = Clock::now();
        MapFile map;
        LoadMapFile(entry, &map);
        benchmark::DoNotOptimize(map.cells.data());
        const auto t2 = Clock::now();
        read += t1 - t0;
        load += t2 - t1;
        bytes = raw.size();
    }
    state.counters["ratio"] = std::chrono::duration<double>(load).count() / std::chrono::duration<double>(read).count();
    state.counters["read_us"] = std::chrono::duration<double, std::micro>(read).count() / state.iterations();
    state.counters["load_us"] = std::chrono::duration<double, std::micro>(load).count() / state.iterations();
    state.counters["entry_bytes"] = static_cast<double>(bytes);
}

void LargestDemoMap(benchmark::State& state) {
    static Archive archive;
    LoadAgainstRead(state, archive.largest());
}

void Generated256(benchmark::State& state) {
    static Archive archive;
    LoadAgainstRead(state, 4);
}

}  // namespace

BENCHMARK(LargestDemoMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(Generated256)->Unit(benchmark::kMicrosecond);
