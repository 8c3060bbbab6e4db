// Line of sight on a 256 x 256 map with walls, posts and opaque cells.
//
// FieldOfViewAgainstRays: the field of view of radius 12 recomputed at the
// same spread of cells as the grid walks it (one shared fan of rays) and as a
// plain cast of every ray of the fan one by one; counter "speedup" is the
// plain cast's time over the grid's. The marks must come out the same.
// FieldOfView/r: the grid's field of view alone; ComputeAll: every wall mask
// of the map, as at map load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "map/los.h"
#include "map/tileflags.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kSide = 256;

class WalledMap : public TileFlagSource {
public:
    WalledMap() : flags_(kSide * kSide) {
        std::mt19937 random(3);
        for (uint32_t& f : flags_) {
            const uint32_t roll = random() % 100;
            if (roll < 6) f = kTileOpaque;
            else if (roll < 14) f = kTileSightWallX;
            else if (roll < 22) f = kTileSightWallY;
            else if (roll < 25) f = kTileSightPost;
        }
        // Long walls with doorways, so that rooms shadow whole areas.
        for (int32_t line = 8; line < kSide; line += 16)
            for (int32_t i = 0; i < kSide; ++i)
                if (i % 12 != 5) {
                    flags_[line * kSide + i] |= kTileSightWallX;
                    flags_[i * kSide + line] |= kTileSightWallY;
                }
    }
    uint32_t TileFlags(int32_t x, int32_t y) const override { return flags_[x * kSide + y]; }

private:
    std::vector<uint32_t> flags_;
};

struct Fixture {
    WalledMap map;
    LosGrid grid{map};
    std::vector<std::pair<int32_t, int32_t>> spots;
    Fixture() {
        grid.Init(kSide, kSide);
        grid.ComputeAll();
        std::mt19937 random(9);
        for (int i = 0; i < 512; ++i) spots.push_back({random() % kSide, random() % kSide});
    }
    void ClearMarks() {
        for (int32_t x = 0; x < kSide; ++x)
            for (int32_t y = 0; y < kSide; ++y) grid.Column(x)[y] &= ~kLosVisible;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Every ray of the fan, cast one at a time.
void CastEveryRay(LosGrid& grid, int32_t x, int32_t y, int32_t r) {
    const int32_t d = 5 * r;
    for (int32_t k = -d; k <= d; ++k) {
        grid.CastRay(x, y, x + k, y + d, d, kLosVisible);
        grid.CastRay(x, y, x + k, y - d, d, kLosVisible);
        grid.CastRay(x, y, x - d, y + k, d, kLosVisible);
        grid.CastRay(x, y, x + d, y - k, d, kLosVisible);
    }
}

std::vector<uint32_t> Marks(const LosGrid& grid) {
    std::vector<uint32_t> marks;
    for (int32_t x = 0; x < kSide; ++x)
        for (int32_t y = 0; y < kSide; ++y) marks.push_back(grid.Word(x, y) & kLosVisible);
    return marks;
}

void FieldOfViewAgainstRays(benchmark::State& state) {
    Fixture& f = Shared();
    constexpr int32_t kRadius = 12;
    // The two must mark the same cells.
    f.ClearMarks();
    for (auto [x, y] : f.spots) f.grid.FieldOfView(x, y, kRadius);
    const std::vector<uint32_t> by_fan = Marks(f.grid);
    f.ClearMarks();
    for (auto [x, y] : f.spots) CastEveryRay(f.grid, x, y, kRadius);
    if (Marks(f.grid) != by_fan) state.SkipWithError("the fan and the rays disagree");

    double fan = 0, rays = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (auto [x, y] : f.spots) f.grid.FieldOfView(x, y, kRadius);
        const auto t1 = Clock::now();
        for (auto [x, y] : f.spots) CastEveryRay(f.grid, x, y, kRadius);
        const auto t2 = Clock::now();
        fan += std::chrono::duration<double>(t1 - t0).count();
        rays += std::chrono::duration<double>(t2 - t1).count();
    }
    const double calls = static_cast<double>(state.iterations()) * f.spots.size();
    state.counters["speedup"] = rays / fan;
    state.counters["fan_us"] = fan / calls * 1e6;
    state.counters["rays_us"] = rays / calls * 1e6;
}
BENCHMARK(FieldOfViewAgainstRays)->Unit(benchmark::kMillisecond);

void FieldOfView(benchmark::State& state) {
    Fixture& f = Shared();
    const int32_t r = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        for (auto [x, y] : f.spots) f.grid.FieldOfView(x, y, r);
    state.SetItemsProcessed(state.iterations() * f.spots.size());
}
BENCHMARK(FieldOfView)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMicrosecond);

void ComputeAll(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) f.grid.ComputeAll();
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(ComputeAll)->Unit(benchmark::kMillisecond);

}  // namespace
