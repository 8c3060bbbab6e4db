// The registry of every live world object of a game, in eleven lists.
//
// The all-characters list and the lists of objects, spells, potions,
// missiles, ground effects, effects and map fixtures own their members; the
// player, non-player and party lists only refer to characters. The manager
// runs the members' per-tick updates, deletes what has finished, saves every
// member and makes them again, list by list, on loading. References between
// saved objects are positions in these lists, -1 for none.
//
// A world object is deleted through the manager (Delete), never by hand.
// During a walk (the tick's, or a caller's through Walk) a deleted or
// finished member is only marked dead: every walk skips it, and it leaves
// its lists and is deleted in one pass when the walk ends, so no position of
// a walk in progress moves and no code still running for it sees it freed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chars/char.h"
#include "game/missile.h"
#include "game/worldmakers.h"
#include "map/dmi.h"
#include "items/object.h"
#include "items/potion.h"
#include "items/spell.h"
#include "map/fx.h"
#include "support/persistent.h"
#include "world/worldlist.h"
#include "world/worldobj.h"
#include "world/worldref.h"

struct lua_State;
class Game;

class ItemManager : public Persistent {
public:
    // Members made for loading live in `L`, made by `makers`. The members
    // reach their game's other parts (map, scripts, sounds, watches) through
    // `game`; a manager made on its own gives them none.
    explicit ItemManager(lua_State* L, const WorldMakers& makers = WorldMakers{}, Game* game = nullptr);
    // Deletes every member.
    ~ItemManager() override;
    ItemManager(const ItemManager&) = delete;
    ItemManager& operator=(const ItemManager&) = delete;

    // Adding gives the member to its owning list. A member that some list
    // already holds is fatal "Unexpected error", and so is removing one that
    // the list lacks. Removing hands the member back: the caller owns it.

    // Characters: the all-characters list and the player or non-player list.
    void AddPC(CharacterItem* character);
    void AddNPC(CharacterItem* character);
    // Takes a character out of every character list, the party included (a
    // deleted member must not stay behind in the party).
    [[nodiscard]] std::unique_ptr<CharacterItem> RemoveCharacter(CharacterItem* character);
    // From the non-player to the player characters (`player`), or back.
    void MoveBetweenPlayerLists(CharacterItem* character, bool player);
    void AddToParty(CharacterItem* character);  // ignored when already there
    void RemoveFromParty(CharacterItem* character);
    bool IsInParty(const CharacterItem* character) const;

    // The other lists; a removal moves the last entry into the hole.
    void AddObject(ObjectItem* object);
    [[nodiscard]] std::unique_ptr<ObjectItem> RemoveObject(ObjectItem* object);
    void AddSpell(SpellItem* spell);
    [[nodiscard]] std::unique_ptr<SpellItem> RemoveSpell(SpellItem* spell);
    void AddPotion(PotionItem* potion);
    [[nodiscard]] std::unique_ptr<PotionItem> RemovePotion(PotionItem* potion);
    void AddMissile(MissileItem* missile);
    [[nodiscard]] std::unique_ptr<MissileItem> RemoveMissile(MissileItem* missile);
    void AddGroundFx(GroundFxItem* effect);
    [[nodiscard]] std::unique_ptr<GroundFxItem> RemoveGroundFx(GroundFxItem* effect);
    void AddEffect(EffectItem* effect);
    [[nodiscard]] std::unique_ptr<EffectItem> RemoveEffect(EffectItem* effect);
    void AddDmi(DmiItem* dmi);
    [[nodiscard]] std::unique_ptr<DmiItem> RemoveDmi(DmiItem* dmi);

    // Deletes a member: at once, or, during a walk, when the walk ends.
    // Deleting a member already marked dead does nothing; one that no list
    // holds is fatal "Unexpected error".
    void Delete(WorldObject* member);
    // Runs `step` on a member just made (putting it somewhere) and answers
    // what it answers. A script error that escapes it (the script state out
    // of memory on the way) deletes the member, when the step left it there,
    // before it goes on to the script that asked for the member.
    template <class Step>
    auto Settle(WorldObject* member, Step&& step) -> decltype(step()) {
        const WorldRef<WorldObject> made(member);
        try {
            return step();
        } catch (...) {
            if (WorldObject* left = made.Get()) Delete(left);
            throw;
        }
    }

    // Positions, searched from the last entry; -1 when absent, so that a
    // saved reference to an object no list holds reads back as none.
    int32_t IndexOfCharacter(const CharacterItem* character) const { return characters_.IndexOf(character); }
    int32_t IndexInParty(const CharacterItem* character) const { return party_.IndexOf(character); }
    int32_t IndexOfObject(const ObjectItem* object) const { return objects_.IndexOf(object); }
    int32_t IndexOfSpell(const SpellItem* spell) const { return spells_.IndexOf(spell); }
    int32_t IndexOfPotion(const PotionItem* potion) const { return potions_.IndexOf(potion); }
    int32_t IndexOfDmi(const DmiItem* dmi) const { return dmis_.IndexOf(dmi); }

    // The lists, to read; At() answers null outside a list.
    const OwningList<CharacterItem>& Characters() const { return characters_; }
    const ReferringList<CharacterItem>& PlayerCharacters() const { return player_characters_; }
    const ReferringList<CharacterItem>& NonPlayerCharacters() const { return non_player_characters_; }
    const ReferringList<CharacterItem>& Party() const { return party_; }
    const OwningList<ObjectItem>& Objects() const { return objects_; }
    const OwningList<SpellItem>& Spells() const { return spells_; }
    const OwningList<PotionItem>& Potions() const { return potions_; }
    const OwningList<MissileItem>& Missiles() const { return missiles_; }
    const OwningList<GroundFxItem>& GroundEffects() const { return ground_effects_; }
    const OwningList<EffectItem>& Effects() const { return effects_; }
    const OwningList<DmiItem>& Dmis() const { return dmis_; }

    // Visits the members `list` holds as the walk begins, skipping the dead;
    // what is deleted meanwhile is skipped and deleted when the walk ends,
    // what is added meanwhile waits for the next walk.
    template <class T, Ownership kOwnership, class Visit>
    void Walk(const WorldList<T, kOwnership>& list, WalkOrder order, Visit&& visit) {
        WalkScope scope(*this);
        list.Walk(order, visit);
    }
    bool walking() const { return walk_depth_ > 0; }

    // The game whose members these are; null for a manager made on its own,
    // in which no character or object is made from its record (fatal).
    Game* game() const { return game_; }

    void DeleteAllMissiles();
    // Deletes every member and empties every list.
    void DeleteAll();

    // Characters first to last, then objects, missiles, ground effects,
    // effects and map fixtures, each from the last to the first. Characters,
    // missiles and effects that finish are deleted after their list's walk:
    // a character finishes when its death takes it out of the world
    // (Character::Tick), and every character after it in the list is still
    // updated in the same walk.
    void Tick();

    // The tag, eight counts, then every member list by list. Saving during a
    // walk is fatal.
    void Save(SaveStream& stream) override;
    // Replaces every member by the saved ones. Nothing happens on a stream
    // that has already failed; loading during a walk is fatal.
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("IMAN"); }

private:
    class WalkScope {
    public:
        explicit WalkScope(ItemManager& items) : items_(items) { ++items_.walk_depth_; }
        ~WalkScope() {
            if (--items_.walk_depth_ == 0) items_.FinishWalk();
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        ItemManager& items_;
    };

    template <class T>
    void Adopt(OwningList<T>& list, T* member);
    template <class T>
    std::unique_ptr<T> Release(OwningList<T>& list, T* member, int line);
    template <class T>
    void WalkTicks(OwningList<T>& list, WalkOrder order, bool finished_are_deleted);
    // The owning lists in save order, and the referring lists.
    template <class F>
    void ForEachOwningList(F&& f) {
        f(characters_), f(objects_), f(spells_), f(potions_), f(missiles_), f(ground_effects_), f(effects_),
            f(dmis_);
    }
    template <class F>
    void ForEachReferringList(F&& f) {
        f(player_characters_), f(non_player_characters_), f(party_);
    }
    void MarkDead(WorldObject* member);
    // Deletes the dead and closes the holes; the end of every walk.
    void FinishWalk();
    template <class T>
    void LoadMembers(LoadStream& stream, OwningList<T>& list, uint32_t count, WorldMaker<T> make);
    void RebuildCharacterLists();

    lua_State* state_;
    WorldMakers makers_;
    Game* game_;
    OwningList<CharacterItem> characters_{Removal::kLastIntoHole};
    ReferringList<CharacterItem> player_characters_{Removal::kKeepOrder};
    ReferringList<CharacterItem> non_player_characters_{Removal::kLastIntoHole};
    ReferringList<CharacterItem> party_{Removal::kKeepOrder};
    OwningList<ObjectItem> objects_{Removal::kLastIntoHole};
    OwningList<SpellItem> spells_{Removal::kLastIntoHole};
    OwningList<PotionItem> potions_{Removal::kLastIntoHole};
    OwningList<MissileItem> missiles_{Removal::kLastIntoHole};
    OwningList<GroundFxItem> ground_effects_{Removal::kLastIntoHole};
    OwningList<EffectItem> effects_{Removal::kLastIntoHole};
    OwningList<DmiItem> dmis_{Removal::kLastIntoHole};
    int walk_depth_ = 0;
    bool untidy_ = false;  // dead members or holes wait for FinishWalk
};
