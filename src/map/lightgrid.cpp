/*
 * Per-frame lighting of the map's cell corners. LightReachesView is a cheap test for whether a
 * light can matter to the view at all. ApplyLight clears the visible marks in the light's clipped
 * square of a LosGrid and asks that grid for a field of view of the light's radius. Then, for each
 * corner whose cell came out visible, it scales the corner's three darkness channels by the light
 * map's strength. Corners are stored column by column, at x times (height + 1) plus y.
 */
#include "map/lightgrid.h"

#include <algorithm>
#include <cstdlib>

#include "map/lightsrc.h"
#include "map/los.h"

bool LightReachesView(int32_t x, int32_t y, int32_t radius_index, int32_t centre_x, int32_t centre_y,
                      int32_t view_reach) {
    // The 5/7 distance: dx 3 and dy 4 give 5*4 + 2*3 = 26, which divided by 5 is 5 whole cells.
    const int64_t dx = std::llabs(int64_t{x} - centre_x), dy = std::llabs(int64_t{y} - centre_y);
    const int64_t distance = 5 * std::max(dx, dy) + 2 * std::min(dx, dy);
    return distance / 5 <= int64_t{kLightRadii[radius_index]} + view_reach;
}

void LightGrid::Init(int32_t width, int32_t height) {
    // A non-positive dimension leaves a 0 x 0 grid, which still holds a single corner.
    if (width <= 0 || height <= 0) width = height = 0;
    std::vector<LightCorner>(static_cast<size_t>(width + 1) * (height + 1)).swap(corners_);
    width_ = width;
    height_ = height;
}

void LightGrid::ApplyLight(LosGrid& sight, int32_t x, int32_t y, uint32_t colour, int32_t radius_index) {
    // A grid of another size would be indexed outside sight's columns, so the light is skipped.
    if (sight.width() != width_ || sight.height() != height_) return;
    const int32_t r = kLightRadii[radius_index];
    // The cells of the light's square that lie on the map; only they can be
    // seen by it, so only their marks need clearing before it looks.
    const int64_t x0 = std::max<int64_t>(0, int64_t{x} - r), x1 = std::min<int64_t>(width_ - 1, int64_t{x} + r);
    const int64_t y0 = std::max<int64_t>(0, int64_t{y} - r), y1 = std::min<int64_t>(height_ - 1, int64_t{y} + r);
    // The light's square lies wholly off the map, so there is nothing to clear or light.
    if (x0 > x1 || y0 > y1) return;
    for (int64_t cx = x0; cx <= x1; ++cx) {
        uint32_t* column = sight.Column(static_cast<int32_t>(cx));
        for (int64_t cy = y0; cy <= y1; ++cy) column[cy] &= ~kLosVisible;
    }
    sight.FieldOfView(x, y, r);

    const uint8_t* strengths = LightMap(radius_index);
    const int32_t side = 2 * r + 1;
    const uint32_t channels[3] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    for (int64_t cx = x0; cx <= x1; ++cx) {
        const uint32_t* column = sight.Column(static_cast<int32_t>(cx));
        // The light map is indexed at column (cx - x + r) and row (cy - y + r). Both stay within
        // 0..2r because the square is clipped to the light's reach.
        const uint8_t* strength_column = strengths + (cx - x + r) * side;
        LightCorner* corner_column = &Corner(static_cast<int32_t>(cx), 0);
        for (int64_t cy = y0; cy <= y1; ++cy) {
            if (!(column[cy] & kLosVisible)) continue;
            const uint32_t v = strength_column[cy - y + r];
            uint8_t* darkness = corner_column[cy].darkness;
            // With darkness 255, channel 255 and strength 255: 255 - 65025/256 = 1, and 255*1/256
            // = 0, so full light takes the channel to 0. With strength 0, darkness still drops
            // from 255 to 254.
            for (int c = 0; c < 3; ++c)
                darkness[c] = static_cast<uint8_t>(darkness[c] * (255 - channels[c] * v / 256) / 256);
        }
    }
}
