/*
 * Keeps the map view's rain and snow, and the view's shake. Follow sets the kind, a target count
 * and the drift; each Update first moves the drop count toward the target, then moves every drop
 * and records where it was, which Draw uses to draw rain streaks. The shake plays a fixed table of
 * offsets, one entry each Step. Both objects are function-local statics, made on first use.
 */
#include "map/precip.h"

#include <algorithm>
#include <array>

#include "support/random.h"

namespace {

constexpr int32_t kRainAlpha = 96;
constexpr int32_t kSnowAlpha = 128;

constexpr std::array<int32_t, 4> kShortShake = {-1, 0, 1, 0};
constexpr std::array<int32_t, 12> kLongShake = {-1, 0, 1, 2, 1, 0, -1, -2, -1, 0, 1, 0};
constexpr std::array<int32_t, 16> kHardShake = {-2, -4, -2, 0, 2, 4, 2, 0, -2, -4, -2, 0, 2, 4, 2, 0};

struct ShakeSequence {
    const int32_t* steps;
    int32_t length;
};
// Indexed by the sequence number that ViewShake::Start accepts, so the order here sets which table
// each number plays.
constexpr ShakeSequence kShakes[ViewShake::kSequenceCount] = {
    {kShortShake.data(), static_cast<int32_t>(kShortShake.size())},
    {kLongShake.data(), static_cast<int32_t>(kLongShake.size())},
    {kHardShake.data(), static_cast<int32_t>(kHardShake.size())},
};

// Gives 0 for an empty side, so a field of width or height 0 never takes a modulo by zero.
int32_t DrawBelow(int32_t n) { return n > 0 ? RandomSource::Draw() % n : 0; }

// Back onto the field across one edge at most; true when it went across.
bool Wrap(Drop* drop, int32_t width, int32_t height) {
    // Only the first edge found is corrected: a drop off in x keeps an out-of-range y until a
    // later call.
    if (drop->x < 0) drop->x += width;
    else if (drop->x >= width) drop->x -= width;
    else if (drop->y < 0) drop->y += height;
    else if (drop->y >= height) drop->y -= height;
    else return false;
    return true;
}

}  // namespace

void PrecipitationField::SetArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    x_ = x;
    y_ = y;
    // Negative sizes become 0, and new drops then start at column 0 and row 0.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
}

void PrecipitationField::Follow(Precipitation what, int32_t precipitation_class, int32_t wind) {
    // Subtracted from x each tick, so wind 3 moves drops 6 pixels to the left a tick.
    drift_ = wind * 2;
    if (what == Precipitation::kNone) {
        Clear();
        return;
    }
    // A drop of the old kind would keep the wrong speed; the same kind keeps its drops, and
    // AdjustCount moves their number toward the new target.
    if (what != type_) drops_.clear();
    type_ = what;
    // Keeps the table index in range: class 7 reads entry 4, giving 4000 rain drops.
    const int32_t level = std::clamp(precipitation_class, 0, 4);
    target_ = what == Precipitation::kRain ? kRainDrops[level] : kSnowFlakes[level];
}

void PrecipitationField::Clear() {
    type_ = Precipitation::kNone;
    target_ = 0;
    // Swapping with an empty vector frees the storage, which clear would keep.
    std::vector<Drop>().swap(drops_);
}

// New drops start above the field, so that a shower comes in from the top.
Drop PrecipitationField::NewDrop() const {
    Drop drop{};
    // Rain falls 5 to 15 pixels a tick, snow 1 to 4.
    drop.speed = type_ == Precipitation::kRain ? RandomSource::Draw() % 11 + 5 : RandomSource::Draw() % 4 + 1;
    drop.x = DrawBelow(width_);
    drop.y = -DrawBelow(height_);
    return drop;
}

void PrecipitationField::AdjustCount() {
    const int32_t count = this->count();
    if (count > target_) {
        // Removes 1 plus 1/32 of the excess from the end, never going below the target: 1000 drops
        // with target 0 lose 1 + 31, leaving 968.
        drops_.resize(static_cast<size_t>(std::max(target_, count - 1 - (count - target_) / 32)));
    } else if (count < target_) {
        // From 0 drops toward 4000 this adds 1 + 125, giving 126.
        const int32_t wanted = std::min(target_, count + 1 + (target_ - count) / 32);
        drops_.reserve(static_cast<size_t>(wanted));
        while (this->count() < wanted) drops_.push_back(NewDrop());
    }
}

void PrecipitationField::Update() {
    AdjustCount();
    const bool snow = type_ == Precipitation::kSnow;
    for (Drop& drop : drops_) {
        drop.previous_x = drop.x;
        drop.previous_y = drop.y;
        // A streak needs the old position on the field, and it is cleared again when the drop
        // wraps, so no line crosses the field.
        drop.trail = drop.y >= 0 ? 1 : 0;
        drop.x -= drift_;
        // Flakes flutter sideways.
        if (snow) drop.x += RandomSource::Draw() % 3;
        drop.y += drop.speed;
        if (Wrap(&drop, width_, height_)) drop.trail = 0;
    }
}

void PrecipitationField::Draw(BITMAP* bitmap, bool flash_lit, bool translucent) const {
    // Returns before the drawing mode is changed, so nothing needs restoring.
    if (!bitmap || drops_.empty()) return;
    const int depth = bitmap_color_depth(bitmap);
    const bool rain = type_ == Precipitation::kRain;
    const int colour = rain ? (flash_lit ? makecol_depth(depth, 255, 200, 255) : makecol_depth(depth, 128, 128, 128))
                            : (flash_lit ? makecol_depth(depth, 255, 255, 255) : makecol_depth(depth, 200, 200, 200));
    if (translucent) {
        set_trans_blender(0, 0, 0, rain ? kRainAlpha : kSnowAlpha);
        drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    }
    if (rain) {
        for (const Drop& drop : drops_)
            if (drop.trail)
                line(bitmap, x_ + drop.previous_x, y_ + drop.previous_y, x_ + drop.x, y_ + drop.y, colour);
    } else {
        for (const Drop& drop : drops_)
            if (drop.y >= 0) putpixel(bitmap, x_ + drop.x, y_ + drop.y, colour);
    }
    // Puts back solid drawing for whatever draws next, whether or not translucency was set.
    solid_mode();
}

PrecipitationField& ThePrecipitation() {
    static PrecipitationField field;
    return field;
}

bool ViewShake::Start(int32_t sequence) {
    // A valid number restarts the sequence from step 0 even while one is running.
    if (sequence < 0 || sequence >= kSequenceCount) return false;
    sequence_ = sequence;
    step_ = 0;
    return true;
}

void ViewShake::Step() {
    if (sequence_ < 0) return;
    const ShakeSequence& shake = kShakes[sequence_];
    // Every table ends on 0, so a finished shake leaves the view unshifted: the short one gives
    // -1, 0, 1, 0, and the fifth Step stops it.
    if (step_ < shake.length) offset_ = shake.steps[step_++];
    else sequence_ = -1;
}

ViewShake& TheViewShake() {
    static ViewShake shake;
    return shake;
}
