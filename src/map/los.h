// The line-of-sight grid: one word per map cell that says, for the step into
// the cell from each of its eight neighbours and for the cell itself, whether
// sight and whether movement are blocked, and that carries the marks rays
// leave: visible now, seen, explored.
//
// The wall tests of the map's flags are done once per cell (at map load and
// after a cell changes), so a ray step is one load and one mask test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The map's cell flags (tileflags.h) as the grid reads them. The map view
// answers from its cells; the grid asks only for cells inside the map.
class TileFlagSource {
public:
    virtual ~TileFlagSource() = default;
    virtual uint32_t TileFlags(int32_t x, int32_t y) const = 0;
};

// Whether sight (or movement) is blocked for the step from cell a into cell b,
// which is a itself or one of its eight neighbours; both lie inside the map.
bool IsSightBlocked(const TileFlagSource& tiles, int32_t ax, int32_t ay, int32_t bx, int32_t by);
bool IsStepBlocked(const TileFlagSource& tiles, int32_t ax, int32_t ay, int32_t bx, int32_t by);

// Bits of a cell word. For a step (sx, sy) into the cell (from its neighbour
// at (-sx, -sy)) sight is blocked when bit 4 sx + sy + 5 is set and movement
// when bit 4 sx + sy + 16 is; the step (0, 0) is the cell itself.
constexpr uint32_t LosSightBit(int32_t sx, int32_t sy) { return 1u << (4 * sx + sy + 5); }
constexpr uint32_t LosMoveBit(int32_t sx, int32_t sy) { return 1u << (4 * sx + sy + 16); }
constexpr uint32_t kLosOpaque = LosSightBit(0, 0);   // 0x20
constexpr uint32_t kLosBlocked = LosMoveBit(0, 0);   // 0x10000
constexpr uint32_t kLosVisible = 0x8;                // marked by the field of view
constexpr uint32_t kLosSeen = 0x4000;                // marked by unveiling
constexpr uint32_t kLosExplored = 0x40000;           // marked by unveiling; survives recomputation
constexpr uint32_t kLosUnveiled = kLosSeen | kLosExplored;

class LosGrid {
public:
    explicit LosGrid(const TileFlagSource& tiles) : tiles_(&tiles) {}

    // A new grid of width x height zero words (empty when either is not
    // positive).
    void Init(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Words are stored column by column: cell (x, y) is Column(x)[y].
    uint32_t* Column(int32_t x) { return words_.data() + static_cast<size_t>(x) * height_; }
    const uint32_t* Column(int32_t x) const { return words_.data() + static_cast<size_t>(x) * height_; }
    uint32_t Word(int32_t x, int32_t y) const { return Column(x)[y]; }

    // Recomputes the cell's blocking bits from the map's flags, keeping only
    // the explored mark: the visible and seen marks are cleared.
    void ComputeWallMask(int32_t x, int32_t y);
    void ComputeAll();
    // The 3 x 3 block around the cell, after its flags or fringes changed;
    // cells of the block outside the map are skipped.
    void RecomputeAround(int32_t x, int32_t y);

    // One ray from (x0, y0) toward (x1, y1), OR-ing `marks` into every cell it
    // reaches. It reaches the cells whose 5/7 cost from the start is at most
    // budget - 1, up to the target's column (or row). An opaque cell is marked
    // and ends the ray with 0; a wall into a cell ends it with 0 before the
    // cell is marked; so does leaving the map. Otherwise the answer is 1.
    int32_t CastRay(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t budget, uint32_t marks);

    // Marks seen and explored (Unveil) or visible now (FieldOfView) every cell
    // a ray from (x, y) with budget 5r reaches, the rays aimed at each cell of
    // the square ring at distance 5r: r - 1 straight steps, or k diagonal
    // steps with 7k < 5r.
    void Unveil(int32_t x, int32_t y, int32_t r);
    void FieldOfView(int32_t x, int32_t y, int32_t r);

    // Non-zero when nothing blocks sight on the line between the two cells'
    // centres, the cells themselves included.
    int32_t HasLineOfSight(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

private:
    int32_t Walk(int32_t x0, int32_t y0, int64_t x1, int64_t y1, int64_t budget, uint32_t marks,
                 bool centre_line);
    void MarkReach(int32_t x, int32_t y, int32_t r, uint32_t marks);
    void MarkReachByRays(int32_t x, int32_t y, int32_t r, uint32_t marks);

    const TileFlagSource* tiles_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> words_;
};
