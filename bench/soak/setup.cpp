/*
 * Prepares what the soak runs need: temporary directories, the demonstration data built by a tool
 * run through the shell, and the play script's text. The paths come from build-time macros.
 */
#include "bench/soak/setup.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string MakeScratchDir(const char* what) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("soak-") + what + "-XXXXXX")).string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer, so the string then names the
    // directory it made.
    if (!mkdtemp(pattern.data())) return {};
    return pattern + "/";
}

bool MakeDemonstrationData(const std::string& dir) {
    const std::string command =
        std::string(TAMREL_MAKE_DATA) + " " + TAMREL_BUILD_DIR + " " + dir + " >/dev/null";
    // Any nonzero status, including a shell that could not run, counts as failure.
    return std::system(command.c_str()) == 0;
}

std::string SoakScript() {
    std::ifstream in(TAMREL_SOAK_SCRIPT);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
