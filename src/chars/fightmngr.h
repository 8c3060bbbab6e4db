// Fight groups: characters that stand together. Every member of a group
// hears when one of them is attacked, and so do the characters outside it
// that protect it. The manager keeps the groups; each character keeps its
// own lists of the groups it belongs to and protects (Character's
// JoinFightGroup and its siblings keep both sides in step), and of the
// characters it knows as enemies.
//
// A group is named by its index in the manager's array, which grows by 16
// records at a time and never shrinks, so an index stays valid for the whole
// game; a freed index is handed out again before the array grows.
#pragma once

#include <cstdint>
#include <vector>

#include "chars/char.h"
#include "support/persistent.h"
#include "world/worldlist.h"
#include "world/worldref.h"

class FightManager : public Persistent {
public:
    // The all-characters list and the party list of the game's item manager,
    // which the nearest searches scan; both outlive the manager.
    FightManager(const OwningList<Character>& characters, const ReferringList<Character>& party);
    FightManager(const FightManager&) = delete;
    FightManager& operator=(const FightManager&) = delete;

    static constexpr int32_t kGrowth = 16;
    // The distance a nearest search answers when nobody qualifies.
    static constexpr int32_t kNoDistance = 0x7FFFFFFF;

    // The index of a free group, now in use: the first free record, or when
    // every record is in use the first of 16 new ones. The founder, when
    // given, joins it.
    int32_t AllocateFightGroup(Character* founder = nullptr);
    // The group is free again, and no member or protector still names it in
    // its own lists. An index that names no group in use is passed over.
    void FreeFightGroup(int32_t group);
    bool IsInUse(int32_t group) const;
    int32_t capacity() const { return static_cast<int32_t>(groups_.size()); }
    int32_t in_use() const { return in_use_; }

    // The manager's side of membership and protection alone: the character's
    // own lists are its to keep. Adding twice adds once; removing moves the
    // last entry into the hole. False for a group not in use.
    bool AddMember(Character* character, int32_t group);
    void RemoveMember(const Character* character, int32_t group);
    bool AddProtector(Character* character, int32_t group);
    void RemoveProtector(const Character* character, int32_t group);
    // In order; empty for a group not in use.
    std::vector<Character*> Members(int32_t group) const;
    std::vector<Character*> Protectors(int32_t group) const;

    // The character leaves every group's members and protectors: it is
    // leaving the world.
    void RemoveCharacter(const Character* character);

    // An attack: the victim knows the attacker as an enemy; then, for each
    // group of the victim from its last to its first, every member (the
    // victim too) from the last to the first learns the attacker and hears
    // "on_group_attacked", then every protector likewise hears
    // "on_protected_attacked". A character in two of the victim's groups
    // hears once for each. The attacker never becomes its own enemy. The
    // hooks may change the groups or delete characters: those told are the
    // ones present as their group's turn comes, and once the attacker or the
    // victim has gone, nobody more is told.
    void NotifyAttacked(Character* attacker, Character* victim);

    // The nearest character to (x, y) on `map`, by 5 per straight and 7 per
    // diagonal step, leaving out `excluded`; null with *distance kNoDistance
    // when nobody qualifies. Each list is scanned from its last entry to its
    // first and only a strictly nearer character is kept, so of two at the
    // same distance the later in the list wins. Searched: the party; the
    // members of `group`; every character; the known enemies of `knower`.
    Character* FindNearestPartyMember(uint32_t map, int32_t x, int32_t y, int32_t* distance,
                                      const Character* excluded) const;
    Character* FindNearestCharOfFightGroup(uint32_t map, int32_t x, int32_t y, int32_t* distance,
                                           const Character* excluded, int32_t group) const;
    Character* FindNearestChar(uint32_t map, int32_t x, int32_t y, int32_t* distance,
                               const Character* excluded) const;
    Character* FindNearestEnemy(uint32_t map, int32_t x, int32_t y, int32_t* distance, const Character* excluded,
                                const Character* knower) const;

    // Every party member forgets the character as an enemy.
    void ForgetEnemyOfParty(const Character* enemy);

    // The number of groups in use, the capacity, then each record's in-use
    // flag as a byte. Members and protectors are not saved: the characters
    // join again from their own lists as they load, after the manager.
    void Save(SaveStream& stream) override;
    // Fails on a capacity that is not a whole number of growths, a flag other
    // than 0 or 1, or a count that does not match the flags.
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("FGHT"); }

private:
    // A member or protector: the reference to call on, and the address to
    // find it by while it is being deleted, when the reference already
    // answers none.
    struct Listener {
        const Character* who;
        WorldRef<Character> ref;
    };
    struct FightGroup {
        bool in_use = false;
        std::vector<Listener> members;
        std::vector<Listener> protectors;
    };

    FightGroup* Group(int32_t group);
    const FightGroup* Group(int32_t group) const;
    void TellGroup(int32_t group, const WorldRef<Character>& attacker, const WorldRef<Character>& victim);

    const OwningList<Character>& characters_;
    const ReferringList<Character>& party_;
    std::vector<FightGroup> groups_;
    int32_t in_use_ = 0;
};
