/*
 * Builds characters from records of the character database and keeps the values derived from them.
 * The numbered constructor reads and checks a record, copies its fixed block, rolls statistics and
 * skills, creates the starting objects, money and spells, and registers the character with the
 * item manager as a non-player character. It then runs the class's script chunk, sets the class
 * and fires "oncreate". If that constructor fails partway, what it had done is undone. Destruction
 * frees what the character holds in the world: its sprite reference, its cell, its stop watches,
 * its fight groups and everything it carries. The getters add equipment bonuses to the base
 * values, and hooks run only when the trigger bits cached by CacheLuaTriggers say the class
 * defines them.
 */
#include "chars/char.h"

#include <allegro.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "chars/affectlist.h"
#include "chars/fightmngr.h"
#include "chars/inventory.h"
#include "chars/schedule.h"
#include "game/game.h"
#include "world/indexed.h"
#include "world/recordchk.h"
#include "world/isosprit.h"
#include "game/itemmngr.h"
#include "world/lsmngr.h"
#include "items/object.h"
#include "world/sprmngr.h"
#include "support/dice.h"
#include "support/random.h"
#include "support/slicer.h"
#include "world/swatch.h"
#include "map/worldmap.h"

namespace {

// The unit name that fault messages carry, with the record's file and index, to say where a bad
// record was found.
constexpr char kUnit[] = "src/char";
constexpr char kDataFile[] = "chars.dat";
constexpr char kScriptFile[] = "charsa.dat";
// One index file serves both data files: record reads pass 0 for chars.dat here and 1 for
// charsa.dat in LoadScriptRecord.
constexpr char kIndexFile[] = "chars.idx";

struct BonusRow {
    int32_t threshold;
    int32_t bonus;
};
// Rows run from the highest threshold down, so a search stops at the first row that fits. For
// example, 87 stops at {85, 4} and gets 4, and 31 through 69 all get 0.
constexpr BonusRow kStatBonuses[] = {
    {102, 14}, {101, 12}, {100, 10}, {98, 9}, {96, 8}, {94, 7},  {92, 6},  {90, 5},  {85, 4},  {80, 3},   {75, 2},
    {70, 1},   {31, 0},   {26, -1},  {21, -2}, {16, -3}, {11, -4}, {10, -5}, {8, -6}, {6, -7}, {4, -8}, {2, -9},
    {1, -10},
};

// An entry with chance c applies with a probability of (c + 1) percent: 99
// and above always, -1 and below never.
bool EntryApplies(int32_t chance) { return int64_t{chance} + 1 + RandomSource::Draw() % 100 > 99; }

// Far more objects than anyone carries. A starting count past it is a
// damaged record, which would otherwise make objects until memory runs out.
constexpr int64_t kMostObjectsCarried = 1000;

// The most the dice can give. Without dice (none, or of 0 sides) the roll is
// the one value RollDice answers, wrapped as it wraps; with dice each gives
// 1 to |sides|, and the sum cannot wrap while it stays this small.
int64_t HighestRoll(const DiceRecord& dice) {
    // Such a roll has no dice to maximise, so the single value RollDice gives is the highest.
    if (dice.count <= 0 || dice.sides == 0) return RollDice(dice);
    const int64_t sides = dice.sides < 0 ? -int64_t{dice.sides} : int64_t{dice.sides};
    // For example, 3 dice of -6 sides plus 2 give 3 * 6 + 2 = 20.
    return int64_t{dice.count} * sides + dice.bonus;
}

// Many dice take as long to roll as many objects take to make.
bool CountCarriable(const DiceRecord& count) {
    // The count is tested first, so HighestRoll only multiplies a count of at most 1000 by at most
    // 2^31 sides, which always fits in int64.
    return count.count <= kMostObjectsCarried && HighestRoll(count) <= kMostObjectsCarried;
}

// Every choice of an object entry is checked, even in a pick-one entry, because any of them may be
// picked. Purses are skipped because AddMoney makes one stacked object whatever the amount.
bool StartingInventoryCarriable(const CharacterRecord& record) {
    for (const InventoryEntry& entry : record.inventory) {
        if (entry.kind != kInventoryObjects) continue;
        for (const InventoryChoice& choice : entry.choices)
            if (!CountCarriable(choice.count)) return false;
    }
    return true;
}

}  // namespace

int32_t StatBonusOf(int32_t value) {
    // A value of 0 or below is treated as 1, so it gets the last row's -10.
    value = std::max(value, 1);
    for (const BonusRow& row : kStatBonuses)
        if (row.threshold <= value) return row.bonus;
    return kStatBonuses[std::size(kStatBonuses) - 1].bonus;
}

Character::Character(lua_State* L, ItemManager& items, int32_t index)
    : Entity(L),
      items_(&items),
      inventory_(std::make_unique<Inventory>(this, items)),
      affects_(std::make_unique<AffectList>()),
      schedule_(std::make_unique<ScheduledActions>()) {
    // The script state may run out of memory while it is being made, which
    // the script that asked for it gets as an error: nothing of it stays.
    try {
        // RecordFault and Fatal are expected to stop a bad record here. Only exceptions, such as
        // running out of memory, reach the catch.
        LoadFromDatabase(index, false);
    } catch (...) {
        // The item manager lets go of the character, so it does not delete an object that is still
        // being constructed.
        if (registered()) (void)items_->RemoveCharacter(this).release();  // the unwinding frees it
        // A destructor does not run when its constructor throws. This call therefore frees the
        // sprite reference and deletes any starting objects that were already made.
        LeaveTheWorld();
        throw;
    }
}

// Every field keeps its default (player flag 1, database index -1, no sprite reference). Nothing
// is rolled or registered until a load fills it in.
Character::Character(lua_State* L, ItemManager& items)
    : Entity(L),
      items_(&items),
      inventory_(std::make_unique<Inventory>(this, items)),
      affects_(std::make_unique<AffectList>()),
      schedule_(std::make_unique<ScheduledActions>()) {}

Character::~Character() { LeaveTheWorld(); }

void Character::LeaveTheWorld() {
    // Releasing the sprite reference sets the kind to -1, so a later call releases nothing a
    // second time.
    SetSpriteKind(-1);
    Game* game = items_->game();
    // MapOf may give no map, for example when there is no game, and then no cell is cleared.
    if (WorldMap* world = MapOf(game)) world->RemoveFromCell(*this);
    if (game && game->Watches()) game->Watches()->CancelCharacter(this);
    LeaveAllFightGroups();
    // What it carried cannot be reached without it: it goes too.
    for (Object* object : std::vector<Object*>(carried())) {
        // The owner is cleared before deletion, so the object being deleted no longer points back
        // to this character.
        object->set_owner(nullptr);
        items_->Delete(object);
    }
}

void Character::LoadFromDatabase(int32_t index, bool reload) {
    // The index is stored before the read, so a reload and LoadScriptRecord use the same record.
    database_index_ = index;
    const std::vector<uint8_t> bytes = ReadIndexedRecord(kDataFile, kIndexFile, 0, static_cast<uint32_t>(index));
    record_length_ = static_cast<int32_t>(bytes.size());
    CharacterRecord record;
    const RecordPlace place{kUnit, kDataFile, index};
    if (!ParseCharacterRecord(bytes.data(), bytes.size(), &record))
        RecordFault(place, __LINE__, "its fields do not fit it");
    // This is checked before TakeRecord, so a damaged count never starts making objects.
    if (!StartingInventoryCarriable(record)) RecordFault(place, __LINE__, "more starting objects than anyone carries");
    CheckRecordScriptChunk(place, record.script.chunk);
    CheckRecordPicture(place, CharSprites(), record.fixed[kCharSpriteKind]);
    if (!reload) {
        // The fixed block must be in place before TakeRecord, which resets the affect count in it
        // and reads the sprite kind from it.
        fixed_ = record.fixed;
        TakeRecord(record);
        // This is registered only after the record is taken, so the constructor's catch can tell
        // from registered() whether it must be withdrawn.
        items_->AddNPC(this);
    }
    // Its class comes from its game's scripts: a record has no meaning
    // outside a game.
    const Game* game = items_->game();
    if (!game) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    game->Scripts()->Require(record.script.chunk);
    // If the class is not set, "oncreate" is not fired. A reload never fires it.
    if (!SetClass(record.script.class_name.c_str())) return;
    if (!reload) FireOnCreate();
}

void Character::TakeRecord(const CharacterRecord& record) {
    // The count is zeroed with the list cleared, so the affects re-added below are counted from 0.
    fixed_[kCharAffectCount] = 0;
    inventory_->Clear();
    affects_->Clear();
    known_spells_.clear();
    member_of_.clear();
    protected_.clear();
    known_enemies_.clear();
    party_flag_ = 0;
    player_flag_ = 0;
    SetIconIndex(0);
    // Rolled before the inventory and affects, which the speed computed at the end depends on.
    RollStatsAndSkills(record);
    names_ = EntityNames::From(record.names);
    RecomputeNameLength();
    TakeStartingInventory(record);
    TakeStartingSpells(record);
    for (const Affect& affect : record.affects) AddAffect(affect);
    text_red_ = record.red;
    text_green_ = record.green;
    text_blue_ = record.blue;
    natural_attack_ = Damage(record.attack);
    // Negative means busy, so a new character needs one update to count up to 0 before it may act.
    recovery_ = -1;
    RecomputeSpeed();
    // Done last, once the fixed block holds the record's kind.
    SetSpriteKind(fixed_[kCharSpriteKind]);
}

void Character::RollStatsAndSkills(const CharacterRecord& record) {
    // Each statistic and skill rolls its own dice from the same index of the record.
    for (size_t i = 0; i < stats_.size(); ++i) stats_[i] = RollDice(record.stats[i]);
    for (size_t i = 0; i < skills_.size(); ++i) skills_[i] = RollDice(record.skills[i]);
}

void Character::TakeStartingInventory(const CharacterRecord& record) {
    for (const InventoryEntry& entry : record.inventory) TakeInventoryEntry(entry);
}

void Character::TakeInventoryEntry(const InventoryEntry& entry) {
    // The chance is rolled once for the whole entry, before its kind matters.
    if (!EntryApplies(entry.chance)) return;
    // A purse of the record is counted in the 12-unit coins.
    if (entry.kind != kInventoryObjects) {
        AddMoney(kStartingMoneyDenomination, RollDice(entry.coins));
        return;
    }
    // Any mode other than pick-one gives every choice of the entry.
    if (entry.mode != kInventoryPickOne) {
        for (const InventoryChoice& choice : entry.choices) GiveObjects(choice);
        return;
    }
    // An entry without choices has nothing to pick.
    if (entry.choices.empty()) return;
    // For example, with 3 choices a draw of 7 picks 7 % 3 = 1, the second choice.
    const int32_t pick = RandomSource::Draw() % static_cast<int32_t>(entry.choices.size());
    GiveObjects(entry.choices[static_cast<size_t>(pick)]);
}

void Character::GiveObjects(const InventoryChoice& choice) {
    // A roll of 0 or below gives nothing. Each object is made on its own, added whole (-1) and
    // allowed to stack with what is already carried.
    const int32_t count = RollDice(choice.count);
    for (int32_t i = 0; i < count; ++i)
        AddToInventory(new Object(script_state(), *items_, choice.object_id), -1, true);
}

void Character::TakeStartingSpells(const CharacterRecord& record) {
    for (const SpellEntry& entry : record.spells) {
        if (!EntryApplies(entry.chance)) continue;
        // An entry without spells has none to learn.
        if (entry.spell_ids.empty()) continue;
        // RollDice(1, n) gives 1 to n, hence the - 1. For example, 4 spells and a roll of 3 teach
        // the spell at index 2.
        const int32_t pick = RollDice(1, static_cast<int32_t>(entry.spell_ids.size()));
        LearnSpell(entry.spell_ids[static_cast<size_t>(pick - 1)]);
    }
}

void Character::SetSpriteKind(int32_t kind) {
    // The new reference is taken before the old one is released, so setting the same kind again
    // never drops its count to zero in between.
    if (kind != -1) CharSprites().AddRef(kind);
    if (referenced_kind_ != -1) CharSprites().Release(referenced_kind_);
    referenced_kind_ = kind;
}

void Character::RecomputeNameLength() { name_length_ = static_cast<int32_t>(GetName().size()); }

void Character::CacheLuaTriggers() {
    static constexpr struct {
        const char* name;
        CharacterHook bit;
    } kHooks[] = {
        {"think", kCharThink},
        {"farthink", kCharFarThink},
        {"onattack", kCharOnAttack},
        {"onhit", kCharOnHit},
        {"ondeath", kCharOnDeath},
        {"say", kCharSay},
        {"ongive", kCharOnGive},
        {"ongiven", kCharOnGiven},
        {"onget", kCharOnGet},
        {"on_group_attacked", kCharOnGroupAttacked},
        {"on_protected_attacked", kCharOnProtectedAttacked},
        {"description", kCharDescription},
        {"onappraise", kCharOnAppraise},
        {"onevent", kCharOnEvent},
        {"onenterscope", kCharOnEnterScope},
        {"onleavescope", kCharOnLeaveScope},
        {"onactivate", kCharOnActivate},
        {"ondeactivate", kCharOnDeactivate},
        {"onequip", kCharOnEquip},
        {"onunequip", kCharOnUnequip},
    };
    // Each hook name present in the class sets its bit. HasTrigger tests those bits before a hook
    // is called.
    for (const auto& hook : kHooks) CacheLuaTrigger(hook.name, hook.bit);
}

std::string Character::GetName() const { return names_.Single(); }

std::string Character::FormatCountedName(int32_t count) const {
    if (count == 1) return GetName();
    return names_.Counted(count);
}

PlayableMultiAnim* Character::GetSprite() {
    // An image of the character's own takes precedence over the shared cache entry.
    if (own_sprite_.present()) return own_sprite_.animation();
    return CharSprites().Get(referenced_kind_);
}

std::vector<uint8_t> Character::LoadScriptRecord() const {
    return ReadIndexedRecord(kScriptFile, kIndexFile, 1, static_cast<uint32_t>(database_index_));
}

uint32_t Character::CharacterFlags() const {
    return (player_flag_ ? kWorldPlayerFlag : 0) | (party_flag_ ? kWorldPartyFlag : 0);
}

int32_t Character::GetStat(int32_t i) const {
    // An index out of range answers 1, the same floor that real statistics are clamped to.
    if (i < 0 || i >= kCharStatCount) return 1;
    // The sum is taken in int64 so that large bonuses cannot overflow. For example, 5 with -10
    // from equipment clamps to 1.
    const int64_t value =
        stats_[static_cast<size_t>(i)] + inventory_->EquippedSum(static_cast<ObjectField>(kObjStatBonus0 + i));
    return static_cast<int32_t>(std::clamp<int64_t>(value, 1, INT32_MAX));
}

int32_t Character::GetStatBonus(int32_t i) const { return StatBonusOf(GetStat(i)); }

namespace {

int32_t WithHitPointBonuses(int64_t value, const Inventory& inventory) {
    value += inventory.EquippedSum(kObjHitPointBonus);
    // Unlike statistics, hit points are not floored at 1 and may go down to INT32_MIN.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t Character::GetHP() const { return WithHitPointBonuses(fixed_[kCharHitPoints], *inventory_); }

int32_t Character::GetMaxHP() const { return WithHitPointBonuses(fixed_[kCharMaxHitPoints], *inventory_); }

void Character::SetMap(uint32_t map) {
    position_.map = map;
    // Carried objects share the character's position, so they are moved with it.
    for (Object* object : carried()) object->position().map = map;
}

void Character::SetSquare(int32_t x, int32_t y) {
    position_.x = x;
    position_.y = y;
    for (Object* object : carried()) {
        object->position().x = x;
        object->position().y = y;
    }
}

// The quick slots list the spells too, so a change of the list is a change
// they must redraw for.
void Character::LearnSpell(int32_t id) {
    // A spell is never added twice, so nothing changes and no redraw is asked for.
    if (IsSpellKnown(id)) return;
    known_spells_.push_back(id);
    NoteChange();
}

void Character::ForgetSpell(int32_t id) {
    const auto kept_end = std::remove(known_spells_.begin(), known_spells_.end(), id);
    // Nothing was removed, so no redraw is needed.
    if (kept_end == known_spells_.end()) return;
    known_spells_.erase(kept_end, known_spells_.end());
    NoteChange();
}

bool Character::IsSpellKnown(int32_t id) const {
    return std::find(known_spells_.begin(), known_spells_.end(), id) != known_spells_.end();
}

void Character::Say(Character* other, const std::string& text) {
    if (!HasTrigger(kCharSay)) return;
    // Room for every character of the text as one byte and the NUL.
    std::string plain(static_cast<size_t>(ustrlen(text.c_str())) + 1, '\0');
    uconvert(text.c_str(), U_CURRENT, plain.data(), U_ASCII_CP, static_cast<int>(plain.size()));
    // Trims the zero padding left after the converted text.
    plain.resize(std::strlen(plain.c_str()));
    // Converting to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : plain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    CallHook("say", other, plain);
}

void Character::CallOnActivate() {
    // The flag changes even when the class has no hook.
    active_ = 1;
    if (HasTrigger(kCharOnActivate)) CallHook("onactivate");
}

void Character::CallOnDeactivate() {
    active_ = 0;
    if (HasTrigger(kCharOnDeactivate)) CallHook("ondeactivate");
}

void Character::CallOnEvent(const std::string& identifier) {
    if (HasTrigger(kCharOnEvent)) CallHook("onevent", identifier);
}

std::vector<Character*> Character::known_enemies() const {
    std::vector<Character*> enemies;
    for (const WorldRef<Character>& ref : known_enemies_)
        if (Character* enemy = ref.Get()) enemies.push_back(enemy);
    return enemies;
}

bool Character::KnowsAsEnemy(const Character* other) const {
    return std::any_of(known_enemies_.begin(), known_enemies_.end(),
                       [other](const WorldRef<Character>& ref) { return ref.Is(other); });
}

// The references of enemies that have gone are let go here, so that the list
// does not grow with every enemy ever met.
void Character::AddKnownEnemy(Character* enemy) {
    known_enemies_.erase(std::remove_if(known_enemies_.begin(), known_enemies_.end(),
                                        [](const WorldRef<Character>& ref) { return !ref.Get(); }),
                         known_enemies_.end());
    // Null, the character itself and characters already known are ignored.
    if (enemy && enemy != this && !KnowsAsEnemy(enemy)) known_enemies_.emplace_back(enemy);
}

namespace {

// The game's manager is gone first when a game ends: its groups go with it.
FightManager* FightsOf(const ItemManager* items) {
    // This gives null when there is no item manager, no game or no fight manager, so callers need
    // only one test.
    Game* game = items ? items->game() : nullptr;
    return game ? game->Fights() : nullptr;
}

}  // namespace

void Character::LeaveAllFightGroups() {
    if (FightManager* fights = FightsOf(items_)) fights->RemoveCharacter(this);
}

void Character::FireMissileAt(Character& target, int32_t definition, int32_t short_range, int32_t max_range) {
    if (Game* game = items_->game()) game->FireMissile(*this, target, definition, short_range, max_range);
}

void Character::NotifyAttackedBy(Character* attacker) {
    if (FightManager* fights = FightsOf(items_))
        fights->NotifyAttacked(attacker, this);
    else
        AddKnownEnemy(attacker);
}

void Character::SetKnownEnemies(const std::vector<Character*>& enemies) {
    // The list is replaced by the given characters in their order.
    known_enemies_.clear();
    for (Character* enemy : enemies) known_enemies_.emplace_back(enemy);
}
