// The calling thread's CPU time. Benchmarks that compare two pieces of work
// time each by this clock: on a machine shared with other processes the
// wall clock also counts the time the thread waited for a processor, which
// lands on whichever side happened to be running.
#pragma once

#include <time.h>

namespace bench {

inline double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace bench
