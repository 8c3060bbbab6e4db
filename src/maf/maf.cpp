/*
 * Implements in-memory editing of a MultiAnim: each sequence keeps an ordered vector of steps, and
 * the animation keeps frames, sequence pointers, texts and an optional 256-entry palette. Every
 * index-taking method checks with InRange first and answers a static sentinel, null or
 * kMafBadIndex instead of touching the vectors. The animation owns frame sprites and sequences.
 * Clear, which the destructor calls, deletes them; SetFrame and SetSequenceAt overwrite without
 * deleting; the Remove methods move the last element into the hole, so later indices change. Both
 * palette setters end in SetPalette.
 */
#include "maf/maf.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "maf/sprite.h"

namespace {

// True for 0 <= index < count; InsertStep passes count + 1 so index == count appends, e.g. with 3
// steps indices 0 to 3 are accepted.
bool InRange(int32_t index, int32_t count) { return index >= 0 && index < count; }

}  // namespace

AnimSequence::AnimSequence(AnimSequenceType type) : type_(type) {}

uint32_t AnimSequence::SetName(const char* name) {
    name_ = name ? name : "";
    // Kept apart from name_ so that a null name reads back as null rather than as the stored
    // string.
    has_name_ = name != nullptr;
    return kMafOk;
}

const AnimStep& AnimSequence::GetStep(int32_t index) const {
    // Static so the returned reference outlives the call; frame -1 marks a step that shows no
    // frame.
    static const AnimStep kNoStep = {-1, 0, 0, 0, 0, -1};
    return InRange(index, GetStepCount()) ? steps_[static_cast<size_t>(index)] : kNoStep;
}

uint32_t AnimSequence::InsertStep(int32_t index, int32_t frame, int32_t dx, int32_t dy, int32_t delay,
                                  int32_t field4, int32_t field5) {
    if (!InRange(index, GetStepCount() + 1)) return kMafBadIndex;
    steps_.insert(steps_.begin() + index, AnimStep{frame, dx, dy, delay, field4, field5});
    return kMafOk;
}

uint32_t AnimSequence::RemoveStep(int32_t index) {
    if (!InRange(index, GetStepCount())) return kMafBadIndex;
    steps_.erase(steps_.begin() + index);
    return kMafOk;
}

MultiAnim::~MultiAnim() { Clear(); }

void MultiAnim::Clear() {
    // Deleted while the vectors still hold the pointers; the clears below then drop them.
    for (MultiAnimFrame& frame : frames_) delete frame.sprite;
    for (AnimSequence* sequence : sequences_) delete sequence;
    frames_.clear();
    sequences_.clear();
    texts_.clear();
    palette_.clear();
}

uint32_t MultiAnim::AddFrameSprite(Sprite* sprite, int16_t hot_x, int16_t hot_y) {
    frames_.push_back({sprite, hot_x, hot_y});
    return kMafOk;
}

uint32_t MultiAnim::AddSequence(AnimSequence* sequence) {
    sequences_.push_back(sequence);
    return kMafOk;
}

uint32_t MultiAnim::AddText(const char* text) {
    texts_.emplace_back(text);
    return kMafOk;
}

uint32_t MultiAnim::SetFrame(int32_t index, Sprite* sprite, int16_t hot_x, int16_t hot_y) {
    if (!InRange(index, GetFrameCount())) return kMafBadIndex;
    frames_[static_cast<size_t>(index)] = {sprite, hot_x, hot_y};
    return kMafOk;
}

uint32_t MultiAnim::SetSequenceAt(int32_t index, AnimSequence* sequence) {
    if (!InRange(index, GetSequenceCount())) return kMafBadIndex;
    sequences_[static_cast<size_t>(index)] = sequence;
    return kMafOk;
}

uint32_t MultiAnim::RemoveFrame(int32_t index, std::unique_ptr<Sprite>* removed) {
    if (!InRange(index, GetFrameCount())) return kMafBadIndex;
    // Held in a unique_ptr before the swap, so the sprite is deleted on return unless it is handed
    // to `removed`. Frames A, B, C with index 0 removed leave C, B; removing the last index copies
    // it onto itself, then pops it.
    std::unique_ptr<Sprite> sprite(frames_[static_cast<size_t>(index)].sprite);
    frames_[static_cast<size_t>(index)] = frames_.back();
    frames_.pop_back();
    if (removed) *removed = std::move(sprite);
    return kMafOk;
}

uint32_t MultiAnim::RemoveSequence(int32_t index, std::unique_ptr<AnimSequence>* removed) {
    if (!InRange(index, GetSequenceCount())) return kMafBadIndex;
    std::unique_ptr<AnimSequence> sequence(sequences_[static_cast<size_t>(index)]);
    sequences_[static_cast<size_t>(index)] = sequences_.back();
    sequences_.pop_back();
    if (removed) *removed = std::move(sequence);
    return kMafOk;
}

const MultiAnimFrame& MultiAnim::GetFrame(int32_t index) const {
    static const MultiAnimFrame kNoFrame = {nullptr, 0, 0};
    return InRange(index, GetFrameCount()) ? frames_[static_cast<size_t>(index)] : kNoFrame;
}

AnimSequence* MultiAnim::GetSequence(int32_t index) const {
    return InRange(index, GetSequenceCount()) ? sequences_[static_cast<size_t>(index)] : nullptr;
}

const char* MultiAnim::GetText(int32_t index) const {
    return InRange(index, GetTextCount()) ? texts_[static_cast<size_t>(index)].c_str() : nullptr;
}

uint32_t MultiAnim::SetPalette(const RGB* palette) {
    palette_.clear();
    if (!palette) return kMafOk;
    // Copies exactly PAL_SIZE entries, so the caller's array must hold that many.
    palette_.assign(palette, palette + PAL_SIZE);
    return kMafOk;
}

uint32_t MultiAnim::SetPaletteRgb(const uint8_t* rgb) {
    RGB palette[PAL_SIZE];
    // Reads 3 * PAL_SIZE bytes from rgb, one r, g, b triple per entry.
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
    // Compares pointers only; when absent, found is end, so 4 sequences give 4.
    return static_cast<int32_t>(found - sequences_.begin());
}
