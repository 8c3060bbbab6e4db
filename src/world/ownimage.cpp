/*
 * Persists a carried picture as its raw MultiAnim bytes and rebuilds the playable animation from
 * them on load or copy. Load and CopyFrom build the new animation first and only then replace
 * bytes_ and animation_, so a failed build in Load leaves the previous picture in place, and in
 * CopyFrom leaves none.
 */
#include "world/ownimage.h"

#include "maf/maf.h"

void OwnImage::Save(SaveStream& stream) const {
    if (!present()) {
        stream.Save32(0);
        return;
    }
    stream.Save32(1);
    stream.Save32(static_cast<uint32_t>(bytes_.size()));
    for (uint8_t byte : bytes_) stream.Save8(byte);
}

void OwnImage::Load(LoadStream& stream) {
    const uint32_t flag = stream.Load32();
    if (!stream.ok()) return;
    // A 0 flag also drops any picture the object held before.
    if (flag == 0) {
        bytes_.clear();
        animation_.reset();
        return;
    }
    if (flag != 1) return stream.Fail();
    const uint32_t count = stream.Load32();
    // Read byte by byte, so that a forged count ends where the stream does.
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count && stream.ok(); ++i) bytes.push_back(stream.Load8());
    if (!stream.ok()) return;
    auto animation = std::make_unique<PlayableMultiAnim>();
    if (animation->LoadFromMemory(bytes.data(), bytes.size(), true, true) != kMafOk) return stream.Fail();
    animation->Play(0);
    // The bytes are kept only once they have made an animation, so Save writes back only bytes
    // that loaded.
    bytes_ = std::move(bytes);
    animation_ = std::move(animation);
}

void OwnImage::CopyFrom(const OwnImage& other) {
    bytes_.clear();
    animation_.reset();
    if (!other.present()) return;
    auto animation = std::make_unique<PlayableMultiAnim>();
    // The bytes made a picture once; they make the same one again.
    if (animation->LoadFromMemory(other.bytes_.data(), other.bytes_.size(), true, true) != kMafOk) return;
    animation->Play(0);
    bytes_ = other.bytes_;
    animation_ = std::move(animation);
}
