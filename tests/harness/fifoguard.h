// A named pipe in place of a file, for readers that must refuse it rather
// than wait in their open for a writer that never comes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

namespace harness {

class ScratchFifo {
public:
    ScratchFifo() {
        char pattern[] = "/tmp/tamrel-fifo-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        directory_ = pattern;
        path_ = directory_ + "/pipe";
        if (mkfifo(path_.c_str(), 0600) != 0) std::abort();
    }
    ~ScratchFifo() {
        std::remove(path_.c_str());
        rmdir(directory_.c_str());
    }
    ScratchFifo(const ScratchFifo&) = delete;
    ScratchFifo& operator=(const ScratchFifo&) = delete;
    const char* path() const { return path_.c_str(); }

    // Whether `read` (which opens the pipe) returns within two seconds. If it
    // does not, a writer opens and closes the pipe, so that the reader ends
    // and the test can report the wait instead of hanging.
    bool ReturnsAtOnce(const std::function<void()>& read) const {
        std::future<void> reading = std::async(std::launch::async, read);
        if (reading.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return true;
        const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        reading.wait();
        return false;
    }

private:
    std::string directory_;
    std::string path_;
};

}  // namespace harness
