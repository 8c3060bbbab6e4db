/*
 * Keeps a character's affects in a vector and does the list work: appending, removal that moves
 * the last affect into the gap, searching by type, summing modifiers and the update walk that
 * counts durations down. Save writes each affect as two signed 32-bit values and two bytes with no
 * count, so Load needs the count from its caller.
 */
#include "chars/affectlist.h"

#include <algorithm>

#include "support/persistent.h"

int32_t AffectList::Add(const Affect& affect) {
    affects_.push_back(affect);
    return count();
}

int32_t AffectList::Remove(int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < affects_.size()) {
        // Removal takes constant time but reorders; removing the last affect copies it onto itself
        // before popping.
        affects_[static_cast<size_t>(index)] = affects_.back();
        affects_.pop_back();
    }
    return count();
}

int32_t AffectList::Find(int32_t type, int32_t start) const {
    // A negative start is read as 0.
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < affects_.size(); ++i)
        if (affects_[i].type == type) return static_cast<int32_t>(i);
    return -1;
}

AffectModifiers AffectList::Totals() const {
    AffectModifiers totals;
    for (const Affect& affect : affects_) totals += ModifiersOf(affect);
    return totals;
}

// `act` may append to the list: the walk goes by index, and reads a copy.
void AffectList::Update(const std::function<void(const Affect&)>& act,
                        const std::function<void(int32_t type)>& expired) {
    size_t i = 0;
    while (i < affects_.size()) {
        // A copy, because `act` may append and so move the vector's storage.
        const Affect affect = affects_[i];
        act(affect);
        if (affect.duration > 1) {
            // Duration 3 becomes 2, then 1, and expires on the third update, so `act` sees it
            // three times.
            --affects_[i].duration;
        } else if (affect.duration == 1) {
            expired(affect.type);
            Remove(static_cast<int32_t>(i));
            continue;
        }
        ++i;
    }
}

void AffectList::Save(SaveStream& stream) const {
    for (const Affect& affect : affects_) {
        stream.Save32Signed(affect.type);
        stream.Save32Signed(affect.duration);
        stream.Save8(affect.p1);
        stream.Save8(affect.p2);
    }
}

void AffectList::Load(LoadStream& stream, uint32_t count) {
    affects_.clear();
    // Stops early once the stream fails, keeping the affects read so far.
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        Affect affect;
        affect.type = stream.Load32Signed();
        affect.duration = stream.Load32Signed();
        affect.p1 = stream.Load8();
        affect.p2 = stream.Load8();
        affects_.push_back(affect);
    }
}
