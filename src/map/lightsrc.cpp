/*
 * Coloured light sources and their light maps. A LightSource packs red, green and blue into
 * 0x00RRGGBB and keeps its radius index inside the table. It saves and loads as four words after
 * its tag, and when flickering it scales its colour by one random factor per frame. Light maps,
 * one square table of strengths per radius index, are built by InitLightTables or on demand by
 * LightMap, and freed by FreeLightTables.
 */
#include "map/lightsrc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/random.h"

namespace {

std::vector<uint8_t> light_maps[kLightRadiusCount];

uint32_t PackColour(int32_t red, int32_t green, int32_t blue) {
    // For example, red 255, green 128 and blue 0 pack to 0xFF8000.
    return (static_cast<uint32_t>(red) << 16) + (static_cast<uint32_t>(green) << 8) + static_cast<uint32_t>(blue);
}

// The strength at a Euclidean distance, in the order the light maps have
// always been computed: floating point, truncated toward zero.
uint8_t Strength(int32_t dx, int32_t dy, int32_t r) {
    const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // For radius 4 at offset (3, 0): 304 - 3*304/4 - 48 = 304 - 228 - 48 = 28.
    const int32_t value = static_cast<int32_t>(304.0 - distance * 304.0 / r - 48.0);
    // At the centre, 304 - 48 = 256 clamps to 255; the far corners go negative and clamp to 0.
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

void BuildLightMap(int32_t index) {
    const int32_t r = kLightRadii[index];
    const int32_t side = 2 * r + 1;
    std::vector<uint8_t>& map = light_maps[index];
    // assign restarts from zeros, so building an index again replaces its old table.
    map.assign(static_cast<size_t>(side) * side, 0);
    // Entries are laid out column by column, at (dx + r) * side + (dy + r), the layout ApplyLight
    // reads.
    for (int32_t dx = -r; dx <= r; ++dx)
        for (int32_t dy = -r; dy <= r; ++dy) map[(dx + r) * side + (dy + r)] = Strength(dx, dy, r);
}

}  // namespace

// Any nonzero `on` is stored as 1.
LightSource::LightSource(int32_t red, int32_t green, int32_t blue, int32_t radius_index, uint32_t flicker,
                         int32_t on)
    : on_(on != 0 ? 1 : 0), colour_(PackColour(red, green, blue)), flicker_(flicker) {
    // An out-of-range radius is refused, and the default index 0 stays.
    SetRadiusIndex(radius_index);
}

void LightSource::SetColor(int32_t red, int32_t green, int32_t blue) { colour_ = PackColour(red, green, blue); }

bool LightSource::SetRadiusIndex(int32_t index) {
    if (!IsLightRadiusIndex(index)) return false;
    radius_index_ = index;
    return true;
}

void LightSource::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32(on_);
    stream.Save32(colour_);
    stream.Save32Signed(radius_index_);
    stream.Save32(flicker_);
}

void LightSource::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const uint32_t on = stream.Load32();
    const uint32_t colour = stream.Load32();
    const int32_t radius_index = stream.Load32Signed();
    const uint32_t flicker = stream.Load32();
    // All four words are read before anything is checked, so a short or bad stream leaves the
    // light untouched.
    if (!stream.ok()) return;
    if (!IsLightRadiusIndex(radius_index)) return stream.Fail();
    on_ = on;
    colour_ = colour;
    radius_index_ = radius_index;
    flicker_ = flicker;
}

uint32_t LightSource::FrameColour(bool flickering) const {
    if (!flickering || flicker_ == 0) return colour_;
    // The draw is made unsigned before the modulo, so the remainder is 0..k-1. With k 64 and a
    // draw of 40, each channel is scaled by 216/256, so 200 becomes 168.
    const int64_t draw = static_cast<uint32_t>(RandomSource::Draw()) % flicker_;
    const int64_t factor = std::max<int64_t>(0, 256 - draw);
    auto scale = [factor](uint32_t channel) { return static_cast<uint32_t>(channel * factor / 256); };
    return (scale(RedOf(colour_)) << 16) | (scale(GreenOf(colour_)) << 8) | scale(BlueOf(colour_));
}

void InitLightTables() {
    for (int32_t index = 0; index < kLightRadiusCount; ++index) BuildLightMap(index);
}

void FreeLightTables() {
    for (std::vector<uint8_t>& map : light_maps) std::vector<uint8_t>().swap(map);
}

const uint8_t* LightMap(int32_t radius_index) {
    // A table that was never built, or has been freed, is built here on first use.
    if (light_maps[radius_index].empty()) BuildLightMap(radius_index);
    return light_maps[radius_index].data();
}
