// Sprite managers: the reference-counted sprite cache of one archive. The
// first reference to an index loads that item as an IsoSprite, the last
// release deletes it, and every tick the animated sprites advance. Sprites
// made at run time get indices from the manager's first run-time index on.
#pragma once

#include <cstdint>
#include <vector>

class IsoSprite;

class SpriteManager {
public:
    SpriteManager(const char* archive, int32_t first_dynamic_index);
    virtual ~SpriteManager();
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    // Takes one reference on item `index` of the archive, loading it (with
    // the current transparency option) on the first. An item the archive
    // lacks is the loader's fatal error.
    void AddRef(int32_t index);
    // Stores a sprite made at run time (owned from now on) under the next
    // run-time index with one reference, and answers that index.
    int32_t AddDynamic(IsoSprite* sprite);
    // Drops one reference; the last deletes the sprite. Releasing what holds
    // no reference is refused and logged.
    void Release(int32_t index);
    // Whether the archive holds an item at `index`, or a run-time sprite lives
    // there: what a saved game may name. (Whether the item loads is the
    // loader's to say.)
    bool IsArchiveItem(int32_t index) const;
    // Whether the archive is there and holds no item at `index`: a record
    // that names it is damaged.
    bool ArchiveLacks(int32_t index) const;
    // The sprite of a live slot, null for any other index.
    IsoSprite* Get(int32_t index) const;
    // One animation tick for every loaded sprite that has sequences.
    void AnimateAll();
    // Loads every live sprite of the archive again with the current
    // transparency option.
    void ReloadAll();
    // Deletes every sprite and returns to the empty state.
    void Clear();

    const char* GetArchive() const { return archive_; }
    int32_t GetCapacity() const { return static_cast<int32_t>(counts_.size()); }
    int32_t GetRefCount(int32_t index) const;
    int32_t GetAnimatedCount() const { return static_cast<int32_t>(animated_.size()); }
    int32_t GetFirstDynamicIndex() const { return first_dynamic_; }
    // Changes whenever a sprite of this cache is deleted or loaded again:
    // whoever plays one with a player of its own (which points into the
    // sprite) starts it afresh then.
    uint32_t generation() const { return generation_; }
    // Changes only when the loaded sprites are loaded again or all dropped:
    // a player on a sprite it holds a reference on need not follow the
    // deletion of some other sprite.
    uint32_t reloads() const { return reloads_; }

private:
    void GrowTo(int32_t index);
    void AddIfAnimated(IsoSprite* sprite);
    void RemoveAnimated(IsoSprite* sprite);

    const char* archive_;
    std::vector<int32_t> counts_;
    std::vector<IsoSprite*> sprites_;
    std::vector<bool> loading_;
    std::vector<IsoSprite*> animated_;
    const int32_t first_dynamic_;
    int32_t next_dynamic_;
    uint32_t generation_ = 0;
    uint32_t reloads_ = 0;
};

// The six caches of the program, one per sprite archive. They live for the
// whole run: shutdown clears them, nothing destroys them (a destructor run
// after the graphics library has gone could not free their images).
SpriteManager& MiscSprites();      // "misc.tpk"
SpriteManager& FloorSprites();     // "floors.tpk"
SpriteManager& FringeSprites();    // "fringes.tpk"
SpriteManager& CharSprites();      // "chars.tpk"
SpriteManager& ObjectSprites();    // "objs.tpk"
SpriteManager& WidgetSprites();    // "widgets.tpk"

// The tick's animation step: every cache but the widgets'.
void AnimateWorldSprites();
// After the transparency option changed: every cache but the widgets'.
void ReloadWorldSprites();
// Shutdown: empties all six.
void ClearAllSpriteManagers();
