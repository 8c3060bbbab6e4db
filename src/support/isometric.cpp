#include "support/isometric.h"

namespace {

// Floors toward negative infinity, exactly, for any 64-bit numerator.
int32_t FloorDivide(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --quotient;
    return static_cast<int32_t>(quotient);
}

// The library's itofix shifts a signed value, which is undefined for
// negative ones; this gives the same bits.
fixed ToFixed(int32_t value) { return static_cast<fixed>(static_cast<uint32_t>(value) << 16); }

}  // namespace

void MapToScreen(int32_t x, int32_t y, int32_t offset, int32_t* sx, int32_t* sy) {
    *sx = (x + offset - y) * (kTileWidth / 2);
    *sy = (x + y) * (kTileHeight / 2) + kTileHeight / 2;
}

void MapToScreenOpt(int32_t x, int32_t y, int32_t offset, int32_t* sx, int32_t* sy) {
    int32_t px, py;
    MapToScreen(x, y, offset, &px, &py);
    if (sx) *sx = px;
    if (sy) *sy = py;
}

// The picture's diamonds are the cells of a grid turned by 45 degrees and
// stretched: in (a, b) they are plain 48 x 24 squares.
void ScreenToMapXY(int32_t sx, int32_t sy, int32_t offset, int32_t* x, int32_t* y) {
    const int64_t a = int64_t{sx} + 2 * int64_t{sy} - 24 * int64_t{offset};
    const int64_t b = int64_t{sy} - sx / 2 + 12 * int64_t{offset};
    *x = FloorDivide(a, kTileWidth);
    *y = FloorDivide(b, kTileHeight);
}

void ScreenToMap(int32_t sx, int32_t sy, int32_t offset, int32_t* x, int32_t* y, int32_t* rem_x,
                 int32_t* rem_y) {
    ScreenToMapXY(sx, sy, offset, x, y);
    if (rem_x) *rem_x = sx - (offset + *x - *y) * (kTileWidth / 2);
    if (rem_y) *rem_y = sy - kTileHeight / 2 - (*x + *y) * (kTileHeight / 2);
}

fixed DirectionAngle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const fixed angle = fixatan2(ToFixed(y0 - y1), ToFixed(x1 - x0));
    return (angle + ToFixed(256)) & 0xFFFFFF;
}
