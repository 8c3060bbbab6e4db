/*
 * Answers the map cells' drawing questions for the running game. A character's look comes from its
 * view traits, its sprite, its player and its place in the current party and selection. Objects,
 * fixtures, ground effects, missiles and effects all answer empty. TheGameCellWorld holds one
 * instance, made on first use.
 */
#include "cellworld.h"

#include "char.h"
#include "charview.h"
#include "entity.h"
#include "game.h"
#include "isosprit.h"
#include "itemmngr.h"
#include "party.h"

FigureLook GameCellWorld::LookOf(const Entity* character) {
    FigureLook look;
    // The cells hold their occupants as entities; drawing changes none.
    auto* person = dynamic_cast<Character*>(const_cast<Entity*>(character));
    look.own_light = ViewTraitsOf(person).own_light;
    if (!person) return look;
    look.body = dynamic_cast<IsoSprite*>(person->GetSprite());
    look.player = person->figure().player();
    const Game* game = CurrentGame();
    // -1 with no running game, so the character keeps the default standing and index.
    const int32_t party_index = game ? game->Items()->IndexInParty(person) : -1;
    if (party_index >= 0) {
        look.standing = Standing::kPartyMember;
        look.party_index = party_index;
        // The selection is a mask by party index; the index test keeps the shift within 32 bits,
        // so members from index 32 on are never selected. Index 2 with a selection of 0b100 is
        // selected.
        look.selected = party_index < 32 && ((Party::GetSelection() >> party_index) & 1u) != 0;
    }
    return look;
}

CellPicture GameCellWorld::ObjectPicture(const Entity*) { return CellPicture{}; }

void GameCellWorld::FixturesOn(int32_t, int32_t, const ScriptedObject* by_layer[kFringeSlots]) {
    // Every slot is set, so no entry the caller left behind survives.
    for (int slot = 0; slot < kFringeSlots; ++slot) by_layer[slot] = nullptr;
}

bool GameCellWorld::FixtureExplored(const ScriptedObject*) { return false; }

// These clear rather than append, so a reused vector comes back empty.
void GameCellWorld::GroundEffectsOn(int32_t, int32_t, std::vector<CellPicture>* out) { out->clear(); }
void GameCellWorld::MissilesOn(int32_t, int32_t, std::vector<CellPicture>* out) { out->clear(); }
void GameCellWorld::EffectsOn(int32_t, int32_t, std::vector<CellPicture>* out) { out->clear(); }

GameCellWorld& TheGameCellWorld() {
    static GameCellWorld world;
    return world;
}
