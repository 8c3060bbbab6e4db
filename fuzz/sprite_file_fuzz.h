// Shared set-up of the sprite file fuzz targets: the loaders read named
// files, so each input goes to a scratch file of this process first.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "harness/headless.h"
#include "maf/sprite.h"

// The headless library and 16-bit sprites, once; then the input written to
// a scratch file whose path is answered, or "" when it cannot be written.
inline std::string SpriteFuzzInput(const uint8_t* data, size_t size, const char* suffix) {
    static const bool ready = [] {
        harness::InstallHeadless(16, 64, 64);
        InitSprites(16);
        return true;
    }();
    (void)ready;
    const std::string path = "/tmp/sprite_fuzz." + std::to_string(getpid()) + suffix;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "";
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}
