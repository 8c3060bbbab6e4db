// Lightning: now and then during a thunderstorm the view flashes and thunder
// rolls. A flash is a brightness for each game tick of its length; the game
// advances it once a tick, and the map view brightens its light by it and
// lights up the falling drops while it is not 0.
#pragma once

#include <cstdint>

class SoundList;

class Lightning {
public:
    static constexpr int32_t kFlashCount = 2;
    // The flash a thunderstorm starts.
    static constexpr int32_t kStormFlash = 1;
    // Entry of "sfx.tpk".
    static constexpr int32_t kThunderSample = 6;
    // A storm starts a flash on one tick in this many.
    static constexpr int32_t kStormOdds = 3000;

    // One tick: a running flash goes on or ends; then, when none runs and it
    // storms, a flash may start. Thunder goes to `sounds` (none when null).
    void Tick(bool storm, SoundList* sounds);
    // Starts `flash` from its first tick with thunder; refuses a flash
    // outside the table.
    bool Start(int32_t flash, SoundList* sounds);
    // Stops any flash.
    void Reset();

    // The running flash's brightness at this tick; 0 when none runs.
    int32_t Level() const;
    // -1 when none runs.
    int32_t running() const { return flash_; }
    int32_t ticks() const { return ticks_; }

    static int32_t FlashLength(int32_t flash);

private:
    int32_t flash_ = -1;
    int32_t ticks_ = 0;
};

// The program's one lightning.
Lightning& TheLightning();
