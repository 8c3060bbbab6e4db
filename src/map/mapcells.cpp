// The current map's cells as the path finder and the scripts see them: the
// answers of the path finder's map, the cell setters, the characters and
// objects on the cells, and the placed lights.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "chars/char.h"
#include "map/los.h"
#include "items/object.h"
#include "world/sprmngr.h"
#include "map/worldmap.h"

int32_t WorldMap::Region(int32_t x, int32_t y) const {
    const int32_t region = Cell(x, y).region;
    return region < map_.region_count ? region : -1;
}

int32_t WorldMap::BlocksMove(const Character* mover, int32_t x, int32_t y) const {
    return Cell(x, y).BlocksMove(mover);
}

const Character* WorldMap::SoleOccupant(int32_t x, int32_t y) const {
    const std::vector<Entity*>& occupants = Cell(x, y).occupants();
    if (occupants.empty()) return nullptr;
    const Entity* first = occupants.front();
    const bool alone = std::all_of(occupants.begin(), occupants.end(), [first](const Entity* e) { return e == first; });
    return alone ? dynamic_cast<const Character*>(first) : nullptr;
}

// A wall between the cells stops the step before the cell itself is asked.
int32_t WorldMap::IsBlockedFor(const Character* mover, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    if (sight_.Word(x1, y1) & LosMoveBit(x1 - x0, y1 - y0)) return IsoTile::kBlockedCell;
    return BlocksMove(mover, x1, y1);
}

bool WorldMap::FindExitKey(int32_t x, int32_t y, ExitKey* key) const {
    for (size_t i = map_.exit_cells.size(); i-- > 0;) {
        const ExitCell& exit = map_.exit_cells[i];
        if (exit.x != x || exit.y != y) continue;
        *key = ExitKey{exit.map, exit.entry};
        return true;
    }
    return false;
}

void WorldMap::SetMoveFlags(int32_t x, int32_t y, uint32_t flags) {
    Cell(x, y).SetMoveFlags(flags & kTileMoveFlags);
    sight_.RecomputeAround(x, y);
    TileChanged(x, y);
}

bool WorldMap::SetCellFlags(int32_t x, int32_t y, uint32_t mask, uint32_t flags, bool recompute_sight) {
    if (!Contains(x, y)) return false;
    IsoTile& cell = Cell(x, y);
    cell.flags = (cell.flags & ~mask) | (flags & mask);
    if (recompute_sight) sight_.RecomputeAround(x, y);
    TileChanged(x, y);
    return true;
}

bool WorldMap::SetTileBlockedFlags(int32_t x, int32_t y, uint32_t flags) {
    return SetCellFlags(x, y, kTileMoveFlags, flags, true);
}

bool WorldMap::SetTileOpaqueFlags(int32_t x, int32_t y, uint32_t flags) {
    return SetCellFlags(x, y, kTileSightFlags, flags, true);
}

bool WorldMap::SetTileMissileBarrier(int32_t x, int32_t y, bool on) {
    return SetCellFlags(x, y, kTileMissileBarrier, on ? kTileMissileBarrier : 0, true);
}

// The exit flag changes neither sight nor movement.
bool WorldMap::SetTileExit(int32_t x, int32_t y, bool on) {
    return SetCellFlags(x, y, kTileExit, on ? kTileExit : 0, false);
}

// A fringe is drawn from the fringe cache, which holds only what the map
// uses: a sprite new to the map is referenced before any cell shows it.
bool WorldMap::SetFringe(int32_t x, int32_t y, int32_t slot, int32_t sprite) {
    if (!SetFixtureFringe(x, y, slot, sprite)) return false;
    sight_.RecomputeAround(x, y);
    return true;
}

bool WorldMap::SetFixtureFringe(int32_t x, int32_t y, int32_t slot, int32_t sprite) {
    if (!Contains(x, y) || slot < 0 || slot >= kFringeSlots) return false;
    if (sprite != kNoFringe && (!FringeSprites().IsArchiveItem(sprite) || !fringe_usage_.Use(sprite))) return false;
    Cell(x, y).SetFringe(slot, static_cast<uint16_t>(sprite));
    TileChanged(x, y);
    return true;
}

void WorldMap::AddToCell(Character& character) {
    const Position& at = character.position();
    if (!HasMap() || at.map != map_.id || !Contains(at.x, at.y)) return;
    Cell(at.x, at.y).AddOccupant(&character);
    OccupantsChanged(at.x, at.y);
}

void WorldMap::RemoveFromCell(const Character& character) {
    const Position& at = character.position();
    if (!HasMap() || at.map != map_.id || !Contains(at.x, at.y)) return;
    Cell(at.x, at.y).RemoveOccupant(&character);
    OccupantsChanged(at.x, at.y);
}

void WorldMap::AddToCell(Object& object) {
    const Position& at = object.position();
    if (HasMap() && at.map == map_.id && Contains(at.x, at.y)) Cell(at.x, at.y).AddObject(&object);
}

void WorldMap::RemoveFromCell(const Object& object) {
    const Position& at = object.position();
    if (HasMap() && at.map == map_.id && Contains(at.x, at.y)) Cell(at.x, at.y).RemoveObject(&object);
}

LightSource* WorldMap::FindLightsource(int32_t x, int32_t y) {
    for (PlacedLight& placed : map_.lights)
        if (placed.x == x && placed.y == y) return &placed.light;
    return nullptr;
}
