/*
 * Each nonzero byte stands for one reference held in the manager, taken by Replace or Use and
 * dropped only by Replace.
 */
#include "map/spriteusage.h"

#include "world/sprmngr.h"

namespace {

// Sprite indices are 16-bit words in map cells.
constexpr int32_t kMaxSpriteIndex = 0xFFFF;

}  // namespace

SpriteUsage::~SpriteUsage() { Clear(); }

void SpriteUsage::Replace(const std::vector<uint8_t>& next) {
    for (size_t i = 0; i < next.size(); ++i)
        if (next[i]) sprites_->AddRef(static_cast<int32_t>(i));
    for (size_t i = 0; i < bytes_.size(); ++i)
        if (bytes_[i]) sprites_->Release(static_cast<int32_t>(i));
    bytes_ = next;
}

bool SpriteUsage::Use(int32_t index) {
    if (index < 0 || index > kMaxSpriteIndex) return false;
    if (Uses(index)) return true;
    sprites_->AddRef(index);
    const size_t slot = static_cast<size_t>(index);
    // Grows only to the highest used index, new slots zero; Uses treats any index past the end as
    // unused.
    if (bytes_.size() <= slot) bytes_.resize(slot + 1, 0);
    bytes_[slot] = 1;
    return true;
}
