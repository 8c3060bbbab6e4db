// A character's saved record. References to other world objects are their
// positions in the item manager's lists; check words between the parts
// catch a record that has slipped.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "chars/char.h"
#include "chars/affectlist.h"
#include "chars/fightmngr.h"
#include "chars/inventory.h"
#include "chars/schedule.h"
#include "game/game.h"
#include "world/indexed.h"
#include "game/itemmngr.h"
#include "world/lsmngr.h"
#include "items/object.h"
#include "world/sprmngr.h"

namespace {

// Check words that Load expects in the same order as Save writes them.
constexpr uint32_t kCheckStart = 7596;
constexpr uint32_t kCheckAttack = 0x7FFFFFFF;
constexpr uint32_t kCheckInventory = 130178;
constexpr uint32_t kCheckNames = 0x5CC2F003;
constexpr uint32_t kCheckActions = 0x1C000000;
constexpr uint32_t kCheckImage = 1925;
// The fixed block's words saved at the start: sex up to the last of the
// four further words. The resistances follow later.
constexpr int32_t kSavedFixedWords = kCharResistance0;

// A signed count and then each value; LoadList reads the count back unsigned.
void SaveList(SaveStream& stream, const std::vector<int32_t>& list) {
    stream.Save32Signed(static_cast<int32_t>(list.size()));
    for (int32_t value : list) stream.Save32Signed(value);
}

// Read one by one, so that a forged count ends where the stream does.
std::vector<int32_t> LoadList(LoadStream& stream) {
    std::vector<int32_t> list;
    const uint32_t count = stream.Load32();
    for (uint32_t i = 0; i < count && stream.ok(); ++i) list.push_back(stream.Load32Signed());
    return list;
}

}  // namespace

// A negative index answers false without reading; otherwise the answer is true only when
// chars.dat, through chars.idx, holds that record.
bool IsCharacterRecord(int32_t index) {
    std::vector<uint8_t> bytes;
    return index >= 0 && ReadIndexedRecordIfPresent("chars.dat", "chars.idx", 0, static_cast<uint32_t>(index), &bytes);
}

void Character::Save(SaveStream& stream) {
    Entity::Save(stream);
    // The affect count word is brought up to date before the fixed words are written, since Load
    // takes the number of affects to read from that word.
    SyncAffectCount();
    stream.Save32(kCheckStart);
    stream.Save32Signed(database_index_);
    for (int32_t i = 0; i < kSavedFixedWords; ++i) stream.Save32Signed(fixed_[static_cast<size_t>(i)]);
    stream.Save32(kCheckAttack);
    stream.Save32Signed(name_length_);
    natural_attack_.Save(stream);
    // The resistances, words 21 to 25, come after the natural attack rather than with the first
    // block; Load keeps the same split.
    for (int32_t i = kCharResistance0; i < kCharFixedWords; ++i) stream.Save32Signed(fixed_[static_cast<size_t>(i)]);
    for (int32_t value : stats_) stream.Save32Signed(value);
    for (int32_t value : skills_) stream.Save32Signed(value);

    stream.Save32(kCheckInventory);
    inventory_->SaveObjects(stream);
    affects_->Save(stream);
    SaveList(stream, known_spells_);
    inventory_->SaveEquipped(stream);

    stream.Save32(kCheckNames);
    names_.Save(stream);
    position_.Save(stream);
    for (int32_t value : {pixel_x_, pixel_y_, offset_x_, offset_y_, subpixel_x_, subpixel_y_, recovery_, speed_})
        stream.Save32Signed(value);
    SaveList(stream, member_of_);
    SaveList(stream, protected_);
    const std::vector<Character*> enemies = known_enemies();
    stream.Save32Signed(static_cast<int32_t>(enemies.size()));
    // Each enemy is saved as its index in the item manager's character list, which LoadEnemies
    // resolves again.
    for (const Character* enemy : enemies) stream.Save32Signed(items_->IndexOfCharacter(enemy));

    stream.Save32(kCheckActions);
    schedule_->SaveRecords(stream, *items_);
    for (int32_t value : {inventory_->change_counter(), party_flag_, player_flag_, text_red_, text_green_, text_blue_, active_})
        stream.Save32Signed(value);
    back_effects_.Save(stream);
    front_effects_.Save(stream);
    schedule_->SaveWalk(stream);
    stream.Save32(kCheckImage);
    own_sprite_.Save(stream);
    FireOnSave(stream);
}

void Character::Load(LoadStream& stream) {
    // Every read mirrors Save's order. The database index and sprite kind are checked before
    // anything is set from them, and database_index_ changes only when both pass.
    Entity::Load(stream);
    stream.ExpectWord(kCheckStart);
    const int32_t index = stream.Load32Signed();
    for (int32_t i = 0; i < kSavedFixedWords; ++i) fixed_[static_cast<size_t>(i)] = stream.Load32Signed();
    if (!stream.ok()) return;
    if (!IsCharacterRecord(index)) return stream.Fail();
    const int32_t kind = fixed_[kCharSpriteKind];
    // A sprite kind of -1 is let through without the archive check.
    if (kind != -1 && !CharSprites().IsArchiveItem(kind)) return stream.Fail();
    database_index_ = index;
    SetSpriteKind(kind);

    stream.ExpectWord(kCheckAttack);
    name_length_ = stream.Load32Signed();
    natural_attack_.Load(stream);
    for (int32_t i = kCharResistance0; i < kCharFixedWords; ++i) fixed_[static_cast<size_t>(i)] = stream.Load32Signed();
    for (int32_t& value : stats_) value = stream.Load32Signed();
    for (int32_t& value : skills_) value = stream.Load32Signed();

    stream.ExpectWord(kCheckInventory);
    inventory_->LoadObjects(stream);
    // The affect count comes from the fixed word loaded above, which is why the fixed block leads
    // the record.
    affects_->Load(stream, static_cast<uint32_t>(fixed_[kCharAffectCount]));
    known_spells_ = LoadList(stream);
    inventory_->LoadEquipped(stream);

    stream.ExpectWord(kCheckNames);
    names_.Load(stream);
    position_.Load(stream);
    for (int32_t* value : {&pixel_x_, &pixel_y_, &offset_x_, &offset_y_, &subpixel_x_, &subpixel_y_, &recovery_, &speed_})
        *value = stream.Load32Signed();
    member_of_ = LoadList(stream);
    protected_ = LoadList(stream);
    RejoinFightGroups(stream);
    LoadEnemies(stream);

    stream.ExpectWord(kCheckActions);
    schedule_->LoadRecords(stream, *items_);
    inventory_->set_change_counter(stream.Load32Signed());
    for (int32_t* value : {&party_flag_, &player_flag_, &text_red_, &text_green_, &text_blue_, &active_})
        *value = stream.Load32Signed();
    LoadEffectsAndPath(stream);
    stream.ExpectWord(kCheckImage);
    own_sprite_.Load(stream);
    // A stream that failed anywhere stops here, before the database class or the load hook runs.
    if (!stream.ok()) return;
    // The class comes back before the script reads its data.
    LoadFromDatabase(index, true);
    FireOnLoad(stream);
}

void Character::LoadEnemies(LoadStream& stream) {
    known_enemies_.clear();
    const uint32_t count = stream.Load32();
    // An index that resolves to no character fails the stream and keeps the enemies read before
    // it; a failing stream also ends the loop.
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        Character* enemy = items_->Characters().At(stream.Load32Signed());
        if (!enemy) return stream.Fail();
        known_enemies_.emplace_back(enemy);
    }
}

// The manager loaded before the characters: every group a list names must be
// in use there. Outside a game there is nothing to join.
void Character::RejoinFightGroups(LoadStream& stream) {
    if (!stream.ok()) return;
    // The lambda takes its list by value, so sorting leaves the loaded order alone; {3, 1, 3}
    // sorts to {1, 3, 3} and is rejected.
    const auto named_twice = [](std::vector<int32_t> groups) {
        std::sort(groups.begin(), groups.end());
        return std::adjacent_find(groups.begin(), groups.end()) != groups.end();
    };
    if (named_twice(member_of_) || named_twice(protected_)) return stream.Fail();
    // With no item manager, game or fight manager, the lists stay loaded but no manager records
    // the character.
    Game* game = items_ ? items_->game() : nullptr;
    FightManager* fights = game ? game->Fights() : nullptr;
    if (!fights) return;
    for (int32_t group : member_of_)
        if (!fights->AddMember(this, group)) return stream.Fail();
    for (int32_t group : protected_)
        if (!fights->AddProtector(this, group)) return stream.Fail();
}

// The visual effects behind and in front, then the walk under way.
void Character::LoadEffectsAndPath(LoadStream& stream) {
    // These three parts are read after the flags, matching Save, which writes them between the
    // flags and the check word before the image.
    back_effects_.Load(stream);
    front_effects_.Load(stream);
    schedule_->LoadWalk(stream);
}
