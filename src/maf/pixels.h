// Pixel builders (raw pixel arrays to the library's bitmaps and run-length
// sprites) and the program's own blender functions.
#pragma once

#include <allegro.h>

#include <cstdint>

// Each builder answers the new image, or null when the library cannot make
// it. Rows run top to bottom, each left to right, without padding.
BITMAP* MakeBitmap8(int width, int height, const uint8_t* indices);
// At the current colour depth: index 0 becomes the mask colour, any other
// index the current palette's colour.
BITMAP* MakeBitmapFromIndices(int width, int height, const uint8_t* indices);
RLE_SPRITE* MakeRle8(int width, int height, const uint8_t* indices);
RLE_SPRITE* MakeRleFromIndices(int width, int height, const uint8_t* indices);
// {r, g, b} bytes (bits 24) or {r, g, b, x} (bits 32) at the current depth.
BITMAP* MakeBitmapFromRgb(int width, int height, int bits, const uint8_t* data);
RLE_SPRITE* MakeRleFromRgb(int width, int height, int bits, const uint8_t* data);
// {r, g, b, a} bytes as 32-bit pixels with alpha in the library's layout, so
// getr32/getg32/getb32/geta32 give the bytes back.
BITMAP* MakeAlphaBitmap(int width, int height, const uint8_t* data);
RLE_SPRITE* MakeAlphaRle(int width, int height, const uint8_t* data);

// Blenders in the library's signature: a is the colour drawn (or the blender
// colour for lit sprites), b the pixel underneath (or the sprite's pixel);
// the third argument is ignored. Channels sit at fixed places: 15 bits
// 5/5/5 from bit 10 down, 16 bits 5/6/5, 24 bits 8/8/8 (also for 32 bits).
unsigned long MultiplyBlender15(unsigned long a, unsigned long b, unsigned long n);
unsigned long MultiplyBlender16(unsigned long a, unsigned long b, unsigned long n);
unsigned long MultiplyBlender24(unsigned long a, unsigned long b, unsigned long n);
unsigned long SoftLightBlender15(unsigned long a, unsigned long b, unsigned long n);
unsigned long SoftLightBlender16(unsigned long a, unsigned long b, unsigned long n);
unsigned long SoftLightBlender24(unsigned long a, unsigned long b, unsigned long n);
unsigned long LuminanceBlender15(unsigned long a, unsigned long b, unsigned long n);
unsigned long LuminanceBlender16(unsigned long a, unsigned long b, unsigned long n);
unsigned long LuminanceBlender24(unsigned long a, unsigned long b, unsigned long n);

void SetMultiplyBlender();
void SetSoftLightBlender();
void SetLuminanceBlender();

// Installs the library's alpha blender and keeps its blenders for a 32-bit
// source on 15-, 16- and 24-bit targets (the 24-bit one serves 32 bits).
void InitAlphaBlenders();
// The kept alpha blender for a target depth, or null for other depths.
BLENDER_FUNC GetAlphaBlender(int target_depth);
