// The command queue's view of the quick slots: the cells of the grid that
// shows the first selected party member. The in-game screen makes one over
// its six quick-slot grids (one per party position) and connects it to the
// queue, so that a click on a cell takes, puts or swaps the item in the hand
// or readies a spell there.
#pragma once

#include <array>
#include <cstdint>

#include "t2wdgts/cmdseams.h"

class QuickSlots;

class SelectedQuickSlots : public QuickSlotCells {
public:
    static constexpr int32_t kGrids = 6;

    // Reads the selection from `party`, which must outlive this.
    explicit SelectedQuickSlots(PartySelection& party);
    // The grid of party position `position` (null: none there).
    void SetGrid(int32_t position, QuickSlots* grid);

    // Cell i is column i % 2, row i / 2 of the grid; -1 while nobody is
    // selected or the first selected member's position has no grid.
    int32_t CellUnderMouse() override;
    Entity* ObjectIn(int32_t cell) override;
    Entity* SetItem(int32_t cell, Entity* object) override;

private:
    QuickSlots* ShownGrid() const;

    PartySelection& party_;
    std::array<QuickSlots*, kGrids> grids_{};
};
