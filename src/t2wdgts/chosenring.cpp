/*
 * Outlines the bitmap in gold on its two outer pixel rings and in dark on the third; a null bitmap
 * or one smaller than 6 x 6 gets nothing.
 */
#include "t2wdgts/chosenring.h"

void DrawChosenRing(BITMAP* surface) {
    if (!surface || surface->w < 6 || surface->h < 6) return;
    const int gold = makecol_depth(bitmap_color_depth(surface), 255, 224, 64);
    const int dark = makecol_depth(bitmap_color_depth(surface), 32, 20, 8);
    const int right = surface->w - 1, bottom = surface->h - 1;
    rect(surface, 0, 0, right, bottom, gold);
    rect(surface, 1, 1, right - 1, bottom - 1, gold);
    rect(surface, 2, 2, right - 2, bottom - 2, dark);
}
