// Short animations shown on a character, behind its figure or in front of
// it: the splash of a wound, a glow. Each plays its own copy of an effect
// animation of the misc archive, optionally tinted, and goes when its
// animation ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "maf/animplay.h"
#include "support/persistent.h"

class IsoSprite;

// Effect ids, which scripts name too.
constexpr int32_t kSparklesEffect = 0;
constexpr int32_t kGlowEffect = 1;
constexpr int32_t kSplashEffect = 2;
constexpr int32_t kSmokeEffect = 3;
constexpr int32_t kFireEffect = 4;

// The misc sprite an effect id plays; -1 for an id without one.
int32_t VisualEffectSprite(int32_t id);

class VisualEffect {
public:
    // `id` must have a sprite; `colour` is 0x00RRGGBB, -1 for none.
    VisualEffect(int32_t id, int32_t colour);
    ~VisualEffect();
    VisualEffect(const VisualEffect&) = delete;
    VisualEffect& operator=(const VisualEffect&) = delete;

    // 0 once the animation has ended.
    int32_t Tick();

    int32_t id() const { return id_; }
    int32_t colour() const { return colour_; }
    IsoSprite* picture() const;
    // Null while the sprite was loaded again since the last tick.
    const AnimPlayer* player() const;

    // The id, the player and the colour.
    void Save(SaveStream& stream);
    // An effect of the saved id with the saved state; null, the stream
    // failed, for an id without a sprite.
    static std::unique_ptr<VisualEffect> Load(LoadStream& stream);

private:
    int32_t id_;
    int32_t colour_;
    int32_t sprite_;
    uint32_t reloads_;
    AnimPlayer player_;
};

class VisualEffectList {
public:
    // An id without a sprite, or whose sprite the archive lacks, adds
    // nothing.
    void Add(int32_t id, int32_t colour);
    void Remove(size_t index);
    // The earliest effect of the id, if any.
    void RemoveFirst(int32_t id);
    // Advances every effect and drops those that ended.
    void Tick();
    const std::vector<std::unique_ptr<VisualEffect>>& effects() const { return effects_; }

    // The count, then each effect.
    void Save(SaveStream& stream);
    // Replaces the effects by the saved ones; a damaged record fails the
    // stream and leaves the list empty.
    void Load(LoadStream& stream);

private:
    std::vector<std::unique_ptr<VisualEffect>> effects_;
};
