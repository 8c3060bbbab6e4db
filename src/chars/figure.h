// How a character's figure shows: the direction it faces, whether it walks,
// and where its own copy of the figure's animation stands. Characters of
// one figure share its sprite, but each plays it at its own pace: one walks
// while another stands.
//
// A figure's sequence 2 d stands facing direction d and sequence 2 d + 1
// walks that way, the directions being the path finder's (path.h); a
// figure without that sequence plays its sequence 0.
#pragma once

#include <cstdint>

#include "maf/animplay.h"

class FigurePose {
public:
    // The direction of a step by (dx, dy), each -1, 0 or +1; -1 for none.
    static int32_t DirectionOf(int32_t dx, int32_t dy);

    // Faces a direction, 0 to 7; any other changes nothing.
    void Face(int32_t direction);
    void SetWalking(bool walking) { walking_ = walking; }

    // One game tick on `figure` (null: none) of a cache now at `generation`
    // (SpriteManager::generation): the player follows a change of figure,
    // direction or walking, and starts afresh when the figure may have been
    // loaded again; then it advances.
    void Tick(MultiAnim* figure, uint32_t generation);

    int32_t direction() const { return direction_; }
    bool walking() const { return walking_; }
    // The sequence it plays on `figure`.
    int32_t SequenceOn(const MultiAnim* figure) const;
    // Its frame state; null before its first tick on a figure.
    const AnimPlayer* player() const { return figure_ ? &player_ : nullptr; }

private:
    int32_t direction_ = 0;
    bool walking_ = false;
    MultiAnim* figure_ = nullptr;
    uint32_t generation_ = 0;
    int32_t sequence_ = -1;
    AnimPlayer player_;
};
