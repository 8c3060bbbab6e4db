// What the soak measures: the time of each game tick and of each frame's
// drawing, and the resident memory sampled along the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Durations in milliseconds, reserved up front so that keeping them does not
// itself grow the memory being watched.
class Durations {
public:
    explicit Durations(int32_t expected) { values_.reserve(static_cast<size_t>(expected)); }
    void Add(double ms) { values_.push_back(ms); }
    double Median() const;
    double Worst() const;
    int32_t Count() const { return static_cast<int32_t>(values_.size()); }

private:
    std::vector<double> values_;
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
    // How far the memory rose during the last quarter of the run: the
    // highest sample of that quarter over the one that opens it. Growth that
    // goes on there, long after start-up, is what a leak looks like.
    int64_t LastQuarterGrowthKiB() const;

private:
    std::vector<MemorySample> samples_;
};
