/*
 * Keeps the fight groups as an array of records indexed by group number, each holding its members
 * and protectors as pairs of an address and a world reference, and answers nearest-character
 * searches over several lists. Membership calls change only the manager's side; Character's join
 * and leave calls keep its own lists in step. An attack report walks the victim's groups and their
 * listeners on copies and re-checks every reference before each hook, since hooks may change
 * groups or delete characters. Only the in-use flags are saved, so after a load the groups stay
 * empty until characters join again.
 */
#include "chars/fightmngr.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Entries whose reference answers none, such as a character that is being deleted, are left out.
// The result is a copy, so callers may change the group while walking it.
template <class Listener>
std::vector<Character*> LiveOnes(const std::vector<Listener>& listeners) {
    std::vector<Character*> live;
    for (const Listener& listener : listeners)
        if (Character* character = listener.ref.Get()) live.push_back(character);
    return live;
}

// Compares addresses rather than references, so a character whose reference already answers none
// is still found.
template <class Listener>
bool Holds(const std::vector<Listener>& listeners, const Character* character) {
    return std::any_of(listeners.begin(), listeners.end(),
                       [character](const Listener& listener) { return listener.who == character; });
}

// Adds once.
template <class Listener>
void AddOnce(std::vector<Listener>& listeners, Character* character) {
    // A null character is passed over, and a character already listed is not added a second time.
    if (character && !Holds(listeners, character)) listeners.push_back(Listener{character, WorldRef<Character>(character)});
}

// The last entry moves into the hole. An emptied array gives its memory
// back, since most groups shrink to nothing between fights.
template <class Listener>
void RemoveFrom(std::vector<Listener>& listeners, const Character* character) {
    // Only the first match goes. Order is not kept: removing A from [A, B, C] leaves [C, B].
    for (size_t i = 0; i < listeners.size(); ++i) {
        if (listeners[i].who != character) continue;
        listeners[i] = listeners.back();
        listeners.pop_back();
        break;
    }
    if (listeners.empty()) std::vector<Listener>().swap(listeners);
}

// 5 per straight step and 7 per diagonal one, wide enough that no pair of
// squares overflows it.
int64_t StepDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The differences are taken in 64 bits, so subtracting extreme coordinates cannot overflow.
    // For example, dx 3 and dy 1 give one diagonal and two straight steps: 7 * 1 + 5 * 2 = 17.
    const int64_t dx = std::llabs(int64_t{x1} - x0);
    const int64_t dy = std::llabs(int64_t{y1} - y0);
    const int64_t diagonal = std::min(dx, dy);
    return 7 * diagonal + 5 * (std::max(dx, dy) - diagonal);
}

// The scan every nearest search shares, over `count` candidates that `at`
// hands out (null for none), from the last to the first.
template <class At>
Character* Nearest(int32_t count, At at, uint32_t map, int32_t x, int32_t y, int32_t* distance,
                   const Character* excluded) {
    // Starting from kNoDistance, a candidate is kept only when it is strictly nearer. When nobody
    // qualifies, the result is null and *distance is kNoDistance.
    Character* nearest = nullptr;
    int64_t best = FightManager::kNoDistance;
    for (int32_t i = count - 1; i >= 0; --i) {
        Character* candidate = at(i);
        if (!candidate || candidate == excluded || candidate->dead() || candidate->position().map != map) continue;
        const int64_t d = StepDistance(x, y, candidate->position().x, candidate->position().y);
        if (d < best) {
            best = d;
            nearest = candidate;
        }
    }
    // The distance is written even when nothing was found; a null pointer means the caller does
    // not want it.
    if (distance) *distance = static_cast<int32_t>(best);
    return nearest;
}

template <class List>
Character* NearestOfList(const List& list, uint32_t map, int32_t x, int32_t y, int32_t* distance,
                         const Character* excluded) {
    return Nearest(list.Count(), [&list](int32_t i) { return list.At(i); }, map, x, y, distance, excluded);
}

Character* NearestOf(const std::vector<Character*>& list, uint32_t map, int32_t x, int32_t y, int32_t* distance,
                     const Character* excluded) {
    return Nearest(static_cast<int32_t>(list.size()), [&list](int32_t i) { return list[static_cast<size_t>(i)]; },
                   map, x, y, distance, excluded);
}

}  // namespace

FightManager::FightManager(const OwningList<Character>& characters, const ReferringList<Character>& party)
    : characters_(characters), party_(party) {}

// The const overload does the bounds and in-use check, and this overload shares it.
FightManager::FightGroup* FightManager::Group(int32_t group) {
    return const_cast<FightGroup*>(static_cast<const FightManager*>(this)->Group(group));
}

const FightManager::FightGroup* FightManager::Group(int32_t group) const {
    // A negative index, one past the capacity, or a free record all answer null. Every public call
    // relies on this to pass over bad indices.
    if (group < 0 || group >= capacity()) return nullptr;
    const FightGroup& record = groups_[static_cast<size_t>(group)];
    return record.in_use ? &record : nullptr;
}

bool FightManager::IsInUse(int32_t group) const { return Group(group) != nullptr; }

int32_t FightManager::AllocateFightGroup(Character* founder) {
    size_t index = groups_.size();
    // While fewer records are in use than exist, a free one must exist, so the search always finds
    // it.
    if (in_use_ < capacity()) {
        index = static_cast<size_t>(std::find_if(groups_.begin(), groups_.end(),
                                                 [](const FightGroup& record) { return !record.in_use; }) -
                                    groups_.begin());
    } else {
        // The new index is the old size, which is the first of the kGrowth new records.
        groups_.resize(groups_.size() + kGrowth);
    }
    // The record is reset before it is reused, so no listener of an earlier group survives in it.
    groups_[index] = FightGroup{};
    groups_[index].in_use = true;
    ++in_use_;
    const auto group = static_cast<int32_t>(index);
    // The founder joins only after the record is marked in use; otherwise adding the member would
    // be refused.
    if (founder) founder->JoinFightGroup(*this, group);
    return group;
}

void FightManager::FreeFightGroup(int32_t group) {
    FightGroup* record = Group(group);
    if (!record) return;
    // Left behind in their lists, the index would make them members again
    // of whatever group takes it next, and of this one after a load.
    for (Character* member : LiveOnes(record->members)) member->LeaveFightGroup(*this, group);
    // LiveOnes hands out copies, so a leave call that removes the character from the record's list
    // does not disturb the loop.
    for (Character* protector : LiveOnes(record->protectors)) protector->StopProtectingFightGroup(*this, group);
    // Resetting the record also drops any entries whose characters are already gone.
    groups_[static_cast<size_t>(group)] = FightGroup{};
    --in_use_;
}

bool FightManager::AddMember(Character* character, int32_t group) {
    FightGroup* record = Group(group);
    if (!record) return false;
    // Answers true even when the character was already a member.
    AddOnce(record->members, character);
    return true;
}

void FightManager::RemoveMember(const Character* character, int32_t group) {
    if (FightGroup* record = Group(group)) RemoveFrom(record->members, character);
}

bool FightManager::AddProtector(Character* character, int32_t group) {
    FightGroup* record = Group(group);
    if (!record) return false;
    AddOnce(record->protectors, character);
    return true;
}

void FightManager::RemoveProtector(const Character* character, int32_t group) {
    if (FightGroup* record = Group(group)) RemoveFrom(record->protectors, character);
}

std::vector<Character*> FightManager::Members(int32_t group) const {
    const FightGroup* record = Group(group);
    return record ? LiveOnes(record->members) : std::vector<Character*>{};
}

std::vector<Character*> FightManager::Protectors(int32_t group) const {
    const FightGroup* record = Group(group);
    return record ? LiveOnes(record->protectors) : std::vector<Character*>{};
}

// Every group in use is searched by address, because a character leaving the world may no longer
// answer through its reference.
void FightManager::RemoveCharacter(const Character* character) {
    for (FightGroup& record : groups_) {
        if (!record.in_use) continue;
        RemoveFrom(record.members, character);
        RemoveFrom(record.protectors, character);
    }
}

void FightManager::NotifyAttacked(Character* attacker, Character* victim) {
    if (!attacker || !victim) return;
    victim->AddKnownEnemy(attacker);
    // Holding references rather than bare pointers lets each step notice that the attacker or the
    // victim has been deleted.
    const WorldRef<Character> attacker_ref(attacker), victim_ref(victim);
    // The victim's group list is copied, because the hooks may make it join or leave groups during
    // the walk.
    const std::vector<int32_t> groups = victim->member_of();
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) TellGroup(*group, attacker_ref, victim_ref);
}

// Each character is looked at again just before it is told: an earlier hook
// may have deleted it, or the attacker or the victim.
void FightManager::TellGroup(int32_t group, const WorldRef<Character>& attacker, const WorldRef<Character>& victim) {
    // The lambda answers false once the attacker or the victim is gone. That stops this list, and
    // the caller then skips the protectors as well.
    const auto tell = [&](const std::vector<Listener>& listeners, const char* hook, uint32_t trigger) {
        for (auto listener = listeners.rbegin(); listener != listeners.rend(); ++listener) {
            Character* who = listener->ref.Get();
            Character* by = attacker.Get();
            Character* whom = victim.Get();
            if (!by || !whom) return false;
            if (!who) continue;
            who->AddKnownEnemy(by);
            if (who->HasTrigger(trigger)) who->CallHook(hook, by, whom);
        }
        return true;
    };
    const FightGroup* record = Group(group);
    if (!record) return;
    // The members are copied because the hooks may add or remove listeners while they run.
    const std::vector<Listener> members = record->members;
    if (!tell(members, "on_group_attacked", kCharOnGroupAttacked)) return;
    // The group is looked up again, because a member's hook may have freed it.
    record = Group(group);
    if (!record) return;
    const std::vector<Listener> protectors = record->protectors;
    tell(protectors, "on_protected_attacked", kCharOnProtectedAttacked);
}

Character* FightManager::FindNearestPartyMember(uint32_t map, int32_t x, int32_t y, int32_t* distance,
                                                const Character* excluded) const {
    return NearestOfList(party_, map, x, y, distance, excluded);
}

Character* FightManager::FindNearestCharOfFightGroup(uint32_t map, int32_t x, int32_t y, int32_t* distance,
                                                     const Character* excluded, int32_t group) const {
    return NearestOf(Members(group), map, x, y, distance, excluded);
}

Character* FightManager::FindNearestChar(uint32_t map, int32_t x, int32_t y, int32_t* distance,
                                         const Character* excluded) const {
    return NearestOfList(characters_, map, x, y, distance, excluded);
}

Character* FightManager::FindNearestEnemy(uint32_t map, int32_t x, int32_t y, int32_t* distance,
                                          const Character* excluded, const Character* knower) const {
    // Without a knower the list is empty, so the answer is null with kNoDistance.
    return NearestOf(knower ? knower->known_enemies() : std::vector<Character*>{}, map, x, y, distance, excluded);
}

void FightManager::ForgetEnemyOfParty(const Character* enemy) {
    for (int32_t i = 0; i < party_.Count(); ++i)
        if (Character* member = party_.At(i)) member->ForgetEnemy(enemy);
}

void FightManager::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32Signed(in_use_);
    stream.Save32Signed(capacity());
    // One byte per record, in index order; Load reads them back in the same order.
    for (const FightGroup& record : groups_) stream.Save8(record.in_use ? 1 : 0);
}

void FightManager::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const int32_t in_use = stream.Load32Signed();
    const int32_t capacity = stream.Load32Signed();
    if (!stream.ok()) return;
    // A negative capacity, or one that is not a multiple of kGrowth, such as 20, is rejected
    // before any flags are read.
    if (capacity < 0 || capacity % kGrowth != 0) return stream.Fail();
    // Flag by flag, so that a forged capacity ends where the stream does
    // before anything of its size is made.
    std::vector<bool> flags;
    int32_t set = 0;
    for (int32_t i = 0; i < capacity && stream.ok(); ++i) {
        const uint8_t flag = stream.Load8();
        if (flag > 1) return stream.Fail();
        flags.push_back(flag == 1);
        set += flag;
    }
    if (!stream.ok()) return;
    // For example, a capacity of 32 whose flags hold three ones must come with an in-use count of
    // 3.
    if (set != in_use) return stream.Fail();
    // The groups are replaced only after every check has passed, so a failed load leaves the old
    // groups untouched. Every loaded group starts with no members and no protectors.
    groups_.assign(flags.size(), FightGroup{});
    for (size_t i = 0; i < flags.size(); ++i) groups_[i].in_use = flags[i];
    in_use_ = in_use;
}
