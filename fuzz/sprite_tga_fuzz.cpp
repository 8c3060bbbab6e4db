// TGA files as Sprite::LoadTgaFile reads them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "harness/headless.h"
#include "maf/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        harness::InstallHeadless(16, 64, 64);
        InitSprites(16);
        return true;
    }();
    (void)ready;
    static const std::string path = "/tmp/sprite_tga_fuzz." + std::to_string(getpid()) + ".tga";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    for (SpriteKind kind : {SpriteKind::Bitmap, SpriteKind::Rle, SpriteKind::AlphaBitmap}) {
        Sprite sprite(kind);
        if (sprite.LoadTgaFile(path.c_str(), true)) sprite.Draw(screen, 5, 5);
    }
    std::remove(path.c_str());
    return 0;
}
