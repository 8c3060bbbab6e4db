// Putting characters on a map square at once, without walking: beaming, and
// making a character where it is to stand.
#include <cstdint>

#include "char.h"
#include "game.h"
#include "itemmngr.h"
#include "worldmap.h"

namespace {

bool Admits(const WorldMap& world, const Character& character, int32_t x, int32_t y) {
    return world.Contains(x, y) && world.BlocksMove(&character, x, y) == IsoTile::kFree;
}

// The target, or the first neighbour row by row that admits the character
// and is no exit.
void FindRoomAround(const WorldMap& world, const Character& character, int32_t* x, int32_t* y) {
    if (Admits(world, character, *x, *y)) return;
    for (int32_t ny = *y - 1; ny <= *y + 1; ++ny)
        for (int32_t nx = *x - 1; nx <= *x + 1; ++nx) {
            if ((nx == *x && ny == *y) || !Admits(world, character, nx, ny)) continue;
            if (world.Cell(nx, ny).flags & kTileExit) continue;
            *x = nx;
            *y = ny;
            return;
        }
}

}  // namespace

void Character::BeamToMap(uint32_t map, int32_t x, int32_t y) {
    Game* game = CurrentGame();
    WorldMap* world = game ? game->Map() : nullptr;
    if (!world) {
        SetMap(map);
        SetSquare(x, y);
        return;
    }
    world->RemoveFromCell(*this);
    if (map == 0) map = world->map_id();
    if (world->HasMap() && map == world->map_id()) FindRoomAround(*world, *this, &x, &y);
    SetMap(map);
    SetSquare(x, y);
    world->AddToCell(*this);
}

Character* MakeCharacter(int32_t index, uint32_t map, int32_t x, int32_t y) {
    Game* game = CurrentGame();
    // It registers with the item manager as it is made.
    auto* character = new Character(game->ScriptState(), *game->Items(), index);
    character->BeamToMap(map, x, y);
    return character;
}
