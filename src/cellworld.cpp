#include "cellworld.h"

#include "char.h"
#include "charview.h"
#include "entity.h"
#include "game.h"
#include "itemmngr.h"

FigureLook GameCellWorld::LookOf(const Entity* character) {
    FigureLook look;
    const auto* person = dynamic_cast<const Character*>(character);
    look.own_light = ViewTraitsOf(person).own_light;
    const Game* game = CurrentGame();
    const int32_t party_index = game && person ? game->Items()->IndexInParty(person) : -1;
    if (party_index >= 0) {
        look.standing = Standing::kPartyMember;
        look.party_index = party_index;
    }
    return look;
}

CellPicture GameCellWorld::ObjectPicture(const Entity*) { return CellPicture{}; }

void GameCellWorld::FixturesOn(int32_t, int32_t, const ScriptedObject* by_layer[kFringeSlots]) {
    for (int slot = 0; slot < kFringeSlots; ++slot) by_layer[slot] = nullptr;
}

bool GameCellWorld::FixtureExplored(const ScriptedObject*) { return false; }

void GameCellWorld::GroundEffectsOn(int32_t, int32_t, std::vector<CellPicture>* out) { out->clear(); }
void GameCellWorld::MissilesOn(int32_t, int32_t, std::vector<CellPicture>* out) { out->clear(); }
void GameCellWorld::EffectsOn(int32_t, int32_t, std::vector<CellPicture>* out) { out->clear(); }

GameCellWorld& TheGameCellWorld() {
    static GameCellWorld world;
    return world;
}
