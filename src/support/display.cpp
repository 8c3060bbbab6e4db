#include "support/display.h"

#include "support/dirtyrct.h"

namespace {

Screen* screen_updater = nullptr;
FONT* small_font = nullptr;

}  // namespace

void SetScreenUpdater(Screen* updater) { screen_updater = updater; }
Screen* GetScreenUpdater() { return screen_updater; }
BITMAP* GetBackBuffer() { return screen_updater ? screen_updater->Bitmap() : nullptr; }

void SetSmallFont(FONT* small) { small_font = small; }
FONT* GetSmallFont() { return small_font; }
