// Painting helpers shared by every drawing: colours, a 32-bit canvas with
// coverage, tileable value noise, and the conversions to the library's
// bitmaps that the archives store.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <vector>

namespace art {

struct Colour {
    float r = 0, g = 0, b = 0;  // 0-255, may overshoot while mixing
};

Colour Rgb(int r, int g, int b);
Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour c, float k);
Colour Add(Colour a, Colour b);

// A picture being drawn: colour and coverage (0 empty, 1 solid) per pixel.
class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    float Coverage(int x, int y) const { return Inside(x, y) ? coverage_[Index(x, y)] : 0.0f; }
    Colour At(int x, int y) const { return colour_[Index(x, y)]; }
    void Set(int x, int y, Colour c, float coverage = 1.0f);
    // Paints over what is there with the given opacity.
    void Blend(int x, int y, Colour c, float opacity);
    // Darkens the solid pixels that touch empty ones, so that small shapes
    // keep a readable silhouette on any ground.
    void Outline(float darken);
    // Every solid pixel's colour multiplied by (1 + amount * (noise - 0.5)).
    void Grain(float amount, uint32_t seed);

    // A bitmap of the depth: empty pixels in the mask colour. With `alpha`
    // (32 bits) coverage becomes the alpha channel instead.
    BITMAP* ToBitmap(int depth, bool alpha = false) const;
    // The canvas as raw frame pixels for a MultiAnim (r, g, b per pixel,
    // empty pixels magenta).
    std::vector<uint8_t> ToRgb() const;
    // A canvas from a bitmap (mask colour empty; 32-bit alpha kept).
    static Canvas FromBitmap(BITMAP* bitmap);

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + x; }
    int width_, height_;
    std::vector<Colour> colour_;
    std::vector<float> coverage_;
};

// Value noise in 0-1 that repeats every `period` units in x and y (so tiles
// drawn from world coordinates join without seams).
float Noise(float x, float y, int period, uint32_t seed);
// Several octaves of it, each twice as fine (the period doubles too).
float Fractal(float x, float y, int period, int octaves, uint32_t seed);
// A hash of integers into 0-1.
float Hash(int x, int y, uint32_t seed);

// The floor tile diamond of 48 x 24 pixels: whether pixel (x, y) of a 48 x 24
// picture lies inside it.
bool InDiamond(int x, int y);
constexpr int kTileWidth = 48;
constexpr int kTileHeight = 24;

}  // namespace art
