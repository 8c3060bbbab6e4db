// Putting characters on a map square at once, without walking: beaming, and
// making a character where it is to stand.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "map/location.h"
#include "map/worldmap.h"

namespace {

bool Admits(const WorldMap& world, const Character& character, int32_t x, int32_t y) {
    return world.Contains(x, y) && world.BlocksMove(&character, x, y) == IsoTile::kFree;
}

// The target, or the first neighbour row by row that admits the character
// and is no exit. A target off the map has no cell to refuse anyone: it is
// kept, and the character stands on no cell.
void FindRoomAround(const WorldMap& world, const Character& character, int32_t* x, int32_t* y) {
    if (!world.Contains(*x, *y) || Admits(world, character, *x, *y)) return;
    for (int32_t ny = *y - 1; ny <= *y + 1; ++ny)
        for (int32_t nx = *x - 1; nx <= *x + 1; ++nx) {
            if ((nx == *x && ny == *y) || !Admits(world, character, nx, ny)) continue;
            if (world.Cell(nx, ny).flags & kTileExit) continue;
            *x = nx;
            *y = ny;
            return;
        }
}

// Whether some square of the ring of radius r around (cx, cy) lies on the
// map: one of its four sides crosses it.
bool RingTouchesMap(const WorldMap& world, int64_t cx, int64_t cy, int64_t r) {
    const int64_t w = world.width(), h = world.height();
    const bool columns_cross = cx - r < w && cx + r >= 0;
    const bool rows_cross = cy - r < h && cy + r >= 0;
    const bool top_or_bottom = (cy - r >= 0 && cy - r < h) || (cy + r >= 0 && cy + r < h);
    const bool left_or_right = (cx - r >= 0 && cx - r < w) || (cx + r >= 0 && cx + r < w);
    return (top_or_bottom && columns_cross) || (left_or_right && rows_cross);
}

bool FitsSquare(int64_t x, int64_t y) {
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
    return x >= kLow && x <= kHigh && y >= kLow && y <= kHigh;
}

bool IsRoom(const WorldMap& world, const Character& character, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= world.width() || y >= world.height()) return false;
    const auto cx = static_cast<int32_t>(x), cy = static_cast<int32_t>(y);
    return !(world.Cell(cx, cy).flags & kTileExit) && world.BlocksMove(&character, cx, cy) == IsoTile::kFree;
}

// The squares of the ring of radius r around (cx, cy), each once, in the
// ring's fixed order: for k from -r to r - 1 the squares (x + k, y - r),
// (x + k, y + r), (x - r, y + k), (x + r, y + k), leaving out the second
// visit of the corner (x - r, y - r), and last the corner (x + r, y + r)
// that the sides alone never reach.
std::vector<std::pair<int64_t, int64_t>> RingSquares(int64_t cx, int64_t cy, int64_t r) {
    std::vector<std::pair<int64_t, int64_t>> ring;
    ring.reserve(static_cast<size_t>(8 * r));
    for (int64_t k = -r; k < r; ++k) {
        ring.emplace_back(cx + k, cy - r);
        ring.emplace_back(cx + k, cy + r);
        if (k != -r) ring.emplace_back(cx - r, cy + k);
        ring.emplace_back(cx + r, cy + k);
    }
    ring.emplace_back(cx + r, cy + r);
    return ring;
}

// How far a coordinate lies outside 0 .. size - 1.
int64_t Outside(int64_t v, int64_t size) { return v < 0 ? -v : v >= size ? v - (size - 1) : 0; }

// The smallest ring around (cx, cy) that can hold a square of the map: an
// area that reaches past the map's edge may have its reference point
// beside it.
int64_t FirstRingOnMap(const WorldMap& world, int64_t cx, int64_t cy) {
    return std::max<int64_t>({1, Outside(cx, world.width()), Outside(cy, world.height())});
}

// The area's reference point, or the first free square of the rings around
// it. Every square of a ring is tried, in the area or not; the search ends
// after a ring from the second on that does not meet the area at all, and
// at the first ring wholly off the map, and then the reference point stays.
// Rings that lie beside the map before reaching it hold nothing to try and
// are passed over.
void FindRoomNear(const WorldMap& world, const Character& character, const Location& area, int32_t* x,
                  int32_t* y) {
    const int64_t cx = *x, cy = *y;
    if (Admits(world, character, *x, *y)) return;
    int rings_tried = 0;
    for (int64_t r = FirstRingOnMap(world, cx, cy); RingTouchesMap(world, cx, cy, r); ++r) {
        bool meets_area = false;
        for (const auto& [sx, sy] : RingSquares(cx, cy, r)) {
            if (FitsSquare(sx, sy) && area.Contains(static_cast<int32_t>(sx), static_cast<int32_t>(sy)))
                meets_area = true;
            if (!IsRoom(world, character, sx, sy)) continue;
            *x = static_cast<int32_t>(sx);
            *y = static_cast<int32_t>(sy);
            return;
        }
        if (++rings_tried >= 2 && !meets_area) return;
    }
}

// Takes the character off its cell and puts it on the square that
// `find_room` settles, when the target is the current map, or on the one
// asked for. Without a world there are no cells to keep. Standing where it
// is to be, it is activated when it came onto the current map, or
// deactivated when it left it.
template <class FindRoom>
void Beam(Character& character, WorldMap* world, uint32_t map, int32_t x, int32_t y, FindRoom&& find_room) {
    const uint32_t from_map = character.position().map;
    if (world) {
        world->RemoveFromCell(character);
        if (map == 0) map = world->map_id();
        if (world->HasMap() && map == world->map_id()) find_room(*world, &x, &y);
    }
    character.SetMap(map);
    character.SetSquare(x, y);
    if (!world) return;
    world->AddToCell(character);
    world->NoteMapChange(character, from_map);
}

}  // namespace

void Character::BeamTo(int32_t x, int32_t y) { BeamToMap(0, x, y); }

void Character::BeamToNear(const Location& area) { BeamToMapNear(0, area); }

void Character::BeamToMapNear(uint32_t map, const Location& area) {
    Beam(*this, MapOf(items_->game()), map, area.position().x, area.position().y,
         [this, &area](const WorldMap& world, int32_t* x, int32_t* y) { FindRoomNear(world, *this, area, x, y); });
}

void Character::BeamToMap(uint32_t map, int32_t x, int32_t y) {
    Beam(*this, MapOf(items_->game()), map, x, y, [this](const WorldMap& world, int32_t* at_x, int32_t* at_y) {
        FindRoomAround(world, *this, at_x, at_y);
    });
}

Character* MakeCharacter(Game& game, int32_t index, uint32_t map, int32_t x, int32_t y) {
    // It registers with the item manager as it is made.
    auto* character = new Character(game.ScriptState(), *game.Items(), index);
    const WorldRef<Character> made(character);
    game.Items()->Settle(character, [&] { character->BeamToMap(map, x, y); });
    // Coming onto the current map, it may have left the world at once.
    return made.Get();
}
