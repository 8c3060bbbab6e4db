#include "widgets/softlight.h"

#include "maf/pixels.h"

// An 8-bit bitmap blends through the library's colour map.
bool BeginSoftLight(BITMAP* bitmap) {
    if (bitmap_color_depth(bitmap) == 8 && !color_map) return false;
    SetSoftLightBlender();
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    return true;
}
