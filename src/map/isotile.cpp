/*
 * Cells of the current map. This code decodes a cell's 48-byte little-endian file record into its
 * fields, resets a cell, answers whether a character may enter it, and keeps its occupant and
 * object lists. The lists hold non-owning pointers. Removal moves the last entry into the gap, so
 * it costs one search plus one move.
 */
#include "map/isotile.h"

#include <algorithm>

#include "support/byteorder.h"

namespace {

// The entry goes where the last one was, so the order of the others is kept
// except for the one that fills the hole.
void RemoveFrom(std::vector<Entity*>& list, const Entity* entry) {
    // Only pointers are compared; if a pointer is listed twice, only the first match is removed.
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end()) return;
    *found = list.back();
    list.pop_back();
    // Swapping with a fresh vector releases the storage, which clear() would keep.
    if (list.empty()) std::vector<Entity*>().swap(list);
}

}  // namespace

void IsoTile::Reset() {
    floor = kNoFloor;
    fringe.fill(kNoFringe);
    height = 0;
    cost = 1;
    flags = 0;
    // Swap rather than clear, so the lists' storage is freed.
    std::vector<Entity*>().swap(occupants_);
    std::vector<Entity*>().swap(objects_);
}

// Only record fields are compared, so two tiles with different lists but the same record compare
// equal.
bool CellRecord::operator==(const CellRecord& other) const {
    return floor == other.floor && fringe == other.fringe && height == other.height && cost == other.cost &&
           region == other.region && reserved == other.reserved && flags == other.flags &&
           ambient_volume == other.ambient_volume;
}

CellRecord DecodeCellRecord(const uint8_t* record) {
    CellRecord cell;
    cell.floor = ReadLE16(record + kCellFloorOffset);
    for (int slot = 0; slot < kFringeSlots; ++slot)
        cell.fringe[static_cast<size_t>(slot)] = ReadLE16(record + kCellFringeOffset + 2 * slot);
    // Height is read as unsigned 16 bits and reinterpreted as signed, so 0xFFFF becomes -1.
    cell.height = static_cast<int16_t>(ReadLE16(record + kCellHeightOffset));
    cell.cost = record[kCellCostOffset];
    cell.region = record[kCellRegionOffset];
    cell.reserved = {record[kCellReservedOffset], record[kCellReservedOffset + 1]};
    cell.flags = ReadLE32(record + kCellFlagsOffset);
    std::copy(record + kCellAmbientOffset, record + kCellAmbientOffset + kCellAmbientSlots,
              cell.ambient_volume.begin());
    return cell;
}

int32_t IsoTile::BlocksMove(const Entity* character) const {
    if (flags & kTileBlocked) return kBlockedCell;
    // Only occupants other than `character` count. The character itself, even if listed twice,
    // does not block; passing null makes every occupant count.
    const bool others = std::any_of(occupants_.begin(), occupants_.end(),
                                    [character](const Entity* occupant) { return occupant != character; });
    return others ? kOccupied : kFree;
}

bool IsoTile::SetFringe(int32_t slot, uint16_t sprite) {
    if (slot < 0 || slot >= kFringeSlots) return false;
    fringe[slot] = sprite;
    return true;
}

void IsoTile::AddOccupant(Entity* character) { occupants_.push_back(character); }

void IsoTile::RemoveOccupant(const Entity* character) { RemoveFrom(occupants_, character); }

void IsoTile::AddObject(Entity* object) { objects_.push_back(object); }

void IsoTile::RemoveObject(const Entity* object) { RemoveFrom(objects_, object); }
