// The screen behind every window: object 0 of the widget archive repeated
// as a pattern from the screen's corner.
#pragma once

#include <cstdint>

// Fills the rectangle of the back buffer with the pattern and marks it
// dirty. Without the archive or the picture (or with one that cannot be
// repeated) the rectangle keeps what it holds.
void DrawWidgetBackground(int32_t x, int32_t y, int32_t w, int32_t h);
