// The light of the current map's cell corners for one frame. The map view
// starts each corner it shows at the darkness of the ambient light; every
// light that can see a corner then multiplies that darkness down, so several
// lights add up and no channel goes below 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LosGrid;

struct LightCorner {
    uint8_t darkness[3] = {255, 255, 255};  // red, green, blue: 255 - light
    uint32_t light = 0;                     // the corner's light as a screen colour
    uint32_t character_light = 0;           // the same with the party's red light raised
};

// Whether a light at (x, y) can reach the view at all: its 5/7 distance to
// the view's centre, in whole cells, is at most its radius plus the view's
// reach.
bool LightReachesView(int32_t x, int32_t y, int32_t radius_index, int32_t centre_x, int32_t centre_y,
                      int32_t view_reach);

class LightGrid {
public:
    // (width + 1) x (height + 1) corners for a map of width x height cells,
    // corner (x, y) belonging to cell (x, y).
    void Init(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    LightCorner& Corner(int32_t x, int32_t y) { return corners_[static_cast<size_t>(x) * (height_ + 1) + y]; }

    // One light of colour 0x00RRGGBB and a valid radius index R at cell
    // (x, y): every corner within R cells (in x and in y) whose cell the light
    // can see (LosGrid::FieldOfView of R) has each darkness channel d become
    // d * (255 - c * v / 256) / 256, c being the light's channel and v the
    // light map's strength at the corner's offset. `sight` must be the same
    // map's grid; the visible-now marks of the light's square are its own.
    void ApplyLight(LosGrid& sight, int32_t x, int32_t y, uint32_t colour, int32_t radius_index);

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<LightCorner> corners_;
};
