// Item cells: ItemSlot, one 32 x 32 cell showing an item, spell or potion
// icon; ItemGrid, a grid of such cells showing a character's things; and
// QuickSlots, the 2 x 3 grid under the map that shows a party member's
// spells and then carried items.
//
// A cell tells its dialog what the mouse is over (kMsgItemHover with the
// command queue's hover column) and turns presses into kMsgItemLeftPress and
// kMsgItemRightPress with its entry index; the screen that holds it decides
// what a press does. Cells keep their objects through references that know
// when the object has gone: a cell whose object was deleted shows nothing
// until it is filled again.
//
// All three are saved with the game: references are positions in the lists
// of the item manager they were made for, their game's.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <vector>

#include "chars/char.h"
#include "world/worldref.h"
#include "world/entity.h"
#include "maf/animplay.h"
#include "support/persistent.h"
#include "widgets/widget.h"

class ItemManager;
class SpellTargets;

// What a cell shows.
enum ItemSlotKind : int32_t {
    kSlotEmpty = 0,
    kSlotItem = 1,    // an Object
    kSlotSpell = 2,   // a spell of the item manager's spell list
    kSlotPotion = 3,  // a potion of the potion list
};

constexpr int32_t kItemSlotSide = 32;
constexpr int32_t kAnyPlace = -1;

class ItemSlot : public Persistent, public Widget {
public:
    // An empty 32 x 32 cell showing things of the game whose items these
    // are, accepting the equipment places of the mask (kAnyPlace:
    // anything), which asks `spells` (when given, not owned) the target
    // kinds of the spells it shows. Place it with SetPos.
    explicit ItemSlot(ItemManager& items, int32_t place_mask = kAnyPlace, SpellTargets* spells = nullptr);
    ~ItemSlot() override;

    // Shows the object as `kind` (empty when null), starting its icon from
    // the first frame, and answers what the cell showed before (null when
    // that has gone).
    Entity* SetItem(Entity* object, int32_t kind);
    // Null when empty or when the object has gone.
    Entity* GetItem() const { return object_.Get(); }
    // kSlotEmpty also once the object has gone.
    int32_t GetKind() const { return GetItem() ? kind_ : kSlotEmpty; }
    int32_t GetPlaceMask() const { return place_mask_; }
    // The picture of the empty cell (not owned; null: none).
    void SetPlaceholder(BITMAP* bitmap);

    // What the cell reports while the mouse is over it: a HoverColumn of the
    // command queue, or -1 for nothing (a potion, a spell of no known kind,
    // any spell when the cell knows no target kinds).
    int32_t HoverColumn() const;

    // The icon, a carried stack's count, and a brass edge round a thing its
    // carrier has equipped; or the empty cell's picture.
    int Draw(int c) override;
    // The object's name, or "Empty".
    void ShowTooltip() override;
    int OnLPress(int c) override;
    int OnRPress(int c) override;
    // While the mouse is inside, reports the hover column to the dialog.
    int OnIdle(int c) override;

    // The object's position in its list (-1 when empty), then the kind. A
    // cell whose object its list no longer holds fails the save; a position
    // its list lacks or an unknown kind fails the load.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("ICEL"); }

private:
    void DrawIcon(BITMAP* surface, Entity* object) const;
    void DrawCount(BITMAP* surface, Entity* object) const;
    void DrawEquippedMark(BITMAP* surface, Entity* object) const;
    void DrawPlaceholder(BITMAP* surface) const;
    void Broadcast(int msg, int c);

    ItemManager& items_;
    int32_t kind_ = kSlotEmpty;
    WorldRef<Entity> object_;
    AnimPlayer icon_player_;
    PlayableMultiAnim* icon_ = nullptr;
    BITMAP* placeholder_ = nullptr;
    int32_t place_mask_;
    SpellTargets* spells_;
};

class ItemGrid : public Persistent, public Widget {
public:
    // columns x rows empty cells of the items' game as children, `spacing`
    // pixels apart, and the grid sized to hold them. Place it with SetPos
    // (or SetGeometry with GetWidth/GetHeight): the cells follow.
    ItemGrid(ItemManager& items, int32_t columns, int32_t rows, int32_t spacing);
    ~ItemGrid() override;

    // Resizes the grid to columns x (32 + spacing) by rows x (32 + spacing).
    void SetSpacing(int32_t spacing);
    int32_t GetColumns() const { return columns_; }
    int32_t GetRows() const { return rows_; }
    int32_t GetSpacing() const { return spacing_; }
    ItemSlot* Cell(int32_t column, int32_t row) const;
    // The cell under a screen point, and its column and row; a point outside
    // the grid gives the nearest cell at its edge.
    ItemSlot* CellAt(int32_t x, int32_t y, int32_t* column, int32_t* row) const;
    // Every cell empty.
    void Clear();

    // The character whose things the grid shows (null: none); null once
    // the character has gone.
    virtual void SetCharacter(Character* character);
    Character* GetCharacter() const { return character_.Get(); }

    void UpdateLayout() override;
    int Draw(int c) override;
    int OnLPress(int c) override;

    // The rows, columns and spacing, every cell row by row, then the
    // character's position in the all-characters list (-1: none). A grid of
    // another shape than the saved one, or a spacing out of range, fails the
    // load.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("IGRD"); }

protected:
    ItemManager& items() const { return items_; }

private:
    ItemManager& items_;
    int32_t columns_;
    int32_t rows_;
    int32_t spacing_ = 0;
    std::vector<std::vector<ItemSlot*>> cells_;  // [column][row], owned
    WorldRef<Character> character_;
};

class QuickSlots : public ItemGrid {
public:
    static constexpr int32_t kColumns = 2;
    static constexpr int32_t kRows = 3;
    static constexpr int32_t kCellCount = kColumns * kRows;

    explicit QuickSlots(ItemManager& items);

    // A new character is shown at the next Update, whatever its change
    // stamp.
    void SetCharacter(Character* character) override;
    // Once a frame: when shown, with a character whose things changed since
    // last shown, cell i (column i % 2, row i / 2) shows the character's
    // known spells first, then its carried items, and the rest are empty.
    void Update();
    // Cell i in that order.
    ItemSlot* CellNumber(int32_t i) const { return Cell(i % kColumns, i / kColumns); }

private:
    int32_t shown_stamp_ = -1;
};
