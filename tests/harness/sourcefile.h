// The text of a file of the project's own sources, for tests that run the
// demonstration's real scripts and maps. Empty when it is missing.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string SourceFile(const std::string& path) {
    std::ifstream in(std::string(TAMREL_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
