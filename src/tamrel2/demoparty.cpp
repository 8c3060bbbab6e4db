/*
 * Makes character records 0 to 2 into player characters who join the party at the map's entry
 * point, reveals the map around each, selects all members and centres the screen there.
 */
#include "tamrel2/demoparty.h"

#include <cstdint>

#include "char.h"
#include "game.h"
#include "itemmngr.h"
#include "party.h"
#include "screenseam.h"
#include "worldmap.h"

namespace {

constexpr int32_t kHeroes = 3;

}  // namespace

void PlaceDemonstrationParty(Game& game) {
    WorldMap& map = *game.Map();
    const MarkedCell* entry = map.FindEntryPoint(-1);
    // Without an entry point, nothing is made.
    if (!entry) return;
    const int32_t x = entry->x, y = entry->y;
    for (int32_t record = 0; record < kHeroes; ++record) {
        Character* hero = MakeCharacter(record, map.map_id(), x, y);
        hero->SetPC(true);
        hero->JoinParty();
        map.Explore(hero->position().x, hero->position().y, hero->sight_radius());
    }
    // Sets the low Count bits, so three members give (1<<3)-1 = 7.
    Party::SetSelection((1u << game.Items()->Party().Count()) - 1u);
    if (GameScreen* screen = CurrentGameScreen()) screen->CenterMapView(x, y, true, true);
}
