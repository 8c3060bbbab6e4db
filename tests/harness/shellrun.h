// Runs a command through the shell for tests of the command-line tools:
// its exit status and everything it wrote to standard output and error.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace harness {

struct ShellRun {
    int status;  // -1 when it did not exit normally
    std::string out;
};

inline ShellRun Shell(const std::string& command) {
    ShellRun run{-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace harness
