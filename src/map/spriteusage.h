// Which sprites of one cache the current map uses, one byte per sprite
// index, with one reference held on each used sprite for as long as the map
// is current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SpriteManager;

class SpriteUsage {
public:
    explicit SpriteUsage(SpriteManager& sprites) : sprites_(&sprites) {}
    // Releases what it holds.
    ~SpriteUsage();
    SpriteUsage(const SpriteUsage&) = delete;
    SpriteUsage& operator=(const SpriteUsage&) = delete;

    // Changes to the next map's usage: every sprite it uses is referenced
    // before any sprite of the old usage is released, so a sprite that both
    // use stays loaded, and so does one that another sprite's loading or
    // unloading leans on.
    void Replace(const std::vector<uint8_t>& next);
    // Releases every held sprite (no map is current).
    void Clear() { Replace({}); }
    // Marks one more sprite used, referencing it unless it already was;
    // like the rest it is released when the usage changes. False, changing
    // nothing, for an index outside 0-65535.
    bool Use(int32_t index);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool Uses(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < bytes_.size() && bytes_[static_cast<size_t>(index)];
    }

private:
    SpriteManager* sprites_;
    std::vector<uint8_t> bytes_;
};
