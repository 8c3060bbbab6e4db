// Text and frame helpers of the widget toolkit.
#pragma once

#include <allegro.h>

#include <cstdint>

// Pixel width of the first n characters of a UTF-8 text.
int32_t TextWidthN(const FONT* font, const char* text, int32_t n);

// A label whose hot key is marked by "&" before a letter ("&&" is a literal
// ampersand): draws it with the hot key underlined when `bitmap` is given,
// and answers its width without the markers either way.
int32_t DrawHotkeyText(BITMAP* bitmap, const FONT* font, const char* text, int32_t x, int32_t y,
                       int32_t colour);

// A raised box (swap the colours for a sunken one) with edges `thickness`
// pixels wide, filled inside unless fill is -1.
void DrawBevelBox(BITMAP* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t fill, int32_t light,
                  int32_t dark, int32_t thickness);
