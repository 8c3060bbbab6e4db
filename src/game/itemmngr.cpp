/*
 * Keeps the registry of a game's world objects: owning lists that take each member through Adopt
 * and give it back through Release, and referring lists of characters kept in step with them.
 * Deletion only marks a member dead, and a WalkScope depth counter holds back every removal until
 * the outermost walk ends, when FinishWalk drops the dead from every list and destroys them. Tick
 * walks each owning list in turn, calling every member's Tick. Save writes the tag, eight counts
 * and each member; Load clears everything, makes blank members in that same list order, lets each
 * read its data, then rebuilds the player, non-player and party lists from character flags.
 */
#include "game/itemmngr.h"

#include "game/game.h"
#include "support/slicer.h"

namespace {

// No saved game holds more members than this; a larger count is damage, and
// it bounds what a forged count makes us construct before the data runs out.
constexpr uint32_t kMaxLoadedMembers = 1u << 16;

// Every failed check shares this one message, so the line number passed in is what tells them
// apart.
[[noreturn]] void UnexpectedError(int line) { Fatal("%s (%d): Unexpected error", "src/itemmngr", line); }

}  // namespace

// Each maker builds an empty member for LoadMembers, which hands it to Adopt; a member that came
// back already registered would be fatal there.
std::unique_ptr<Character> MakeBlankCharacter(lua_State* L, ItemManager& items) {
    return std::make_unique<Character>(L, items);
}

std::unique_ptr<Object> MakeBlankObject(lua_State* L, ItemManager& items) { return std::make_unique<Object>(L, items); }
// Spells and potions load their class through their game's scripts.
std::unique_ptr<Spell> MakeBlankSpell(lua_State* L, ItemManager& items) {
    // Without a game the spell gets a null scripts pointer instead of failing here.
    return std::make_unique<Spell>(L, items.game() ? items.game()->Scripts() : nullptr);
}
std::unique_ptr<Potion> MakeBlankPotion(lua_State* L, ItemManager& items) {
    return std::make_unique<Potion>(L, items.game() ? items.game()->Scripts() : nullptr);
}
std::unique_ptr<GroundFx> MakeBlankGroundFx(lua_State*, ItemManager&) { return std::make_unique<GroundFx>(); }
std::unique_ptr<Effect> MakeBlankEffect(lua_State*, ItemManager&) { return std::make_unique<Effect>(); }
std::unique_ptr<Dmi> MakeBlankDmi(lua_State* L, ItemManager& items) {
    return std::make_unique<Dmi>(L, items.game() ? items.game()->Scripts() : nullptr);
}

// This Missile constructor reads no record and so never calls AddMissile, unlike the
// record-reading ones; Adopt then registers it exactly once.
std::unique_ptr<Missile> MakeBlankMissile(lua_State* L, ItemManager& items) {
    return std::make_unique<Missile>(L, items);
}

ItemManager::ItemManager(lua_State* L, const WorldMakers& makers, Game* game)
    : state_(L), makers_(makers), game_(game) {}

// Outside any walk, the scope inside DeleteAll ends at depth zero and destroys every member before
// the lists go.
ItemManager::~ItemManager() { DeleteAll(); }

template <class T>
void ItemManager::Adopt(OwningList<T>& list, T* member) {
    // A null member, or one whose registered_ shows it is already owned, is fatal, so no member
    // ever has two owning lists.
    if (!member || member->registered_) UnexpectedError(__LINE__);
    member->registered_ = true;
    // A member taken out after its deletion was asked for is alive again.
    member->dead_ = false;
    list.Append(member);
}

// During a walk the member leaves a hole, so that no position moves.
template <class T>
std::unique_ptr<T> ItemManager::Release(OwningList<T>& list, T* member, int line) {
    // Outside a walk, Take closes the gap at once; with kLastIntoHole, removing A from [A,B,C]
    // leaves [C,B].
    std::unique_ptr<T> taken = walking() ? list.Vacate(member) : list.Take(member);
    if (!taken) UnexpectedError(line);
    // The hole that Vacate leaves is closed only by FinishWalk, so the flag asks for that pass.
    untidy_ = untidy_ || walking();
    taken->registered_ = false;
    return taken;
}

void ItemManager::AddPC(CharacterItem* character) {
    Adopt(characters_, character);
    player_characters_.Append(character);
}

void ItemManager::AddNPC(CharacterItem* character) {
    Adopt(characters_, character);
    non_player_characters_.Append(character);
}

std::unique_ptr<CharacterItem> ItemManager::RemoveCharacter(CharacterItem* character) {
    std::unique_ptr<CharacterItem> taken = Release(characters_, character, __LINE__);
    // The referring lists do not own the character, and their results are ignored, so a character
    // outside the party is removed without error.
    ForEachReferringList([&](auto& list) {
        if (walking())
            list.Vacate(character);
        else
            list.Take(character);
    });
    return taken;
}

void ItemManager::MoveBetweenPlayerLists(CharacterItem* character, bool player) {
    ReferringList<CharacterItem>& from = player ? non_player_characters_ : player_characters_;
    ReferringList<CharacterItem>& to = player ? player_characters_ : non_player_characters_;
    // Only the player or non-player membership changes; the character must already be owned.
    if (!characters_.Contains(character)) UnexpectedError(__LINE__);
    if (walking())
        from.Vacate(character);
    else
        from.Take(character);
    untidy_ = untidy_ || walking();
    // The Contains check keeps a repeated call from listing the character twice in the target
    // list.
    if (!to.Contains(character)) to.Append(character);
}

void ItemManager::AddToParty(CharacterItem* character) {
    if (!characters_.Contains(character)) UnexpectedError(__LINE__);
    // A second add does nothing, so each character holds at most one party position.
    if (!IsInParty(character)) party_.Append(character);
}

void ItemManager::RemoveFromParty(CharacterItem* character) {
    // Vacate and Take both report whether the character was there; if it was absent, that is
    // fatal.
    const bool found = walking() ? party_.Vacate(character) : party_.Take(character);
    if (!found) UnexpectedError(__LINE__);
    untidy_ = untidy_ || walking();
}

bool ItemManager::IsInParty(const CharacterItem* character) const { return party_.Contains(character); }

void ItemManager::AddObject(ObjectItem* object) { Adopt(objects_, object); }
std::unique_ptr<ObjectItem> ItemManager::RemoveObject(ObjectItem* object) {
    return Release(objects_, object, __LINE__);
}
void ItemManager::AddSpell(SpellItem* spell) { Adopt(spells_, spell); }
std::unique_ptr<SpellItem> ItemManager::RemoveSpell(SpellItem* spell) { return Release(spells_, spell, __LINE__); }
void ItemManager::AddPotion(PotionItem* potion) { Adopt(potions_, potion); }
std::unique_ptr<PotionItem> ItemManager::RemovePotion(PotionItem* potion) {
    return Release(potions_, potion, __LINE__);
}
void ItemManager::AddMissile(MissileItem* missile) { Adopt(missiles_, missile); }
std::unique_ptr<MissileItem> ItemManager::RemoveMissile(MissileItem* missile) {
    return Release(missiles_, missile, __LINE__);
}
void ItemManager::AddGroundFx(GroundFxItem* effect) { Adopt(ground_effects_, effect); }
std::unique_ptr<GroundFxItem> ItemManager::RemoveGroundFx(GroundFxItem* effect) {
    return Release(ground_effects_, effect, __LINE__);
}
void ItemManager::AddEffect(EffectItem* effect) { Adopt(effects_, effect); }
std::unique_ptr<EffectItem> ItemManager::RemoveEffect(EffectItem* effect) {
    return Release(effects_, effect, __LINE__);
}
void ItemManager::AddDmi(DmiItem* dmi) { Adopt(dmis_, dmi); }
std::unique_ptr<DmiItem> ItemManager::RemoveDmi(DmiItem* dmi) { return Release(dmis_, dmi, __LINE__); }

// This only flags the member; untidy_ makes the next FinishWalk sweep it out of every list.
void ItemManager::MarkDead(WorldObject* member) {
    member->dead_ = true;
    untidy_ = true;
}

void ItemManager::Delete(WorldObject* member) {
    if (!member) UnexpectedError(__LINE__);
    // A second Delete of the same member returns here, before the registered check that a doomed
    // member would fail.
    if (member->dead_) return;
    if (!member->registered_) UnexpectedError(__LINE__);
    // The scope makes this a one-member walk: outside any walk its end runs FinishWalk and
    // destroys the member now, while inside one the depth stays above zero and deletion waits.
    WalkScope scope(*this);
    MarkDead(member);
}

void ItemManager::FinishWalk() {
    if (!untidy_) return;
    // It is cleared before any destructor runs, so a Delete made from a destructor can set it
    // again and run its own nested FinishWalk.
    untidy_ = false;
    // Every list lets go of the dead before any of them is deleted, so that a
    // destructor finds no list still naming one.
    std::vector<std::unique_ptr<WorldObject>> doomed;
    ForEachReferringList([](auto& list) {
        // Referring lists drop dead pointers without collecting them, since they own nothing;
        // Compact then closes the holes that Vacate left.
        list.TakeDead(nullptr);
        list.Compact();
    });
    ForEachOwningList([&doomed](auto& list) {
        list.TakeDead(&doomed);
        list.Compact();
    });
    // Unregistering before destruction keeps the state consistent if a destructor looks at another
    // doomed member.
    for (auto& member : doomed) member->registered_ = false;
    // A destructor may delete further members; they go at once.
    while (!doomed.empty()) {
        std::unique_ptr<WorldObject> member = std::move(doomed.back());
        doomed.pop_back();
    }
}

void ItemManager::DeleteAllMissiles() {
    WalkScope scope(*this);
    // The missiles are destroyed together when this scope closes, unless an outer walk holds them
    // until it ends.
    missiles_.Walk(WalkOrder::kLastToFirst, [this](MissileItem* missile) { MarkDead(missile); });
}

void ItemManager::DeleteAll() {
    {
        WalkScope scope(*this);
        ForEachOwningList([this](auto& list) {
            list.Walk(WalkOrder::kLastToFirst, [this](WorldObject* member) { MarkDead(member); });
        });
    }
    // Outside a walk the scope's end has already destroyed the members, and this empties whatever
    // the referring lists still name.
    if (!walking()) ForEachReferringList([](auto& list) { list.DeleteAll(); });
}

template <class T>
void ItemManager::WalkTicks(OwningList<T>& list, WalkOrder order, bool finished_are_deleted) {
    // Each call is its own walk, so members that finish here are destroyed before the next list is
    // ticked.
    Walk(list, order, [&](T* member) {
        // The tick's scripts may have deleted the member already.
        if (member->Tick() == 0 && finished_are_deleted) MarkDead(member);
    });
}

void ItemManager::Tick() {
    // Only characters are ticked first to last, and spells and potions are not ticked here at all.
    WalkTicks(characters_, WalkOrder::kFirstToLast, true);
    // Objects and map fixtures stay in their lists even when their Tick answers 0.
    WalkTicks(objects_, WalkOrder::kLastToFirst, false);
    WalkTicks(missiles_, WalkOrder::kLastToFirst, true);
    WalkTicks(ground_effects_, WalkOrder::kLastToFirst, true);
    WalkTicks(effects_, WalkOrder::kLastToFirst, true);
    WalkTicks(dmis_, WalkOrder::kLastToFirst, false);
}

void ItemManager::Save(SaveStream& stream) {
    // A walk leaves holes and dead members that no save may count.
    if (walking()) UnexpectedError(__LINE__);
    Persistent::Save(stream);
    // All eight counts come before any member data, in ForEachOwningList's order, which Load reads
    // back the same way.
    ForEachOwningList([&stream](auto& list) { stream.Save32Signed(list.Count()); });
    ForEachOwningList([&stream](auto& list) {
        list.Walk(WalkOrder::kFirstToLast, [&stream](WorldObject* member) { member->Save(stream); });
    });
}

template <class T>
void ItemManager::LoadMembers(LoadStream& stream, OwningList<T>& list, uint32_t count, WorldMaker<T> make) {
    // A count for a kind with no maker fails the stream rather than calling an empty maker.
    if (count > 0 && !make) stream.Fail();
    // Members are made blank and hold no data yet; they read it only after every list is filled.
    for (uint32_t i = 0; i < count && stream.ok(); ++i) Adopt(list, make(state_, *this).release());
}

void ItemManager::RebuildCharacterLists() {
    ForEachReferringList([](auto& list) { list.DeleteAll(); });
    characters_.Walk(WalkOrder::kFirstToLast, [this](CharacterItem* character) {
        const uint32_t flags = character->CharacterFlags();
        ((flags & kWorldPlayerFlag) ? player_characters_ : non_player_characters_).Append(character);
        // Flags, not the saved lists, decide membership, so the party comes back in the order of
        // the all-characters list.
        if (flags & kWorldPartyFlag) AddToParty(character);
    });
}

void ItemManager::Load(LoadStream& stream) {
    if (walking()) UnexpectedError(__LINE__);
    if (!stream.ok()) return;
    // Old members go first, so a stream that fails later leaves the manager empty or only partly
    // loaded.
    DeleteAll();
    Persistent::Load(stream);
    uint32_t counts[8];
    uint32_t total = 0;
    for (uint32_t& count : counts) {
        count = stream.Load32();
        // The check is written as a subtraction so the running sum cannot overflow: with 65000
        // counted, 600 exceeds 65536 - 65000 = 536 and fails the stream.
        if (count > kMaxLoadedMembers - total) stream.Fail();
        if (!stream.ok()) return;
        total += count;
    }
    // The order of making is the order of the saved data.
    const WorldMakers& make = makers_;
    LoadMembers(stream, characters_, counts[0], make.character);
    LoadMembers(stream, objects_, counts[1], make.object);
    LoadMembers(stream, spells_, counts[2], make.spell);
    LoadMembers(stream, potions_, counts[3], make.potion);
    LoadMembers(stream, missiles_, counts[4], make.missile);
    LoadMembers(stream, ground_effects_, counts[5], make.ground_fx);
    LoadMembers(stream, effects_, counts[6], make.effect);
    LoadMembers(stream, dmis_, counts[7], make.dmi);
    // Data is read only once every list is filled, so a saved position into a list, such as a
    // missile's shooter index, finds its member.
    ForEachOwningList([&stream](auto& list) {
        list.Walk(WalkOrder::kFirstToLast, [&stream](WorldObject* member) { member->Load(stream); });
    });
    // This runs last because the character flags it reads come from the data just loaded.
    RebuildCharacterLists();
}
