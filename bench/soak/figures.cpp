/*
 * Keeps the soak's measurements. Durations are written into room taken up front, then reduced to a
 * median and a worst. The resident size is read from the kernel's statm file. A sampled memory
 * curve is reduced to how far its last quarter rose above everything sampled before it.
 */
#include "bench/soak/figures.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

void Durations::Add(double ms) {
    // Adds fill the preset slots first; only past the expected count does the vector grow.
    if (count_ == values_.size()) values_.push_back(ms);
    else values_[count_] = ms;
    ++count_;
}

double Durations::Median() const {
    if (count_ == 0) return 0;
    // Only the filled part is copied, because the preset zeros past count_ would pull the median
    // down; for an even count the upper middle is taken, e.g. 4 values give index 2.
    std::vector<double> sorted(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(count_));
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

double Durations::Worst() const {
    return count_ == 0 ? 0 : *std::max_element(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(count_));
}

int64_t ResidentKiB() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &size, &resident) == 2;
    std::fclose(statm);
    // The second field counts resident pages; with 4096-byte pages each one adds 4 KiB.
    return read ? static_cast<int64_t>(resident) * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

int64_t MemoryCurve::LastQuarterGrowthKiB() const {
    if (samples_.size() < 2) return 0;
    const int32_t last_tick = samples_.back().tick;
    // E.g. samples from tick 0 to 100 give a quarter_start of 100 - 25 = 75, so the sample at 75
    // already counts as during.
    const int32_t quarter_start = last_tick - (last_tick - samples_.front().tick) / 4;
    int64_t highest_before = 0, highest_during = 0;
    for (const MemorySample& sample : samples_) {
        int64_t& highest = sample.tick < quarter_start ? highest_before : highest_during;
        highest = std::max(highest, sample.kib);
    }
    return std::max<int64_t>(0, highest_during - highest_before);
}
