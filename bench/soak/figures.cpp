#include "bench/soak/figures.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

double Durations::Median() const {
    if (values_.empty()) return 0;
    std::vector<double> sorted = values_;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

double Durations::Worst() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }

int64_t ResidentKiB() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &size, &resident) == 2;
    std::fclose(statm);
    return read ? static_cast<int64_t>(resident) * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

int64_t MemoryCurve::LastQuarterGrowthKiB() const {
    if (samples_.size() < 2) return 0;
    const int32_t last_tick = samples_.back().tick;
    const int32_t quarter_start = last_tick - (last_tick - samples_.front().tick) / 4;
    auto opening = std::find_if(samples_.begin(), samples_.end(),
                                [quarter_start](const MemorySample& s) { return s.tick >= quarter_start; });
    int64_t highest = opening->kib;
    for (auto it = opening; it != samples_.end(); ++it) highest = std::max(highest, it->kib);
    return highest - opening->kib;
}
