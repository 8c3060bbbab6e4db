// "floors.tpk": the ground tiles, 48 x 24 diamonds drawn at the cell's anchor
// (the diamond's centre). Every texture is computed from world coordinates
// with noise that repeats once per tile, so neighbouring tiles join.
#include <cmath>
#include <functional>

#include "drawings.h"

namespace art {

namespace {

// Item numbers of the ground tiles.
enum Floor : int32_t {
    kGrass = 0,
    kGrassFlowers = 1,
    kRoad = 2,
    kMud = 3,
    kStoneFlags = 4,
    kWater = 5,
    kVoid = 6,
    kBoards = 7,
};

constexpr int kPeriod = 24;  // world units a tile repeats after

const Properties kDiamondPlacement = {{"DX", "-24"}, {"DY", "-12"}};

// World position of a tile pixel: X and Y in 0..24 across the diamond.
struct Ground {
    float x, y;
};

using GroundPainter = std::function<Colour(Ground g, int px, int py)>;

Canvas PaintDiamond(const GroundPainter& paint) {
    Canvas tile(kTileWidth, kTileHeight);
    for (int py = 0; py < kTileHeight; ++py)
        for (int px = 0; px < kTileWidth; ++px) {
            if (!InDiamond(px, py)) continue;
            const float sx = px + 0.5f - kTileWidth / 2.0f, sy = py + 0.5f - kTileHeight / 2.0f;
            const Ground g{sy + sx / 2 + 12, sy - sx / 2 + 12};
            tile.Set(px, py, paint(g, px, py));
        }
    return tile;
}

float Wrap(float v) { return v - kPeriod * std::floor(v / kPeriod); }

// Distance along the wrapped tile between two world coordinates.
float WrappedDelta(float a, float b) {
    float d = Wrap(a - b);
    return d > kPeriod / 2.0f ? d - kPeriod : d;
}

// Nearest and second nearest of jittered points on a grid of `cells`
// per tile: the stone a pixel belongs to, for cobbles.
struct Cell {
    int id;
    float nearest, second;
    float dx, dy;  // from the stone's centre
};

Cell Voronoi(Ground g, int cells, uint32_t seed) {
    const float spacing = static_cast<float>(kPeriod) / cells;
    Cell best{0, 1e9f, 1e9f, 0, 0};
    const int cx = static_cast<int>(std::floor(g.x / spacing)), cy = static_cast<int>(std::floor(g.y / spacing));
    for (int j = cy - 2; j <= cy + 2; ++j)
        for (int i = cx - 2; i <= cx + 2; ++i) {
            const int wi = ((i % cells) + cells) % cells, wj = ((j % cells) + cells) % cells;
            const float fx = (i + 0.2f + 0.6f * Hash(wi, wj, seed)) * spacing;
            const float fy = (j + 0.2f + 0.6f * Hash(wi, wj, seed + 7)) * spacing;
            const float dx = WrappedDelta(g.x, fx), dy = WrappedDelta(g.y, fy);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < best.nearest) {
                best.second = best.nearest;
                best = {wj * cells + wi, d, best.second, dx, dy};
            } else if (d < best.second) {
                best.second = d;
            }
        }
    return best;
}

// The light falls from the upper left of the screen: on the ground that is
// from low X and low Y... from the map's north-west. A bevel brightens the
// side of a stone that faces it.
float Bevel(float dx, float dy, float radius) {
    const float towards_light = -(dx + dy) / (2 * radius);
    return 1.0f + 0.35f * std::clamp(towards_light, -1.0f, 1.0f);
}

Colour GrassColour(Ground g, uint32_t seed, float flowers) {
    const float broad = Fractal(g.x / 6, g.y / 6, kPeriod / 6, 3, seed);
    Colour c = Mix(Rgb(46, 88, 34), Rgb(104, 150, 58), broad);
    // Blades: short streaks darker at the root, lighter at the tip.
    const float blade = Noise(g.x * 1.3f, g.y * 1.3f, kPeriod * 13 / 10, seed + 5);
    c = Scale(c, 0.84f + 0.32f * blade);
    const float fleck = Hash(static_cast<int>(std::floor(g.x * 2)), static_cast<int>(std::floor(g.y * 2)), seed + 9);
    if (fleck > 1.0f - flowers) c = fleck > 1.0f - flowers / 2 ? Rgb(236, 226, 120) : Rgb(226, 236, 240);
    else if (fleck < 0.05f) c = Scale(c, 0.7f);
    return c;
}

Colour RoadColour(Ground g) {
    const Cell stone = Voronoi(g, 6, 21);
    const float mortar = stone.second - stone.nearest;
    const Colour tone = Mix(Rgb(112, 104, 94), Rgb(156, 148, 132), Hash(stone.id, 0, 4));
    Colour c = Scale(tone, Bevel(stone.dx, stone.dy, 2.4f));
    c = Scale(c, 0.9f + 0.2f * Noise(g.x * 2, g.y * 2, kPeriod * 2, 33));
    if (mortar < 0.55f) c = Mix(Rgb(62, 56, 48), c, mortar / 0.55f * 0.5f);
    return c;
}

Colour MudColour(Ground g) {
    const float broad = Fractal(g.x / 4, g.y / 4, kPeriod / 4, 3, 51);
    Colour c = Mix(Rgb(78, 56, 36), Rgb(126, 94, 60), broad);
    const float wet = Fractal(g.x / 3, g.y / 3, kPeriod / 3, 2, 57);
    if (wet < 0.33f) {
        c = Mix(Rgb(58, 44, 34), Rgb(84, 72, 64), Noise(g.x, g.y, kPeriod, 59));
        if (Hash(static_cast<int>(g.x * 3), static_cast<int>(g.y * 3), 61) > 0.93f) c = Rgb(150, 140, 128);
    }
    // Footprints and clods.
    if (Hash(static_cast<int>(std::floor(g.x * 1.5f)), static_cast<int>(std::floor(g.y * 1.5f)), 63) > 0.9f)
        c = Scale(c, 0.78f);
    return c;
}

Colour FlagstoneColour(Ground g) {
    // Rows of slabs 8 units deep, each slab 12 long, every other row shifted.
    const int row = static_cast<int>(std::floor(g.y / 8));
    const float x = Wrap(g.x + (row % 2 ? 6.0f : 0.0f));
    const int column = static_cast<int>(std::floor(x / 12));
    const float in_x = x - column * 12, in_y = g.y - row * 8;
    const int id = (row % 3) * 2 + column;
    Colour c = Mix(Rgb(118, 116, 112), Rgb(168, 162, 150), Hash(id, 1, 71));
    c = Scale(c, Bevel(in_x - 6, in_y - 4, 5.0f));
    c = Scale(c, 0.9f + 0.18f * Fractal(g.x / 2, g.y / 2, kPeriod / 2, 3, 73));
    const float crack = std::fabs(Noise(g.x / 2, g.y / 2, kPeriod / 2, 77) - 0.5f);
    if (crack < 0.025f) c = Scale(c, 0.72f);
    if (in_x < 0.8f || in_y < 0.8f) c = Rgb(70, 66, 60);
    return c;
}

Colour WaterColour(Ground g, int phase) {
    const float depth = Fractal(g.x / 6, g.y / 6, kPeriod / 6, 2, 81);
    Colour c = Mix(Rgb(26, 62, 112), Rgb(44, 98, 150), depth);
    const float wave = std::sin((g.x + g.y) * 0.52f + phase * 1.5708f + 3.0f * Noise(g.x / 4, g.y / 4, kPeriod / 4, 83));
    if (wave > 0.82f) c = Mix(c, Rgb(170, 210, 235), (wave - 0.82f) / 0.18f * 0.8f);
    else if (wave < -0.7f) c = Scale(c, 0.86f);
    return c;
}

Colour VoidColour(Ground g) {
    Colour c = Mix(Rgb(8, 6, 14), Rgb(24, 20, 34), Fractal(g.x / 4, g.y / 4, kPeriod / 4, 2, 91));
    if (Hash(static_cast<int>(g.x * 2), static_cast<int>(g.y * 2), 93) > 0.985f) c = Rgb(80, 74, 110);
    return c;
}

Colour BoardColour(Ground g) {
    const int plank = static_cast<int>(std::floor(g.y / 4));
    const float in_plank = g.y - plank * 4;
    const float seam_at = 8.0f + 8.0f * Hash(plank % 6, 0, 101);
    const float along = Wrap(g.x - seam_at);
    Colour c = Mix(Rgb(120, 78, 44), Rgb(160, 110, 64), Hash(plank % 6, 2, 103));
    c = Scale(c, 0.86f + 0.24f * Noise(g.x / 3, g.y * 2.5f, kPeriod / 3, 105));
    if (in_plank < 0.7f || along < 0.5f) c = Rgb(64, 40, 24);
    return c;
}

}  // namespace

void DrawFloors(ArchiveDrawing& archive) {
    archive.Image(kGrass, PaintDiamond([](Ground g, int, int) { return GrassColour(g, 11, 0.0f); }), kDiamondPlacement);
    archive.Image(kGrassFlowers, PaintDiamond([](Ground g, int, int) { return GrassColour(g, 11, 0.03f); }),
                  kDiamondPlacement);
    archive.Image(kRoad, PaintDiamond([](Ground g, int, int) { return RoadColour(g); }), kDiamondPlacement);
    archive.Image(kMud, PaintDiamond([](Ground g, int, int) { return MudColour(g); }), kDiamondPlacement);
    archive.Image(kStoneFlags, PaintDiamond([](Ground g, int, int) { return FlagstoneColour(g); }), kDiamondPlacement);
    std::vector<Frame> waves;
    for (int phase = 0; phase < 4; ++phase)
        waves.push_back({PaintDiamond([phase](Ground g, int, int) { return WaterColour(g, phase); }), -24, -12});
    archive.Animation(kWater, waves, {{AnimSequenceType::Loop, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}}});
    archive.Image(kVoid, PaintDiamond([](Ground g, int, int) { return VoidColour(g); }), kDiamondPlacement);
    archive.Image(kBoards, PaintDiamond([](Ground g, int, int) { return BoardColour(g); }), kDiamondPlacement);
}

}  // namespace art
