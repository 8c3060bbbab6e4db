// What the current map does every game tick: its "onframe" hook and the
// random encounters of its encounter tables.
#include <cstdint>
#include <memory>
#include <vector>

#include "chars/char.h"
#include "world/playrmsg.h"
#include "host/screenseam.h"
#include "support/dice.h"
#include "support/random.h"
#include "map/worldmap.h"
#include "world/worldref.h"

bool EncounterRollHits(int32_t divisor, int32_t draw) { return divisor == 0 || draw % divisor == 0; }

const EncounterTable* ChooseEncounterTable(const std::vector<EncounterTable>& tables, int32_t roll) {
    int64_t sum = 0;
    for (const EncounterTable& table : tables) {
        sum += table.weight;
        if (roll <= sum) return &table;
    }
    return nullptr;
}

// A hook that took the game to another map ends this map's tick.
void WorldMap::OnFrame() {
    if (!HasMap()) return;
    const uint32_t map = map_.id;
    if (HasHook(kMapOnFrameTrigger)) script_->CallHook("onframe");
    if (map_.id != map || map_.encounters.empty()) return;
    const int32_t divisor = map_.encounter_divisor;
    if (EncounterRollHits(divisor, divisor == 0 ? 0 : RandomSource::Draw())) RandomEncounter();
}

// A roll above the weights' sum is no encounter; nor is one without a view
// centre on the map to attack at. A count of 0 or less makes nobody and
// says nothing. The creatures' hooks may change the map, which ends the
// encounter.
void WorldMap::RandomEncounter() {
    const EncounterTable* chosen = ChooseEncounterTable(map_.encounters, RandomSource::Draw() % 100 + 1);
    GameScreen* screen = CurrentGameScreen();
    int32_t x = -1, y = -1;
    if (!chosen || !screen || !screen->MapViewCentre(&x, &y) || !Contains(x, y)) return;
    const EncounterTable table = *chosen;
    const uint32_t map = map_.id;
    ShowPlayerMessage(&game_, "Thy party is attacked !");
    for (const EncounterEntry& entry : table.entries) {
        const int32_t count = RollDice(entry.dice);
        WorldRef<Character> last;
        for (int32_t i = 0; i < count && map_.id == map; ++i)
            last = WorldRef<Character>(MakeCharacter(game_, entry.record, map, x, y));
        if (map_.id != map) return;
        if (const Character* shown = last.Get())
            ShowPlayerMessage(&game_, "%s", shown->FormatCountedName(count).c_str());
    }
}
