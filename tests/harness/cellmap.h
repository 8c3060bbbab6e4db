// A map of real cells for the path finder's tests: IsoTiles column by column
// with their line-of-sight grid, answering the finder's questions as the map
// view answers them (the grid's movement bits, then the cell's own answer).
// Nobody moves: every occupant counts for a null mover.
#pragma once

#include <cstdint>
#include <vector>

#include "map/isotile.h"
#include "map/los.h"
#include "map/pathfind.h"
#include "map/mapfile.h"

namespace harness {

class CellMap : public PathMap, public TileFlagSource {
public:
    CellMap(int32_t width, int32_t height, int32_t region_count = 0)
        : width_(width), height_(height), region_count_(region_count), cells_(Cells()), grid_(*this) {}
    // The cells of a parsed map file, with their grid computed.
    explicit CellMap(const MapFile& file) : CellMap(file.width, file.height, file.region_count) {
        for (size_t i = 0; i < cells_.size(); ++i) cells_[i].Decode(file.cells.data() + i * kCellRecordSize);
        ComputeGrid();
    }
    // The grid keeps a reference to the map.
    CellMap(const CellMap&) = delete;
    CellMap& operator=(const CellMap&) = delete;

    IsoTile& cell(int32_t x, int32_t y) { return cells_[Index(x, y)]; }
    void ComputeGrid() {
        grid_.Init(width_, height_);
        grid_.ComputeAll();
    }

    uint32_t TileFlags(int32_t x, int32_t y) const override { return cells_[Index(x, y)].flags; }

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    uint8_t MoveCost(int32_t x, int32_t y) const override { return cells_[Index(x, y)].cost; }
    int32_t Region(int32_t x, int32_t y) const override {
        const int32_t region = cells_[Index(x, y)].region;
        return region < region_count_ ? region : -1;
    }
    int32_t IsBlockedFor(const Character* mover, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
        if (grid_.Word(x1, y1) & LosMoveBit(x1 - x0, y1 - y0)) return 1;
        return BlocksMove(mover, x1, y1);
    }
    // Every occupant counts, the mover too: no one stands alone for it.
    const Character* SoleOccupant(int32_t, int32_t) const override { return nullptr; }
    int32_t BlocksMove(const Character*, int32_t x, int32_t y) const override {
        return cells_[Index(x, y)].BlocksMove(nullptr);
    }
    bool IsExit(int32_t x, int32_t y) const override { return cells_[Index(x, y)].flags & kTileExit; }
    bool FindExitKey(int32_t, int32_t, ExitKey*) const override { return false; }
    int32_t PathWeight() const override { return 1; }
    uint32_t MoveFlags(int32_t x, int32_t y) const override { return cells_[Index(x, y)].flags & kTileMoveFlags; }
    void SetMoveFlags(int32_t x, int32_t y, uint32_t flags) override {
        cells_[Index(x, y)].SetMoveFlags(flags);
        grid_.RecomputeAround(x, y);
        TileChanged(x, y);
    }

private:
    size_t Cells() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(x) * height_ + y; }

    int32_t width_;
    int32_t height_;
    int32_t region_count_;
    std::vector<IsoTile> cells_;
    LosGrid grid_;
};

// The map file's region links (placements of kind 6), in placement order.
inline std::vector<RegionLink> RegionLinksOf(const MapFile& file) {
    std::vector<RegionLink> links;
    for (const MapPlacement& placement : file.placements) {
        const MapTemplate& door = file.templates[placement.template_index];
        if (door.kind != kPlaceRegionLink) continue;
        links.push_back({placement.x, placement.y, static_cast<int32_t>(door.parameter & 0xFF),
                         static_cast<int32_t>((door.parameter >> 8) & 0xFF)});
    }
    return links;
}

}  // namespace harness
