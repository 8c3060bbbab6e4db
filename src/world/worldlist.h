// A list of world objects of one class, as the item manager keeps them.
//
// An owning list owns its members: it hands a removed member back to the
// caller, and deletes what it still holds when it goes. A referring list
// only points at members that an owning list holds.
//
// While the item manager walks its lists, a member taken out leaves a hole
// and a deleted member stays in place marked dead, so that the positions of
// a walk in progress never move; Compact and TakeDead tidy up afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "world/worldobj.h"

enum class Ownership { kOwns, kRefers };

// How the entries behind a removed member close up.
enum class Removal {
    kLastIntoHole,  // the last entry moves into the hole
    kKeepOrder,     // the following entries move up
};

enum class WalkOrder { kFirstToLast, kLastToFirst };

template <class T, Ownership kOwnership>
class WorldList {
    static_assert(std::is_base_of_v<WorldObject, T>, "a world list holds world objects");
    static constexpr bool kOwns = kOwnership == Ownership::kOwns;
    using Entry = std::conditional_t<kOwns, std::unique_ptr<T>, T*>;

public:
    explicit WorldList(Removal removal) : removal_(removal) {}
    WorldList(const WorldList&) = delete;
    WorldList& operator=(const WorldList&) = delete;
    ~WorldList() { DeleteAll(); }

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }

    // The member at `index`; null outside the list and at a hole.
    T* At(int32_t index) const {
        return index >= 0 && index < Count() ? Raw(entries_[static_cast<size_t>(index)]) : nullptr;
    }

    // The position, searched from the last entry; -1 when absent or null.
    int32_t IndexOf(const T* member) const {
        if (!member) return -1;
        for (size_t i = entries_.size(); i-- > 0;)
            if (Raw(entries_[i]) == member) return static_cast<int32_t>(i);
        return -1;
    }
    bool Contains(const T* member) const { return IndexOf(member) >= 0; }

    // An owning list takes ownership.
    void Append(T* member) { entries_.emplace_back(member); }

    // Takes the member out by the list's removal rule. An owning list hands
    // it back (null when absent); a referring list answers whether it held it.
    auto Take(const T* member) {
        const int32_t index = IndexOf(member);
        if constexpr (kOwns) {
            if (index < 0) return std::unique_ptr<T>();
            std::unique_ptr<T> taken = std::move(entries_[static_cast<size_t>(index)]);
            Close(static_cast<size_t>(index));
            return taken;
        } else {
            if (index >= 0) Close(static_cast<size_t>(index));
            return index >= 0;
        }
    }

    // As Take, but leaves a hole, so that no other entry moves.
    auto Vacate(const T* member) {
        const int32_t index = IndexOf(member);
        if constexpr (kOwns) {
            if (index < 0) return std::unique_ptr<T>();
            return std::move(entries_[static_cast<size_t>(index)]);
        } else {
            if (index >= 0) entries_[static_cast<size_t>(index)] = nullptr;
            return index >= 0;
        }
    }

    // Takes every dead member out, leaving holes; an owning list appends
    // them to `out`.
    void TakeDead([[maybe_unused]] std::vector<std::unique_ptr<WorldObject>>* out) {
        for (Entry& entry : entries_) {
            if (!Raw(entry) || !Raw(entry)->dead()) continue;
            if constexpr (kOwns)
                out->push_back(std::move(entry));
            else
                entry = nullptr;
        }
    }

    // Closes every hole by the list's removal rule.
    void Compact() {
        if (removal_ == Removal::kKeepOrder) {
            std::vector<Entry> kept;
            kept.reserve(entries_.size());
            for (Entry& entry : entries_)
                if (Raw(entry)) kept.push_back(std::move(entry));
            entries_.swap(kept);
            return;
        }
        TrimHoles();
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (Raw(entries_[i])) continue;
            entries_[i] = std::move(entries_.back());
            entries_.pop_back();
            TrimHoles();
        }
    }

    // Calls visit(member) for the members present when the walk begins, in
    // the given order, skipping holes and dead members. Entries must not move
    // during the walk (the item manager's walks see to that); members
    // appended meanwhile wait for the next walk.
    template <class Visit>
    void Walk(WalkOrder order, Visit&& visit) const {
        const size_t count = entries_.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t index = order == WalkOrder::kFirstToLast ? k : count - 1 - k;
            T* member = index < entries_.size() ? Raw(entries_[index]) : nullptr;
            if (member && !member->dead()) visit(member);
        }
    }

    // An owning list deletes its members, the last first; a referring list
    // forgets them.
    void DeleteAll() {
        while (!entries_.empty()) {
            // Out of the list before it goes, whatever its destructor does.
            [[maybe_unused]] Entry last = std::move(entries_.back());
            entries_.pop_back();
        }
        std::vector<Entry>().swap(entries_);
    }

private:
    static T* Raw(const Entry& entry) {
        if constexpr (kOwns)
            return entry.get();
        else
            return entry;
    }

    void Close(size_t index) {
        if (removal_ == Removal::kKeepOrder) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        if (index + 1 != entries_.size()) entries_[index] = std::move(entries_.back());
        entries_.pop_back();
    }

    void TrimHoles() {
        while (!entries_.empty() && !Raw(entries_.back())) entries_.pop_back();
    }

    Removal removal_;
    std::vector<Entry> entries_;
};

template <class T>
using OwningList = WorldList<T, Ownership::kOwns>;
template <class T>
using ReferringList = WorldList<T, Ownership::kRefers>;
