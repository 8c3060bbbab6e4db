/*
 * Tests IsoTile, the per-cell record. Decode reads a fixed-size little-endian record into named
 * fields. Reset restores the defaults that decoding relies on. The flag setters each touch only
 * their own group of bits, and fringe slots are bounds-checked. The list tests keep two separate
 * entity lists per cell on a bare Entity subclass built on the fake game's Lua state. Removal
 * swaps the last entry into the hole, and an emptied list gives up its storage. BlocksMove ranks
 * the blocked flag above any occupant and never counts the asking entity against itself.
 */
#include "map/isotile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "world/entity.h"
#include "world_fakes.h"

namespace {

// A minimal concrete Entity, so that tiles can hold real entity pointers; it caches no triggers
// and has a fixed tag and name.
class Figure : public Entity {
public:
    explicit Figure(lua_State* L) : Entity(L) {}
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("FIGR"); }
    std::string GetName() const override { return "figure"; }
};

// Fields come in record order, 48 bytes in all, and each multi-byte value is written low byte
// first. For example, F6 FF reads as 0xFFF6, which is -10 as a signed 16-bit height. The flag
// bytes 42 80 00 83 become 0x83008042, and fringe bytes 07 01 give 0x107. The last twelve bytes
// only have meaning while the game runs, so decoding must ignore them.
std::vector<uint8_t> SampleRecord() {
    return {
        0x34, 0x12,                                      // floor 0x1234
        1, 0, 2, 0, 0xFF, 0xFF, 4, 0, 5, 0, 6, 0, 7, 1, 0, 0x80,  // fringes
        0xF6, 0xFF,                                      // height -10
        9,                                               // cost
        200,                                             // region
        0xAB, 0xCD,                                      // reserved
        0x42, 0x80, 0x00, 0x83,                          // flags 0x83008042
        0, 10, 20, 30, 40, 50, 60, 255,                  // ambient volumes
        0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xEF,  // where the lists are at run time
        0xFF, 0xFF, 0xFF, 0xFF,
    };
}

TEST(IsoTileTest, DecodesEveryFieldOfTheRecordLittleEndian) {
    const std::vector<uint8_t> record = SampleRecord();
    ASSERT_EQ(record.size(), static_cast<size_t>(kCellRecordSize));
    IsoTile tile;
    tile.Reset();
    tile.Decode(record.data());
    EXPECT_EQ(tile.floor, 0x1234);
    EXPECT_EQ(tile.fringe, (std::array<uint16_t, 8>{1, 2, 0xFFFF, 4, 5, 6, 0x107, 0x8000}));
    EXPECT_EQ(tile.height, -10);
    EXPECT_EQ(tile.cost, 9);
    EXPECT_EQ(tile.region, 200);
    EXPECT_EQ(tile.reserved, (std::array<uint8_t, 2>{0xAB, 0xCD}));
    EXPECT_EQ(tile.flags, 0x83008042u);
    EXPECT_EQ(tile.ambient_volume, (std::array<uint8_t, 8>{0, 10, 20, 30, 40, 50, 60, 255}));
    // Bytes 36-47 are no lists of this run.
    EXPECT_EQ(tile.OccupantCount(), 0);
    EXPECT_EQ(tile.ObjectCount(), 0);
}

// Decoding first fills every field with a non-default value, so each check below shows that Reset
// really wrote that field.
TEST(IsoTileTest, ResetEmptiesEveryFringeSlotAndTheRestOfTheCell) {
    IsoTile tile;
    tile.Decode(SampleRecord().data());
    tile.Reset();
    EXPECT_EQ(tile.floor, kNoFloor);
    // All eight slots, slot 0 included: a slot that is not 0 is drawn.
    EXPECT_EQ(tile.fringe, (std::array<uint16_t, 8>{}));
    EXPECT_EQ(tile.height, 0);
    EXPECT_EQ(tile.cost, 1);
    EXPECT_EQ(tile.flags, 0u);
    // Left for the decoding that follows.
    EXPECT_EQ(tile.region, 200);
    EXPECT_EQ(tile.ambient_volume[7], 255);
}

// Starting with every bit set shows that SetMoveFlags clears only the bits inside kTileMoveFlags
// before ORing in the new value. Every bit outside that mask must still read 1 afterwards.
TEST(IsoTileTest, FlagSettersChangeOnlyTheirOwnFlags) {
    IsoTile tile;
    tile.flags = 0xFFFFFFFFu;
    tile.SetMoveFlags(kTileMoveWallX);
    EXPECT_EQ(tile.flags, ~kTileMoveFlags | kTileMoveWallX);
    tile.SetSightFlags(kTileOpaque);
    EXPECT_EQ(tile.flags, ~(kTileMoveFlags | kTileSightFlags) | kTileMoveWallX | kTileOpaque);
    // The missile barrier and the exit are single bits driven by a bool. Passing false clears only
    // that bit and leaves the other one set.
    tile.flags = 0;
    tile.SetMissileBarrier(true);
    tile.SetExit(true);
    EXPECT_EQ(tile.flags, kTileMissileBarrier | kTileExit);
    tile.SetMissileBarrier(false);
    EXPECT_EQ(tile.flags, kTileExit);
    tile.SetExit(false);
    EXPECT_EQ(tile.flags, 0u);
}

// SetFringe returns false for any index outside 0..7 and leaves the array unchanged; a value such
// as 0xFFFE is stored as given.
TEST(IsoTileTest, FringesAreSetOnlyInTheEightSlots) {
    IsoTile tile;
    EXPECT_TRUE(tile.SetFringe(7, 0xFFFE));
    EXPECT_EQ(tile.fringe[7], 0xFFFE);
    EXPECT_FALSE(tile.SetFringe(8, 3));
    EXPECT_FALSE(tile.SetFringe(-1, 3));
    EXPECT_EQ(tile.fringe, (std::array<uint16_t, 8>{0, 0, 0, 0, 0, 0, 0, 0xFFFE}));
}

using IsoTileListTest = world_fakes::GameTest;

// Trace: the list [a, b, c, d] minus b moves d, the last entry, into slot 1, giving [a, d, c], so
// list order is not kept. Removing an entry that is absent does nothing. When the last entry goes,
// capacity drops to 0, which means the storage is released rather than just cleared.
TEST_F(IsoTileListTest, RemovalMovesTheLastEntryIntoTheHoleAndFreesAnEmptyList) {
    Figure a(L()), b(L()), c(L()), d(L());
    IsoTile tile;
    for (Entity* e : {&a, &b, &c, &d}) tile.AddOccupant(e);
    tile.RemoveOccupant(&b);
    EXPECT_EQ(tile.occupants(), (std::vector<Entity*>{&a, &d, &c}));
    tile.RemoveOccupant(&b);  // not there any more
    EXPECT_EQ(tile.OccupantCount(), 3);
    tile.RemoveOccupant(&c);
    tile.RemoveOccupant(&a);
    tile.RemoveOccupant(&d);
    EXPECT_EQ(tile.OccupantCount(), 0);
    EXPECT_EQ(tile.occupants().capacity(), 0u);

    tile.AddObject(&c);
    tile.AddObject(&a);
    tile.RemoveObject(&d);
    EXPECT_EQ(tile.objects(), (std::vector<Entity*>{&c, &a}));
    tile.RemoveObject(&c);
    EXPECT_EQ(tile.objects(), (std::vector<Entity*>{&a}));
    tile.RemoveObject(&a);
    EXPECT_EQ(tile.objects().capacity(), 0u);
    EXPECT_TRUE(tile.occupants().empty());  // the two lists are apart
}

// With 300 entries, removing crowd[0] moves crowd[299] into index 0 under the same swap rule.
TEST_F(IsoTileListTest, ListsHoldMoreThan255Entries) {
    // A crowd beamed onto one cell: a byte-wide count would wrap at 256.
    std::vector<std::unique_ptr<Figure>> crowd;
    IsoTile tile;
    for (int i = 0; i < 300; ++i) {
        crowd.push_back(std::make_unique<Figure>(L()));
        tile.AddOccupant(crowd.back().get());
        tile.AddObject(crowd.back().get());
    }
    EXPECT_EQ(tile.OccupantCount(), 300);
    EXPECT_EQ(tile.ObjectCount(), 300);
    EXPECT_EQ(tile.occupants()[256], crowd[256].get());
    tile.RemoveOccupant(crowd[0].get());
    EXPECT_EQ(tile.OccupantCount(), 299);
    EXPECT_EQ(tile.occupants()[0], crowd[299].get());
    for (auto& figure : crowd) tile.RemoveOccupant(figure.get());
    EXPECT_EQ(tile.OccupantCount(), 0);
}

// The blocked flag gives kBlockedCell whoever stands on the cell. Otherwise any occupant other
// than the mover gives kOccupied. The mover alone, or sight flags alone, leave the cell free.
TEST_F(IsoTileListTest, BlocksMoveTellsABlockedCellFromAnOccupiedOne) {
    Figure mover(L()), other(L());
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<Entity*> occupants;
        int32_t expected;
    };
    const Case cases[] = {
        {"empty", 0, {}, IsoTile::kFree},
        {"only the mover", 0, {&mover}, IsoTile::kFree},
        {"another", 0, {&other}, IsoTile::kOccupied},
        {"the mover and another", 0, {&mover, &other}, IsoTile::kOccupied},
        {"blocked, empty", kTileBlocked, {}, IsoTile::kBlockedCell},
        {"blocked, the mover on it", kTileBlocked, {&mover}, IsoTile::kBlockedCell},
        {"blocked, another on it", kTileBlocked, {&other}, IsoTile::kBlockedCell},
        {"only sight flags", kTileSightFlags, {}, IsoTile::kFree},
    };
    for (const Case& c : cases) {
        IsoTile tile;
        tile.flags = c.flags;
        for (Entity* e : c.occupants) tile.AddOccupant(e);
        EXPECT_EQ(tile.BlocksMove(&mover), c.expected) << c.name;
    }
    IsoTile crowded;
    crowded.AddOccupant(&other);
    // With no mover given, every occupant counts as another entity.
    EXPECT_EQ(crowded.BlocksMove(nullptr), IsoTile::kOccupied);  // asked for no one
}

}  // namespace
