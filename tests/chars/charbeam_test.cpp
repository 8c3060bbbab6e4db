// Beaming: onto a square, or the first neighbour row by row that admits the
// character; near an area, in rings of growing radius in their fixed order,
// every square of a ring tried; to another map without looking at cells;
// and never reading a cell beyond the map's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chars/char.h"
#include "map/isotile.h"
#include "game/itemmngr.h"
#include "map/location.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

using world_records::Person;

constexpr int32_t kSize = 12;

struct Square {
    int32_t x, y;
    bool operator==(const Square& o) const { return x == o.x && y == o.y; }
};

std::string Show(const Square& s) { return "(" + std::to_string(s.x) + "," + std::to_string(s.y) + ")"; }

class BeamTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WriteCharacters({Person("Hero"), Person("Stander")});
        LoadBlankMap("TOWN", kSize, kSize);
        hero_ = NewCharacter(0);
        hero_->BeamToMap(0, 0, 0);
    }

    WorldMap& Map() { return *game_->Map(); }
    // Someone standing on each square: none of them admits the hero.
    void Occupy(const std::vector<Square>& squares) {
        for (const Square& s : squares) {
            // Put down as it is, without beaming's own look around.
            Character* stander = NewCharacter(1);
            stander->SetMap(Map().map_id());
            stander->SetSquare(s.x, s.y);
            Map().AddToCell(*stander);
        }
    }
    static Square At(const Character* c) { return {c->position().x, c->position().y}; }
    bool OnCell(const Character* c, int32_t x, int32_t y) {
        const std::vector<Entity*>& standing = Map().Cell(x, y).occupants();
        return std::find(standing.begin(), standing.end(), static_cast<const Entity*>(c)) != standing.end();
    }
    // Every square of the ring of radius r around (x, y) that lies on the map.
    static std::vector<Square> Ring(int32_t x, int32_t y, int32_t r) {
        std::vector<Square> ring;
        for (int32_t dy = -r; dy <= r; ++dy)
            for (int32_t dx = -r; dx <= r; ++dx) {
                const bool edge = dx == -r || dx == r || dy == -r || dy == r;
                if (edge && x + dx >= 0 && y + dy >= 0 && x + dx < kSize && y + dy < kSize)
                    ring.push_back({x + dx, y + dy});
            }
        return ring;
    }
    static std::vector<Square> Without(std::vector<Square> squares, const Square& kept) {
        squares.erase(std::remove(squares.begin(), squares.end(), kept), squares.end());
        return squares;
    }

    Character* hero_ = nullptr;
};

TEST_F(BeamTest, AFreeSquareTakesTheCharacterOffItsOldCellOntoTheNew) {
    hero_->BeamTo(4, 5);
    EXPECT_EQ(At(hero_), (Square{4, 5}));
    EXPECT_TRUE(OnCell(hero_, 4, 5));
    EXPECT_FALSE(OnCell(hero_, 0, 0));
}

// The neighbours are tried row by row from y - 1, each row from x - 1: with
// the ones before it taken, each neighbour in turn is the one chosen.
TEST_F(BeamTest, ATakenSquareGivesTheFirstFreeNeighbourRowByRow) {
    const std::vector<Square> order = {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}};
    Occupy({{5, 5}});
    for (size_t taken = 0; taken < order.size(); ++taken) {
        hero_->BeamTo(0, 0);
        hero_->BeamTo(5, 5);
        EXPECT_EQ(At(hero_), order[taken]) << "with " << taken << " taken: " << Show(At(hero_));
        EXPECT_TRUE(OnCell(hero_, order[taken].x, order[taken].y));
        Occupy({order[taken]});
    }
}

TEST_F(BeamTest, ExitsAreNoNeighbourToBeamOnto) {
    Occupy({{5, 5}, {4, 4}});
    Map().Cell(5, 4).flags |= kTileExit;
    hero_->BeamTo(5, 5);
    EXPECT_EQ(At(hero_), (Square{6, 4}));
}

TEST_F(BeamTest, WithEveryNeighbourTakenTheCharacterStandsOnTheTargetSquare) {
    Occupy({{5, 5}, {4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}});
    hero_->BeamTo(5, 5);
    EXPECT_EQ(At(hero_), (Square{5, 5}));
    EXPECT_TRUE(OnCell(hero_, 5, 5));
}

// A square off the map has no cell to refuse the character: it is kept as
// it is and no cell holds the character, even with free squares beside it.
TEST_F(BeamTest, ASquareOffTheMapIsKeptWithoutACell) {
    for (const Square& off : {Square{kSize, 5}, Square{-1, 0}, Square{3, kSize}, Square{kSize, kSize}}) {
        hero_->BeamTo(2, 2);
        hero_->BeamTo(off.x, off.y);
        EXPECT_EQ(At(hero_), off) << Show(At(hero_));
        EXPECT_FALSE(OnCell(hero_, 2, 2));
        EXPECT_FALSE(OnCell(hero_, std::clamp(off.x, 0, kSize - 1), std::clamp(off.y, 0, kSize - 1)));
    }
}

TEST_F(BeamTest, BeamingToAnotherMapLeavesTheCellsOfThisOneAndComesBack) {
    const uint32_t other = FourCharacterId("CAVE");
    Occupy({{5, 5}});
    hero_->BeamTo(3, 3);
    hero_->BeamToMap(other, 5, 5);
    EXPECT_EQ(hero_->position().map, other);
    // The other map's squares are not this map's: no look around.
    EXPECT_EQ(At(hero_), (Square{5, 5}));
    EXPECT_FALSE(OnCell(hero_, 3, 3));
    EXPECT_FALSE(OnCell(hero_, 5, 5));
    const PointLocation spot(FourCharacterId("SPOT"), other, 5, 5);
    hero_->BeamToMapNear(other, spot);
    EXPECT_EQ(At(hero_), (Square{5, 5}));
    hero_->BeamToMap(0, 5, 5);
    EXPECT_EQ(hero_->position().map, Map().map_id());
    EXPECT_EQ(At(hero_), (Square{4, 4}));
    EXPECT_TRUE(OnCell(hero_, 4, 4));
}

TEST_F(BeamTest, NearAnAreaTheReferencePointComesFirst) {
    const CircleLocation well(FourCharacterId("WELL"), Map().map_id(), 6, 6, 2);
    hero_->BeamToNear(well);
    EXPECT_EQ(At(hero_), (Square{6, 6}));
    EXPECT_TRUE(OnCell(hero_, 6, 6));
}

// For k from -r to r - 1: (x + k, y - r), (x + k, y + r), (x - r, y + k),
// (x + r, y + k), the corner (x - r, y - r) once, and last the corner
// (x + r, y + r). Each square of the first ring in that order is the one
// taken once those before it are occupied, so each is tried, and only once.
TEST_F(BeamTest, NearAnAreaTheRingIsTriedInItsOrder) {
    const std::vector<Square> order = {{4, 4}, {4, 6}, {6, 4}, {5, 4}, {5, 6}, {4, 5}, {6, 5}, {6, 6}};
    const CircleLocation area(FourCharacterId("AREA"), Map().map_id(), 5, 5, 3);
    Occupy({{5, 5}});
    for (size_t taken = 0; taken < order.size(); ++taken) {
        hero_->BeamTo(0, 0);
        hero_->BeamToNear(area);
        EXPECT_EQ(At(hero_), order[taken]) << "with " << taken << " taken: " << Show(At(hero_));
        Occupy({order[taken]});
    }
    // The first ring full, the second begins at (x - 2, y - 2).
    hero_->BeamTo(0, 0);
    hero_->BeamToNear(area);
    EXPECT_EQ(At(hero_), (Square{3, 3}));
}

// An area that reaches past the map's edge may have its reference point
// beside the map: the rings that lie wholly beside it are passed over, and
// the first that reaches the map is searched in its order.
TEST_F(BeamTest, NearAnAreaPastTheEdgeTheCharacterStaysOnTheMap) {
    const struct {
        const char* name;
        Square reference;
        Square expected;
    } cases[] = {
        // Ring 2 around (13, 5) begins at (11, 3), on the map.
        {"a strip past the right edge", {kSize + 1, 5}, {kSize - 1, 3}},
        // Ring 4 around (4, -4) first reaches the map on its bottom side.
        {"a point above the map", {4, -4}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PointLocation spot(FourCharacterId("SPOT"), Map().map_id(), c.reference.x, c.reference.y);
        hero_->BeamTo(6, 6);
        hero_->BeamToNear(spot);
        EXPECT_EQ(At(hero_), c.expected) << Show(At(hero_));
        EXPECT_TRUE(OnCell(hero_, c.expected.x, c.expected.y));
    }
    const RectLocation strip(FourCharacterId("STRP"), Map().map_id(), kSize - 2, 4, 6, 3);
    hero_->BeamTo(6, 6);
    hero_->BeamToNear(strip);
    EXPECT_EQ(At(hero_), (Square{kSize - 1, 3}));
}

// A point area lies in no ring: the whole of the first ring and of the
// second is still searched, and the search ends there.
TEST_F(BeamTest, APointAreaIsLookedForInTwoWholeRings) {
    const PointLocation spot(FourCharacterId("SPOT"), Map().map_id(), 5, 5);
    const Square last_of_second{7, 7};  // the corner (x + r, y + r) of ring 2
    Occupy({{5, 5}});
    Occupy(Ring(5, 5, 1));
    Occupy(Without(Ring(5, 5, 2), last_of_second));
    hero_->BeamToNear(spot);
    EXPECT_EQ(At(hero_), last_of_second);

    Occupy({last_of_second});
    hero_->BeamTo(0, 0);
    hero_->BeamToNear(spot);
    // The third ring is beyond the area's reach: the point itself.
    EXPECT_EQ(At(hero_), (Square{5, 5}));
}

TEST_F(BeamTest, AWideAreaIsSearchedRingAfterRingUpToTheMapsEdge) {
    const RectLocation field(FourCharacterId("FELD"), Map().map_id(), 0, 0, kSize, kSize);
    const Square reference = {field.position().x, field.position().y};
    // The first square of the sixth ring, the last that meets the map.
    const Square free_corner = {0, 0};
    std::vector<Square> all;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) all.push_back({x, y});
    hero_->BeamToMap(FourCharacterId("ELSE"), 0, 0);
    Occupy(Without(all, free_corner));
    hero_->BeamToNear(field);
    EXPECT_EQ(At(hero_), free_corner) << "from " << Show(reference);

    // Nothing free at all: the search ends with the map and the reference
    // point stays.
    Occupy({free_corner});
    hero_->BeamToNear(field);
    EXPECT_EQ(At(hero_), reference);
}

}  // namespace
