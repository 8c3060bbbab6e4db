// Presenting a frame by its dirty rectangles against copying the whole
// 640 x 480 back buffer. Both are timed in the same run; the counters give
// the share of the screen the rectangles cover, whether the updater chose
// one full copy instead of the rectangles, and the cost ratio (dirty /
// full: below 1 means the dirty copy is cheaper), which includes reporting
// the rectangles; reports_over_full is that part alone. The same ratio of
// the fastest iterations, fastest_dirty_over_full, leaves out what other
// processes add: an interrupted iteration only looks slower.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "harness/headless.h"
#include "support/dirtyrct.h"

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

void BM_DirtyRectanglesAgainstFullBlit(benchmark::State& state) {
    harness::InstallHeadless(16, kWidth, kHeight);
    InitDirtyRects();
    BITMAP* target = create_bitmap(kWidth, kHeight);
    DirtyRectScreen updater(kWidth, kHeight, target);
    std::mt19937 random(42);
    const std::vector<DirtyRect> rects = RandomRectangles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), random);
    using Clock = std::chrono::steady_clock;
    Clock::duration dirty{}, reports{}, full{};
    Clock::duration fastest_dirty = Clock::duration::max(), fastest_full = Clock::duration::max();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const DirtyRect& r : rects) AddDirtyRect(r.x, r.y, r.w, r.h);
        updater.Update();
        const auto t1 = Clock::now();
        blit(updater.Bitmap(), target, 0, 0, 0, 0, kWidth, kHeight);
        const auto t2 = Clock::now();
        for (const DirtyRect& r : rects) AddDirtyRect(r.x, r.y, r.w, r.h);
        const auto t3 = Clock::now();
        ClearDirtyRects();
        dirty += t1 - t0;
        full += t2 - t1;
        reports += t3 - t2;
        fastest_dirty = std::min(fastest_dirty, t1 - t0);
        fastest_full = std::min(fastest_full, t2 - t1);
        benchmark::ClobberMemory();
    }
    for (const DirtyRect& r : rects) AddDirtyRect(r.x, r.y, r.w, r.h);
    state.counters["full_copy"] = DirtyRectsCostMoreThanFullCopy(kWidth, kHeight, 2);
    ClearDirtyRects();
    state.counters["covered"] = CoveredShare(rects);
    const double full_seconds = std::chrono::duration<double>(full).count();
    state.counters["dirty_over_full"] = std::chrono::duration<double>(dirty).count() / full_seconds;
    state.counters["fastest_dirty_over_full"] = std::chrono::duration<double>(fastest_dirty).count() /
                                                std::chrono::duration<double>(fastest_full).count();
    state.counters["reports_over_full"] = std::chrono::duration<double>(reports).count() / full_seconds;
    destroy_bitmap(target);
    ShutdownDirtyRects();
}
// {rectangle count, largest side}: 500 small to large rectangles, and the
// few large ones of a typical frame.
BENCHMARK(BM_DirtyRectanglesAgainstFullBlit)
    ->Args({500, 16})
    ->Args({500, 32})
    ->Args({500, 48})
    ->Args({20, 64})
    ->Args({20, 160});

}  // namespace
