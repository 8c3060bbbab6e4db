// A path: the tiles a character still has to walk, and the eight step
// directions that paths are made of.
//
// Steps are kept in reverse walking order: the destination is at index 0 and
// the first step after the character's tile at the highest index. The tile the
// walk starts from is never a step. `current` is the index of the next step to
// walk; walking counts it down to 0, and an empty path has -1.
#pragma once

#include <cstdint>
#include <vector>

#include "support/persistent.h"

struct PathStep {
    int32_t x;
    int32_t y;
    bool operator==(const PathStep& other) const { return x == other.x && y == other.y; }
    bool operator!=(const PathStep& other) const { return !(*this == other); }
};

// A step direction: codes 0 to 7 turn from east (+x) through -y, and the
// factor is the step's share of the 5/7 distance (5 straight, 7 diagonal).
struct StepDirection {
    int32_t dx;
    int32_t dy;
    int32_t factor;
};

constexpr int32_t kDirectionCount = 8;
constexpr StepDirection kStepDirections[kDirectionCount] = {
    {+1, 0, 5}, {+1, -1, 7}, {0, -1, 5}, {-1, -1, 7}, {-1, 0, 5}, {-1, +1, 7}, {0, +1, 5}, {+1, +1, 7},
};

class Path : public Persistent {
public:
    // No steps; current -1.
    Path() = default;
    // From the destination (first) back to the first step after the start;
    // current is the last.
    explicit Path(std::vector<PathStep> reversed_steps);

    // This path followed by `other`, which starts where this one ends.
    // Walking starts over at the first step.
    void Append(const Path& other);
    // A new destination after the old one; walking starts over.
    void AddStep(int32_t x, int32_t y);

    int32_t count() const { return static_cast<int32_t>(steps_.size()); }
    int32_t current() const { return current_; }
    // Index 0 is the destination.
    const PathStep& step(int32_t index) const { return steps_[static_cast<size_t>(index)]; }
    const std::vector<PathStep>& steps() const { return steps_; }
    // The step at `current`; only while current is not -1.
    const PathStep& NextStep() const { return step(current_); }
    // The next step was walked; after the destination current is -1.
    void Advance();

    uint32_t GetTag() const override { return MakeTag("PATH"); }
    // The tag, the count, the steps from index 0 up, then current.
    void Save(SaveStream& stream) override;
    // Fails the stream, leaving the path as it was, on a wrong tag, a short
    // stream, a negative count, or a current that names no step (-1 to
    // count - 1).
    void Load(LoadStream& stream) override;

private:
    std::vector<PathStep> steps_;
    int32_t current_ = -1;
};
