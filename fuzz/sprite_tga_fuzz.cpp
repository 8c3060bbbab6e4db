// TGA files as Sprite::LoadTgaFile reads them.
#include "sprite_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = SpriteFuzzInput(data, size, ".tga");
    if (path.empty()) return 0;
    // The same scratch file is loaded once per kind.
    for (SpriteKind kind : {SpriteKind::Bitmap, SpriteKind::Rle, SpriteKind::AlphaBitmap}) {
        Sprite sprite(kind);
        // Only a sprite that loaded is drawn.
        if (sprite.LoadTgaFile(path.c_str(), true)) sprite.Draw(screen, 5, 5);
    }
    // The scratch file is removed after each input.
    std::remove(path.c_str());
    return 0;
}
