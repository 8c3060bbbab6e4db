// A uniquely named file in /tmp for tests that need a real file (the
// library's packfiles, file loaders), removed with the object so a failing
// test leaves nothing behind.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace harness {

class ScratchFile {
public:
    explicit ScratchFile(const std::string& contents = std::string()) {
        char pattern[] = "/tmp/tamrel-test-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        const bool written =
            contents.empty() || write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        close(fd);
        if (!written) std::abort();
        path_ = pattern;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace harness
