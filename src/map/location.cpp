/*
 * Map locations of three shapes (point, circle and rectangle), with containment tests, distances
 * and random points, plus a table that keeps them sorted by id. Distances use StepDistance's
 * metric, counting 7 for each of the smaller axis's steps and 5 for each remaining one, so a reach
 * is measured in those same units. A circle or rectangle measures distance from its centre minus
 * its reach, never below 0. Sums and products are done in 64 bits, and ClampToInt32 folds results
 * back into 32 bits.
 */
#include "map/location.h"

#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "support/random.h"

namespace {

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Half the diagonal, squared and rounded up, times 5.
int32_t RectReach(int32_t width, int32_t height) {
    const int64_t w = width, h = height;
    // For a 10 x 6 rectangle: (100 + 36 + 3) / 4 = 34, and 34 * 5 = 170.
    return ClampToInt32((w * w + h * h + 3) / 4 * 5);
}

// r times the library's fixed-point cosine or sine of `angle` (256 steps a
// turn), floored to whole squares.
int32_t FixedOffset(int32_t r, fixed trig) { return static_cast<int32_t>((int64_t{r} * trig) >> 16); }

// draw % n, or 0 with no draw when n is 0.
int32_t DrawBelow(int32_t n) { return n > 0 ? RandomSource::Draw() % n : 0; }

}  // namespace

int64_t StepDistance(int64_t dx, int64_t dy) {
    const int64_t a = std::llabs(dx), b = std::llabs(dy);
    // For dx 3 and dy 5: the smaller 3 costs 7 each and the remaining 2 cost 5 each, giving 21 +
    // 10 = 31.
    const int64_t straight = std::min(a, b), diagonal_less = std::max(a, b) - straight;
    return 7 * straight + 5 * diagonal_less;
}

Location::Location(uint32_t id, uint32_t map, int32_t x, int32_t y, int32_t size, int32_t reach)
    : id_(id), position_(map, x, y), size_(size), reach_(reach) {}

int64_t Location::DistanceToCentre(int32_t x, int32_t y) const {
    // The difference is taken in 64 bits, so coordinates at opposite int32 extremes cannot
    // overflow.
    return StepDistance(int64_t{x} - position_.x, int64_t{y} - position_.y);
}

// A point has size 1 and reach 5, the cost of one step; its GetDistance is the full distance to
// the cell.
PointLocation::PointLocation(uint32_t id, uint32_t map, int32_t x, int32_t y) : Location(id, map, x, y, 1, 5) {}

bool PointLocation::Contains(int32_t x, int32_t y) const { return x == position().x && y == position().y; }

int32_t PointLocation::GetDistance(int32_t x, int32_t y) const { return ClampToInt32(DistanceToCentre(x, y)); }

void PointLocation::GetRandomPoint(int32_t* x, int32_t* y) const {
    *x = position().x;
    *y = position().y;
}

// A negative radius counts as 0, and reach is radius times 5; for example, radius 4 gives 20.
CircleLocation::CircleLocation(uint32_t id, uint32_t map, int32_t x, int32_t y, int32_t radius)
    : Location(id, map, x, y, std::max(radius, 0), ClampToInt32(int64_t{std::max(radius, 0)} * 5)) {}

// With radius 4, offset (3, 2) costs 14 + 5 = 19 and lies inside, while (4, 1) costs 7 + 15 = 22
// and lies outside.
bool CircleLocation::Contains(int32_t x, int32_t y) const { return DistanceToCentre(x, y) <= reach(); }

int32_t CircleLocation::GetDistance(int32_t x, int32_t y) const {
    return ClampToInt32(std::max<int64_t>(DistanceToCentre(x, y) - reach(), 0));
}

void CircleLocation::GetRandomPoint(int32_t* x, int32_t* y) const {
    // r is 0..size-1, so a circle of radius 0 always returns its centre.
    const int32_t r = DrawBelow(size());
    // itofix turns 0-255 into Allegro's fixed angle, where 256 is a full turn. The shifted product
    // floors, so r 3 at cosine -0.5 gives -1.5, which becomes -2.
    const fixed angle = itofix(RandomSource::Draw() % 256);
    *x = position().x + FixedOffset(r, fixcos(angle));
    *y = position().y + FixedOffset(r, fixsin(angle));
}

// The centre is the top-left corner plus half the size, rounded down. The base size is 0, and only
// reach stands for the rectangle's extent there.
RectLocation::RectLocation(uint32_t id, uint32_t map, int32_t x, int32_t y, int32_t width, int32_t height)
    : Location(id, map, ClampToInt32(int64_t{x} + std::max(width, 0) / 2),
               ClampToInt32(int64_t{y} + std::max(height, 0) / 2), 0,
               RectReach(std::max(width, 0), std::max(height, 0))),
      x_(x),
      y_(y),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)) {}

bool RectLocation::Contains(int32_t x, int32_t y) const {
    // The right and bottom edges are exclusive, and the sums are done in 64 bits.
    return x >= x_ && int64_t{x} < int64_t{x_} + width_ && y >= y_ && int64_t{y} < int64_t{y_} + height_;
}

int32_t RectLocation::GetDistance(int32_t x, int32_t y) const {
    return ClampToInt32(std::max<int64_t>(DistanceToCentre(x, y) - reach(), 0));
}

// A width or height of 0 draws nothing on that axis and returns the corner's coordinate.
void RectLocation::GetRandomPoint(int32_t* x, int32_t* y) const {
    *x = x_ + DrawBelow(width_);
    *y = y_ + DrawBelow(height_);
}

void LocationTable::Insert(std::unique_ptr<Location> location) {
    const uint32_t id = location->id();
    // upper_bound places a duplicate id after the existing ones, so insertion order holds among
    // equal ids.
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), id,
                                        [](uint32_t key, const Entry& entry) { return key < entry.id; });
    entries_.insert(after, Entry{id, std::move(location)});
}

Location* LocationTable::Find(uint32_t id) const {
    // Binary search over the sorted ids; an empty table starts with high at -1 and returns null.
    // With duplicate ids, whichever one the halving meets first is returned.
    int64_t low = 0, high = static_cast<int64_t>(entries_.size()) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const Entry& entry = entries_[static_cast<size_t>(middle)];
        if (entry.id == id) return entry.location.get();
        if (entry.id < id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}
