/*
 * Holds one sprite-manager reference per nonzero byte; Replace adds the new references before
 * dropping the old ones, so shared sprites never reach zero.
 */
#include "spriteusage.h"

#include "sprmngr.h"

SpriteUsage::~SpriteUsage() { Clear(); }

void SpriteUsage::Replace(const std::vector<uint8_t>& next) {
    for (size_t i = 0; i < next.size(); ++i)
        if (next[i]) sprites_->AddRef(static_cast<int32_t>(i));
    for (size_t i = 0; i < bytes_.size(); ++i)
        if (bytes_[i]) sprites_->Release(static_cast<int32_t>(i));
    bytes_ = next;
}
