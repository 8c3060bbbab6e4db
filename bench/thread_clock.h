// The CPU time the calling thread has used, for timing one piece of work
// on a busy machine: time the thread spends preempted or waiting is not
// counted, so another process taking the core does not look like a slow run.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

inline double ThreadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The p-th quantile (0 to 1) of the samples, by rank: with 500 samples
// 0.99 is the fifth largest, not the largest.
inline double Quantile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t rank = static_cast<size_t>(p * static_cast<double>(samples.size()));
    return samples[std::min(samples.size() - 1, rank)];
}

}  // namespace bench
