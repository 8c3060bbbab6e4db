/*
 * Reads the screen updater and small font from the host; the back buffer is the updater's bitmap.
 */
#include "support/display.h"

#include "support/dirtyrct.h"
#include "support/host.h"

Screen* GetScreenUpdater() { return TheHost().screen_updater; }

BITMAP* GetBackBuffer() {
    Screen* updater = GetScreenUpdater();
    return updater ? updater->Bitmap() : nullptr;
}

FONT* GetSmallFont() { return TheHost().small_font; }
