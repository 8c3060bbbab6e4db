// The missile database's records ("misls.idx", "misls.dat"): how fast a
// missile flies, whether its picture turns with the flight, its picture in
// the misc archive, whether it hits what it meets, its script class and its
// light.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "world/dbrecord.h"

// The word that stands in the light's red word when the record has no light;
// the record ends there.
constexpr uint32_t kNoMissileLight = 0xFFFFFFFFu;

struct MissileLightRecord {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t radius_index = 0;
    int32_t intensity = 0;  // how much it flickers
};

struct MissileRecord {
    int32_t speed = 0;     // pixels per update
    int32_t rotating = 0;  // the picture turns to the flight's angle
    int32_t sprite = 0;    // in the misc sprite cache
    int32_t collision = 0; // hits barriers and characters
    ScriptHead script;
    std::optional<MissileLightRecord> light;
};

// The 16-byte head before the script part.
constexpr size_t kMissileHeadSize = 16;

// Parses a whole record; false when a field would pass the record's end.
// Bytes after the light are ignored.
bool ParseMissileRecord(const uint8_t* bytes, size_t size, MissileRecord* record);
