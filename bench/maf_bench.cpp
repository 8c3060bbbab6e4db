// Loading a MultiAnim image against merely reading its bytes (a copy of the
// same buffer), in the same run: the counter load_over_read is the cost of
// building the frames relative to touching the image once.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "harness/headless.h"
#include "maf/maf.h"
#include "maf/sprite.h"

namespace {

// Eight 48 x 96 figure frames of the given pixel kind and one looping
// sequence over them, written by the program.
std::vector<uint8_t> FigureImage(int32_t pixel_kind) {
    const int32_t bytes = pixel_kind == kPixelsIndexed ? 1 : pixel_kind == kPixelsRgb ? 3 : 4;
    std::vector<uint8_t> pixels(48 * 96 * bytes);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 251);
    MultiAnim animation;
    auto* walk = new AnimSequence(AnimSequenceType::Loop);
    for (int32_t frame = 0; frame < 8; ++frame) {
        animation.AddFrame(pixels.data(), 48, 96, 24, 90, pixel_kind, -1, pixel_kind == kPixelsRgba);
        walk->InsertStep(frame, frame, 0, 0, 2, 0, 0);
    }
    animation.AddSequence(walk);
    std::vector<uint8_t> image;
    animation.SaveToMemory(&image);
    return image;
}

void BM_LoadAgainstRead(benchmark::State& state) {
    harness::InstallHeadless(16);
    InitSprites(16);
    const int32_t pixel_kind = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> image = FigureImage(pixel_kind);
    std::vector<uint8_t> copy(image.size());
    using Clock = std::chrono::steady_clock;
    Clock::duration load{}, read{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        MultiAnim animation;
        benchmark::DoNotOptimize(animation.LoadFromMemory(image.data(), image.size(), false, true));
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        load += t1 - t0;
        read += t2 - t1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
    state.counters["load_over_read"] =
        std::chrono::duration<double>(load).count() / std::chrono::duration<double>(read).count();
}
// Pixel kinds: 0 indexed, 1 RGB, 2 RGBA.
BENCHMARK(BM_LoadAgainstRead)->Arg(kPixelsIndexed)->Arg(kPixelsRgb)->Arg(kPixelsRgba);

}  // namespace
