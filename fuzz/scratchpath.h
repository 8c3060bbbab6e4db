// One scratch file per fuzz target process, made at the first use and
// removed when the fuzzer exits: for readers that only take a file name.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// `name` names the target, so that concurrent targets never share a file.
// The name lives until the very end, as the exit handler that removes the
// file runs after every static object has gone.
inline const char* ScratchPath(const char* name) {
    static const std::string* const path = [name] {
        auto* made = new std::string(std::string("/tmp/") + name + "_XXXXXX");
        const int fd = mkstemp(made->data());
        if (fd < 0) std::abort();
        close(fd);
        return made;
    }();
    static const bool removed_at_exit = (std::atexit([] { std::remove(path->c_str()); }), true);
    (void)removed_at_exit;
    return path->c_str();
}

}  // namespace fuzz
