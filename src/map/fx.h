// Animated pictures of the misc archive placed at a pixel of a map: a blood
// splash, a spark, smoke. Each plays its own copy of the sprite's animation,
// so two effects of one sprite run at their own pace, and may carry a light.
// An Effect is drawn with the missiles of its cell, a GroundFx right after
// the cell's floor; the item manager ticks, saves and deletes both.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>

#include "maf/animplay.h"
#include "map/lightsrc.h"
#include "world/position.h"
#include "world/worldobj.h"

class IsoSprite;

class Fx : public WorldObject {
public:
    // No sprite, at pixel (-1, -1), opaque, living while its animation runs.
    Fx() = default;
    // At pixel (pixel_x, pixel_y) of map `map`, whose height `map_height`
    // places the pixel on its cell; `alpha` 0-255; `lifetime` in ticks, -1
    // for as long as the animation runs.
    Fx(uint32_t map, int32_t pixel_x, int32_t pixel_y, int32_t map_height, int32_t sprite, int32_t sequence,
       int32_t alpha, int32_t lifetime);
    ~Fx() override;

    // Plays `sequence` of misc sprite `sprite` (-1: none) from its start; the
    // sprite already playing is left running as it is.
    void SetSprite(int32_t sprite, int32_t sequence);

    // 0 once the animation has ended or the lifetime has run out.
    int32_t Tick() override;

    // The tag, the sprite, the player, the position, the pixel, the offset,
    // the alpha, the lifetime and the light. Loading the sprite that already
    // plays keeps its player and takes only its state.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("FX  "); }

    int32_t sprite() const { return sprite_; }
    IsoSprite* picture() const;
    // Where its animation stands; null without a sprite, or while the sprite
    // was loaded again since the last tick (the shared player stands in).
    const AnimPlayer* player() const;
    const Position& position() const { return position_; }
    int32_t pixel_x() const { return pixel_x_; }
    int32_t pixel_y() const { return pixel_y_; }
    // The pixel's place inside its cell, from the cell's anchor.
    int32_t offset_x() const { return offset_x_; }
    int32_t offset_y() const { return offset_y_; }
    int32_t lifetime() const { return lifetime_; }
    fixed alpha() const { return alpha_; }
    LightSource& light() { return light_; }
    const LightSource& light() const { return light_; }

private:
    void ReleaseSprite();
    bool PlayerIsCurrent() const;

    int32_t sprite_ = -1;
    std::unique_ptr<AnimPlayer> player_;
    uint32_t reloads_ = 0;  // the misc cache's reload count the player was made at
    int32_t sequence_ = 0;
    Position position_;
    int32_t pixel_x_ = -1;
    int32_t pixel_y_ = -1;
    int32_t offset_x_ = 0;
    int32_t offset_y_ = 0;
    fixed alpha_ = 255 << 16;
    int32_t lifetime_ = -1;
    LightSource light_;
};

// Drawn in front of what stands on its cell; `word` is its creator's and is
// not saved.
class Effect : public Fx {
public:
    Effect() = default;
    Effect(uint32_t map, int32_t pixel_x, int32_t pixel_y, int32_t map_height, int32_t word, int32_t sprite,
           int32_t sequence, int32_t alpha, int32_t lifetime)
        : Fx(map, pixel_x, pixel_y, map_height, sprite, sequence, alpha, lifetime), word_(word) {}
    int32_t word() const { return word_; }

private:
    int32_t word_ = 0;
};

// Drawn on the floor, under everything else of its cell.
class GroundFx : public Fx {
public:
    using Fx::Fx;
};
