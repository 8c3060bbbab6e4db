// Presenting a 640 x 480 frame by its dirty rectangles against copying the
// whole back buffer once, at 16 and 32 bits, for a few large rectangles up
// to 500 small to large ones.
//
// Three ways of presenting are timed:
// - decided: what the updater does with the rectangles as reported; past
//   its cut-off it copies the whole buffer instead (full_copy says whether
//   it did);
// - copied: the rectangles really copied, with the cut-off switched off
//   (reporting them, merging them into bands and one blit each);
// - full: one blit of the whole buffer.
// Counters: covered (the share of the screen the rectangles cover),
// decided_over_full and copied_over_full (below 1: cheaper than the full
// copy), reports_over_full (reporting the rectangles alone), full_us (the
// full copy's time), reported_lines and reported_pixels (what the
// rectangles as reported add up to, clipped to the screen), merged_rects,
// merged_lines and merged_pixels (what the copy of the rectangles blits),
// and right_choice: 1 when the cut-off
// chose the cheaper of copying the rectangles and one full copy, as
// copied_over_full shows.
//
// Why the ratios are fair: all three present the same buffer to the same
// memory bitmap in one process; every iteration times each once, in an
// order that turns round from one iteration to the next, by the thread's
// CPU clock, and each ratio is that of the median times, so other
// processes' load and the state of the caches fall on all of them alike.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "support/dirtyrct.h"
#include "thread_clock.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

std::vector<DirtyRect> RandomRectangles(int count, int max_size, std::mt19937& random) {
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), size(1, max_size);
    std::vector<DirtyRect> rects(count);
    for (DirtyRect& r : rects) r = {x(random), y(random), size(random), size(random)};
    return rects;
}

double CoveredShare(const std::vector<DirtyRect>& rects) {
    std::vector<bool> covered(kWidth * kHeight, false);
    for (const DirtyRect& r : rects)
        for (int y = r.y; y < std::min(r.y + r.h, kHeight); ++y)
            for (int x = r.x; x < std::min(r.x + r.w, kWidth); ++x) covered[y * kWidth + x] = true;
    int count = 0;
    for (bool c : covered) count += c;
    return static_cast<double>(count) / (kWidth * kHeight);
}

// A cost model under which copying rectangles never looks dearer than a
// full copy.
constexpr CopyCosts kNoOverheads = {0, 0, 0};

struct Case {
    int depth, count, largest;
};

void BM_Present(benchmark::State& state, Case c) {
    harness::InstallHeadless(c.depth, kWidth, kHeight);
    InitDirtyRects();
    BITMAP* target = create_bitmap(kWidth, kHeight);
    DirtyRectScreen updater(kWidth, kHeight, target);
    clear_to_color(updater.Bitmap(), makecol(40, 80, 120));
    std::mt19937 random(42);
    const std::vector<DirtyRect> rects = RandomRectangles(c.count, c.largest, random);
    auto report = [&] {
        for (const DirtyRect& r : rects) AddDirtyRect(r.x, r.y, r.w, r.h);
    };
    const std::function<void()> ways[] = {
        [&] {  // decided
            report();
            updater.Update();
        },
        [&] {  // copied
            SetCopyCosts(kNoOverheads);
            report();
            updater.Update();
            SetCopyCosts(kMeasuredCopyCosts);
        },
        [&] { blit(updater.Bitmap(), target, 0, 0, 0, 0, kWidth, kHeight); },  // full
        [&] {  // reports
            report();
            ClearDirtyRects();
        },
    };
    constexpr int kWays = 4;
    std::vector<double> seconds[kWays];
    int first = 0;
    for (auto _ : state) {
        for (int k = 0; k < kWays; ++k) {
            const int way = (first + k) % kWays;
            const double start = bench::ThreadMicros();
            ways[way]();
            seconds[way].push_back((bench::ThreadMicros() - start) * 1e-6);
        }
        first = (first + 1) % kWays;
        benchmark::ClobberMemory();
    }
    report();
    const bool full_copy = DirtyRectsCostMoreThanFullCopy(kWidth, kHeight, (c.depth + 7) / 8);
    ClearDirtyRects();
    // What copying them takes: the rectangles, lines and pixels once merged.
    SetCopyCosts(kNoOverheads);
    report();
    OptimizeDirtyRects();
    int64_t lines = 0, pixels = 0;
    for (int i = 0; i < DirtyRectCount(); ++i) {
        lines += DirtyRects()[i].h;
        pixels += int64_t{DirtyRects()[i].w} * DirtyRects()[i].h;
    }
    int64_t reported_lines = 0, reported_pixels = 0;
    for (const DirtyRect& r : rects) {
        const int w = std::min(r.x + r.w, kWidth) - r.x, h = std::min(r.y + r.h, kHeight) - r.y;
        reported_lines += h;
        reported_pixels += int64_t{w} * h;
    }
    state.counters["reported_lines"] = static_cast<double>(reported_lines);
    state.counters["reported_pixels"] = static_cast<double>(reported_pixels);
    state.counters["merged_rects"] = DirtyRectCount();
    state.counters["merged_lines"] = static_cast<double>(lines);
    state.counters["merged_pixels"] = static_cast<double>(pixels);
    ClearDirtyRects();
    SetCopyCosts(kMeasuredCopyCosts);
    const double full = bench::Quantile(seconds[2], 0.5), copied = bench::Quantile(seconds[1], 0.5) / full;
    state.counters["full_copy"] = full_copy;
    state.counters["covered"] = CoveredShare(rects);
    state.counters["decided_over_full"] = bench::Quantile(seconds[0], 0.5) / full;
    state.counters["copied_over_full"] = copied;
    state.counters["reports_over_full"] = bench::Quantile(seconds[3], 0.5) / full;
    state.counters["right_choice"] = full_copy == (copied > 1.0);
    state.counters["full_us"] = full * 1e6;
    destroy_bitmap(target);
    ShutdownDirtyRects();
}

// {rectangle count, largest side}: from the few large rectangles of a
// typical frame to 500 small to large ones, around the cut-off.
const bool registered = [] {
    for (int depth : {16, 32})
        for (int count : {10, 20, 50, 100, 200, 500})
            for (int largest : {16, 48, 160})
                benchmark::RegisterBenchmark(("BM_Present/bits:" + std::to_string(depth) + "/rects:" +
                                              std::to_string(count) + "/largest:" + std::to_string(largest))
                                                 .c_str(),
                                             BM_Present, Case{depth, count, largest});
    return true;
}();

}  // namespace
