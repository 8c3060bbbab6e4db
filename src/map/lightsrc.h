// Coloured lights of five sizes, and the light maps that say how strongly a
// light of each size shines on the cells around it.
#pragma once

#include <cstdint>

#include "support/persistent.h"

// The reach in cells of each radius index.
constexpr int32_t kLightRadiusCount = 5;
constexpr int32_t kLightRadii[kLightRadiusCount] = {4, 6, 8, 10, 12};

// Whether a radius index names a table entry. Everything that takes an index
// from outside (scripts, maps, saved games) checks it with this first.
constexpr bool IsLightRadiusIndex(int64_t index) { return index >= 0 && index < kLightRadiusCount; }

class LightSource : public Persistent {
public:
    // Off, white (0xFFFFFFFF), the smallest radius, steady.
    LightSource() = default;
    // A radius index outside the table is refused: the light keeps index 0.
    LightSource(int32_t red, int32_t green, int32_t blue, int32_t radius_index, uint32_t flicker, int32_t on);

    uint32_t GetTag() const override { return MakeTag("LGHT"); }
    // The tag, then on, colour, radius index and flicker as four words. A
    // saved radius index outside the table fails the load and changes nothing.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;

    bool IsOn() const { return on_ != 0; }
    void Switch(bool on) { on_ = on ? 1 : 0; }

    // 0x00RRGGBB.
    uint32_t colour() const { return colour_; }
    void SetColor(int32_t red, int32_t green, int32_t blue);

    int32_t radius_index() const { return radius_index_; }
    int32_t radius() const { return kLightRadii[radius_index_]; }
    // False, leaving the light as it was, for an index outside the table.
    bool SetRadiusIndex(int32_t index);

    // 0 steady; k > 0 flickers by up to k / 256 of its colour.
    uint32_t flicker() const { return flicker_; }
    void SetFlicker(uint32_t flicker) { flicker_ = flicker; }

    // The colour for one frame. When `flickering` (the player's option) and
    // the light flickers, every channel is scaled by one draw of
    // (256 - RandomSource::Draw() % k) / 256; a factor below 0 (k above 256) counts as 0,
    // so a channel never leaves 0 to its steady value.
    uint32_t FrameColour(bool flickering) const;

private:
    uint32_t on_ = 0;
    uint32_t colour_ = 0xFFFFFFFFu;
    int32_t radius_index_ = 0;
    uint32_t flicker_ = 0;
};

inline uint32_t RedOf(uint32_t colour) { return (colour >> 16) & 0xFF; }
inline uint32_t GreenOf(uint32_t colour) { return (colour >> 8) & 0xFF; }
inline uint32_t BlueOf(uint32_t colour) { return colour & 0xFF; }

// The light maps, one per radius index, built at start-up and freed at
// shutdown (or built on first use).
void InitLightTables();
void FreeLightTables();

// The light map of a valid radius index: (2R + 1) x (2R + 1) strengths 0-255,
// the entry for the offset (dx, dy) from the light at (dx + R) * (2R + 1) +
// (dy + R). A strength is 304 - distance * 304 / R - 48, truncated and
// clamped to 0-255: 255 on the light's own cell, 0 from about 0.84 R on.
const uint8_t* LightMap(int32_t radius_index);
