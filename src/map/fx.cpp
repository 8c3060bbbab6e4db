/*
 * Animated effects from the misc sprite archive, placed on a map pixel. The constructor turns the
 * pixel into a cell and an offset inside that cell. SetSprite then takes a reference on the sprite
 * and builds a private AnimPlayer for it, noting the cache's reload count at that moment. Tick
 * rebuilds that player whenever the count has moved on, then lets either the animation or the
 * lifetime end the effect. ReleaseSprite drops the player and the reference together, so each
 * AddRef is matched by one Release.
 */
#include "map/fx.h"

#include "support/isometric.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"

// Alpha 0-255 is kept as a 16.16 fixed value; for example, 128 becomes 0x800000.
Fx::Fx(uint32_t map, int32_t pixel_x, int32_t pixel_y, int32_t map_height, int32_t sprite, int32_t sequence,
       int32_t alpha, int32_t lifetime)
    : pixel_x_(pixel_x), pixel_y_(pixel_y), alpha_(alpha << 16), lifetime_(lifetime) {
    position_.map = map;
    ScreenToMap(pixel_x, pixel_y, map_height, &position_.x, &position_.y, &offset_x_, &offset_y_);
    SetSprite(sprite, sequence);
}

Fx::~Fx() { ReleaseSprite(); }

void Fx::ReleaseSprite() {
    player_.reset();
    if (sprite_ >= 0) MiscSprites().Release(sprite_);
    sprite_ = -1;
}

void Fx::SetSprite(int32_t sprite, int32_t sequence) {
    // If the same sprite already has a player, that player keeps running and the new sequence is
    // ignored.
    if (player_ && sprite == sprite_) return;
    ReleaseSprite();
    if (sprite < 0) return;
    MiscSprites().AddRef(sprite);
    sprite_ = sprite;
    sequence_ = sequence;
    reloads_ = MiscSprites().reloads();
    player_ = std::make_unique<AnimPlayer>(MiscSprites().Get(sprite));
    player_->SetSequence(sequence);
}

IsoSprite* Fx::picture() const { return sprite_ >= 0 ? MiscSprites().Get(sprite_) : nullptr; }

bool Fx::PlayerIsCurrent() const { return player_ && reloads_ == MiscSprites().reloads(); }

const AnimPlayer* Fx::player() const { return PlayerIsCurrent() ? player_.get() : nullptr; }

int32_t Fx::Tick() {
    if (player_ && !PlayerIsCurrent()) {
        // The animation it pointed into was loaded again: start it afresh.
        const int32_t sprite = sprite_;
        // Releasing first clears player_. Without this, SetSprite's early return for the same
        // sprite would keep the stale player.
        ReleaseSprite();
        SetSprite(sprite, sequence_);
    }
    // A player tick of 0 ends the effect before the lifetime is checked. After that, -1 lives on,
    // 0 ends it, and anything else counts down: a lifetime of 2 returns 1, 1, then 0.
    if (player_ && player_->Tick() == 0) return 0;
    if (lifetime_ < 0) return 1;
    if (lifetime_ == 0) return 0;
    --lifetime_;
    return 1;
}

void Fx::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32Signed(sprite_);
    // Without a player, a default AnimPlayer is written in its place, so the record always holds a
    // player's state.
    AnimPlayer none;
    (player_ ? *player_ : none).Save(stream);
    position_.Save(stream);
    for (const int32_t word : {pixel_x_, pixel_y_, offset_x_, offset_y_, alpha_, lifetime_}) stream.Save32Signed(word);
    light_.Save(stream);
}

void Fx::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const int32_t sprite = stream.Load32Signed();
    if (!stream.ok()) return;
    // An id the misc archive does not hold fails the stream before the sprite or player changes.
    if (sprite != -1 && !MiscSprites().IsArchiveItem(sprite)) {
        stream.Fail();
        return;
    }
    // Sequence 0 is only a starting point here; the saved player state read next sets where the
    // animation stands.
    if (sprite != sprite_ || !player_) SetSprite(sprite, 0);
    AnimPlayer none;
    (player_ ? *player_ : none).Load(stream);
    position_.Load(stream);
    for (int32_t* word : {&pixel_x_, &pixel_y_, &offset_x_, &offset_y_, &alpha_, &lifetime_})
        *word = stream.Load32Signed();
    light_.Load(stream);
}
