// Looking for ink in a drawn picture.
#pragma once

#include <allegro.h>

namespace widgets_test {

// The leftmost column of the rectangle (corners included) that holds the
// colour, or -1.
inline int LeftmostInk(BITMAP* bitmap, int x1, int y1, int x2, int y2, int colour) {
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y)
            if (getpixel(bitmap, x, y) == colour) return x;
    return -1;
}

inline int TopmostInk(BITMAP* bitmap, int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getpixel(bitmap, x, y) == colour) return y;
    return -1;
}

inline int CountInk(BITMAP* bitmap, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += getpixel(bitmap, x, y) == colour;
    return n;
}

}  // namespace widgets_test
