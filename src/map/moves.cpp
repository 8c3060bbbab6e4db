#include "map/moves.h"

#include <algorithm>

#include "support/random.h"

namespace {

// A path of the one step from (x, y) in direction `code`, when that neighbour
// is on the map and free for the mover.
std::unique_ptr<Path> StepIfFree(const PathMap& map, const Character* mover, int32_t x, int32_t y, int32_t code) {
    const StepDirection& d = kStepDirections[code];
    const int32_t nx = x + d.dx;
    const int32_t ny = y + d.dy;
    const bool on_map = static_cast<uint32_t>(nx) < static_cast<uint32_t>(map.Width()) &&
                        static_cast<uint32_t>(ny) < static_cast<uint32_t>(map.Height());
    if (!on_map || map.IsBlockedFor(mover, x, y, nx, ny) != 0) return nullptr;
    return std::make_unique<Path>(std::vector<PathStep>{{nx, ny}});
}

// The step in direction (sx, sy), each -1, 0 or 1 and not both 0, else the
// neighbours of that direction: one turn either way, then two.
std::unique_ptr<Path> StepInDirection(const PathMap& map, const Character* mover, int32_t x, int32_t y, int32_t sx,
                                      int32_t sy) {
    int32_t k = 0;
    while (kStepDirections[k].dx != sx || kStepDirections[k].dy != sy) ++k;
    for (int32_t code : {k, (k + 7) & 7, (k + 1) & 7, (k + 6) & 7, (k + 2) & 7}) {
        if (std::unique_ptr<Path> step = StepIfFree(map, mover, x, y, code)) return step;
    }
    return nullptr;
}

int32_t Sign(int64_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

std::unique_ptr<Path> MakeRandomStep(const PathMap& map, const Character* mover, int32_t x, int32_t y) {
    return StepIfFree(map, mover, x, y, RandomSource::Draw() % kDirectionCount);
}

std::unique_ptr<Path> MakeStepTowards(const PathMap& map, const Character* mover, int32_t x, int32_t y,
                                      int32_t to_x, int32_t to_y) {
    const int32_t sx = Sign(int64_t{to_x} - x);
    const int32_t sy = Sign(int64_t{to_y} - y);
    // Towards the own tile there is no step; the move would go nowhere.
    if (sx == 0 && sy == 0) return nullptr;
    return StepInDirection(map, mover, x, y, sx, sy);
}

std::unique_ptr<Path> MakeStepAwayFrom(const PathMap& map, const Character* mover, int32_t x, int32_t y,
                                       int32_t from_x, int32_t from_y) {
    const int32_t sx = Sign(int64_t{x} - from_x);
    const int32_t sy = Sign(int64_t{y} - from_y);
    if (sx == 0 && sy == 0) return nullptr;
    return StepInDirection(map, mover, x, y, sx, sy);
}
