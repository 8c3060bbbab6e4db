// One tick of a full snowfall (16,000 flakes, the most the field holds)
// over a 640 x 480 view: the field updated once and drawn once, against the
// game tick of 50 ms, at 16 and 32 bits, translucent (the "transparency"
// option on) or solid; and the same for a full rain (4,000 streaks).
//
// Counters: drops, ms_per_tick and tick_percent (the part of the 50 ms tick).
#include <benchmark/benchmark.h>

#include <allegro.h>

#include <algorithm>
#include <chrono>

#include "harness/headless.h"
#include "map/precip.h"
#include "map/sky.h"

namespace {

constexpr double kTickMs = 50.0;
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;

void Fall(benchmark::State& state, Precipitation what) {
    const int depth = static_cast<int>(state.range(0));
    const bool translucent = state.range(1) != 0;
    harness::InstallHeadless(depth, kViewWidth, kViewHeight);
    BITMAP* view = create_bitmap_ex(depth, kViewWidth, kViewHeight);
    clear_to_color(view, makecol_depth(depth, 40, 90, 40));
    PrecipitationField field;
    field.SetArea(0, 0, kViewWidth, kViewHeight);
    field.Follow(what, Sky::kSteady, 2);
    // Build the field up to its target, every drop on the view.
    while (field.count() < field.target()) field.Update();
    for (int tick = 0; tick < 200; ++tick) field.Update();

    std::chrono::duration<double, std::milli> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        field.Update();
        field.Draw(view, false, translucent);
        spent += std::chrono::steady_clock::now() - start;
        benchmark::ClobberMemory();
    }
    const double ms = spent.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["drops"] = field.count();
    state.counters["ms_per_tick"] = ms;
    state.counters["tick_percent"] = 100.0 * ms / kTickMs;
    destroy_bitmap(view);
}

void Snow(benchmark::State& state) { Fall(state, Precipitation::kSnow); }
void Rain(benchmark::State& state) { Fall(state, Precipitation::kRain); }

}  // namespace

BENCHMARK(Snow)->ArgsProduct({{16, 32}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(Rain)->ArgsProduct({{16, 32}, {1, 0}})->Unit(benchmark::kMillisecond);
