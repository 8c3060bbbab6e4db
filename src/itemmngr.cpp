/*
 * Keeps the eleven pointer lists of the world registry, four of which (player characters,
 * non-player characters, party and the all-characters list) describe the same characters in
 * different ways. Members come in through AddPC, AddNPC or Add and go out through RemoveCharacter
 * or Remove, and DeleteMembers expects each delete to take its member out. Tick walks a copy of
 * each owning list, and walking_ together with removed_in_walk_ lets it skip members removed
 * during the walk. Save writes eight counts and then every member. Load makes that many default
 * members through each kind's make_for_load, checks the counts, loads each member in place and
 * rebuilds the derived character lists from flags.
 */
#include "itemmngr.h"

#include <algorithm>

#include "support/slicer.h"

namespace {

// The lists that own their members, in save order.
constexpr WorldList kSavedLists[] = {
    WorldList::kCharacters, WorldList::kObjects,       WorldList::kSpells,  WorldList::kPotions,
    WorldList::kMissiles,   WorldList::kGroundEffects, WorldList::kEffects, WorldList::kMapFixtures,
};

// No saved game holds more members than this; a larger count is damage, and
// it bounds what a forged count makes us construct before the data runs out.
constexpr uint32_t kMaxLoadedMembers = 1u << 16;

// A function-local static is built on first use, so SetWorldKind works whichever class registers
// first.
std::array<WorldKind, kWorldListCount>& Kinds() {
    static std::array<WorldKind, kWorldListCount> kinds;
    return kinds;
}

[[noreturn]] void UnexpectedError(int line) { Fatal("%s (%d): Unexpected error", "src/itemmngr", line); }

// Finds the entry from the back and moves the last entry into its place, so removal is constant
// time but order changes. For example, removing B from [A,B,C,D] gives [A,D,C]. An absent member
// is fatal and names the caller's line.
void RemoveUnordered(std::vector<Persistent*>& list, const Persistent* member, int line) {
    const auto found = std::find(list.rbegin(), list.rend(), member);
    if (found == list.rend()) UnexpectedError(line);
    *found = list.back();
    list.pop_back();
}

// Keeps the order of the remaining entries, which the player and party lists rely on; an absent
// member is ignored.
void RemoveOrdered(std::vector<Persistent*>& list, const Persistent* member) {
    const auto found = std::find(list.begin(), list.end(), member);
    if (found != list.end()) list.erase(found);
}

bool Contains(const std::vector<Persistent*>& list, const Persistent* member) {
    return std::find(list.begin(), list.end(), member) != list.end();
}

}  // namespace

void SetWorldKind(WorldList list, const WorldKind& kind) { Kinds()[static_cast<size_t>(list)] = kind; }
const WorldKind& GetWorldKind(WorldList list) { return Kinds()[static_cast<size_t>(list)]; }

ItemManager::~ItemManager() { DeleteAll(); }

void ItemManager::AddPC(Persistent* character) {
    Of(WorldList::kCharacters).push_back(character);
    Of(WorldList::kPlayerCharacters).push_back(character);
}

void ItemManager::AddNPC(Persistent* character) {
    Of(WorldList::kCharacters).push_back(character);
    Of(WorldList::kNonPlayerCharacters).push_back(character);
}

void ItemManager::RemoveCharacter(Persistent* character) {
    // Noted before the lists change, so that a walk in progress skips this character.
    NoteRemoval(character);
    RemoveUnordered(Of(WorldList::kCharacters), character, __LINE__);
    List& players = Of(WorldList::kPlayerCharacters);
    // A character that is not a player must be in the non-player list, and RemoveUnordered is
    // fatal if it is not.
    if (Contains(players, character))
        RemoveOrdered(players, character);
    else
        RemoveUnordered(Of(WorldList::kNonPlayerCharacters), character, __LINE__);
    // A deleted member must not stay behind in the party.
    RemoveOrdered(Of(WorldList::kParty), character);
}

void ItemManager::AddToParty(Persistent* character) {
    if (!IsInParty(character)) Of(WorldList::kParty).push_back(character);
}

void ItemManager::RemoveFromParty(Persistent* character) {
    // Removing a character that is not in the party is treated as a broken invariant, not ignored.
    if (!IsInParty(character)) UnexpectedError(__LINE__);
    RemoveOrdered(Of(WorldList::kParty), character);
}

bool ItemManager::IsInParty(const Persistent* character) const { return Contains(Of(WorldList::kParty), character); }

void ItemManager::Add(WorldList list, Persistent* member) { Of(list).push_back(member); }

void ItemManager::Remove(WorldList list, Persistent* member) {
    NoteRemoval(member);
    RemoveUnordered(Of(list), member, __LINE__);
}

int32_t ItemManager::Count(WorldList list) const { return static_cast<int32_t>(Of(list).size()); }

Persistent* ItemManager::At(WorldList list, int32_t index) const {
    // The range check also turns the -1 of a null saved reference into null.
    return index >= 0 && index < Count(list) ? Of(list)[static_cast<size_t>(index)] : nullptr;
}

int32_t ItemManager::IndexOf(WorldList list, const Persistent* member) const {
    const List& entries = Of(list);
    // Searching from the back matches RemoveUnordered; if a pointer appears twice, the last
    // position wins.
    for (size_t i = entries.size(); i-- > 0;)
        if (entries[i] == member) return static_cast<int32_t>(i);
    return -1;
}

// Each destructor unregisters its object, so the last member goes each time.
void ItemManager::DeleteMembers(WorldList list) {
    List& members = Of(list);
    while (!members.empty()) {
        Persistent* member = members.back();
        delete member;
        // If the last entry is still the same pointer, the destructor did not unregister it, and
        // looping on would delete it again.
        if (!members.empty() && members.back() == member) UnexpectedError(__LINE__);
    }
}

void ItemManager::DeleteAllMissiles() { DeleteMembers(WorldList::kMissiles); }

void ItemManager::DeleteAll() {
    // Only the owning lists are deleted from; the swap then also empties the player, non-player
    // and party lists and frees every list's storage.
    for (WorldList list : kSavedLists) DeleteMembers(list);
    for (List& list : lists_) List().swap(list);
}

// Walks the members the list held when the walk began, each once, skipping
// those deleted meanwhile (by their own tick or another's); members created
// during the walk wait for the next tick.
void ItemManager::Walk(WorldList list, bool backward, bool delete_finished) {
    const WorldKind& kind = GetWorldKind(list);
    if (!kind.tick) return;
    // A copy, so that ticks which add or remove members cannot invalidate the loop.
    const List members = Of(list);
    removed_in_walk_.clear();
    walking_ = true;
    for (size_t k = 0; k < members.size(); ++k) {
        // Backward walks map k to the mirrored index: with four members, k=0 visits index 3.
        Persistent* member = members[backward ? members.size() - 1 - k : k];
        if (RemovedInWalk(member)) continue;
        // The tick's scripts may have deleted the member already.
        if (kind.tick(member) == 0 && delete_finished && !RemovedInWalk(member)) delete member;
    }
    walking_ = false;
    removed_in_walk_.clear();
}

bool ItemManager::RemovedInWalk(const Persistent* member) const {
    return std::find(removed_in_walk_.begin(), removed_in_walk_.end(), member) != removed_in_walk_.end();
}

void ItemManager::NoteRemoval(const Persistent* member) {
    if (walking_) removed_in_walk_.push_back(member);
}

// Spells and potions are never ticked here; objects and map fixtures are ticked but never deleted
// when their tick returns 0.
void ItemManager::Tick() {
    Walk(WorldList::kCharacters, false, true);
    Walk(WorldList::kObjects, true, false);
    Walk(WorldList::kMissiles, true, true);
    Walk(WorldList::kGroundEffects, true, true);
    Walk(WorldList::kEffects, true, true);
    Walk(WorldList::kMapFixtures, true, false);
}

void ItemManager::Save(SaveStream& stream) {
    Persistent::Save(stream);
    // All counts come before any member, so Load can build every member first; a member's Load can
    // then turn a saved position into a pointer with LoadReference.
    for (WorldList list : kSavedLists) stream.Save32(static_cast<uint32_t>(Count(list)));
    for (WorldList list : kSavedLists)
        for (Persistent* member : Of(list)) member->Save(stream);
}

void ItemManager::MakeMembersForLoad(LoadStream& stream, WorldList list, uint32_t count) {
    const WorldKind& kind = GetWorldKind(list);
    // A nonzero count for a kind with no factory cannot be loaded.
    if (count > 0 && !kind.make_for_load) return stream.Fail();
    for (uint32_t i = 0; i < count; ++i) kind.make_for_load();
    // The list was emptied by DeleteAll, so each construction must register exactly once for the
    // size to match.
    if (Count(list) != static_cast<int32_t>(count)) stream.Fail();
}

void ItemManager::RebuildCharacterLists() {
    Of(WorldList::kPlayerCharacters).clear();
    Of(WorldList::kNonPlayerCharacters).clear();
    Of(WorldList::kParty).clear();
    const WorldKind& kind = GetWorldKind(WorldList::kCharacters);
    for (Persistent* character : Of(WorldList::kCharacters)) {
        // Characters whose kind gives no flags become non-players outside the party.
        const uint32_t flags = kind.character_flags ? kind.character_flags(character) : 0;
        Of((flags & kWorldPlayerFlag) ? WorldList::kPlayerCharacters : WorldList::kNonPlayerCharacters)
            .push_back(character);
        // AddToParty ignores a character already in the party.
        if (flags & kWorldPartyFlag) AddToParty(character);
    }
}

void ItemManager::Load(LoadStream& stream) {
    if (!stream.ok()) return;
    DeleteAll();
    Persistent::Load(stream);
    uint32_t counts[std::size(kSavedLists)];
    uint32_t total = 0;
    for (uint32_t& count : counts) {
        count = stream.Load32();
        // total never exceeds the limit, so the subtraction cannot wrap. For example, with total
        // 65000, a count of 600 exceeds the 536 left and fails the stream.
        if (count > kMaxLoadedMembers - total) stream.Fail();
        if (!stream.ok()) return;
        total += count;
    }
    for (size_t i = 0; i < std::size(kSavedLists) && stream.ok(); ++i)
        MakeMembersForLoad(stream, kSavedLists[i], counts[i]);
    for (WorldList list : kSavedLists)
        for (Persistent* member : List(Of(list))) member->Load(stream);
    RebuildCharacterLists();
}

void SaveReference(SaveStream& stream, const ItemManager& items, WorldList list, const Persistent* member) {
    // Null writes -1, and a member the list lacks also writes -1 through IndexOf.
    stream.Save32Signed(member ? items.IndexOf(list, member) : -1);
}

Persistent* LoadReference(LoadStream& stream, const ItemManager& items, WorldList list) {
    return items.At(list, stream.Load32Signed());
}
