/*
 * Draws one party member as a toggle button: the member's figure, a frame, a health bar chosen
 * from fifteen pictures, a glass overlay and, when checked, the chosen ring. The pictures live in
 * one table shared by every slot; LoadImages fills it and FreeImages empties it, and the frame,
 * bar and glass are skipped while not loaded. Presses post select, information and centring
 * commands to the game's queue, idle checks redraw the slot when the member's HP changes, and Save
 * and Load keep the member by party index with the cached HP and the checked state.
 */
#include "t2wdgts/charslot.h"

#include <algorithm>

#include "chars/char.h"
#include "host/cmdqueue.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "maf/animplay.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "support/dfload.h"
#include "support/slicer.h"
#include "t2wdgts/chosenring.h"
#include "widgets/background.h"
#include "widgets/skin.h"

namespace {

constexpr char kWidgetArchive[] = "widgets.tpk";

constexpr int32_t kFrameEntry = 1;
constexpr int32_t kFirstHealthEntry = 2;
constexpr int32_t kHealthImages = 15;
constexpr int32_t kFullHealthImage = kHealthImages - 1;
constexpr int32_t kOverlayEntry = 17;
// Entry 1 is the frame, 2 to 16 the fifteen health bars, 17 the glass; the table holds 18 so entry
// numbers index it directly.
constexpr int32_t kEntryCount = kOverlayEntry + 1;

constexpr int32_t kBorderWidth = 3;
constexpr int kFullStrength = 255;

// Saved words: whether the slot had a member.
constexpr uint32_t kWithMember = 0;
constexpr uint32_t kWithoutMember = 1;

// The loaded archive entries, by entry number (0 unused).
DATAFILE* images[kEntryCount] = {};

// Null for an entry not loaded since the last FreeImages.
void* ImageData(int32_t entry) { return images[entry] ? images[entry][0].dat : nullptr; }

// The conversion is set before loading because the pictures are converted as they load; an entry
// that is neither a bitmap nor an RLE sprite, or has no data, goes to ArchiveEntryFault.
void LoadImage(int32_t entry, int conversion) {
    set_color_conversion(conversion);
    images[entry] = LoadArchiveEntry(kWidgetArchive, entry);
    const int type = images[entry][0].type;
    if ((type != DAT_BITMAP && type != DAT_RLE_SPRITE) || !images[entry][0].dat)
        ArchiveEntryFault(kWidgetArchive, entry, "not a picture");
}

// The 32-bit glass unpacked into a bitmap once, its alpha kept.
BITMAP* overlay_bitmap = nullptr;

// Made at the first call, sized from the sprite given then, and reused until FreeImages destroys
// it; a failed allocation returns null and is tried again on the next draw.
BITMAP* OverlayAsBitmap(RLE_SPRITE* rle) {
    if (overlay_bitmap) return overlay_bitmap;
    overlay_bitmap = create_bitmap_ex(32, rle->w, rle->h);
    if (!overlay_bitmap) return nullptr;
    // Pixels the sprite leaves undrawn keep the mask colour, which draw_trans_sprite skips.
    clear_to_color(overlay_bitmap, bitmap_mask_color(overlay_bitmap));
    draw_rle_sprite(overlay_bitmap, rle, 0, 0);
    return overlay_bitmap;
}

// The glass keeps its alpha channel only as a 32-bit picture; anything else
// is laid over half see-through.
void DrawOverlay(BITMAP* surface) {
    DATAFILE* overlay = images[kOverlayEntry];
    // At 8 bits the translucent draws below need a colour map, so without one no glass is drawn.
    if (!overlay || (bitmap_color_depth(surface) == 8 && !color_map)) return;
    if (overlay[0].type == DAT_RLE_SPRITE) {
        auto* rle = static_cast<RLE_SPRITE*>(overlay[0].dat);
        if (rle->color_depth == 32 && bitmap_color_depth(surface) != 32) {
            // The library's RGBA run-length drawing onto a 15- or 16-bit
            // bitmap crashes; the same glass as a 32-bit bitmap draws.
            if (BITMAP* glass = OverlayAsBitmap(rle)) {
                set_alpha_blender();
                draw_trans_sprite(surface, glass, 0, 0);
            }
            return;
        }
        // A 32-bit glass blends by its own alpha; any other is mixed at 127 of 255, half of full
        // strength rounded down.
        if (rle->color_depth == 32) set_alpha_blender();
        else set_trans_blender(0, 0, 0, kFullStrength / 2);
        draw_trans_rle_sprite(surface, rle, 0, 0);
    } else {
        auto* bitmap = static_cast<BITMAP*>(overlay[0].dat);
        if (bitmap_color_depth(bitmap) == 32) set_alpha_blender();
        else set_trans_blender(0, 0, 0, kFullStrength / 2);
        draw_trans_sprite(surface, bitmap, 0, 0);
    }
}

}  // namespace

// Rounds up, so only 0 HP gives image 0 and any HP left shows at least image 1. With max 100: hp 0
// gives 99/100 = 0, hp 1 gives 113/100 = 1, hp 50 gives 799/100 = 7, hp 100 gives 1499/100 = 14.
// The 64-bit product keeps 14 times a large HP from overflowing; max HP of 0 or less gives 0.
int32_t HealthImageOf(int32_t hp, int32_t max_hp) {
    if (max_hp <= 0) return 0;
    const int64_t left = std::clamp<int64_t>(hp, 0, max_hp);
    return static_cast<int32_t>((max_hp + kFullHealthImage * left - 1) / max_hp);
}

CharSlot::CharSlot(Game& game, Character* character)
    : ToggleButton(static_cast<const char*>(nullptr), false, kLookButton), game_(game) {
    character_ = WorldRef<Character>(character);
    SetBorderWidth(kBorderWidth);
    // Left empty here; ShowTooltip puts in the member's name as it is at each showing.
    SetTooltip("");
    SetNoAction();
}

CharSlot::~CharSlot() = default;

void CharSlot::SetCharacter(Character* character) {
    character_ = WorldRef<Character>(character);
    Redraw();
}

// The glass is loaded unconverted so a 32-bit glass keeps its alpha; the conversion is set back to
// total afterwards for the loads that follow.
void CharSlot::LoadImages() {
    LoadImage(kFrameEntry, COLORCONV_TOTAL);
    for (int32_t i = 0; i < kHealthImages; ++i) LoadImage(kFirstHealthEntry + i, COLORCONV_TOTAL);
    LoadImage(kOverlayEntry, COLORCONV_NONE);
    set_color_conversion(COLORCONV_TOTAL);
}

void CharSlot::FreeImages() {
    // The unpacked glass goes with the table, so a glass loaded later is unpacked afresh.
    if (overlay_bitmap) destroy_bitmap(overlay_bitmap);
    overlay_bitmap = nullptr;
    for (DATAFILE*& image : images) {
        if (image) UnloadDatafileObject(image);
        image = nullptr;
    }
}

// ---- Drawing -----------------------------------------------------------------

int CharSlot::Draw(int c) {
    Character* character = GetCharacter();
    if (!character) {
        // An empty slot shows only the background: no button face, figure or pictures.
        DrawWidgetBackground(GetX(), GetY(), GetWidth(), GetHeight());
        return D_O_K;
    }
    ToggleButton::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    // Each layer goes over the last: figure, frame, health bar, glass, then the ring on top when
    // checked.
    DrawFace(s, character);
    if (auto* frame = static_cast<BITMAP*>(ImageData(kFrameEntry))) draw_sprite(s, frame, 0, 0);
    DrawHealth(s, character);
    DrawOverlay(s);
    SetMultiplyBlender();
    if (IsChecked()) DrawChosenRing(s);
    return D_O_K;
}

// The member's figure as it stands, its head and shoulders inside the
// frame, so that the player tells the members apart at a glance.
void CharSlot::DrawFace(BITMAP* surface, Character* character) const {
    PlayableMultiAnim* figure = character->GetSprite();
    const AnimPlayer* player = figure ? figure->GetPlayer() : nullptr;
    const int32_t frame = player ? player->GetFrame() : -1;
    // With no figure or no player the frame is -1, so this returns before figure is used.
    if (frame < 0 || frame >= figure->GetFrameCount()) return;
    const Sprite* picture = figure->GetFrame(frame).sprite;
    if (!picture) return;
    const int32_t inset = GetBorderWidth() + 1;
    // Clipped to the border plus one pixel (a 3-pixel border gives an inset of 4), then set back
    // to the whole surface so the later layers are not clipped.
    set_clip_rect(surface, inset, inset, surface->w - 1 - inset, surface->h - 1 - inset);
    // Centred across, its top at the inset, so a figure taller than the slot loses its lower part
    // to the clip.
    picture->Draw(surface, (surface->w - picture->GetWidth()) / 2, inset);
    set_clip_rect(surface, 0, 0, surface->w - 1, surface->h - 1);
}

// The bar's picture is pale; the multiply blender at full strength keeps
// only its red.
void CharSlot::DrawHealth(BITMAP* surface, Character* character) {
    // Kept so OnIdle can tell when the bar shown no longer matches the member.
    cached_hp_ = character->GetHP();
    cached_max_hp_ = character->GetMaxHP();
    auto* bar = static_cast<BITMAP*>(ImageData(kFirstHealthEntry + HealthImageOf(cached_hp_, cached_max_hp_)));
    if (!bar) return;
    // At 8 bits with no colour map nothing can be blended, so the bar is drawn as it is.
    if (bitmap_color_depth(surface) == 8 && !color_map) {
        draw_sprite(surface, bar, 0, 0);
        return;
    }
    set_multiply_blender(kFullStrength, 0, 0, kFullStrength);
    draw_lit_sprite(surface, bar, 0, 0, kFullStrength);
}

// ---- Input -------------------------------------------------------------------

void CharSlot::ShowTooltip() {
    Character* character = GetCharacter();
    if (!character) return;
    SetTooltip(character->GetName().c_str());
    ToggleButton::ShowTooltip();
}

int CharSlot::OnWantFocus(int) { return D_O_K; }

int32_t CharSlot::PartyIndex(const Character* character) const {
    // No character gives -1 without asking the game.
    return character ? game_.Items()->IndexInParty(character) : -1;
}

void CharSlot::Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) const {
    // Nothing is posted when the game has no command queue.
    if (CommandQueue* queue = game_.Commands()) queue->Post(code, a, b, c);
}

// A slot whose character is no longer in the party selects nobody.
int CharSlot::OnLPress(int) {
    Character* character = GetCharacter();
    if (!character) return D_O_K;
    const int32_t index = PartyIndex(character);
    // The selection is a 32-bit mask with one bit per party index, so only indices 0 to 31 can be
    // posted; index 3 posts mask 8. Any other index posts nothing but still redraws.
    if (index >= 0 && index < 32) Post(CommandCode::kSelectByMask, 0, static_cast<intptr_t>(1u << index), 0);
    Redraw();
    return D_O_K;
}

int CharSlot::OnRPress(int) {
    if (Character* character = GetCharacter()) Post(CommandCode::kInformation, 0, 0, ObjectWord(character));
    return D_O_K;
}

int CharSlot::OnDoubleClick(int c) {
    Character* character = GetCharacter();
    if (!character) return D_O_K;
    // Centres on the member, then lets the toggle button handle the double click too.
    Post(CommandCode::kCenterOnCharacter, 0, 0, ObjectWord(character));
    return ToggleButton::OnDoubleClick(c);
}

int CharSlot::OnIdle(int c) {
    if (Character* character = GetCharacter())
        if (character->GetHP() != cached_hp_ || character->GetMaxHP() != cached_max_hp_) Redraw();
    return ToggleButton::OnIdle(c);
}

// ---- Saving ------------------------------------------------------------------

void CharSlot::Save(SaveStream& stream) {
    // After the base data: kWithMember and the party index, or kWithoutMember alone, then cached
    // HP, cached max HP and the checked word, 0 or 1. A member not found in the party fails the
    // stream, but the same words are still written.
    Persistent::Save(stream);
    Character* character = GetCharacter();
    if (character) {
        const int32_t index = PartyIndex(character);
        if (index < 0) stream.Fail();
        stream.Save32(kWithMember);
        stream.Save32Signed(index);
    } else {
        stream.Save32(kWithoutMember);
    }
    stream.Save32Signed(cached_hp_);
    stream.Save32Signed(cached_max_hp_);
    stream.Save32(IsChecked() ? 1 : 0);
}

void CharSlot::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const uint32_t with = stream.Load32();
    Character* character = nullptr;
    // Every word is read before the slot changes, so a failure anywhere leaves its member, cached
    // HP and checked state as they were.
    if (with == kWithMember) {
        const int32_t index = stream.Load32Signed();
        // The index is looked up only when the reads so far succeeded; no member at that index
        // fails the stream.
        character = stream.ok() ? game_.Items()->Party().At(index) : nullptr;
        if (!character) stream.Fail();
    } else if (with != kWithoutMember) {
        stream.Fail();
    }
    const int32_t hp = stream.Load32Signed();
    const int32_t max_hp = stream.Load32Signed();
    const uint32_t checked = stream.Load32();
    // Only 0 and 1 are valid for the checked word.
    if (checked > 1) stream.Fail();
    if (!stream.ok()) return;
    // The saved HP figures are restored, so the next idle check redraws the slot if the member's
    // HP differs from them.
    character_ = WorldRef<Character>(character);
    cached_hp_ = hp;
    cached_max_hp_ = max_hp;
    SetChecked(checked != 0);
}
