// Raw 8-bit image files: byte width, byte height, then the index rows.
#include "sprite_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = SpriteFuzzInput(data, size, ".raw");
    if (path.empty()) return 0;
    PALETTE palette;
    // Red cycles through 0..63 by index, with green and blue fixed, so every one of the 256
    // entries is filled.
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<unsigned char>(i & 63), 20, 40, 0};
    for (SpriteKind kind : {SpriteKind::Paletted, SpriteKind::PalettedRle, SpriteKind::Bitmap}) {
        Sprite sprite(kind);
        // Only the paletted kinds get the palette; the bitmap kind loads with none.
        if (sprite.LoadRawFile(path.c_str(), kind == SpriteKind::Bitmap ? nullptr : palette)) {
            sprite.Draw(screen, 10, 10);
            // The negative x draws the sprite partly off the screen's left edge.
            sprite.DrawLit(screen, -3, 50, static_cast<uint32_t>(makecol(200, 100, 50)));
        }
    }
    std::remove(path.c_str());
    return 0;
}
