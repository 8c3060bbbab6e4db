// Lighting one frame of a 40 x 30 cell view on a 128 x 128 map with walls:
// every corner of the view starts at the ambient darkness, then each light
// that can reach the view is applied (its field of view and the darkness
// multiplication), then every corner's light is taken back from its
// darkness. Counter "share_of_tick" is one frame's time over the 50 ms of a
// game tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "map/lightgrid.h"
#include "map/lightsrc.h"
#include "map/los.h"
#include "support/random.h"
#include "map/tileflags.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kSide = 128;
constexpr int32_t kViewX0 = 44, kViewY0 = 49, kViewWidth = 40, kViewHeight = 30;
constexpr int32_t kCentreX = kViewX0 + kViewWidth / 2, kCentreY = kViewY0 + kViewHeight / 2;
constexpr int32_t kViewReach = 25;

class WalledMap : public TileFlagSource {
public:
    // Flags are drawn from a fixed seed, so every run sees the same map: a roll below 5 makes a
    // cell opaque, 5 to 9 a sight wall X, 10 to 14 a sight wall Y, and the rest keep the zero the
    // vector starts with.
    WalledMap() : flags_(kSide * kSide) {
        std::mt19937 random(5);
        for (uint32_t& f : flags_) {
            const uint32_t roll = random() % 100;
            if (roll < 5) f = kTileOpaque;
            else if (roll < 10) f = kTileSightWallX;
            else if (roll < 15) f = kTileSightWallY;
        }
    }
    // Cells are stored column by column (x * kSide + y) with no bounds check, so callers must keep
    // both coordinates within 0 to 127.
    uint32_t TileFlags(int32_t x, int32_t y) const override { return flags_[x * kSide + y]; }

private:
    std::vector<uint32_t> flags_;
};

struct PlacedLight {
    int32_t x, y;
    LightSource light;
};

// The map, the sight grid's ComputeAll and the lights are all built before timing starts, so only
// the per-frame lighting work is measured.
void LightingWindow(benchmark::State& state) {
    InitLightTables();
    RandomSource::Seed(1);
    WalledMap map;
    LosGrid sight(map);
    sight.Init(kSide, kSide);
    sight.ComputeAll();
    LightGrid lights;
    lights.Init(kSide, kSide);

    std::mt19937 random(8);
    std::vector<PlacedLight> placed;
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Lights fall up to 4 cells outside the view on each side: x runs from 40 to 87 and y from
        // 45 to 82.
        const int32_t x = kViewX0 - 4 + random() % (kViewWidth + 8);
        const int32_t y = kViewY0 - 4 + random() % (kViewHeight + 8);
        placed.push_back({x, y,
                          LightSource(random() % 256, random() % 256, random() % 256, random() % kLightRadiusCount,
                                      i % 3 == 0 ? 20 : 0, 1)});
    }

    // A darkness of 215 leaves 40 of light per channel where no light reaches.
    const uint8_t ambient_darkness = 255 - 40;
    uint32_t checksum = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int32_t x = kViewX0; x < kViewX0 + kViewWidth; ++x)
            for (int32_t y = kViewY0; y < kViewY0 + kViewHeight; ++y) {
                uint8_t* d = lights.Corner(x, y).darkness;
                d[0] = d[1] = d[2] = ambient_darkness;
            }
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            const LightSource& light = it->light;
            // A light that is off, or whose radius cannot reach within kViewReach of the view's
            // centre (64, 64), costs only this test.
            if (!light.IsOn() ||
                !LightReachesView(it->x, it->y, light.radius_index(), kCentreX, kCentreY, kViewReach))
                continue;
            lights.ApplyLight(sight, it->x, it->y, light.FrameColour(true), light.radius_index());
        }
        for (int32_t x = kViewX0; x < kViewX0 + kViewWidth; ++x)
            for (int32_t y = kViewY0; y < kViewY0 + kViewHeight; ++y) {
                LightCorner& corner = lights.Corner(x, y);
                // Each channel's light is 255 less its darkness, packed at shifts 16, 8 and 0; an
                // unlit corner gives 40 in each, 0x282828.
                corner.light = (uint32_t{255u - corner.darkness[0]} << 16) |
                               (uint32_t{255u - corner.darkness[1]} << 8) | (255u - corner.darkness[2]);
                // The checksum depends on every corner, which keeps the frame's work from being
                // optimized away.
                checksum += corner.light;
            }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    benchmark::DoNotOptimize(checksum);
    const double frame = seconds / static_cast<double>(state.iterations());
    state.counters["frame_us"] = frame * 1e6;
    // A frame of 500 µs gives 0.01 of the 50 ms tick.
    state.counters["share_of_tick"] = frame / 0.050;
    FreeLightTables();
}
BENCHMARK(LightingWindow)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
