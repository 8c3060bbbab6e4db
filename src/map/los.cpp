#include "map/los.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "map/tileflags.h"

namespace {

// The flags that play each role in one of the two tests.
struct WallFlags {
    uint32_t whole;   // the cell cannot be entered at all
    uint32_t wall_y;  // wall on the edge shared with (x, y - 1)
    uint32_t post;    // post on the corner shared with (x - 1, y - 1)
    uint32_t wall_x;  // wall on the edge shared with (x - 1, y)
};
constexpr WallFlags kSightWalls{kTileOpaque, kTileSightWallY, kTileSightPost, kTileSightWallX};
constexpr WallFlags kMoveWalls{kTileBlocked, kTileMoveWallY, kTileMovePost, kTileMoveWallX};

// The step a -> b between the same or adjacent cells. Every cell it reads
// lies in the 2 x 2 block holding a and b, so inside the map.
template <class Flags>
bool StepBlocked(const Flags& flags, const WallFlags& w, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (flags(bx, by) & w.whole) return true;
    const int32_t sx = bx - ax, sy = by - ay;
    if (sx == 0 && sy == 0) return false;
    // c is the block's corner cell: the larger x and the larger y.
    const int32_t cx = std::max(ax, bx), cy = std::max(ay, by);
    if (sy == 0) return (flags(cx, cy) & w.wall_x) != 0;
    if (sx == 0) return (flags(cx, cy) & w.wall_y) != 0;
    const bool far_walls = (flags(cx, cy - 1) & w.wall_x) || (flags(cx - 1, cy) & w.wall_y);
    // The diagonal through (cx - 1, cy - 1) and c also meets c's own walls;
    // the other diagonal passes c's corner only.
    const uint32_t own = sx == sy ? (w.wall_x | w.wall_y | w.post) : w.post;
    return far_walls || (flags(cx, cy) & own) != 0;
}

// The cells of one ray. The major axis (x on a tie) moves every step; the
// minor one moves too when the decision value, raised by 2a before each step,
// is not negative. The rays of the field of view start their decision at
// 2a - b, which leans each ray by one step toward the minor axis; a line
// between two cells starts at -b, so that it runs centre to centre and ends
// on the second cell.
class RayStepper {
public:
    RayStepper(int64_t dx, int64_t dy, bool centre_line) {
        const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
        x_major_ = ax >= ay;
        major_ = x_major_ ? ax : ay;
        minor_ = x_major_ ? ay : ax;
        step_x_ = dx < 0 ? -1 : 1;
        step_y_ = dy < 0 ? -1 : 1;
        decision_ = (centre_line ? 0 : 2 * minor_) - major_;
    }

    // The next step and its cost; false once the ray has reached the target's
    // column (or row).
    bool Next(int32_t* sx, int32_t* sy, int32_t* cost) {
        if (taken_ == major_) return false;
        ++taken_;
        decision_ += 2 * minor_;
        const bool diagonal = decision_ >= 0;
        if (diagonal) decision_ -= 2 * major_;
        *cost = diagonal ? 7 : 5;
        if (x_major_) {
            *sx = step_x_;
            *sy = diagonal ? step_y_ : 0;
        } else {
            *sx = diagonal ? step_x_ : 0;
            *sy = step_y_;
        }
        return true;
    }

private:
    bool x_major_;
    int64_t major_, minor_;
    int32_t step_x_, step_y_;
    int64_t decision_;
    int64_t taken_ = 0;
};

// The rays of one reach as a tree of the cells they pass, relative to the
// start: rays that pass the same cells so far behave alike on any grid, so
// each shared part is walked once. Nodes are in depth-first order; `skip` is
// the first node after a node's subtree, where a stopped ray resumes.
struct FanNode {
    int16_t dx, dy;
    uint32_t wall;  // the sight bit of the step into this cell
    uint32_t skip;
};

struct RayFan {
    std::vector<FanNode> nodes;
    int32_t extent = 0;  // the largest |dx| or |dy|
};

// Reaches beyond this are cast ray by ray.
constexpr int32_t kMaxFanReach = 64;

struct TreeNode {
    int16_t dx, dy;
    uint32_t wall;
    std::vector<int32_t> children;
};

int32_t ChildAt(std::vector<TreeNode>& tree, int32_t parent, int32_t dx, int32_t dy, uint32_t wall) {
    for (int32_t child : tree[parent].children)
        if (tree[child].dx == dx && tree[child].dy == dy) return child;
    tree.push_back({static_cast<int16_t>(dx), static_cast<int16_t>(dy), wall, {}});
    const int32_t child = static_cast<int32_t>(tree.size() - 1);
    tree[parent].children.push_back(child);
    return child;
}

// The cells one ray passes on a grid with nothing in the way.
void AddRay(std::vector<TreeNode>& tree, int32_t tx, int32_t ty, int32_t budget) {
    RayStepper ray(tx, ty, false);
    int32_t node = 0, x = 0, y = 0, sx, sy, cost;
    while (ray.Next(&sx, &sy, &cost)) {
        budget -= cost;
        if (budget < 1) return;
        x += sx;
        y += sy;
        node = ChildAt(tree, node, x, y, LosSightBit(sx, sy));
    }
}

void Flatten(const std::vector<TreeNode>& tree, int32_t node, RayFan& fan) {
    const size_t at = fan.nodes.size();
    fan.nodes.push_back({tree[node].dx, tree[node].dy, tree[node].wall, 0});
    fan.extent = std::max({fan.extent, std::abs(tree[node].dx), std::abs(tree[node].dy)});
    for (int32_t child : tree[node].children) Flatten(tree, child, fan);
    fan.nodes[at].skip = static_cast<uint32_t>(fan.nodes.size());
}

std::unique_ptr<RayFan> BuildFan(int32_t r) {
    const int32_t d = 5 * r;
    std::vector<TreeNode> tree{{0, 0, kLosOpaque, {}}};
    for (int32_t k = -d; k <= d; ++k) {
        AddRay(tree, k, d, d);
        AddRay(tree, k, -d, d);
        AddRay(tree, -d, k, d);
        AddRay(tree, d, -k, d);
    }
    auto fan = std::make_unique<RayFan>();
    Flatten(tree, 0, *fan);
    return fan;
}

const RayFan& FanFor(int32_t r) {
    static std::vector<std::unique_ptr<RayFan>> fans(kMaxFanReach + 1);
    if (!fans[r]) fans[r] = BuildFan(r);
    return *fans[r];
}

}  // namespace

bool IsSightBlocked(const TileFlagSource& tiles, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    auto flags = [&tiles](int32_t x, int32_t y) { return tiles.TileFlags(x, y); };
    return StepBlocked(flags, kSightWalls, ax, ay, bx, by);
}

bool IsStepBlocked(const TileFlagSource& tiles, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    auto flags = [&tiles](int32_t x, int32_t y) { return tiles.TileFlags(x, y); };
    return StepBlocked(flags, kMoveWalls, ax, ay, bx, by);
}

void LosGrid::Init(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) width = height = 0;
    std::vector<uint32_t>(static_cast<size_t>(width) * height, 0).swap(words_);
    width_ = width;
    height_ = height;
}

void LosGrid::ComputeWallMask(int32_t x, int32_t y) {
    // Every test reads only the 3 x 3 block around the cell: ask for it once.
    uint32_t block[3][3] = {};
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
            if (Contains(x + dx, y + dy)) block[dx + 1][dy + 1] = tiles_->TileFlags(x + dx, y + dy);
    auto flags = [&block, x, y](int32_t fx, int32_t fy) { return block[fx - x + 1][fy - y + 1]; };

    uint32_t word = Column(x)[y] & kLosExplored;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            if (!Contains(x + dx, y + dy)) continue;
            // The step from the neighbour (x + dx, y + dy) into the cell is (-dx, -dy).
            if (StepBlocked(flags, kSightWalls, x + dx, y + dy, x, y)) word |= LosSightBit(-dx, -dy);
            if (StepBlocked(flags, kMoveWalls, x + dx, y + dy, x, y)) word |= LosMoveBit(-dx, -dy);
        }
    }
    Column(x)[y] = word;
}

void LosGrid::ComputeAll() {
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) ComputeWallMask(x, y);
}

void LosGrid::RecomputeAround(int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (Contains(x + dx, y + dy)) ComputeWallMask(x + dx, y + dy);
}

int32_t LosGrid::Walk(int32_t x0, int32_t y0, int64_t x1, int64_t y1, int64_t budget, uint32_t marks,
                      bool centre_line) {
    if (budget < 1) return 1;
    RayStepper ray(x1 - x0, y1 - y0, centre_line);
    int32_t x = x0, y = y0;
    int32_t sx = 0, sy = 0;  // the start cell is entered by no step: its bit is the opaque one
    for (;;) {
        if (!Contains(x, y)) return 0;
        uint32_t& word = Column(x)[y];
        if (word & kLosOpaque) {
            word |= marks;
            return 0;
        }
        if (word & LosSightBit(sx, sy)) return 0;
        word |= marks;
        int32_t cost;
        if (!ray.Next(&sx, &sy, &cost)) return 1;
        budget -= cost;
        if (budget < 1) return 1;
        x += sx;
        y += sy;
    }
}

int32_t LosGrid::CastRay(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t budget, uint32_t marks) {
    return Walk(x0, y0, x1, y1, budget, marks, false);
}

int32_t LosGrid::HasLineOfSight(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    return Walk(x0, y0, x1, y1, 0x7FFFFFFF, 0, true);
}

void LosGrid::Unveil(int32_t x, int32_t y, int32_t r) { MarkReach(x, y, r, kLosUnveiled); }

void LosGrid::FieldOfView(int32_t x, int32_t y, int32_t r) { MarkReach(x, y, r, kLosVisible); }

void LosGrid::MarkReachByRays(int32_t x, int32_t y, int32_t r, uint32_t marks) {
    const int64_t d = int64_t{5} * r;
    const int64_t budget = std::min<int64_t>(d, INT32_MAX);
    for (int64_t k = -d; k <= d; ++k) {
        Walk(x, y, x + k, y + d, budget, marks, false);
        Walk(x, y, x + k, y - d, budget, marks, false);
        Walk(x, y, x - d, y + k, budget, marks, false);
        Walk(x, y, x + d, y - k, budget, marks, false);
    }
}

void LosGrid::MarkReach(int32_t x, int32_t y, int32_t r, uint32_t marks) {
    // Every ray from a start outside the map ends there, marking nothing.
    if (r < 1 || !Contains(x, y)) return;
    if (r > kMaxFanReach) return MarkReachByRays(x, y, r, marks);
    const RayFan& fan = FanFor(r);
    const FanNode* nodes = fan.nodes.data();
    const uint32_t count = static_cast<uint32_t>(fan.nodes.size());
    const bool inside = Contains(x - fan.extent, y - fan.extent) && Contains(x + fan.extent, y + fan.extent);
    for (uint32_t i = 0; i < count;) {
        const FanNode& node = nodes[i];
        const int32_t cx = x + node.dx, cy = y + node.dy;
        if (!inside && !Contains(cx, cy)) {
            i = node.skip;
            continue;
        }
        uint32_t& word = words_[static_cast<size_t>(cx) * height_ + cy];
        if (word & kLosOpaque) {
            word |= marks;
            i = node.skip;
        } else if (word & node.wall) {
            i = node.skip;
        } else {
            word |= marks;
            ++i;
        }
    }
}
