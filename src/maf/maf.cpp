#include "maf/maf.h"

#include <algorithm>
#include <new>

#include "maf/sprite.h"

namespace {

// Runs a change that allocates: kMafOk, or kMafNoMemory when memory ran out.
template <typename Change>
uint32_t OrNoMemory(Change change) {
    try {
        change();
    } catch (const std::bad_alloc&) {
        return kMafNoMemory;
    }
    return kMafOk;
}

}  // namespace

AnimSequence::AnimSequence(AnimSequenceType type) : type_(type) {}

uint32_t AnimSequence::SetName(const char* name) {
    return OrNoMemory([&] {
        name_ = name ? name : "";
        has_name_ = name != nullptr;
    });
}

uint32_t AnimSequence::InsertStep(int32_t index, int32_t frame, int32_t dx, int32_t dy, int32_t delay,
                                  int32_t field4, int32_t field5) {
    return OrNoMemory([&] { steps_.insert(steps_.begin() + index, AnimStep{frame, dx, dy, delay, field4, field5}); });
}

void AnimSequence::RemoveStep(int32_t index) { steps_.erase(steps_.begin() + index); }

MultiAnim::~MultiAnim() { Clear(); }

void MultiAnim::Clear() {
    for (MultiAnimFrame& frame : frames_) delete frame.sprite;
    for (AnimSequence* sequence : sequences_) delete sequence;
    frames_.clear();
    sequences_.clear();
    texts_.clear();
    palette_.clear();
}

uint32_t MultiAnim::AddFrameSprite(Sprite* sprite, int16_t hot_x, int16_t hot_y) {
    return OrNoMemory([&] { frames_.push_back({sprite, hot_x, hot_y}); });
}

uint32_t MultiAnim::AddSequence(AnimSequence* sequence) {
    return OrNoMemory([&] { sequences_.push_back(sequence); });
}

uint32_t MultiAnim::AddText(const char* text) {
    return OrNoMemory([&] { texts_.emplace_back(text); });
}

void MultiAnim::SetFrame(int32_t index, Sprite* sprite, int16_t hot_x, int16_t hot_y) {
    frames_[index] = {sprite, hot_x, hot_y};
}

void MultiAnim::SetSequenceAt(int32_t index, AnimSequence* sequence) { sequences_[index] = sequence; }

uint32_t MultiAnim::RemoveFrame(int32_t index) {
    if (index < 0 || index >= GetFrameCount()) return kMafBadIndex;
    frames_[index] = frames_.back();
    frames_.pop_back();
    return kMafOk;
}

uint32_t MultiAnim::RemoveSequence(int32_t index) {
    if (index < 0 || index >= GetSequenceCount()) return kMafBadIndex;
    sequences_[index] = sequences_.back();
    sequences_.pop_back();
    return kMafOk;
}

uint32_t MultiAnim::SetPalette(const RGB* palette) {
    palette_.clear();
    if (!palette) return kMafOk;
    return OrNoMemory([&] { palette_.assign(palette, palette + PAL_SIZE); });
}

uint32_t MultiAnim::SetPaletteRgb(const uint8_t* rgb) {
    RGB palette[PAL_SIZE];
    for (int i = 0; i < PAL_SIZE; ++i) {
        // Components are 6-bit; a larger value would index past the
        // library's 64-entry scale tables.
        palette[i].r = std::min<uint8_t>(rgb[3 * i], 63);
        palette[i].g = std::min<uint8_t>(rgb[3 * i + 1], 63);
        palette[i].b = std::min<uint8_t>(rgb[3 * i + 2], 63);
        palette[i].filler = 0;
    }
    return SetPalette(palette);
}

int32_t MultiAnim::IndexOfSequence(const AnimSequence* sequence) const {
    const auto found = std::find(sequences_.begin(), sequences_.end(), sequence);
    return static_cast<int32_t>(found - sequences_.begin());
}
