#include "world/sprmngr.h"

#include <algorithm>

#include "world/isosprit.h"
#include "support/filemngr.h"
#include "support/volume.h"
#include "support/options.h"
#include "support/slicer.h"

namespace {

constexpr char kUnit[] = "src/sprmngr";
// Growing for an index makes room for this many more past it.
constexpr int32_t kGrowthMargin = 33;

bool TranslucencyAllowed() { return Options::transparency != 0; }

bool IsAnimated(const IsoSprite* sprite) { return sprite->GetPlayer() && sprite->GetSequenceCount() > 0; }

}  // namespace

SpriteManager::SpriteManager(const char* archive, int32_t first_dynamic_index)
    : archive_(archive), first_dynamic_(first_dynamic_index), next_dynamic_(first_dynamic_index) {}

SpriteManager::~SpriteManager() { Clear(); }

void SpriteManager::GrowTo(int32_t index) {
    if (index < GetCapacity()) return;
    const size_t size = static_cast<size_t>(index) + kGrowthMargin;
    counts_.resize(size, 0);
    sprites_.resize(size, nullptr);
    loading_.resize(size, false);
}

int32_t SpriteManager::GetRefCount(int32_t index) const {
    return index >= 0 && index < GetCapacity() ? counts_[static_cast<size_t>(index)] : 0;
}

bool SpriteManager::IsArchiveItem(int32_t index) const {
    if (index < 0) return false;
    if (GetRefCount(index) > 0) return true;
    const char* path = FileManager::FindFile(archive_, 0, 0);
    return path && index < VolumeEntryCount(path);
}

bool SpriteManager::ArchiveLacks(int32_t index) const {
    return FileManager::FindFile(archive_, 0, 0) && !IsArchiveItem(index);
}

void SpriteManager::AddRef(int32_t index) {
    if (index < 0) {
        // No archive has such an item: the loader reports it and ends.
        IsoSprite(archive_).Load(index, TranslucencyAllowed());
    }
    GrowTo(index);
    const size_t slot = static_cast<size_t>(index);
    if (counts_[slot] == 0) {
        // Loading may come back here (generated walls reference their pieces
        // in this very manager) and grow the arrays, so nothing is held
        // across it. An item that needs itself to load never finishes.
        if (loading_[slot]) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
        loading_[slot] = true;
        IsoSprite* sprite = new IsoSprite(archive_, index, TranslucencyAllowed());
        loading_[slot] = false;
        sprites_[slot] = sprite;
        AddIfAnimated(sprite);
    }
    ++counts_[slot];
}

int32_t SpriteManager::AddDynamic(IsoSprite* sprite) {
    // An archive item referenced at a run-time index keeps its slot.
    while (GetRefCount(next_dynamic_) > 0) ++next_dynamic_;
    const int32_t index = next_dynamic_++;
    GrowTo(index);
    sprites_[static_cast<size_t>(index)] = sprite;
    ++counts_[static_cast<size_t>(index)];
    return index;
}

void SpriteManager::Release(int32_t index) {
    if (GetRefCount(index) <= 0) {
        Log("%s: release of %s sprite %d, which holds no reference, refused\n", kUnit, archive_, index);
        return;
    }
    const size_t slot = static_cast<size_t>(index);
    if (--counts_[slot] > 0) return;
    RemoveAnimated(sprites_[slot]);
    delete sprites_[slot];
    sprites_[slot] = nullptr;
    ++generation_;
}

IsoSprite* SpriteManager::Get(int32_t index) const {
    return GetRefCount(index) > 0 ? sprites_[static_cast<size_t>(index)] : nullptr;
}

void SpriteManager::AddIfAnimated(IsoSprite* sprite) {
    if (IsAnimated(sprite)) animated_.push_back(sprite);
}

void SpriteManager::RemoveAnimated(IsoSprite* sprite) {
    for (size_t i = animated_.size(); i-- > 0;) {
        if (animated_[i] != sprite) continue;
        animated_[i] = animated_.back();
        animated_.pop_back();
        return;
    }
}

void SpriteManager::AnimateAll() {
    for (size_t i = animated_.size(); i-- > 0;) animated_[i]->GetPlayer()->Tick();
}

void SpriteManager::ReloadAll() {
    ++generation_;
    ++reloads_;
    // Reloading a generated wall references its pieces here again, so the
    // slots are walked by number and the animated list is made afresh.
    for (int32_t index = 0; index < GetCapacity(); ++index) {
        if (IsoSprite* sprite = Get(index)) sprite->Reload(TranslucencyAllowed());
    }
    animated_.clear();
    for (int32_t index = 0; index < GetCapacity(); ++index) {
        IsoSprite* sprite = Get(index);
        if (sprite && sprite->GetItem() == index) AddIfAnimated(sprite);
    }
}

void SpriteManager::Clear() {
    ++generation_;
    ++reloads_;
    for (size_t slot = 0; slot < sprites_.size(); ++slot) {
        if (counts_[slot] > 0) delete sprites_[slot];
    }
    counts_ = {};
    sprites_ = {};
    loading_ = {};
    animated_ = {};
    next_dynamic_ = first_dynamic_;
}

namespace {

// Made on first use and never destroyed (see the header).
SpriteManager* const managers[] = {
    new SpriteManager("misc.tpk", 51),   new SpriteManager("floors.tpk", 52), new SpriteManager("fringes.tpk", 188),
    new SpriteManager("chars.tpk", 47),  new SpriteManager("objs.tpk", 175),  new SpriteManager("widgets.tpk", 65),
};
enum { kMisc, kFloors, kFringes, kChars, kObjects, kWidgets };

}  // namespace

SpriteManager& MiscSprites() { return *managers[kMisc]; }
SpriteManager& FloorSprites() { return *managers[kFloors]; }
SpriteManager& FringeSprites() { return *managers[kFringes]; }
SpriteManager& CharSprites() { return *managers[kChars]; }
SpriteManager& ObjectSprites() { return *managers[kObjects]; }
SpriteManager& WidgetSprites() { return *managers[kWidgets]; }

void AnimateWorldSprites() {
    for (int m : {kMisc, kFloors, kFringes, kChars, kObjects}) managers[m]->AnimateAll();
}

void ReloadWorldSprites() {
    for (int m : {kFloors, kFringes, kChars, kObjects, kMisc}) managers[m]->ReloadAll();
}

void ClearAllSpriteManagers() {
    for (SpriteManager* manager : managers) manager->Clear();
}
