/*
 * Runs the life of one world item: the constructor reads its template record, takes its fields,
 * sprite reference and light, registers with the item manager and sets its script class; the
 * destructor undoes that through LeaveTheWorld. Stacks are split with Split, and every change that
 * touches only one item (charges, burning, equipping, filling a container) splits one item off
 * first. Containers keep two-way links, the holder's contents_ and each item's container_, which
 * every add, remove and teardown updates together. Sound and light follow the active flag set by
 * Activate and Deactivate.
 */
#include "items/object.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "chars/char.h"
#include "game/game.h"
#include "world/indexed.h"
#include "world/recordchk.h"
#include "world/isosprit.h"
#include "game/itemmngr.h"
#include "world/lsmngr.h"
#include "sound/sndsched.h"
#include "world/sprmngr.h"
#include "support/slicer.h"
#include "map/worldmap.h"
#include "script/luabind.h"

namespace {

constexpr char kUnit[] = "src/object";
constexpr char kDataFile[] = "objs.dat";
constexpr char kScriptFile[] = "objsa.dat";
constexpr char kIndexFile[] = "objs.idx";

// What an appraiser of a guild learns of an item class: the table's rows are
// the item classes, its columns the guilds.
constexpr int32_t kGuildCount = 12;
constexpr int32_t kAppraisalLevels[kItemClassCount][kGuildCount] = {};

// Indexes outside the table answer 0 instead of reading past it.
int32_t AppraisalLevel(int32_t item_class, int32_t guild) {
    const bool in_table = item_class >= 0 && item_class < kItemClassCount && guild >= 0 && guild < kGuildCount;
    return in_table ? kAppraisalLevels[item_class][guild] : 0;
}

// Clamps a 64-bit sum into int32 range, so 3000000000 gives 2147483647 instead of wrapping.
int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A game's sounds; none without a game.
SoundList* SoundsOf(const Game* game) { return game ? game->Sounds() : nullptr; }

}  // namespace

Object::Object(lua_State* L, ItemManager& items, int32_t template_id) : Entity(L), items_(&items) {
    // The script state may run out of memory while it is being made, which
    // the script that asked for it gets as an error: nothing of it stays.
    try {
        LoadFromDatabase(template_id, false);
    } catch (...) {
        if (registered()) (void)items_->RemoveObject(this).release();  // the unwinding frees it
        LeaveTheWorld();
        throw;
    }
}

Object::Object(lua_State* L, ItemManager& items) : Entity(L), items_(&items) {}

Object::~Object() { LeaveTheWorld(); }

// The order matters: each content's container_ is cleared before it is deleted, so its own
// teardown does not erase it from contents_ while this loop walks that vector.
void Object::LeaveTheWorld() {
    DetachSound();
    LeaveCarrierAndContainer();
    if (IsoTile* cell = CellOf(items_->game(), position_)) cell->RemoveObject(this);
    // Contents cannot be reached without their container: they go with it.
    for (Object* item : contents_) {
        item->container_ = nullptr;
        items_->Delete(item);
    }
    ReleaseSpriteReferences();
    ReplaceLight(nullptr);
}

void Object::LeaveCarrierAndContainer() {
    if (owner_) owner_->ForgetCarried(this);
    owner_ = nullptr;
    if (container_) {
        std::vector<Object*>& siblings = container_->contents_;
        // Erase-remove drops every entry that is this object from the container's list.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    container_ = nullptr;
}

void Object::LoadFromDatabase(int32_t template_id, bool reload) {
    const std::vector<uint8_t> bytes = ReadIndexedRecord(kDataFile, kIndexFile, 0, static_cast<uint32_t>(template_id));
    ObjectRecord record;
    const RecordPlace place{kUnit, kDataFile, template_id};
    // Parsing fills `record` only on success, so a failed parse leaves it default-built.
    if (!ParseObjectRecord(bytes.data(), bytes.size(), &record)) RecordFault(place, __LINE__, "its fields do not fit it");
    // A picture the archive does not hold would be blamed on the archive.
    CheckRecordPicture(place, ObjectSprites(), record.fixed[kObjSprite]);
    CheckRecordPicture(place, ObjectSprites(), record.icon);
    CheckRecordScriptChunk(place, record.script.chunk);
    template_id_ = template_id;
    // A reload after a saved game keeps the loaded fixed block, names, contents and registration,
    // and redoes only the script chunk and class.
    if (!reload) {
        fixed_ = record.fixed;
        TakeRecord(record);
        TakeSpriteReferences();
        items_->AddObject(this);
    }
    // Its class comes from its game's scripts: a record has no meaning
    // outside a game.
    const Game* game = items_->game();
    if (!game) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    game->Scripts()->Require(record.script.chunk);
    // Without a class no "oncreate" fires.
    if (!SetClass(record.script.class_name.c_str())) return;
    if (!reload) FireOnCreate();
}

void Object::TakeRecord(const ObjectRecord& record) {
    // Resets the per-object state, so that only the template's values remain.
    contents_.clear();
    owner_ = nullptr;
    active_ = false;
    own_icon_ = OwnImage();
    knowledge_level_ = 0;
    quantity_ = 1;
    SetIconIndex(record.icon);
    names_ = EntityNames::From(record.names);
    RecomputeNameLength();
    damage_.reset();
    if (IsWeaponClass(item_class())) {
        fixed_[kObjFlags] |= kObjWeapon;
        // A weapon record without damage gets a default-built ramp, so every weapon has a damage_.
        damage_ = std::make_unique<Damage>(record.damage.value_or(DamageRecord{}));
    }
    ReplaceLight(nullptr);
    always_lit_ = 0;
    if (record.light) {
        const LightRecord& light = *record.light;
        always_lit_ = light.always_lit;
        // Both the always-lit word and the light come from the record; a record without a light
        // leaves the object with none.
        ReplaceLight(std::make_unique<LightSource>(light.red, light.green, light.blue, light.radius_index,
                                                   static_cast<uint32_t>(light.intensity), always_lit_));
    }
}

void Object::ReplaceLight(std::unique_ptr<LightSource> light) {
    // Unregistering before the old light is destroyed keeps a script handle from naming freed
    // memory.
    if (light_) UnregisterHandle(light_.get());
    light_ = std::move(light);
}

LightSource* Object::CreateLight() {
    ReplaceLight(std::make_unique<LightSource>());
    return light_.get();
}

void Object::DestroyLight() { ReplaceLight(nullptr); }

void Object::TakeSpriteReferences() {
    // Releasing first keeps the cache's count balanced when this runs again, as it does in
    // CopyStateFrom after fixed_ has been overwritten.
    ReleaseSpriteReferences();
    ObjectSprites().AddRef(fixed_[kObjSprite]);
    referenced_sprite_ = fixed_[kObjSprite];
}

void Object::ReleaseSpriteReferences() {
    // -1 means no reference is held, so a second release does nothing.
    if (referenced_sprite_ != -1) ObjectSprites().Release(referenced_sprite_);
    referenced_sprite_ = -1;
}

void Object::RecomputeNameLength() { name_length_ = static_cast<int32_t>(GetName().size()); }

void Object::CacheLuaTriggers() {
    CacheLuaTrigger("onhit", kObjectOnHit);
    CacheLuaTrigger("ontaken", kObjectOnTaken);
    CacheLuaTrigger("ondropped", kObjectOnDropped);
    CacheLuaTrigger("onuse", kObjectOnUse);
    CacheLuaTrigger("description", kObjectDescription);
    CacheLuaTrigger("onequip", kObjectOnEquip);
    CacheLuaTrigger("onunequip", kObjectOnUnequip);
}

std::string Object::GetName() const {
    return quantity_ == 1 ? names_.Single() : names_.Counted(quantity_);
}

PlayableMultiAnim* Object::GetIcon() {
    // An image of the object's own takes precedence over the cached icon.
    if (own_icon_.present()) return own_icon_.animation();
    return ObjectSprites().Get(icon_index());
}

PlayableMultiAnim* Object::GetSprite() { return ObjectSprites().Get(referenced_sprite_); }

std::vector<uint8_t> Object::LoadScriptRecord() const {
    return ReadIndexedRecord(kScriptFile, kIndexFile, 1, static_cast<uint32_t>(template_id_));
}

int32_t Object::Tick() {
    // Always answers 1. Inactive objects, and objects that do not burn, change nothing.
    if (!active_ || !HasFlag(kObjBurns)) return 1;
    const int32_t left = charges();
    // -1 is unlimited and never runs out; any other count at or below 0 puts the object out.
    if (left != -1 && left <= 0) {
        Deactivate();
        return 1;
    }
    SoundList* sounds = SoundsOf(items_->game());
    if (sounds && sounds->Holds(sound_)) sounds->PlayNow(sound_);
    // SplitOneOff answers this object. Example: an active stack of 3 with 5 charges keeps 1 item
    // at 4 charges, and the 2 split off keep 5.
    if (left != -1) SplitOneOff()->fixed_[kObjCharges] = left - 1;
    return 1;
}

Object* Object::NewPartOfStack(int32_t quantity) {
    // The constructor loads the template in full (and fires "oncreate"); CopyStateFrom then
    // overwrites that state with this stack's.
    auto* part = new Object(script_state(), *items_, template_id_);
    part->CopyStateFrom(*this);
    part->quantity_ = quantity;
    return part;
}

// The items of one stack are alike, so a part of it is what the whole was:
// the fixed block (charges, flags and any word a script changed), how much
// is known of it, its names, damage, own icon and script data, and where it
// lies. What belongs to one object alone stays behind: the carrier or
// container (the caller places the part), the contents, and being active
// with its sound and light (only the object that was lit burns).
void Object::CopyStateFrom(const Object& original) {
    fixed_ = original.fixed_;
    TakeSpriteReferences();
    SetIconIndex(original.icon_index());
    knowledge_level_ = original.knowledge_level_;
    names_ = original.names_;
    name_length_ = original.name_length_;
    // Without damage on the original, the part keeps the damage its own template gave it.
    if (original.damage_) damage_ = std::make_unique<Damage>(*original.damage_);
    own_icon_.CopyFrom(original.own_icon_);
    position_.map = original.position_.map;
    position_.x = original.position_.x;
    position_.y = original.position_.y;
    CopyTableFrom(original);
}

Object* Object::Split(int32_t count) {
    // Example: quantity 5, Split(2) leaves 2 here and answers a new object of 3; Split(5) or
    // Split(0) answers this object.
    if (count < 1 || count >= quantity_) return this;
    Object* rest = NewPartOfStack(quantity_ - count);
    quantity_ = count;
    // The rest goes to the first place that applies: the carrier, then the container, then the map
    // cell.
    if (owner_) {
        owner_->AddToInventory(rest, -1, false);
    } else if (container_) {
        rest->container_ = container_;
        container_->contents_.push_back(rest);
    } else if (IsoTile* cell = CellOf(items_->game(), position_)) {
        cell->AddObject(rest);
    }
    return rest;
}

Object* Object::SplitOneOff() {
    Split(1);
    return this;
}

std::string Object::GetDescription(int32_t level) const {
    if (level < 0) level = knowledge_level_;
    const std::vector<uint8_t> record = LoadScriptRecord();
    const std::vector<std::string> pieces = ParseDescriptionPieces(record.data(), record.size());
    std::string description;
    // Pieces 0 to `level` inclusive: with pieces {"A","B","C"} and level 1 the answer is "A B"; a
    // level past the end gives every piece.
    for (size_t i = 0; i < pieces.size() && static_cast<int64_t>(i) <= level; ++i) {
        if (i > 0) description += ' ';
        description += pieces[i];
    }
    return description;
}

std::string Object::DescriptionFor(Character* reader) {
    if (HasTrigger(kObjectDescription)) {
        const HookResult answer = CallHook("description", reader);
        // A hook that answers no text falls back to the record's pieces.
        if (answer.has_text) return answer.text;
    }
    return GetDescription();
}

// Raise-only: a call with a lower level than the known one changes nothing.
void Object::SetKnowledgeLevel(int32_t level) { knowledge_level_ = std::max(knowledge_level_, level); }

std::string Object::Appraise(Character* appraiser) {
    int32_t level = knowledge_level_;
    std::optional<std::string> told;
    // The hook takes precedence over the guild table; an appraiser with neither keeps the current
    // level.
    if (appraiser->HasTrigger(kCharOnAppraise)) {
        const HookAnswers<2> answer = appraiser->CallHookFor<2>("onappraise", this, knowledge_level_);
        if (answer[0].has_text) told = answer[0].text;
        if (answer[1].called) level = answer[1].value;
    } else if (appraiser->guild() != -1) {
        level = AppraisalLevel(item_class(), appraiser->guild());
    }
    // The level is raised before the description is built, so the description already reflects
    // what was learnt.
    SetKnowledgeLevel(level);
    std::string result = DescriptionFor(appraiser);
    if (told) result += std::string("\x01 ") + *told;
    return result;
}

int32_t Object::Recharge(int32_t amount) {
    // Unlimited charges (-1) cannot be recharged.
    if (amount < 1 || charges() == -1) return 0;
    // Example: maximum 10, charges 7, amount 5 gives room 3 and adds 3.
    const int64_t room = std::max<int64_t>(0, int64_t{fixed_[kObjMaxCharges]} - charges());
    const int32_t added = static_cast<int32_t>(std::min<int64_t>(amount, room));
    if (added > 0) ChangeCharges(added);
    return added;
}

int32_t Object::Discharge(int32_t amount) {
    // Example: charges 3, amount 5 takes 3 and leaves 0.
    if (amount < 1 || charges() <= 0) return 0;
    const int32_t taken = std::min(amount, charges());
    ChangeCharges(-taken);
    return taken;
}

// The item changed no longer matches the rest of its stack.
void Object::ChangeCharges(int32_t by) {
    // Split(1) leaves this object as the single changed item, and the rest keep the old count.
    if (quantity_ > 1) {
        Split(1);
        fixed_[kObjFlags] &= ~kObjStackable;
    }
    fixed_[kObjCharges] += by;
}

int32_t Object::AddItem(Object* item) {
    if (item_class() != kContainerClass) return kNotAContainer;
    // Holds is true for the container itself too, so adding an object to itself is refused here.
    if (!item || item->Holds(this) || item->owner_ || item->container_) return kContainerInItself;
    if (static_cast<int64_t>(contents_.size()) >= fixed_[kObjMaxContents]) return kContainerFull;
    // The limit itself is refused: limit 100, contents 60 and an item of 40 give 100, which fails.
    if (int64_t{GetContainedWeight()} + item->GetTotalWeight() >= fixed_[kObjMaxContentWeight])
        return kContainerTooHeavy;
    // In a stack of containers only the one item kept here holds the new content.
    SplitOneOff();
    contents_.push_back(item);
    item->container_ = this;
    return kContainerDone;
}

int32_t Object::RemoveItem(Object* item) {
    if (item_class() != kContainerClass) return kNotAContainer;
    const auto found = std::find(contents_.begin(), contents_.end(), item);
    if (found == contents_.end()) return kNotInContainer;
    return RemoveItemAt(static_cast<int32_t>(found - contents_.begin()));
}

int32_t Object::RemoveItemAt(int32_t index) {
    if (item_class() != kContainerClass) return kNotAContainer;
    if (index < 0 || static_cast<size_t>(index) >= contents_.size()) return kNotInContainer;
    // The link back is cleared before the entry is erased, so both sides agree afterwards.
    contents_[static_cast<size_t>(index)]->container_ = nullptr;
    contents_.erase(contents_.begin() + index);
    return kContainerDone;
}

int32_t Object::GetContainedWeight() const {
    // Walked with a list of its own: a deep nest must not run out of stack.
    int64_t total = 0;
    std::vector<const Object*> pending(contents_.begin(), contents_.end());
    while (!pending.empty()) {
        const Object* item = pending.back();
        pending.pop_back();
        // Example: a content of weight 2 and quantity 3 counts 6, plus whatever it holds.
        total += int64_t{item->Word(kObjWeight)} * item->quantity_;
        pending.insert(pending.end(), item->contents_.begin(), item->contents_.end());
    }
    return Saturated(total);
}

int32_t Object::GetTotalWeight() const {
    return Saturated(int64_t{Word(kObjWeight)} * quantity_ + GetContainedWeight());
}

bool Object::Holds(const Object* object) const {
    // Walks up the container_ chain from `object` itself, so the answer is true when `object` is
    // this one.
    for (const Object* at = object; at; at = at->container_)
        if (at == this) return true;
    return false;
}

void Object::OnEquipped() {
    // Any count but 0 splits, unlimited (-1) included.
    if (charges() != 0) SplitOneOff();
    Activate();
}

void Object::OnUnequipped() { Deactivate(); }

void Object::Activate() {
    active_ = true;
    AttachSound();
    // An always-lit light is never switched, so it stays on whether or not the object is active.
    if (light_ && !always_lit_) light_->Switch(true);
}

void Object::Deactivate() {
    active_ = false;
    DetachSound();
    if (light_ && !always_lit_) light_->Switch(false);
}

void Object::AttachSound() {
    SoundList* sounds = SoundsOf(items_->game());
    // An existing sound still held by the list is kept, so repeated activation does not start a
    // second one.
    if (!sounds || fixed_[kObjSound] == -1 || sounds->Holds(sound_)) return;
    sound_ = sounds->CreateSound(fixed_[kObjSound], &position_);
    sound_->SetLoop(0, 0);
}

void Object::DetachSound() {
    SoundList* sounds = SoundsOf(items_->game());
    if (sounds) sounds->DetachSound(sound_);
    // The pointer is cleared even without a sound list, so a later AttachSound starts a new sound.
    sound_ = nullptr;
}
