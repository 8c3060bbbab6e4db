// Raw 8-bit image files: byte width, byte height, then the index rows.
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
    static const std::string path = "/tmp/sprite_raw_fuzz." + std::to_string(getpid());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    PALETTE palette;
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<unsigned char>(i & 63), 20, 40, 0};
    for (SpriteKind kind : {SpriteKind::Paletted, SpriteKind::PalettedRle, SpriteKind::Bitmap}) {
        Sprite sprite(kind);
        if (sprite.LoadRawFile(path.c_str(), kind == SpriteKind::Bitmap ? nullptr : palette)) {
            sprite.Draw(screen, 10, 10);
            sprite.DrawLit(screen, -3, 50, static_cast<uint32_t>(makecol(200, 100, 50)));
        }
    }
    std::remove(path.c_str());
    return 0;
}
