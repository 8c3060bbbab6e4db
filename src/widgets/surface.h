// Widget surfaces: sub-bitmaps that, unlike the library's own, may start
// left of or above their parent, so that a widget draws at its own (0, 0)
// wherever it lies.
//
// A surface's clip rectangle covers only the part of it that lies inside
// what its parent may draw in, and the library's drawing routines keep to
// it, so drawing is always safe. Reading is not: getpixel and a blit from a
// surface check only its size, and columns or rows outside the parent are
// outside any bitmap. Read a surface with SurfaceGetPixel (or read the
// parent), and change its clip only with SetSurfaceClip and
// ResetSurfaceClip, never with set_clip_rect, which would let drawing out.
#pragma once

#include <cstdint>

struct BITMAP;

// A w x h surface at (x, y) of the parent; x and y may be negative. The size
// is cut at the parent's right and bottom edges, and is at least 1 x 1. Null
// without a parent or when memory runs out.
BITMAP* CreateSubBitmap(BITMAP* parent, int32_t x, int32_t y, int32_t w, int32_t h);
// Frees a surface made by CreateSubBitmap; anything else is left alone.
void DestroySubBitmap(BITMAP* surface);
bool IsSubBitmapSurface(const BITMAP* bitmap);

// Clips to the rectangle (corners included), cut to the area the surface may
// draw in. On any other bitmap this is set_clip_rect.
void SetSurfaceClip(BITMAP* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Clips to the whole of what the surface may draw in.
void ResetSurfaceClip(BITMAP* bitmap);
// The pixel, or -1 outside the area the surface may draw in.
int32_t SurfaceGetPixel(BITMAP* bitmap, int32_t x, int32_t y);
