// The program's drawing surfaces: the back buffer everything is drawn into
// (owned by the screen updater) and the small font. Start-up installs them
// in the host; every layer that draws reads them from here.
#pragma once

struct BITMAP;
struct FONT;
class Screen;

// The screen updater whose bitmap is the back buffer; null before start-up
// has created it.
Screen* GetScreenUpdater();

// The back buffer; null before the screen exists.
BITMAP* GetBackBuffer();

// The small font (object 3 of "font.tpk") used by the item slots' drag and
// drop, and the counts of items; the default font (object 2) is the
// library's `font`. Null before start-up has loaded it.
FONT* GetSmallFont();
