// A disk that fills after a few bytes, for writers that must say so and
// keep the old file: the process may write no file larger than `bytes`
// while the object lives (writes past that fail with EFBIG, as writes to a
// full disk fail with ENOSPC, and the signal the kernel sends then is
// ignored). Both are put back as they were.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace harness {

class FullDisk {
public:
    explicit FullDisk(size_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &signal_before_);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before_);
        sigaction(SIGXFSZ, &signal_before_, nullptr);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit before_{};
    struct sigaction signal_before_ = {};
};

}  // namespace harness
