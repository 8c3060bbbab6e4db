// A character's affects, in the order added, and what they add up to. The
// list does not know what an affect does to its character: an update walks
// it with the character's own doings and counts every affect down.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "chars/affect.h"

class LoadStream;
class SaveStream;

class AffectList {
public:
    // Appends one; answers the new count.
    int32_t Add(const Affect& affect);
    // The last affect moves into the index; answers the new count. An index
    // outside the list changes nothing.
    int32_t Remove(int32_t index);
    // The index of the first affect of that type at or after `start`; -1.
    int32_t Find(int32_t type, int32_t start = 0) const;
    void Clear() { affects_.clear(); }
    // What the affects add to the derived values, all together.
    AffectModifiers Totals() const;

    // One update: `act` is shown each affect in turn and may add affects,
    // which the same walk reaches. Then the affect counts down; one that runs
    // out (a duration of 1) is replaced by the last, which is examined next,
    // and `expired` is told its type. A duration of 0 or below lasts for ever.
    void Update(const std::function<void(const Affect&)>& act, const std::function<void(int32_t type)>& expired);

    const std::vector<Affect>& affects() const { return affects_; }
    int32_t count() const { return static_cast<int32_t>(affects_.size()); }

    // Each affect as type, duration, P1 and P2; `count` of them are loaded.
    void Save(SaveStream& stream) const;
    void Load(LoadStream& stream, uint32_t count);

private:
    std::vector<Affect> affects_;
};
