#include "game/missile.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chars/char.h"
#include "chars/combat.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "map/tileflags.h"
#include "map/worldmap.h"
#include "maf/sprite.h"
#include "support/filemngr.h"
#include "support/isometric.h"
#include "support/slicer.h"
#include "world/indexed.h"
#include "world/recordchk.h"
#include "world/isosprit.h"
#include "world/lsmngr.h"
#include "world/sprmngr.h"

namespace {

constexpr char kUnit[] = "src/missile";
constexpr char kDataFile[] = "misls.dat";
constexpr char kIndexFile[] = "misls.idx";

constexpr uint32_t kPlayerAbsent = 0;
constexpr uint32_t kPlayerPresent = 255;
// Far beyond any map in one update; no saved or scripted speed goes further.
constexpr int32_t kMaxSpeed = 4096;
// Saved positions beyond this are damage.
constexpr int32_t kMaxPixel = kMissileFarthestPixel;
// The flight is looked at every few pixels of its way: a missile cannot
// pass a cell of the 48 x 24 diamonds without landing on it at least once.
constexpr int32_t kCheckedPixels = 4;
constexpr int32_t kSubPixels = 16;
constexpr fixed kFullTurn = 256 << 16;

// A 16.16 value rounded to the nearest integer, halves upward, as the
// library rounds its fixed-point numbers.
int32_t RoundFixed(int64_t value) { return static_cast<int32_t>((value + 0x8000) >> 16); }

// The frame's picture as a bitmap of its own depth that rotate_sprite
// takes: bitmaps are copied, run-length images drawn out.
BITMAP* FrameBitmap(const Sprite& frame) {
    const auto kind = frame.GetKind();
    switch (kind) {
        case SpriteKind::Paletted:
        case SpriteKind::Bitmap:
        case SpriteKind::AlphaBitmap: {
            BITMAP* source = frame.GetBitmap();
            BITMAP* copy = create_bitmap_ex(bitmap_color_depth(source), source->w, source->h);
            if (!copy) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
            blit(source, copy, 0, 0, 0, 0, source->w, source->h);
            return copy;
        }
        case SpriteKind::Rle:
        case SpriteKind::AlphaRle:
        case SpriteKind::PalettedRle: {
            RLE_SPRITE* source = frame.GetRle();
            BITMAP* copy = create_bitmap_ex(source->color_depth, source->w, source->h);
            if (!copy) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
            clear_to_color(copy, kind == SpriteKind::AlphaRle ? 0 : bitmap_mask_color(copy));
            draw_rle_sprite(copy, source, 0, 0);
            return copy;
        }
        case SpriteKind::Callback:
            break;
    }
    Fatal("Unsupported type for rotating missile: %d", static_cast<int>(kind));
}

struct TurnedFrame {
    Sprite* sprite;
    int16_t hot_x, hot_y;
};

// One frame turned by `angle` (counter-clockwise on the screen).
TurnedFrame TurnFrame(const MultiAnimFrame& frame, fixed angle) {
    const Sprite& source = *frame.sprite;
    BITMAP* picture = FrameBitmap(source);
    const int64_t w = picture->w, h = picture->h;
    const int64_t c = fixcos(angle), s = fixsin(angle);
    const int32_t width = std::max(1, RoundFixed(w * std::llabs(c) + h * std::llabs(s)));
    const int32_t height = std::max(1, RoundFixed(w * std::llabs(s) + h * std::llabs(c)));
    const bool alpha = source.GetKind() == SpriteKind::AlphaBitmap || source.GetKind() == SpriteKind::AlphaRle;
    BITMAP* turned = create_bitmap_ex(bitmap_color_depth(picture), width, height);
    if (!turned) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
    clear_to_color(turned, alpha ? 0 : bitmap_mask_color(turned));
    // The middle of the picture goes to the middle of the box. The library
    // turns clockwise on the screen; the flight's angle runs the other way.
    // (Its rotate_sprite shifts a negative corner left, which is undefined.)
    turned->vtable->pivot_scaled_sprite_flip(turned, picture, width << 15, height << 15, picture->w << 15,
                                             picture->h << 15, (kFullTurn - angle) & (kFullTurn - 1), 1 << 16, FALSE);
    destroy_bitmap(picture);

    // The picture turns about the anchor: the hot spot (the top left corner
    // from the anchor) turns with it, and the new top left corner is the
    // corner of the turned rectangle that lies leftmost and topmost, which
    // one depends on the quadrant.
    const int64_t hx = frame.hot_x, hy = frame.hot_y;
    int64_t corner_x = 0, corner_y = 0;
    const int32_t quadrant = (angle >> 16) & 255;
    if (quadrant < 64) {
        corner_y = -w * s;
    } else if (quadrant < 128) {
        corner_x = w * c;
        corner_y = -w * s + h * c;
    } else if (quadrant < 192) {
        corner_x = w * c + h * s;
        corner_y = h * c;
    } else {
        corner_x = h * s;
    }
    const auto hot_x = static_cast<int16_t>(RoundFixed(hx * c + hy * s + corner_x));
    const auto hot_y = static_cast<int16_t>(RoundFixed(-hx * s + hy * c + corner_y));

    auto* sprite = new Sprite(SpriteKind::Bitmap);
    sprite->SetFromBitmap(turned, alpha);
    sprite->SetOpacity(source.GetOpacity());
    if (const uint32_t* table = source.GetColourTable(); table && bitmap_color_depth(turned) == 8) {
        // Its own copy: the source's table may go when the source is loaded again.
        auto copy = std::make_unique<uint32_t[]>(256);
        std::copy(table, table + 256, copy.get());
        sprite->TakeColourTable(std::move(copy));
    }
    return {sprite, hot_x, hot_y};
}

AnimSequence* CopySequence(const AnimSequence& source) {
    auto* copy = new AnimSequence(source.GetType());
    copy->SetName(source.GetName());
    for (int32_t i = 0; i < source.GetStepCount(); ++i) {
        const AnimStep& step = source.GetStep(i);
        copy->InsertStep(i, step.frame, step.dx, step.dy, step.delay, step.field4, step.field5);
    }
    return copy;
}

WorldMap* MapOfItems(const ItemManager* items) {
    Game* game = items ? items->game() : nullptr;
    return game ? game->Map() : nullptr;
}

}  // namespace

std::unique_ptr<IsoSprite> RotateAnimation(const MultiAnim& source, fixed angle) {
    auto turned = std::make_unique<IsoSprite>();
    angle &= kFullTurn - 1;
    for (int32_t i = 0; i < source.GetFrameCount(); ++i) {
        const MultiAnimFrame& frame = source.GetFrame(i);
        if (!frame.sprite) continue;
        const TurnedFrame t = TurnFrame(frame, angle);
        turned->AddFrameSprite(t.sprite, t.hot_x, t.hot_y);
    }
    for (int32_t i = 0; i < source.GetSequenceCount(); ++i) turned->AddSequence(CopySequence(*source.GetSequence(i)));
    return turned;
}

bool IsMissileRecord(int32_t definition) {
    std::vector<uint8_t> bytes;
    return definition >= 0 &&
           ReadIndexedRecordIfPresent(kDataFile, kIndexFile, 0, static_cast<uint32_t>(definition), &bytes);
}

Missile::Missile(lua_State* L, ItemManager& items, int32_t definition, int32_t x, int32_t y, Character* target,
                 Character* shooter)
    : ScriptedObject(L), items_(&items) {
    if (!MakeFrom(definition)) return;
    SetPosition(x, y);
    int32_t target_x = pixel_x_, target_y = pixel_y_;
    if (target) MapToScreen(target->position().x, target->position().y, MapHeight(), &target_x, &target_y);
    Launch(pixel_x_, pixel_y_, target_x, target_y, shooter);
}

Missile::Missile(lua_State* L, ItemManager& items, int32_t definition, int32_t target_x, int32_t target_y,
                 int32_t start_x, int32_t start_y, Character* shooter)
    : ScriptedObject(L), items_(&items) {
    if (!MakeFrom(definition)) return;
    SetPixelPosition(start_x, start_y);
    Launch(start_x, start_y, target_x, target_y, shooter);
}

Missile::Missile(lua_State* L, ItemManager& items) : ScriptedObject(L), items_(&items) {}

Missile::~Missile() { LeaveTheWorld(); }

void Missile::LeaveTheWorld() {
    rotated_player_.reset();
    rotated_.reset();
    if (sprite_ >= 0) MiscSprites().Release(sprite_);
    sprite_ = -1;
}

bool Missile::MakeFrom(int32_t definition) {
    // The script state may run out of memory while it is being made, which
    // the script that asked for it gets as an error: nothing of it stays.
    try {
        return LoadDefinition(definition, false);
    } catch (...) {
        if (registered()) (void)items_->RemoveMissile(this).release();  // the unwinding frees it
        LeaveTheWorld();
        throw;
    }
}

bool Missile::LoadDefinition(int32_t definition, bool reload) {
    const std::vector<uint8_t> bytes = ReadIndexedRecord(kDataFile, kIndexFile, 0, static_cast<uint32_t>(definition));
    MissileRecord record;
    const RecordPlace place{kUnit, kDataFile, definition};
    if (!ParseMissileRecord(bytes.data(), bytes.size(), &record)) RecordFault(place, __LINE__, "its fields do not fit it");
    if (record.sprite == -1) RecordFault(place, __LINE__, "it has no picture");
    CheckRecordPicture(place, MiscSprites(), record.sprite);
    CheckRecordScriptChunk(place, record.script.chunk);
    definition_ = definition;
    if (!reload) {
        speed_ = std::clamp(record.speed, -kMaxSpeed, kMaxSpeed);
        rotating_ = record.rotating;
        collision_ = record.collision;
        MiscSprites().AddRef(record.sprite);
        sprite_ = record.sprite;
        if (record.light) {
            const MissileLightRecord& light = *record.light;
            light_ = LightSource(light.red, light.green, light.blue, light.radius_index,
                                 static_cast<uint32_t>(light.intensity), 1);
        }
        items_->AddMissile(this);
    }
    // Its class comes from its game's scripts: a record has no meaning
    // outside a game.
    const Game* game = items_->game();
    if (!game) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    game->Scripts()->Require(record.script.chunk);
    if (!SetClass(record.script.class_name.c_str())) return false;
    if (!reload) FireOnCreate();
    return true;
}

void Missile::Launch(int32_t start_x, int32_t start_y, int32_t target_x, int32_t target_y, Character* shooter) {
    start_x_ = position_.x;
    start_y_ = position_.y;
    SetAngle(DirectionAngle(start_x, start_y, target_x, target_y));
    shooter_ = WorldRef<Character>(shooter);
    height_ = kMissileDefaultHeight;
    if (!shooter) return;
    // From the shooter's hands: two thirds up its figure as it stands now.
    const auto* figure = dynamic_cast<IsoSprite*>(shooter->GetSprite());
    const AnimPlayer* player = shooter->figure().player();
    if (!player && figure) player = figure->GetPlayer();
    if (!figure || !player) return;
    const int32_t frame = player->GetFrame();
    if (frame < 0 || frame >= figure->GetFrameCount() || !figure->GetFrame(frame).sprite) return;
    height_ = figure->GetFrame(frame).sprite->GetHeight() * 2 / 3;
}

int32_t Missile::MapHeight() const {
    const WorldMap* map = MapOfItems(items_);
    return map ? map->height() : 0;
}

void Missile::CacheLuaTriggers() {
    CacheLuaTrigger("onturn", kMissileOnTurn);
    CacheLuaTrigger("onhitchar", kMissileOnHitChar);
    CacheLuaTrigger("onhitbarrier", kMissileOnHitBarrier);
    CacheLuaTrigger("onexhaust", kMissileOnExhaust);
}

IsoSprite* Missile::picture() const {
    if (rotating_ && rotated_) return rotated_.get();
    return sprite_ >= 0 ? MiscSprites().Get(sprite_) : nullptr;
}

void Missile::SetAngle(fixed angle) {
    angle_ = angle;
    if (rotating_) RebuildRotated();
}

void Missile::RebuildRotated() {
    rotated_player_.reset();
    rotated_.reset();
    const IsoSprite* source = sprite_ >= 0 ? MiscSprites().Get(sprite_) : nullptr;
    if (!source) return;
    rotated_ = RotateAnimation(*source, angle_);
    rotated_player_ = std::make_unique<AnimPlayer>(rotated_.get());
}

void Missile::SetPosition(int32_t x, int32_t y) {
    position_.x = x;
    position_.y = y;
    if (const WorldMap* map = MapOfItems(items_)) position_.map = map->map_id();
    MapToScreen(x, y, MapHeight(), &pixel_x_, &pixel_y_);
    offset_x_ = offset_y_ = 0;
    sub_x_ = pixel_x_ * kSubPixels;
    sub_y_ = pixel_y_ * kSubPixels;
}

void Missile::SetPixelPosition(int32_t pixel_x, int32_t pixel_y) {
    pixel_x_ = pixel_x;
    pixel_y_ = pixel_y;
    if (const WorldMap* map = MapOfItems(items_)) position_.map = map->map_id();
    ScreenToMap(pixel_x, pixel_y, MapHeight(), &position_.x, &position_.y, &offset_x_, &offset_y_);
    // A missile put somewhere flies on from there.
    sub_x_ = pixel_x * kSubPixels;
    sub_y_ = pixel_y * kSubPixels;
}

int32_t Missile::Tick() {
    if (rotating_ && rotated_player_) rotated_player_->Tick();
    if (HasTrigger(kMissileOnTurn)) return CallHook("onturn").value;
    return RunStandardCourse();
}

int32_t Missile::RunStandardCourse() {
    const Position start(position_.map, start_x_, start_y_);
    if (RangeDistance(start, position_) > max_range_) {
        if (HasTrigger(kMissileOnExhaust)) CallHook("onexhaust", position_.x, position_.y);
        return 0;
    }
    const int64_t step = int64_t{kSubPixels} * std::clamp(speed_, -kMaxSpeed, kMaxSpeed);
    const int64_t dx = RoundFixed(step * fixcos(angle_));
    const int64_t dy = -int64_t{RoundFixed(step * fixsin(angle_))};
    const int64_t from_x = sub_x_, from_y = sub_y_;
    // Far beyond every map it has nothing left to meet.
    const int64_t limit = int64_t{kMaxPixel} * kSubPixels;
    if (std::llabs(from_x + dx) > limit || std::llabs(from_y + dy) > limit) return 0;
    const int64_t pixels = std::max(std::llabs(dx), std::llabs(dy)) / kSubPixels;
    const int64_t parts = std::max<int64_t>(1, (pixels + kCheckedPixels - 1) / kCheckedPixels);
    int32_t last_x = 0, last_y = 0;
    bool looked = false;
    for (int64_t part = 1; part <= parts; ++part) {
        sub_x_ = static_cast<int32_t>(from_x + dx * part / parts);
        sub_y_ = static_cast<int32_t>(from_y + dy * part / parts);
        pixel_x_ = sub_x_ / kSubPixels;
        pixel_y_ = sub_y_ / kSubPixels;
        ScreenToMap(pixel_x_, pixel_y_, MapHeight(), &position_.x, &position_.y, &offset_x_, &offset_y_);
        if (looked && position_.x == last_x && position_.y == last_y) continue;
        looked = true;
        last_x = position_.x;
        last_y = position_.y;
        if (Meet(position_.x, position_.y) == 0) return 0;
    }
    return 1;
}

int32_t Missile::Meet(int32_t x, int32_t y) {
    if (!collision_ || (x == start_x_ && y == start_y_)) return 1;
    WorldMap* map = MapOfItems(items_);
    if (!map || !map->Contains(x, y)) return 0;
    IsoTile& cell = map->Cell(x, y);
    if (cell.flags & kTileMissileBarrier) {
        if (HasTrigger(kMissileOnHitBarrier)) CallHook("onhitbarrier", x, y);
        return 0;
    }
    if (cell.occupants().empty()) return 1;
    // A hook may move, add or delete the cell's occupants: each hears of
    // the hit as the cell held them when the missile arrived, if still there.
    std::vector<WorldRef<Character>> hit;
    for (Entity* occupant : cell.occupants())
        if (auto* character = dynamic_cast<Character*>(occupant)) hit.emplace_back(character);
    for (const WorldRef<Character>& target : hit) {
        if (dead()) break;
        Character* character = target.Get();
        if (character && HasTrigger(kMissileOnHitChar)) CallHook("onhitchar", character);
    }
    return 0;
}

void Missile::Save(SaveStream& stream) {
    ScriptedObject::Save(stream);
    stream.Save32Signed(definition_);
    stream.Save32Signed(sprite_);
    stream.Save32(rotated_player_ ? kPlayerPresent : kPlayerAbsent);
    if (rotated_player_) rotated_player_->Save(stream);
    light_.Save(stream);
    for (const int32_t word : {speed_, rotating_, collision_}) stream.Save32Signed(word);
    position_.Save(stream);
    for (const int32_t word : {pixel_x_, pixel_y_, offset_x_, offset_y_, angle_, sub_x_, sub_y_, start_x_, start_y_,
                               short_range_, max_range_, height_})
        stream.Save32Signed(word);
    stream.Save32Signed(items_->IndexOfCharacter(shooter_.Get()));
    FireOnSave(stream);
}

void Missile::Load(LoadStream& stream) {
    ScriptedObject::Load(stream);
    const int32_t definition = stream.Load32Signed();
    const int32_t sprite = stream.Load32Signed();
    if (!stream.ok()) return;
    if (!IsMissileRecord(definition) || !MiscSprites().IsArchiveItem(sprite)) return stream.Fail();
    if (sprite != sprite_) {
        rotated_player_.reset();
        rotated_.reset();
        if (sprite_ >= 0) MiscSprites().Release(sprite_);
        MiscSprites().AddRef(sprite);
        sprite_ = sprite;
    }
    // The player is bound to the plain picture until the angle is known and
    // the picture can be turned; the turned one has the same sequences.
    const uint32_t player_flag = stream.Load32();
    if (player_flag != kPlayerAbsent && player_flag != kPlayerPresent) return stream.Fail();
    std::unique_ptr<AnimPlayer> player;
    if (player_flag == kPlayerPresent) {
        player = std::make_unique<AnimPlayer>(MiscSprites().Get(sprite_));
        player->Load(stream);
    }
    light_.Load(stream);
    for (int32_t* word : {&speed_, &rotating_, &collision_}) *word = stream.Load32Signed();
    position_.Load(stream);
    for (int32_t* word : {&pixel_x_, &pixel_y_, &offset_x_, &offset_y_, &angle_, &sub_x_, &sub_y_, &start_x_,
                          &start_y_, &short_range_, &max_range_, &height_})
        *word = stream.Load32Signed();
    const int32_t shooter = stream.Load32Signed();
    if (!stream.ok()) return;
    speed_ = std::clamp(speed_, -kMaxSpeed, kMaxSpeed);
    const auto far = [](int32_t value, int32_t limit) { return value < -limit || value > limit; };
    if (far(pixel_x_, kMaxPixel) || far(pixel_y_, kMaxPixel) || far(sub_x_, kMaxPixel * kSubPixels) ||
        far(sub_y_, kMaxPixel * kSubPixels))
        return stream.Fail();
    Character* shooter_character = items_->Characters().At(shooter);
    if (shooter != -1 && !shooter_character) return stream.Fail();
    shooter_ = WorldRef<Character>(shooter_character);
    if (rotating_) {
        RebuildRotated();
        if (player && rotated_player_) {
            *rotated_player_ = *player;
            rotated_player_->Rebind(rotated_.get());
        }
    } else {
        rotated_player_.reset();
        rotated_.reset();
    }
    // The class comes back before the script reads its data.
    if (LoadDefinition(definition, true)) FireOnLoad(stream);
}

// The game's side of an attack's missile, kept with the missiles.
void Game::FireMissile(Character& shooter, Character& target, int32_t definition, int32_t short_range,
                       int32_t max_range) {
    const WorldMap* map = Map();
    if (!map || !map->HasMap() || shooter.position().map != map->map_id()) return;
    // A game without a missile database shows no flights; half a database,
    // a record it lacks or a damaged one is the record's fatal error.
    if (!FileManager::FindFile(kIndexFile, 0, 0) && !FileManager::FindFile(kDataFile, 0, 0)) return;
    // It registers with the item manager as it is made.
    auto* missile = new Missile(ScriptState(), *Items(), definition, shooter.position().x, shooter.position().y,
                                &target, &shooter);
    missile->SetRanges(short_range, max_range);
}
