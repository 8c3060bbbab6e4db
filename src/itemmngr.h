// The registry of every live world object of a game, in eleven lists.
//
// Objects enter from their constructors and leave from their destructors;
// the manager runs their per-tick updates, deletes what has finished, saves
// every registered object and re-creates them class by class on loading.
// References between saved objects are positions in these lists, -1 for none.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/persistent.h"

enum class WorldList : int32_t {
    kCharacters,           // every character; owns them
    kPlayerCharacters,     // characters with the player flag, order kept
    kNonPlayerCharacters,  // the others
    kParty,                // party members in joining order
    kObjects,
    kSpells,
    kPotions,
    kMissiles,
    kGroundEffects,
    kEffects,
    kMapFixtures,
};
constexpr int32_t kWorldListCount = 11;

// Character flags the manager rebuilds its character lists from on loading.
constexpr uint32_t kWorldPlayerFlag = 1;
constexpr uint32_t kWorldPartyFlag = 2;

// What the manager needs from each class of world object it holds. Each class
// fills in its kind (SetWorldKind) when it becomes part of the program.
struct WorldKind {
    // A default member made for loading; its constructor registers it.
    Persistent* (*make_for_load)() = nullptr;
    // One game tick. For characters, missiles and effects 0 means the member
    // has finished (a character has left the world) and is deleted.
    int32_t (*tick)(Persistent* member) = nullptr;
    // Characters only: kWorldPlayerFlag and kWorldPartyFlag.
    uint32_t (*character_flags)(const Persistent* member) = nullptr;
};

// The kind of one of the owning lists (characters, objects, spells, potions,
// missiles, ground effects, effects, map fixtures).
void SetWorldKind(WorldList list, const WorldKind& kind);
const WorldKind& GetWorldKind(WorldList list);

class ItemManager : public Persistent {
public:
    ItemManager() = default;
    // Deletes every object still registered.
    ~ItemManager() override;
    ItemManager(const ItemManager&) = delete;
    ItemManager& operator=(const ItemManager&) = delete;

    // Characters: the all-characters list and the player or non-player list.
    void AddPC(Persistent* character);
    void AddNPC(Persistent* character);
    // Takes a character out of every character list, the party included.
    void RemoveCharacter(Persistent* character);
    void AddToParty(Persistent* character);  // ignored when already there
    void RemoveFromParty(Persistent* character);
    bool IsInParty(const Persistent* character) const;

    // The other lists: append; remove moves the last entry into the hole.
    // Removing what a list lacks is fatal.
    void Add(WorldList list, Persistent* member);
    void Remove(WorldList list, Persistent* member);

    int32_t Count(WorldList list) const;
    // Null outside the list.
    Persistent* At(WorldList list, int32_t index) const;
    // The position, searched from the last entry; -1 when absent.
    int32_t IndexOf(WorldList list, const Persistent* member) const;

    void DeleteAllMissiles();
    // Deletes every registered object and empties every list.
    void DeleteAll();

    // Characters first to last, then objects, missiles, ground effects,
    // effects and map fixtures, each from the last to the first. Finished
    // characters, missiles and effects are deleted. Every member the list
    // held at the start of its walk is visited once unless it is deleted first.
    void Tick();

    // The tag, eight counts, then every member list by list.
    void Save(SaveStream& stream) override;
    // Does nothing on a stream that has already failed.
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("IMAN"); }

private:
    using List = std::vector<Persistent*>;
    List& Of(WorldList list) { return lists_[static_cast<size_t>(list)]; }
    const List& Of(WorldList list) const { return lists_[static_cast<size_t>(list)]; }
    void DeleteMembers(WorldList list);
    void Walk(WorldList list, bool backward, bool delete_finished);
    void NoteRemoval(const Persistent* member);
    bool RemovedInWalk(const Persistent* member) const;
    void MakeMembersForLoad(LoadStream& stream, WorldList list, uint32_t count);
    void RebuildCharacterLists();

    std::array<List, kWorldListCount> lists_;
    bool walking_ = false;
    std::vector<const Persistent*> removed_in_walk_;
};

// A reference as its position in `list`, -1 for null or an object the list lacks.
void SaveReference(SaveStream& stream, const ItemManager& items, WorldList list, const Persistent* member);
// The object a saved reference names; null for -1 or a position outside the list.
Persistent* LoadReference(LoadStream& stream, const ItemManager& items, WorldList list);
