/*
 * Supplies the pixel arithmetic behind the drawings: colour maths, a Canvas that stores colour and
 * coverage per pixel, periodic value noise, and conversions to and from bitmaps. Coverage decides
 * what counts as solid. The conversions treat 0.5 as the threshold, while the alpha path keeps
 * anything above 0.02. Noise builds on Hash, smoothing between lattice values that wrap at the
 * period, and Fractal sums octaves of Noise. InDiamond tests pixels against the 48 x 24 floor
 * tile.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

int Channel(float value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

// Keeps real colours off the mask colour, which would read as a hole.
int SolidColour(int depth, Colour c) {
    int r = Channel(c.r), g = Channel(c.g), b = Channel(c.b);
    // At depths above 8 the library's mask colour is magenta (255, 0, 255), so colours that land
    // near it get green raised to 8; for example, (252, 3, 250) becomes (252, 8, 250) and is no
    // longer read as a hole.
    if (r > 247 && g < 8 && b > 247) g = 8;
    return makecol_depth(depth, r, g, b);
}

// Smoothstep: 0 maps to 0, 1 maps to 1 and 0.5 maps to 0.5, with zero slope at both ends, so
// interpolated noise has no visible creases at lattice lines.
float Smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

Colour Rgb(int r, int g, int b) { return {float(r), float(g), float(b)}; }
Colour Mix(Colour a, Colour b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Colour Scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Colour Add(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), colour_(static_cast<size_t>(width * height)),
      coverage_(static_cast<size_t>(width * height), 0.0f) {}

void Canvas::Set(int x, int y, Colour c, float coverage) {
    // Writes outside the canvas are dropped, so shapes can be drawn partly off the edge.
    if (!Inside(x, y)) return;
    colour_[Index(x, y)] = c;
    coverage_[Index(x, y)] = coverage;
}

void Canvas::Blend(int x, int y, Colour c, float opacity) {
    if (!Inside(x, y) || opacity <= 0) return;
    const size_t i = Index(x, y);
    // An empty pixel takes the new colour outright instead of mixing with its unset colour.
    // Coverage keeps the larger value, so blending blue at 0.5 over red at 0.5 gives an even mix
    // with coverage still 0.5.
    colour_[i] = coverage_[i] > 0 ? Mix(colour_[i], c, opacity) : c;
    coverage_[i] = std::max(coverage_[i], opacity);
}

void Canvas::Outline(float darken) {
    std::vector<Colour> out = colour_;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (coverage_[Index(x, y)] < 0.5f) continue;
            // Edges use the four neighbours only. Coverage returns 0 outside the canvas, so solid
            // pixels on the border are always darkened.
            const bool edge = Coverage(x - 1, y) < 0.5f || Coverage(x + 1, y) < 0.5f || Coverage(x, y - 1) < 0.5f ||
                              Coverage(x, y + 1) < 0.5f;
            if (edge) out[Index(x, y)] = Scale(colour_[Index(x, y)], 1.0f - darken);
        }
    colour_.swap(out);
}

void Canvas::Grain(float amount, uint32_t seed) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (coverage_[Index(x, y)] > 0)
                colour_[Index(x, y)] = Scale(colour_[Index(x, y)], 1.0f + amount * (Hash(x, y, seed) - 0.5f));
}

BITMAP* Canvas::ToBitmap(int depth, bool alpha) const {
    BITMAP* bitmap = create_bitmap_ex(depth, width_, height_);
    clear_to_color(bitmap, bitmap_mask_color(bitmap));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float cover = coverage_[Index(x, y)];
            const Colour c = colour_[Index(x, y)];
            // The alpha path applies only at depth 32. Asking for alpha at any other depth falls
            // through to the solid threshold below.
            if (alpha && depth == 32) {
                // Near-transparent pixels are left in the mask colour, so faint coverage does not
                // leave specks.
                if (cover > 0.02f)
                    putpixel(bitmap, x, y, makeacol32(Channel(c.r), Channel(c.g), Channel(c.b), Channel(cover * 255)));
            } else if (cover >= 0.5f) {
                putpixel(bitmap, x, y, SolidColour(depth, c));
            }
        }
    return bitmap;
}

std::vector<uint8_t> Canvas::ToRgb() const {
    std::vector<uint8_t> rgb;
    rgb.reserve(colour_.size() * 3);
    for (size_t i = 0; i < colour_.size(); ++i) {
        if (coverage_[i] < 0.5f) {
            rgb.insert(rgb.end(), {255, 0, 255});
            continue;
        }
        const int pixel = SolidColour(24, colour_[i]);
        rgb.insert(rgb.end(), {static_cast<uint8_t>(getr24(pixel)), static_cast<uint8_t>(getg24(pixel)),
                               static_cast<uint8_t>(getb24(pixel))});
    }
    return rgb;
}

Canvas Canvas::FromBitmap(BITMAP* bitmap) {
    Canvas canvas(bitmap->w, bitmap->h);
    const int depth = bitmap_color_depth(bitmap);
    const int mask = bitmap_mask_color(bitmap);
    for (int y = 0; y < bitmap->h; ++y)
        for (int x = 0; x < bitmap->w; ++x) {
            const int pixel = getpixel(bitmap, x, y);
            if (pixel == mask) continue;
            // A pixel that is not the mask colour is kept. Below 32 bits it is fully solid. At 32
            // bits its alpha becomes coverage, except that an alpha of zero is taken as solid.
            const float cover = depth == 32 ? geta32(pixel) / 255.0f : 1.0f;
            canvas.Set(x, y, Rgb(getr_depth(depth, pixel), getg_depth(depth, pixel), getb_depth(depth, pixel)),
                       depth == 32 && cover == 0 ? 1.0f : cover);
        }
    return canvas;
}

float Hash(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Only the low 24 bits are kept, so the quotient is exact in a float and runs from 0 to 1
    // inclusive.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float Noise(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    auto lattice = [&](int lx, int ly) {
        // The double modulo wraps negative lattice points too; with period 8, lx = -1 gives 7,
        // which is why tiles drawn from world coordinates join.
        const int wx = ((lx % period) + period) % period, wy = ((ly % period) + period) % period;
        return Hash(wx, wy, seed);
    };
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    const float top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * tx;
    const float bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

float Fractal(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed offset, so the octaves are not copies of one another.
        sum += amplitude * Noise(x, y, period, seed + static_cast<uint32_t>(o) * 101u);
        weight += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        // Doubling the period along with the coordinates keeps every octave repeating at the same
        // world distance.
        period *= 2;
    }
    // Dividing by the sum of amplitudes keeps the result in 0-1; three octaves weigh 1 + 0.5 +
    // 0.25 = 1.75.
    return sum / weight;
}

bool InDiamond(int x, int y) {
    // Tests the pixel's centre by normalised Manhattan distance; for example, (0, 11) gives 0.979
    // + 0.042 > 1 (outside) while (1, 11) gives 0.938 + 0.042 ≤ 1 (inside).
    const float dx = std::fabs(x + 0.5f - kTileWidth / 2.0f) / (kTileWidth / 2.0f);
    const float dy = std::fabs(y + 0.5f - kTileHeight / 2.0f) / (kTileHeight / 2.0f);
    return dx + dy <= 1.0f;
}

}  // namespace art
