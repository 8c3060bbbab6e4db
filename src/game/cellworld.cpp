#include "game/cellworld.h"

#include <algorithm>

#include "chars/char.h"
#include "chars/charview.h"
#include "world/entity.h"
#include "game/game.h"
#include "world/isosprit.h"
#include "game/itemmngr.h"
#include "map/los.h"
#include "map/mapfixture.h"
#include "chars/party.h"
#include "items/object.h"
#include "map/worldmap.h"

namespace {

// The map view shows whichever game runs, so its cells are that game's.
const Game* Shown() { return CurrentGame(); }

// Its map, when it has one.
WorldMap* CurrentMap() { return MapOf(Shown()); }

}  // namespace

// Every object's light, then every missile's and every effect's, each in its list's order; one
// that is off is handed on all the same, and the view leaves it out.
void GameCellWorld::CarriedLights(std::vector<CarriedLight>* out) {
    out->clear();
    const Game* game = Shown();
    if (!game || !game->Items()) return;
    const auto& objects = game->Items()->Objects();
    for (int32_t i = 0; i < objects.Count(); ++i) {
        const Object* object = objects.At(i);
        if (!object || !object->light()) continue;
        const Position& at = object->position();
        out->push_back({CarriedLight::Carrier::kObject, at.map, at.x, at.y, object->light()});
    }
    const auto& missiles = game->Items()->Missiles();
    for (int32_t i = 0; i < missiles.Count(); ++i) {
        const Missile* missile = missiles.At(i);
        if (!missile || missile->dead()) continue;
        const Position& at = missile->position();
        out->push_back({CarriedLight::Carrier::kMissile, at.map, at.x, at.y, &missile->light()});
    }
    const auto& effects = game->Items()->Effects();
    for (int32_t i = 0; i < effects.Count(); ++i) {
        const Effect* effect = effects.At(i);
        if (!effect || effect->dead()) continue;
        const Position& at = effect->position();
        out->push_back({CarriedLight::Carrier::kEffect, at.map, at.x, at.y, &effect->light()});
    }
}

FigureLook GameCellWorld::LookOf(const Entity* character) {
    FigureLook look;
    // The cells hold their occupants as entities; drawing changes none.
    auto* person = dynamic_cast<Character*>(const_cast<Entity*>(character));
    look.own_light = ViewTraitsOf(person).own_light;
    if (!person) return look;
    look.body = dynamic_cast<IsoSprite*>(person->GetSprite());
    look.player = person->figure().player();
    const auto shown = [](const VisualEffectList& list, std::vector<FigureEffect>* out) {
        for (const auto& effect : list.effects()) out->push_back({effect->picture(), effect->colour(), effect->player()});
    };
    shown(person->back_effects(), &look.back_effects);
    shown(person->front_effects(), &look.front_effects);
    const Game* game = Shown();
    const int32_t party_index = game ? game->Items()->IndexInParty(person) : -1;
    if (party_index >= 0) {
        look.standing = Standing::kPartyMember;
        look.party_index = party_index;
        look.selected = party_index < 32 && ((Party::GetSelection() >> party_index) & 1u) != 0;
    } else if (Party::IsAnyMemberHostileTo(person)) {
        look.standing = Standing::kHostile;
    } else if (Party::IsAnyMemberAlliedTo(person)) {
        look.standing = Standing::kAllied;
    }
    return look;
}

// An object lies with its sprite's point on the cell's anchor.
CellPicture GameCellWorld::ObjectPicture(const Entity* object) {
    CellPicture picture;
    if (!object) return picture;
    // Drawing changes none of the objects it asks.
    picture.sprite = dynamic_cast<IsoSprite*>(const_cast<Entity*>(object)->GetSprite());
    return picture;
}

// Only the current map's fixtures: one standing on the same square of
// another map would otherwise be picked through this map's fringes.
void GameCellWorld::FixturesOn(int32_t x, int32_t y, const ScriptedObject* by_layer[kFringeSlots]) {
    std::fill(by_layer, by_layer + kFringeSlots, nullptr);
    const Game* game = Shown();
    const WorldMap* map = MapOf(game);
    if (!map) return;
    const auto& fixtures = game->Items()->Dmis();
    for (int32_t i = 0; i < fixtures.Count(); ++i) {
        const auto* fixture = dynamic_cast<const MapFixture*>(fixtures.At(i));
        if (!fixture || fixture->dead()) continue;
        const Position& at = fixture->position();
        const int32_t layer = fixture->layer();
        if (at.map == map->map_id() && at.x == x && at.y == y && layer >= 0 && layer < kFringeSlots)
            by_layer[layer] = fixture;
    }
}

bool GameCellWorld::FixtureExplored(const ScriptedObject* object) {
    const auto* fixture = dynamic_cast<const MapFixture*>(object);
    WorldMap* map = CurrentMap();
    if (!fixture || !map || fixture->position().map != map->map_id()) return false;
    const LosGrid& sight = map->Sight();
    const Position& at = fixture->position();
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (sight.Contains(at.x + dx, at.y + dy) && (sight.Word(at.x + dx, at.y + dy) & kLosExplored)) return true;
    return false;
}

namespace {

// The effects of a list that stand on (x, y) of the current map, each at
// its pixel's place in the cell, playing its own animation.
template <class List>
void CurrentMapEffectsOn(const List& effects, int32_t x, int32_t y, std::vector<CellPicture>* out) {
    out->clear();
    const WorldMap* map = CurrentMap();
    if (!map) return;
    for (int32_t i = 0; i < effects.Count(); ++i) {
        const Fx* effect = effects.At(i);
        if (!effect || effect->dead()) continue;
        const Position& at = effect->position();
        if (at.map != map->map_id() || at.x != x || at.y != y) continue;
        CellPicture picture;
        picture.sprite = effect->picture();
        picture.x = effect->offset_x();
        picture.y = effect->offset_y();
        picture.alpha = effect->alpha();
        picture.player = effect->player();
        out->push_back(picture);
    }
}

}  // namespace

void GameCellWorld::GroundEffectsOn(int32_t x, int32_t y, std::vector<CellPicture>* out) {
    const Game* game = Shown();
    if (game && game->Items()) {
        CurrentMapEffectsOn(game->Items()->GroundEffects(), x, y, out);
    } else {
        out->clear();
    }
}

// Every missile on the square, wherever its flight has taken it inside the
// cell, lifted to its flying height; a turned picture plays its own
// animation. The map's missiles all fly over the current map.
void GameCellWorld::MissilesOn(int32_t x, int32_t y, std::vector<CellPicture>* out) {
    out->clear();
    const Game* game = Shown();
    if (!game || !game->Items()) return;
    const auto& missiles = game->Items()->Missiles();
    for (int32_t i = 0; i < missiles.Count(); ++i) {
        const Missile* missile = missiles.At(i);
        if (!missile || missile->dead()) continue;
        const Position& at = missile->position();
        if (at.x != x || at.y != y) continue;
        CellPicture picture;
        picture.sprite = missile->picture();
        picture.x = missile->offset_x();
        picture.y = missile->offset_y();
        picture.lift = missile->height();
        picture.player = missile->player();
        out->push_back(picture);
    }
}

void GameCellWorld::EffectsOn(int32_t x, int32_t y, std::vector<CellPicture>* out) {
    const Game* game = Shown();
    if (game && game->Items()) {
        CurrentMapEffectsOn(game->Items()->Effects(), x, y, out);
    } else {
        out->clear();
    }
}

GameCellWorld& TheGameCellWorld() {
    static GameCellWorld world;
    return world;
}
