#include <cstdint>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "map/worldmap.h"

Object* CreateObjectAt(Game& game, int32_t record, uint32_t map, int32_t x, int32_t y) {
    // It registers with the item manager as it is made.
    auto* object = new Object(game.ScriptState(), *game.Items(), record);
    object->position() = Position(map, x, y);
    if (WorldMap* world = game.Map()) world->AddToCell(*object);
    return object;
}

Object* CreateObjectCarried(Game& game, int32_t record, Character& carrier) {
    auto* object = new Object(game.ScriptState(), *game.Items(), record);
    object->position() = Position(0, -1, -1);
    // Stacked, it takes the place of the carrier's stack of its kind.
    game.Items()->Settle(object, [&] { return carrier.AddToInventory(object, -1, true); });
    return object;
}
