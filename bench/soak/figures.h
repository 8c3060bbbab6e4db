// What the soak measures: the time of each game tick and of each frame's
// drawing, and the resident memory sampled along the run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Durations in milliseconds. Their room is taken and written over up front,
// so that keeping them does not itself grow the resident memory being
// watched, page by page, as the run goes on.
class Durations {
public:
    explicit Durations(int32_t expected) : values_(static_cast<size_t>(std::max(expected, 0)), 0.0) {}
    void Add(double ms);
    double Median() const;
    double Worst() const;
    int32_t Count() const { return static_cast<int32_t>(count_); }

private:
    std::vector<double> values_;
    size_t count_ = 0;
};

// Resident memory now, in KiB (/proc/self/statm); 0 when it cannot be read.
int64_t ResidentKiB();

struct MemorySample {
    int32_t tick;
    int64_t kib;
};

class MemoryCurve {
public:
    explicit MemoryCurve(int32_t expected) { samples_.reserve(static_cast<size_t>(expected)); }
    void Sample(int32_t tick) { samples_.push_back({tick, ResidentKiB()}); }
    const std::vector<MemorySample>& samples() const { return samples_; }
    // How far the memory rose during the last quarter of the run above the
    // highest it had been before (0 when it stayed below). Start-up, the
    // first fights and the first loads (which build a second game beside
    // the running one) set the mark early; a leak keeps passing it.
    int64_t LastQuarterGrowthKiB() const;

private:
    std::vector<MemorySample> samples_;
};
