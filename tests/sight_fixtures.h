// Small maps of cell flags for line-of-sight and light tests, and a ray
// oracle written from the stepping rules alone, independent of LosGrid.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "map/los.h"
#include "map/tileflags.h"

namespace sight {

class FlagMap : public TileFlagSource {
public:
    FlagMap(int32_t width, int32_t height) : width_(width), height_(height), flags_(width * height, 0) {}
    uint32_t TileFlags(int32_t x, int32_t y) const override { return flags_[x * height_ + y]; }
    uint32_t& At(int32_t x, int32_t y) { return flags_[x * height_ + y]; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_, height_;
    std::vector<uint32_t> flags_;
};

// A map whose cells are opaque, and carry sight walls and posts, at random.
inline void ScatterSightFlags(FlagMap& map, std::mt19937& random, int opaque_percent, int wall_percent) {
    for (int32_t x = 0; x < map.width(); ++x) {
        for (int32_t y = 0; y < map.height(); ++y) {
            uint32_t flags = 0;
            if (static_cast<int>(random() % 100) < opaque_percent) flags |= kTileOpaque;
            for (uint32_t wall : {kTileSightWallX, kTileSightWallY, kTileSightPost})
                if (static_cast<int>(random() % 100) < wall_percent) flags |= wall;
            map.At(x, y) = flags;
        }
    }
}

// The grid's words as one array, column by column.
inline std::vector<uint32_t> Words(const LosGrid& grid) {
    std::vector<uint32_t> words;
    for (int32_t x = 0; x < grid.width(); ++x)
        for (int32_t y = 0; y < grid.height(); ++y) words.push_back(grid.Word(x, y));
    return words;
}

inline void ClearMarks(LosGrid& grid, uint32_t marks) {
    for (int32_t x = 0; x < grid.width(); ++x)
        for (int32_t y = 0; y < grid.height(); ++y) grid.Column(x)[y] &= ~marks;
}

// Rays over a copy of a grid's words. Cell n of a ray to (x0 + dx, y0 + dy)
// lies n cells along the major axis and k(n) along the minor one, where k(n)
// is the number of diagonal steps so far:
//   k(n) = clamp(floor((2a (n + lead) + b) / 2b), 0, n)
// with b, a the major and minor distances; `lead` is 1 for the rays of the
// field of view (their decision starts at 2a - b) and 0 for the
// centre-to-centre line (it starts at -b). Cell n costs 5n + 2k(n).
class RayOracle {
public:
    RayOracle(int32_t width, int32_t height, std::vector<uint32_t> words)
        : width_(width), height_(height), words_(std::move(words)) {}

    int32_t Cast(int32_t x0, int32_t y0, int64_t x1, int64_t y1, int64_t budget, uint32_t marks,
                 int64_t lead = 1) {
        if (budget < 1) return 1;
        const int64_t dx = x1 - x0, dy = y1 - y0;
        const bool x_major = std::llabs(dx) >= std::llabs(dy);
        const int64_t b = x_major ? std::llabs(dx) : std::llabs(dy);
        const int64_t a = x_major ? std::llabs(dy) : std::llabs(dx);
        const int32_t step_x = dx < 0 ? -1 : 1, step_y = dy < 0 ? -1 : 1;
        int64_t px = x0, py = y0;
        for (int64_t n = 0; n <= b; ++n) {
            const int64_t k = Diagonals(a, b, n, lead);
            if (5 * n + 2 * k > budget - 1) return 1;
            const int64_t x = x0 + (x_major ? n : k) * step_x;
            const int64_t y = y0 + (x_major ? k : n) * step_y;
            if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
            uint32_t& word = words_[x * height_ + y];
            if (word & kLosOpaque) {
                word |= marks;
                return 0;
            }
            if (word & LosSightBit(static_cast<int32_t>(x - px), static_cast<int32_t>(y - py))) return 0;
            word |= marks;
            px = x;
            py = y;
        }
        return 1;
    }

    // The fan of rays that Unveil and FieldOfView cast.
    void Reach(int32_t x, int32_t y, int32_t r, uint32_t marks) {
        const int64_t d = int64_t{5} * r;
        for (int64_t k = -d; k <= d; ++k) {
            Cast(x, y, x + k, y + d, d, marks);
            Cast(x, y, x + k, y - d, d, marks);
            Cast(x, y, x - d, y + k, d, marks);
            Cast(x, y, x + d, y - k, d, marks);
        }
    }

    const std::vector<uint32_t>& words() const { return words_; }

private:
    static int64_t Diagonals(int64_t a, int64_t b, int64_t n, int64_t lead) {
        if (b == 0) return 0;
        const int64_t numerator = 2 * a * (n + lead) + b;
        const int64_t k = numerator >= 0 ? numerator / (2 * b) : -((-numerator + 2 * b - 1) / (2 * b));
        return std::clamp<int64_t>(k, 0, n);
    }

    int32_t width_, height_;
    std::vector<uint32_t> words_;
};

}  // namespace sight
