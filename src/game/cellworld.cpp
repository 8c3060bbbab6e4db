/*
 * Answers the map cells' drawing questions from whichever game is current: the lights that
 * objects, missiles and effects carry, a character's look and standing, an object's sprite, the
 * fixtures on a square and whether they are explored, and the pictures of missiles and effects on
 * a cell. Missiles are found by walking their whole list for each cell. The two effect lists are
 * instead sorted by cell once and then searched. That index is rebuilt after BeginFrame clears
 * indexed_for_, or when the game, the map or either list's length changes; otherwise every cell
 * query in the frame reuses it.
 */
#include "game/cellworld.h"

#include <algorithm>

#include "chars/char.h"
#include "chars/charview.h"
#include "world/entity.h"
#include "game/game.h"
#include "world/isosprit.h"
#include "game/itemmngr.h"
#include "map/los.h"
#include "chars/party.h"
#include "map/dmi.h"
#include "items/object.h"
#include "map/worldmap.h"
#include "map/fx.h"

namespace {

// The map view shows whichever game runs, so its cells are that game's.
const Game* Shown() { return CurrentGame(); }

// Its map, when it has one.
WorldMap* CurrentMap() { return MapOf(Shown()); }

}  // namespace

// Every object's light, then every missile's and every effect's, each in its list's order; one
// that is off is handed on all the same, and the view leaves it out.
void GameCellWorld::CarriedLights(std::vector<CarriedLight>* out) {
    // Cleared first, so the caller can reuse one vector from frame to frame.
    out->clear();
    const Game* game = Shown();
    if (!game || !game->Items()) return;
    const auto& objects = game->Items()->Objects();
    for (int32_t i = 0; i < objects.Count(); ++i) {
        const Object* object = objects.At(i);
        // An object without a light is skipped. A live missile or effect always hands over the
        // address of its own light.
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
    // Read before the null check, so an entity that is not a Character still gets a light from
    // ViewTraitsOf, which is handed a null person.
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
    // -1 marks "not in the party"; with no game there is no party to look in.
    const int32_t party_index = game ? game->Items()->IndexInParty(person) : -1;
    if (party_index >= 0) {
        look.standing = Standing::kPartyMember;
        look.party_index = party_index;
        // The selection is a 32-bit mask, so a member at index 32 or beyond is never shown as
        // selected, and the bound keeps the shift within the word. Example: index 2 with selection
        // 0b0101 shifts to 0b01, whose low bit is 1, so the member is selected.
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
    // Every slot is cleared first, so a layer with no fixture stays null. If two fixtures share a
    // layer, the later one in the list overwrites the earlier.
    std::fill(by_layer, by_layer + kFringeSlots, nullptr);
    const Game* game = Shown();
    const WorldMap* map = MapOf(game);
    if (!map) return;
    const auto& fixtures = game->Items()->Dmis();
    for (int32_t i = 0; i < fixtures.Count(); ++i) {
        const Dmi* fixture = fixtures.At(i);
        if (!fixture || fixture->dead()) continue;
        const Position& at = fixture->position();
        const int32_t layer = fixture->layer();
        // The layer is checked against [0, kFringeSlots) before it indexes by_layer.
        if (at.map == map->map_id() && at.x == x && at.y == y && layer >= 0 && layer < kFringeSlots)
            by_layer[layer] = fixture;
    }
}

bool GameCellWorld::FixtureExplored(const ScriptedObject* object) {
    const auto* fixture = dynamic_cast<const Dmi*>(object);
    WorldMap* map = CurrentMap();
    if (!fixture || !map || fixture->position().map != map->map_id()) return false;
    const LosGrid& sight = map->Sight();
    const Position& at = fixture->position();
    // The fixture counts as explored if any of the nine cells centred on it is explored. Cells
    // outside the sight grid are skipped, so a fixture on the map's edge is judged by fewer cells.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (sight.Contains(at.x + dx, at.y + dy) && (sight.Word(at.x + dx, at.y + dy) & kLosExplored)) return true;
    return false;
}

namespace {

// x fills the high 32 bits and y the low, so keys sort by x and then by y, both read as unsigned.
// Example: (1, 2) gives 0x0000000100000002. A negative coordinate becomes a large unsigned value
// but still gets its own key.
uint64_t CellKey(int32_t x, int32_t y) {
    return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y);
}

}  // namespace

template <class List>
void EffectsByCell::Index(const List& effects, uint32_t map) {
    by_cell_.clear();
    for (int32_t i = 0; i < effects.Count(); ++i) {
        const Fx* effect = effects.At(i);
        if (!effect || effect->dead() || effect->position().map != map) continue;
        by_cell_.emplace_back(CellKey(effect->position().x, effect->position().y), effect);
    }
    // A stable sort keeps list order among the effects that share a cell.
    std::stable_sort(by_cell_.begin(), by_cell_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Each at its pixel's place in the cell, playing its own animation.
void EffectsByCell::On(int32_t x, int32_t y, std::vector<CellPicture>* out) const {
    out->clear();
    const uint64_t key = CellKey(x, y);
    // Finds the first entry with this cell's key; the loop then takes the whole run of entries
    // with equal keys.
    auto at = std::lower_bound(by_cell_.begin(), by_cell_.end(), key,
                               [](const auto& entry, uint64_t k) { return entry.first < k; });
    for (; at != by_cell_.end() && at->first == key; ++at) {
        const Fx* effect = at->second;
        CellPicture picture;
        picture.sprite = effect->picture();
        picture.x = effect->offset_x();
        picture.y = effect->offset_y();
        picture.alpha = effect->alpha();
        picture.player = effect->player();
        out->push_back(picture);
    }
}

void GameCellWorld::IndexEffects() {
    const Game* game = Shown();
    const ItemManager* items = game ? game->Items() : nullptr;
    const WorldMap* map = CurrentMap();
    // Both lists' lengths are compared with the ones last indexed, so an effect added or removed
    // since then forces a rebuild.
    const int32_t counts[2] = {items ? items->Effects().Count() : 0, items ? items->GroundEffects().Count() : 0};
    if (game && game == indexed_for_ && map && map->map_id() == indexed_map_ && counts[0] == indexed_counts_[0] &&
        counts[1] == indexed_counts_[1])
        return;
    // With no items or no map, both indexes are emptied and indexed_for_ is nulled, so the next
    // query tries again.
    if (!items || !map) {
        effects_.Clear();
        ground_effects_.Clear();
        indexed_for_ = nullptr;
        return;
    }
    effects_.Index(items->Effects(), map->map_id());
    ground_effects_.Index(items->GroundEffects(), map->map_id());
    indexed_for_ = game;
    indexed_map_ = map->map_id();
    indexed_counts_[0] = counts[0];
    indexed_counts_[1] = counts[1];
}

void GameCellWorld::GroundEffectsOn(int32_t x, int32_t y, std::vector<CellPicture>* out) {
    IndexEffects();
    ground_effects_.On(x, y, out);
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
    IndexEffects();
    effects_.On(x, y, out);
}

GameCellWorld& TheGameCellWorld() {
    // Made on the first call; every later call returns the same instance.
    static GameCellWorld world;
    return world;
}
