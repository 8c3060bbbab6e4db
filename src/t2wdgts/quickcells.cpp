/*
 * Routes quick-slot commands to the grid of the first selected party member: grids are registered
 * per position, the selection bits pick one, and cell numbers index its slots.
 */
#include "t2wdgts/quickcells.h"

#include <allegro.h>

#include "t2wdgts/itemgrid.h"

SelectedQuickSlots::SelectedQuickSlots(PartySelection& party) : party_(party) {}

void SelectedQuickSlots::SetGrid(int32_t position, QuickSlots* grid) {
    if (position >= 0 && position < kGrids) grids_[static_cast<size_t>(position)] = grid;
}

// The grid of the lowest selected bit that names a member.
QuickSlots* SelectedQuickSlots::ShownGrid() const {
    const uint32_t selection = party_.GetSelection();
    const int32_t size = party_.Size();
    // Bits at or above the party size or kGrids are ignored: selection 0b0110 with three members
    // gives the grid at position 1.
    for (int32_t i = 0; i < size && i < kGrids; ++i)
        if (selection & (1u << i)) return grids_[static_cast<size_t>(i)];
    return nullptr;
}

int32_t SelectedQuickSlots::CellUnderMouse() {
    QuickSlots* grid = ShownGrid();
    if (!grid) return -1;
    int32_t column = 0, row = 0;
    grid->CellAt(gui_mouse_x(), gui_mouse_y(), &column, &row);
    return row * QuickSlots::kColumns + column;
}

Entity* SelectedQuickSlots::ObjectIn(int32_t cell) {
    QuickSlots* grid = ShownGrid();
    // A missing grid or a cell outside 0 to kCellCount - 1 yields null without touching the grid.
    ItemSlot* slot = grid && cell >= 0 && cell < QuickSlots::kCellCount ? grid->CellNumber(cell) : nullptr;
    return slot ? slot->GetItem() : nullptr;
}

Entity* SelectedQuickSlots::SetItem(int32_t cell, Entity* object) {
    QuickSlots* grid = ShownGrid();
    ItemSlot* slot = grid && cell >= 0 && cell < QuickSlots::kCellCount ? grid->CellNumber(cell) : nullptr;
    return slot ? slot->SetItem(object, kSlotItem) : nullptr;
}
