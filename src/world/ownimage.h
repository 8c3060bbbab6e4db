// A picture of its own that a character or an object may carry instead of
// its sprite from the caches: a MultiAnim file image, kept as its bytes and
// as the animation they make.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "maf/animplay.h"
#include "support/persistent.h"

class OwnImage {
public:
    bool present() const { return animation_ != nullptr; }
    // Null when there is none.
    PlayableMultiAnim* animation() const { return animation_.get(); }

    // 0 for none, or 1, the byte count and the bytes of the image.
    void Save(SaveStream& stream) const;
    // Fails the stream on a flag other than 0 and 1, a count beyond the
    // stream's bytes, or bytes that are no MultiAnim image.
    void Load(LoadStream& stream);

    // The same picture as `other`'s, as an animation of its own.
    void CopyFrom(const OwnImage& other);

private:
    std::vector<uint8_t> bytes_;
    std::unique_ptr<PlayableMultiAnim> animation_;
};
