// An object's saved record. References to other world objects are their
// positions in the item manager's lists; check words between the parts catch
// a record that has slipped.
#include <vector>

#include "chars/char.h"
#include "world/indexed.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "world/sprmngr.h"
#include "support/filemngr.h"
#include "support/volume.h"

namespace {

constexpr uint32_t kCheckLight = 2499;
constexpr uint32_t kCheckState = 0x100005CD;
constexpr uint32_t kLightPresent = 255;
// Words 3 to 34 of the fixed block are saved in order after the fumble words.
constexpr int32_t kFirstPlainWord = kObjFlags;
constexpr int32_t kLastPlainWord = kObjSpare1;

}  // namespace

bool IsObjectRecord(int32_t id) {
    std::vector<uint8_t> bytes;
    return id >= 0 && ReadIndexedRecordIfPresent("objs.dat", "objs.idx", 0, static_cast<uint32_t>(id), &bytes);
}

namespace {

// Whether "sfx.tpk" holds entry `id`, or `id` is -1 (no sound).
bool IsSoundOrNone(int32_t id) {
    if (id == -1) return true;
    const char* path = FileManager::FindFile("sfx.tpk", 0, 0);
    return id >= 0 && path && id < VolumeEntryCount(path);
}

}  // namespace

void Object::Save(SaveStream& stream) {
    Entity::Save(stream);
    stream.Save32Signed(template_id_);
    for (ObjectField word : {kObjClass, kObjWeight, kObjValue}) stream.Save32Signed(fixed_[word]);
    stream.Save32(damage_ ? 0 : 1);
    if (damage_) damage_->Save(stream);
    stream.Save32Signed(fixed_[kObjFumbleRange]);
    stream.Save32Signed(fixed_[kObjFumbleTable]);
    for (int32_t word = kFirstPlainWord; word <= kLastPlainWord; ++word)
        stream.Save32Signed(fixed_[static_cast<size_t>(word)]);
    stream.Save32(kCheckLight);
    stream.Save32(light_ ? kLightPresent : 0);
    if (light_) light_->Save(stream);
    stream.Save32Signed(always_lit_);
    stream.Save32(kCheckLight);
    names_.Save(stream);
    stream.Save32Signed(knowledge_level_);
    position_.Save(stream);
    stream.Save32Signed(static_cast<int32_t>(contents_.size()));
    for (const Object* item : contents_) stream.Save32Signed(items_->IndexOfObject(item));
    stream.Save32Signed(name_length_);
    stream.Save32Signed(items_->IndexOfCharacter(owner_));
    stream.Save32(kCheckState);
    stream.Save32(active_ ? 1 : 0);
    stream.Save32Signed(quantity_);
    own_icon_.Save(stream);
    FireOnSave(stream);
}

void Object::Load(LoadStream& stream) {
    Entity::Load(stream);
    const int32_t id = stream.Load32Signed();
    for (ObjectField word : {kObjClass, kObjWeight, kObjValue}) fixed_[word] = stream.Load32Signed();
    const uint32_t damage_absent = stream.Load32();
    if (damage_absent > 1) stream.Fail();
    damage_.reset();
    if (damage_absent == 0 && stream.ok()) {
        damage_ = std::make_unique<Damage>();
        damage_->Load(stream);
    }
    fixed_[kObjFumbleRange] = stream.Load32Signed();
    fixed_[kObjFumbleTable] = stream.Load32Signed();
    for (int32_t word = kFirstPlainWord; word <= kLastPlainWord; ++word)
        fixed_[static_cast<size_t>(word)] = stream.Load32Signed();
    stream.ExpectWord(kCheckLight);
    const uint32_t light = stream.Load32();
    if (light != 0 && light != kLightPresent) stream.Fail();
    ReplaceLight(nullptr);
    if (light == kLightPresent && stream.ok()) {
        ReplaceLight(std::make_unique<LightSource>());
        light_->Load(stream);
    }
    always_lit_ = stream.Load32Signed();
    stream.ExpectWord(kCheckLight);
    names_.Load(stream);
    knowledge_level_ = stream.Load32Signed();
    position_.Load(stream);
    LoadContents(stream);
    name_length_ = stream.Load32Signed();
    // The carrier has claimed it already: characters load first.
    const int32_t owner = stream.Load32Signed();
    if (stream.ok() && (owner == -1 ? owner_ != nullptr : items_->Characters().At(owner) != owner_ || !owner_))
        stream.Fail();
    stream.ExpectWord(kCheckState);
    const uint32_t active = stream.Load32();
    quantity_ = stream.Load32Signed();
    own_icon_.Load(stream);
    if (!stream.ok()) return;
    // A stack holds at least one item.
    if (active > 1 || quantity_ < 1 || !IsObjectRecord(id) || !ObjectSprites().IsArchiveItem(fixed_[kObjSprite]))
        return stream.Fail();
    if (active && !IsSoundOrNone(fixed_[kObjSound])) return stream.Fail();
    active_ = active != 0;
    // An active object's sound goes on where it stopped being heard.
    if (active_) AttachSound();
    TakeSpriteReferences();
    // The class comes back before the script reads its data.
    LoadFromDatabase(id, true);
    FireOnLoad(stream);
}

void Object::LoadContents(LoadStream& stream) {
    for (Object* item : contents_) item->container_ = nullptr;
    contents_.clear();
    const uint32_t count = stream.Load32();
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        Object* item = items_->Objects().At(stream.Load32Signed());
        // Each object lies in one container, not in itself, and is not carried.
        if (!item || item->container_ || item->owner_ || item->Holds(this)) return stream.Fail();
        item->container_ = this;
        contents_.push_back(item);
    }
}
