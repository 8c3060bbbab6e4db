#include "map/lightning.h"

#include "sound/sndsched.h"
#include "support/random.h"

namespace {

constexpr int32_t kLongestFlash = 20;

struct Flash {
    int32_t length;
    int32_t brightness[kLongestFlash];
};

// A flicker, and a stroke: a bright flash, darkness, then the afterglow.
constexpr Flash kFlashes[Lightning::kFlashCount] = {
    {2, {32, 32}},
    {20, {200, 200, 200, 200, 200, 0, 0, 0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100, 100, 100}},
};

}  // namespace

int32_t Lightning::FlashLength(int32_t flash) {
    return flash >= 0 && flash < kFlashCount ? kFlashes[flash].length : 0;
}

// A flash that ends on this tick leaves the tick to its end: the next one
// can start on the tick after.
void Lightning::Tick(bool storm, SoundList* sounds) {
    if (flash_ >= 0) {
        if (++ticks_ >= kFlashes[flash_].length) flash_ = -1;
        return;
    }
    if (storm && RandomSource::Draw() % kStormOdds == 0) Start(kStormFlash, sounds);
}

bool Lightning::Start(int32_t flash, SoundList* sounds) {
    if (flash < 0 || flash >= kFlashCount) return false;
    flash_ = flash;
    ticks_ = 0;
    // Heard everywhere at full volume.
    if (sounds) sounds->CreateSound(kThunderSample, nullptr);
    return true;
}

void Lightning::Reset() {
    flash_ = -1;
    ticks_ = 0;
}

int32_t Lightning::Level() const {
    if (flash_ < 0 || ticks_ < 0 || ticks_ >= kFlashes[flash_].length) return 0;
    return kFlashes[flash_].brightness[ticks_];
}

Lightning& TheLightning() {
    static Lightning lightning;
    return lightning;
}
