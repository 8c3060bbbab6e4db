// Tile and picture coordinates of the 48 x 24 diamond grid, and directions.
//
// The origin offset is the map's height in tiles: it shifts the picture so
// that every tile has a non-negative horizontal position.
#pragma once

#include <allegro.h>

#include <cstdint>

constexpr int32_t kTileWidth = 48;
constexpr int32_t kTileHeight = 24;

// The tile's reference point in the map picture.
void MapToScreen(int32_t x, int32_t y, int32_t offset, int32_t* sx, int32_t* sy);
// As MapToScreen; either out pointer may be null.
void MapToScreenOpt(int32_t x, int32_t y, int32_t offset, int32_t* sx, int32_t* sy);

// The tile under a picture pixel.
void ScreenToMapXY(int32_t sx, int32_t sy, int32_t offset, int32_t* x, int32_t* y);
// As ScreenToMapXY, plus the pixel's offset from the tile's reference point
// (either remainder pointer may be null).
void ScreenToMap(int32_t sx, int32_t sy, int32_t offset, int32_t* x, int32_t* y, int32_t* rem_x,
                 int32_t* rem_y);

// The angle from point 0 to point 1 on the library's 256-unit circle (0 east,
// 64 north on screen), 16.16 fixed point in [0, 256).
fixed DirectionAngle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
