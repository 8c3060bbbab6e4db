/*
 * Draws and saves the item cells and the grids of them. An ItemSlot holds one world reference and
 * a kind, rebuilds its icon player whenever SetItem runs, and sends presses and hover columns to
 * its dialog as broadcasts rather than acting on them. An ItemGrid owns its cells column by
 * column: SetSpacing sizes the grid, UpdateLayout places the cells, and CellAt maps a screen point
 * back to a cell with the same pitch. QuickSlots refills its six cells from the character's spells
 * and carried objects, but only when the character's change counter moves. Saving writes positions
 * in the item manager's lists, and loading reads them back in the same order.
 */
#include "t2wdgts/itemgrid.h"

#include <algorithm>

#include "chars/char.h"
#include "world/entity.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "support/display.h"
#include "items/object.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/cmdseams.h"
#include "t2wdgts/spelltargets.h"
#include "widgets/dialog.h"
#include "widgets/softlight.h"

namespace {

constexpr int32_t kCellBorderWidth = 4;
// The grid border is one pixel wider than a cell's border.
constexpr int32_t kGridBorderWidth = 5;
// The icon is kept off the frame: 2 pixels at the left and top, 3 at the
// right and bottom.
constexpr int32_t kClipNear = 2;
constexpr int32_t kClipFar = 3;
constexpr int32_t kCountRightMargin = 4;
constexpr int32_t kCountY = 4;
constexpr int kEquippedRed = 214, kEquippedGreen = 170, kEquippedBlue = 64;
// Wider spacing is no grid anyone draws; a saved one beyond it is damage.
constexpr int32_t kMaxSpacing = 256;

constexpr int32_t kSpellNoTarget = 0;
constexpr int32_t kSpellCharacter = 1;
constexpr int32_t kSpellSquare = 2;
constexpr int32_t kSpellObject = 3;

// The object's position in the list of its kind; -1 when that list lacks it.
int32_t ListIndexOf(const ItemManager& items, Entity* object, int32_t kind) {
    switch (kind) {
        // dynamic_cast gives null when the object is not of the kind's type, so an object saved
        // under the wrong kind finds no position.
        case kSlotItem: return items.IndexOfObject(dynamic_cast<Object*>(object));
        case kSlotSpell: return items.IndexOfSpell(dynamic_cast<Spell*>(object));
        case kSlotPotion: return items.IndexOfPotion(dynamic_cast<Potion*>(object));
        default: return -1;
    }
}

// The reverse of ListIndexOf. It answers null for an unknown kind or for a position that the
// kind's list lacks, and ItemSlot::Load treats that null as a failed load.
Entity* ListEntry(const ItemManager& items, int32_t index, int32_t kind) {
    switch (kind) {
        case kSlotItem: return items.Objects().At(index);
        case kSlotSpell: return items.Spells().At(index);
        case kSlotPotion: return items.Potions().At(index);
        default: return nullptr;
    }
}

int32_t SpellColumn(int32_t target_kind) {
    // Turns the 0 to 3 target kinds of SpellTargets into hover columns. Any other kind, including
    // the -1 for things that are not spells, gives -1, which ItemSlot::OnIdle never broadcasts.
    switch (target_kind) {
        case kSpellCharacter: return kHoverCharacterSpellCell;
        case kSpellObject: return kHoverObjectSpellCell;
        case kSpellSquare: return kHoverSquareSpellCell;
        case kSpellNoTarget: return kHoverInstantSpellCell;
        default: return -1;
    }
}

bool MouseInside(const Widget& widget) {
    const int32_t x = gui_mouse_x(), y = gui_mouse_y();
    // The rectangle is half-open, so the pixel at GetX() + GetWidth() already belongs to the next
    // cell.
    return x >= widget.GetX() && x < widget.GetX() + widget.GetWidth() && y >= widget.GetY() &&
           y < widget.GetY() + widget.GetHeight();
}

}  // namespace

// ---- ItemSlot ----------------------------------------------------------------


ItemSlot::ItemSlot(ItemManager& items, int32_t place_mask, SpellTargets* spells)
    : items_(items), place_mask_(place_mask), spells_(spells) {
    SetBorderWidth(kCellBorderWidth);
    SetStyle(kFrameFlatDark);
    SetFill(true);
    SetTooltip("");
    SetSize(kItemSlotSide, kItemSlotSide);
}

ItemSlot::~ItemSlot() = default;

Entity* ItemSlot::SetItem(Entity* object, int32_t kind) {
    Entity* previous = GetItem();
    // GetItem was read before the reference is replaced, so the answer is the old object, or null
    // if it has already gone.
    object_ = WorldRef<Entity>(object);
    // A null object always makes the cell empty, whatever kind is passed in. QuickSlots::Update
    // relies on this when it clears cells with kSlotItem.
    kind_ = object ? kind : kSlotEmpty;
    icon_ = object ? object->GetIcon() : nullptr;
    // Objects without their own animation borrow one from the shared object sprites by their icon
    // index.
    if (object && !icon_) icon_ = ObjectSprites().Get(object->icon_index());
    // A new player is built on every call, so even re-setting the same object starts its animation
    // from the first frame.
    icon_player_ = icon_ ? AnimPlayer(icon_) : AnimPlayer();
    Redraw();
    return previous;
}

void ItemSlot::SetPlaceholder(BITMAP* bitmap) {
    placeholder_ = bitmap;
    Redraw();
}

int32_t ItemSlot::HoverColumn() const {
    switch (GetKind()) {
        case kSlotEmpty: return kHoverEmptyCell;
        case kSlotItem: return kHoverItemCell;
        case kSlotSpell:
            // Without a SpellTargets, the cell asks WorldSpellTargetKind. ItemGrid builds its
            // cells that way.
            return SpellColumn(spells_ ? spells_->TargetKind(GetItem()) : WorldSpellTargetKind(GetItem()));
        default: return -1;
    }
}

int ItemSlot::Draw(int c) {
    Widget::Draw(c);
    BITMAP* s = GetSurface();
    if (!s) return D_O_K;
    // For a 32-pixel cell this clips drawing to x and y 2 through 28, which keeps the icon off the
    // 4-pixel frame.
    set_clip_rect(s, kClipNear, kClipNear, s->w - 1 - kClipFar, s->h - 1 - kClipFar);
    if (Entity* object = GetItem()) {
        DrawEquippedMark(s, object);
        DrawIcon(s, object);
        DrawCount(s, object);
    } else if (placeholder_) {
        DrawPlaceholder(s);
    }
    // The clip is reset to the whole surface so the next widget drawn on it is not clipped.
    set_clip_rect(s, 0, 0, s->w - 1, s->h - 1);
    return D_O_K;
}

// The icon's hot spot goes on the cell's centre.
void ItemSlot::DrawIcon(BITMAP* surface, Entity*) const {
    const int32_t frame = icon_player_.GetFrame();
    // A frame index outside the animation draws nothing rather than reading past the frame list.
    if (!icon_ || frame < 0 || frame >= icon_->GetFrameCount()) return;
    const Sprite* picture = icon_->GetFrame(frame).sprite;
    if (!picture) return;
    picture->Draw(surface, surface->w / 2 + icon_player_.GetOffsetX(), surface->h / 2 + icon_player_.GetOffsetY());
}

// A thing worn or held has a brass edge, so that the player tells it from
// what is only carried wherever the cell shows it.
void ItemSlot::DrawEquippedMark(BITMAP* surface, Entity* object) const {
    const auto* item = kind_ == kSlotItem ? dynamic_cast<const Object*>(object) : nullptr;
    const Character* owner = item ? item->owner() : nullptr;
    // Only an IsEquipped answer of exactly 1 draws the edge; any other value counts as merely
    // carried.
    if (!owner || owner->IsEquipped(item) != 1) return;
    const int colour = makecol_depth(bitmap_color_depth(surface), kEquippedRed, kEquippedGreen, kEquippedBlue);
    // The two rectangles are nested one pixel apart inside the clip. On a 32-pixel cell they run
    // from 3 to 27 and from 4 to 26.
    rect(surface, kClipNear + 1, kClipNear + 1, surface->w - 2 - kClipFar, surface->h - 2 - kClipFar, colour);
    rect(surface, kClipNear + 2, kClipNear + 2, surface->w - 3 - kClipFar, surface->h - 3 - kClipFar, colour);
}

void ItemSlot::DrawCount(BITMAP* surface, Entity* object) const {
    const auto* item = kind_ == kSlotItem ? dynamic_cast<const Object*>(object) : nullptr;
    // A count is drawn only for stacks of two or more, so a single object shows just its icon.
    if (!item || item->quantity() <= 1) return;
    FONT* small = GetSmallFont();
    textprintf_right_ex(surface, small ? small : font, surface->w - kCountRightMargin, kCountY, GetColour(kColourText),
                        -1, "%d", item->quantity());
}

// Lightened or darkened into the cell's background, as the frames are.
void ItemSlot::DrawPlaceholder(BITMAP* surface) const {
    const int32_t x = (surface->w - placeholder_->w) / 2;
    const int32_t y = (surface->h - placeholder_->h) / 2;
    // A 32-bit placeholder carries its own alpha. Other depths need the soft-light blender, and
    // without it they fall back to an opaque sprite.
    if (bitmap_color_depth(placeholder_) == 32) {
        set_alpha_blender();
        draw_trans_sprite(surface, placeholder_, x, y);
    } else if (BeginSoftLight(surface)) {
        draw_trans_sprite(surface, placeholder_, x, y);
        solid_mode();
    } else {
        draw_sprite(surface, placeholder_, x, y);
    }
    // Every path ends with the multiply blender set, whichever blender it drew with.
    SetMultiplyBlender();
}

void ItemSlot::ShowTooltip() {
    Entity* object = GetItem();
    SetTooltip(object ? object->GetName().c_str() : "Empty");
    Widget::ShowTooltip();
}

void ItemSlot::Broadcast(int msg, int c) {
    if (Dialog* owner = GetOwner()) owner->Broadcast(msg, c);
}

int ItemSlot::OnLPress(int) {
    // The cell sends its own entry index, and the screen that receives the broadcast decides what
    // the press means.
    Broadcast(kMsgItemLeftPress, EntryIndex());
    return D_O_K;
}

int ItemSlot::OnRPress(int) {
    Broadcast(kMsgItemRightPress, EntryIndex());
    return D_O_K;
}

int ItemSlot::OnIdle(int c) {
    if (MouseInside(*this)) {
        const int32_t column = HoverColumn();
        // This runs on every idle tick while the mouse is inside, so the dialog hears the column
        // repeatedly and not just once on entry.
        if (column >= 0) Broadcast(kMsgItemHover, column);
    }
    return Widget::OnIdle(c);
}

void ItemSlot::Save(SaveStream& stream) {
    Persistent::Save(stream);
    Entity* object = GetItem();
    int32_t index = -1;
    // An object that has gone since it was shown is a reference to nothing.
    if (kind_ != kSlotEmpty) {
        index = object ? ListIndexOf(items_, object, kind_) : -1;
        if (index < 0) stream.Fail();
    }
    stream.Save32Signed(index);
    stream.Save32Signed(kind_);
}

void ItemSlot::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const int32_t index = stream.Load32Signed();
    const int32_t kind = stream.Load32Signed();
    if (!stream.ok()) return;
    Entity* object = nullptr;
    if (kind != kSlotEmpty) {
        // An empty kind ignores the saved index. Any other kind must name a live list entry, or
        // the load fails and the cell keeps what it showed.
        object = ListEntry(items_, index, kind);
        if (!object) {
            stream.Fail();
            return;
        }
    }
    SetItem(object, kind);
}

// ---- ItemGrid ----------------------------------------------------------------

ItemGrid::ItemGrid(ItemManager& items, int32_t columns, int32_t rows, int32_t spacing)
    : items_(items), columns_(columns), rows_(rows) {
    SetBorderWidth(kGridBorderWidth);
    cells_.resize(static_cast<size_t>(columns));
    for (auto& column : cells_) {
        column.reserve(static_cast<size_t>(rows));
        for (int32_t r = 0; r < rows; ++r) {
            // These cells get no SpellTargets, so their spell hover columns come from
            // WorldSpellTargetKind.
            column.push_back(new ItemSlot(items_, kAnyPlace));
            AddChild(column.back());
        }
    }
    // This only sizes the grid; the cells get their positions at the next UpdateLayout.
    SetSpacing(spacing);
}

ItemGrid::~ItemGrid() {
    for (auto& column : cells_)
        for (ItemSlot* cell : column) delete cell;
}

void ItemGrid::SetSpacing(int32_t spacing) {
    spacing_ = spacing;
    // For QuickSlots, with 2 columns, 3 rows and a spacing of 2, this gives 2 x 34 = 68 by 3 x 34
    // = 102 pixels.
    SetSize(columns_ * (kItemSlotSide + spacing), rows_ * (kItemSlotSide + spacing));
}

ItemSlot* ItemGrid::Cell(int32_t column, int32_t row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return nullptr;
    return cells_[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

void ItemGrid::UpdateLayout() {
    const int32_t pitch = kItemSlotSide + spacing_;
    for (int32_t c = 0; c < static_cast<int32_t>(cells_.size()); ++c)
        for (int32_t r = 0; r < static_cast<int32_t>(cells_[static_cast<size_t>(c)].size()); ++r)
            cells_[static_cast<size_t>(c)][static_cast<size_t>(r)]->SetGeometry(GetX() + c * pitch, GetY() + r * pitch,
                                                                               kItemSlotSide, kItemSlotSide);
}

// Counted from where the cells lie (UpdateLayout), so that every pixel of a
// cell names that cell.
ItemSlot* ItemGrid::CellAt(int32_t x, int32_t y, int32_t* column, int32_t* row) const {
    const int32_t pitch = kItemSlotSide + spacing_;
    const auto index = [pitch](int32_t offset, int32_t count) {
        // Negative offsets count as column or row 0, and the clamp pins points past the far edge
        // to the last cell. With a pitch of 34 in a 2-column grid, an x offset of 70 gives 70 / 34
        // = 2, clamped to column 1; an offset of 20, which falls in the gap after cell 0, still
        // names cell 0.
        const int32_t n = offset < 0 ? 0 : offset / pitch;
        return std::clamp(n, 0, std::max(0, count - 1));
    };
    *column = index(x - GetX(), columns_);
    *row = index(y - GetY(), rows_);
    return Cell(*column, *row);
}

void ItemGrid::Clear() {
    for (auto& column : cells_)
        for (ItemSlot* cell : column) cell->SetItem(nullptr, kSlotEmpty);
}

void ItemGrid::SetCharacter(Character* character) { character_ = WorldRef<Character>(character); }

int ItemGrid::Draw(int c) {
    Widget::Draw(c);
    for (auto& column : cells_)
        for (ItemSlot* cell : column) cell->Redraw();
    return D_O_K;
}

int ItemGrid::OnLPress(int) {
    if (Dialog* owner = GetOwner()) owner->Broadcast(kMsgItemLeftPress, EntryIndex());
    return D_O_K;
}

void ItemGrid::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32Signed(rows_);
    stream.Save32Signed(columns_);
    stream.Save32Signed(spacing_);
    // Cells are written row by row, which is the order Load reads them back in.
    for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < columns_; ++c) Cell(c, r)->Save(stream);
    Character* character = GetCharacter();
    const int32_t index = character ? items_.IndexOfCharacter(character) : -1;
    // A shown character that the item manager no longer lists fails the save, while the index is
    // still written.
    if (character && index < 0) stream.Fail();
    stream.Save32Signed(index);
}

// The cells' records follow the saved shape: a grid of another shape would
// read them out of step, so it refuses them.
void ItemGrid::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const int32_t rows = stream.Load32Signed();
    const int32_t columns = stream.Load32Signed();
    const int32_t spacing = stream.Load32Signed();
    // The shape is checked before any cell record is read, because the records follow one another
    // with no count to resync on.
    if (rows != rows_ || columns != columns_ || spacing < 0 || spacing > kMaxSpacing) stream.Fail();
    if (!stream.ok()) return;
    for (int32_t r = 0; r < rows_ && stream.ok(); ++r)
        for (int32_t c = 0; c < columns_ && stream.ok(); ++c) Cell(c, r)->Load(stream);
    const int32_t index = stream.Load32Signed();
    Character* character = index >= 0 ? items_.Characters().At(index) : nullptr;
    // -1 is the only index that means no character. Anything below it, or a position with no
    // character, fails the load before the spacing or the character changes.
    if (index < -1 || (index >= 0 && !character)) stream.Fail();
    if (!stream.ok()) return;
    SetSpacing(spacing);
    SetCharacter(character);
}

// ---- QuickSlots --------------------------------------------------------------

QuickSlots::QuickSlots(ItemManager& items) : ItemGrid(items, kColumns, kRows, 2) {}

void QuickSlots::SetCharacter(Character* character) {
    ItemGrid::SetCharacter(character);
    // A stamp of -1 makes the next Update refill the cells for any character whose change counter
    // is not -1.
    shown_stamp_ = -1;
}

void QuickSlots::Update() {
    const DIALOG* entry = GetEntry();
    Character* character = GetCharacter();
    // A hidden grid skips the work, and its stamp stays the same, so the refill happens the first
    // frame it is shown again.
    if ((entry && (entry->flags & D_HIDDEN)) || !character || character->change_counter() == shown_stamp_) return;
    shown_stamp_ = character->change_counter();
    int32_t next = 0;
    for (int32_t id : character->known_spells()) {
        if (next == kCellCount) break;
        // Spell ids that the spell list lacks are skipped without using up a cell. Cell numbers
        // run across first, so cell 3 is column 1, row 1.
        if (Spell* spell = items().Spells().At(id)) CellNumber(next++)->SetItem(spell, kSlotSpell);
    }
    for (Object* object : character->carried()) {
        if (next == kCellCount) break;
        CellNumber(next++)->SetItem(object, kSlotItem);
    }
    while (next < kCellCount) CellNumber(next++)->SetItem(nullptr, kSlotItem);
}
