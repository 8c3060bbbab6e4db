// One cell of the current map: its floor, eight fringe layers, height,
// movement cost, region, flags (tileflags.h) and ambient sound volumes, as the
// map file gives them, and the characters and objects standing on it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "map/tileflags.h"

// Characters and objects are entities until their own kinds exist; the lists
// only keep and compare the pointers.
class Entity;

// The bytes of one cell in a map file, little-endian. Bytes 36 to 47 are
// where the cell's lists lie at run time; the file holds zeros there.
constexpr int kCellRecordSize = 48;
constexpr int kCellFloorOffset = 0;
constexpr int kCellFringeOffset = 2;
constexpr int kCellHeightOffset = 18;
constexpr int kCellCostOffset = 20;
constexpr int kCellRegionOffset = 21;
constexpr int kCellReservedOffset = 22;
constexpr int kCellFlagsOffset = 24;
constexpr int kCellAmbientOffset = 28;
constexpr int kCellAmbientSlots = 8;

constexpr uint16_t kNoFloor = 0xFFFF;  // a floor index that draws nothing
constexpr uint16_t kNoFringe = 0;      // an empty fringe slot
constexpr uint8_t kNoRegion = 0xFF;    // a cell outside every region

// The fields of a cell record: what the map file says of a cell.
struct CellRecord {
    uint16_t floor = kNoFloor;              // index in "floors.tpk"
    std::array<uint16_t, kFringeSlots> fringe{};  // indices in "fringes.tpk"
    int16_t height = 0;                     // pixels the contents are raised on screen
    uint8_t cost = 1;                       // the path finder's cost factor
    uint8_t region = kNoRegion;             // the region graph's region
    std::array<uint8_t, 2> reserved{};      // kept as the map gives them
    uint32_t flags = 0;
    std::array<uint8_t, kCellAmbientSlots> ambient_volume{};  // of the map's ambient sounds, here

    bool operator==(const CellRecord& other) const;
};

// The fields of a 48-byte record; its last twelve bytes are not read.
CellRecord DecodeCellRecord(const uint8_t* record);

// A cell of the current map: its record's fields and the lists of what
// stands on it.
class IsoTile : public CellRecord {
public:
    IsoTile() = default;
    IsoTile(const IsoTile&) = delete;
    IsoTile& operator=(const IsoTile&) = delete;
    IsoTile(IsoTile&&) = default;
    IsoTile& operator=(IsoTile&&) = default;

    // No floor, every fringe slot empty, height 0, cost 1, no flags, no one
    // and nothing on it. Region, reserved bytes and volumes are left alone:
    // the map loader decodes every cell over its reset state.
    void Reset();

    // The record's fields (DecodeCellRecord); the lists are left as they are.
    void Decode(const uint8_t* record) { static_cast<CellRecord&>(*this) = DecodeCellRecord(record); }

    // What BlocksMove answers.
    enum Blocking : int32_t { kFree = 0, kBlockedCell = 1, kOccupied = 2 };
    // kBlockedCell when the cell's blocked flag is set; kFree when no one
    // stands on it but (perhaps) `character`; kOccupied otherwise.
    int32_t BlocksMove(const Entity* character) const;

    // Replace only their own flags: the movement set or the sight set.
    void SetMoveFlags(uint32_t flags) { this->flags = (this->flags & ~kTileMoveFlags) | flags; }
    void SetSightFlags(uint32_t flags) { this->flags = (this->flags & ~kTileSightFlags) | flags; }
    void SetMissileBarrier(bool on) { SetFlag(kTileMissileBarrier, on); }
    void SetExit(bool on) { SetFlag(kTileExit, on); }
    // False, changing nothing, for a slot outside 0-7.
    bool SetFringe(int32_t slot, uint16_t sprite);

    // Lists in the order they are drawn in. Adding appends; removing moves
    // the last entry into the hole and frees the list once it is empty;
    // removing what is not there does nothing.
    void AddOccupant(Entity* character);
    void RemoveOccupant(const Entity* character);
    void AddObject(Entity* object);
    void RemoveObject(const Entity* object);
    const std::vector<Entity*>& occupants() const { return occupants_; }
    const std::vector<Entity*>& objects() const { return objects_; }
    int32_t OccupantCount() const { return static_cast<int32_t>(occupants_.size()); }
    int32_t ObjectCount() const { return static_cast<int32_t>(objects_.size()); }

private:
    void SetFlag(uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

    std::vector<Entity*> occupants_;
    std::vector<Entity*> objects_;
};
