/*
 * Maps an effect id to a misc sprite and plays that sprite's animation for as long as the effect
 * lives, inside a list that ticks, saves and loads its effects. Each effect holds a reference on
 * its sprite from construction until destruction. It also remembers the sprite manager's reload
 * count, so a reloaded animation is noticed: player() then answers null, and the next Tick
 * restarts from sequence 0.
 */
#include "chars/viseffect.h"

#include <iterator>

#include "world/isosprit.h"
#include "world/sprmngr.h"

namespace {

// Misc sprites by effect id.
constexpr int32_t kEffectSprites[] = {10, 14, 13, 12, 11};

}  // namespace

int32_t VisualEffectSprite(int32_t id) {
    // Ids 0 to 4 index the table; any other id gives -1.
    if (id < 0 || id >= static_cast<int32_t>(std::size(kEffectSprites))) return -1;
    return kEffectSprites[id];
}

VisualEffect::VisualEffect(int32_t id, int32_t colour)
    : id_(id), colour_(colour), sprite_(VisualEffectSprite(id)), reloads_(MiscSprites().reloads()) {
    MiscSprites().AddRef(sprite_);
    player_ = AnimPlayer(MiscSprites().Get(sprite_));
    player_.SetSequence(0);
}

VisualEffect::~VisualEffect() { MiscSprites().Release(sprite_); }

IsoSprite* VisualEffect::picture() const { return MiscSprites().Get(sprite_); }

const AnimPlayer* VisualEffect::player() const {
    // The player points into the animation it was built from, so after a reload it must not be
    // read.
    return reloads_ == MiscSprites().reloads() ? &player_ : nullptr;
}

int32_t VisualEffect::Tick() {
    if (reloads_ != MiscSprites().reloads()) {
        // The animation it pointed into was loaded again: start it afresh.
        reloads_ = MiscSprites().reloads();
        player_ = AnimPlayer(MiscSprites().Get(sprite_));
        player_.SetSequence(0);
    }
    // VisualEffectList removes an effect once this returns 0.
    return player_.Tick();
}

void VisualEffect::Save(SaveStream& stream) {
    stream.Save32Signed(id_);
    player_.Save(stream);
    // Load reads these fields in the same order: id, player, then colour.
    stream.Save32Signed(colour_);
}

std::unique_ptr<VisualEffect> VisualEffect::Load(LoadStream& stream) {
    const int32_t id = stream.Load32Signed();
    if (!stream.ok()) return nullptr;
    // The id is checked before an effect is built, so an id with no table entry, or whose sprite
    // is not in the archive, fails the stream.
    if (VisualEffectSprite(id) < 0 || !MiscSprites().IsArchiveItem(VisualEffectSprite(id))) {
        stream.Fail();
        return nullptr;
    }
    // The colour -1 holds only until the saved colour is read below.
    auto effect = std::make_unique<VisualEffect>(id, -1);
    effect->player_.Load(stream);
    effect->colour_ = stream.Load32Signed();
    return stream.ok() ? std::move(effect) : nullptr;
}

void VisualEffectList::Add(int32_t id, int32_t colour) {
    // An effect whose sprite is not in the archive is not added, and the caller is not told.
    if (MiscSprites().IsArchiveItem(VisualEffectSprite(id)))
        effects_.push_back(std::make_unique<VisualEffect>(id, colour));
}

void VisualEffectList::Remove(size_t index) {
    if (index < effects_.size()) effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(index));
}

void VisualEffectList::RemoveFirst(int32_t id) {
    for (size_t i = 0; i < effects_.size(); ++i)
        if (effects_[i]->id() == id) {
            Remove(i);
            return;
        }
}

void VisualEffectList::Tick() {
    // Walks backward, so erasing index i does not shift the effects not yet ticked.
    for (size_t i = effects_.size(); i-- > 0;)
        if (effects_[i]->Tick() == 0) Remove(i);
}

void VisualEffectList::Save(SaveStream& stream) {
    stream.Save32(static_cast<uint32_t>(effects_.size()));
    for (const auto& effect : effects_) effect->Save(stream);
}

void VisualEffectList::Load(LoadStream& stream) {
    effects_.clear();
    const uint32_t count = stream.Load32();
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        std::unique_ptr<VisualEffect> effect = VisualEffect::Load(stream);
        if (!effect) break;
        effects_.push_back(std::move(effect));
    }
    // VisualEffect::Load gives null only when the stream has failed, so a bad entry leaves the
    // list empty rather than partly loaded.
    if (!stream.ok()) effects_.clear();
}
