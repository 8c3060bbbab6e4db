// Rain streaks and snow flakes falling over the map view, and the view's
// shake. Both are screen-space effects of the whole program: the game
// advances them once a tick from the current sky, and the map view draws the
// drops over its picture and shifts its picture by the shake.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <vector>

#include "map/sky.h"

// The drops wanted for each precipitation class.
constexpr int32_t kRainDrops[5] = {0, 400, 800, 2000, 4000};
constexpr int32_t kSnowFlakes[5] = {0, 1000, 4000, 8000, 16000};

struct Drop {
    int32_t x, y;
    int32_t speed;  // pixels a tick, downwards
    int32_t trail;  // 1: the previous position is on the field and a streak joins them
    int32_t previous_x, previous_y;
};

class PrecipitationField {
public:
    // The field's rectangle in the view's picture; the view sets it to its
    // own size.
    void SetArea(int32_t x, int32_t y, int32_t width, int32_t height);

    // What falls now, how hard (the sky's precipitation class) and the wind
    // that drifts it. Nothing falling empties the field at once; a change
    // between rain and snow starts the new kind from no drops.
    void Follow(Precipitation what, int32_t precipitation_class, int32_t wind);

    // One tick: the number of drops moves towards the target by 1 and 1/32
    // of the difference, then every drop falls and drifts, wrapping round
    // the field (once a tick at most, without a streak across it).
    void Update();

    // Rain as grey streaks, snow as pale flakes; during a flash they light
    // up. Translucent when asked.
    void Draw(BITMAP* bitmap, bool flash_lit, bool translucent) const;

    // Frees the drops.
    void Clear();

    Precipitation type() const { return type_; }
    int32_t count() const { return static_cast<int32_t>(drops_.size()); }
    int32_t target() const { return target_; }
    int32_t drift() const { return drift_; }
    const std::vector<Drop>& drops() const { return drops_; }
    // For tests that need drops at given places.
    std::vector<Drop>& drops() { return drops_; }

private:
    void AdjustCount();
    Drop NewDrop() const;

    int32_t x_ = 0, y_ = 0, width_ = 10, height_ = 10;
    int32_t drift_ = 0;
    Precipitation type_ = Precipitation::kNone;
    int32_t target_ = 0;
    std::vector<Drop> drops_;
};

// The program's one field, over the map view.
PrecipitationField& ThePrecipitation();

// A vertical jolt of the view, pixel offsets played one a tick.
class ViewShake {
public:
    static constexpr int32_t kSequenceCount = 3;
    // Starts sequence 0 (4 steps), 1 (12) or 2 (16) from its first step;
    // refuses any other.
    bool Start(int32_t sequence);
    // One tick of the running sequence; at its end it stops, the offset
    // keeping its last step.
    void Step();
    int32_t offset() const { return offset_; }
    int32_t sequence() const { return sequence_; }

private:
    int32_t offset_ = 0;
    int32_t sequence_ = -1;
    int32_t step_ = 0;
};

ViewShake& TheViewShake();
