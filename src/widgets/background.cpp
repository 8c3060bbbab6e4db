#include "widgets/background.h"

#include <allegro.h>

#include "support/dfload.h"
#include "support/dirtyrct.h"
#include "support/display.h"
#include "widgets/skin.h"

namespace {

constexpr int32_t kBackgroundObject = 0;
constexpr char kDefaultWidgetArchive[] = "widgets.tpk";

// The library repeats a pattern by masking coordinates: only sides that are
// powers of two stay inside the picture, and it must share the target's depth.
bool Repeats(BITMAP* pattern, BITMAP* target) {
    const auto power_of_two = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    return power_of_two(pattern->w) && power_of_two(pattern->h) &&
           bitmap_color_depth(pattern) == bitmap_color_depth(target);
}

}  // namespace

void DrawWidgetBackground(int32_t x, int32_t y, int32_t w, int32_t h) {
    BITMAP* back = GetBackBuffer();
    if (!back || w <= 0 || h <= 0) return;
    // Start-up blanks the screen before the skin names the archive.
    const char* archive = GetWidgetArchive() ? GetWidgetArchive() : kDefaultWidgetArchive;
    set_color_conversion(COLORCONV_TOTAL);
    DATAFILE* object = LoadWidgetObject(kBackgroundObject, archive);
    if (!object) return;
    auto* pattern = object[0].type == DAT_BITMAP ? static_cast<BITMAP*>(object[0].dat) : nullptr;
    if (pattern && Repeats(pattern, back)) {
        drawing_mode(DRAW_MODE_COPY_PATTERN, pattern, 0, 0);
        rectfill(back, x, y, x + w - 1, y + h - 1, 0);
        solid_mode();
        AddDirtyRect(x, y, w, h);
    }
    UnloadDatafileObject(object);
}
