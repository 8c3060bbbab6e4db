// Characters arriving on cells of the current map, and what that may set
// off: exploring, walk triggers, exit cells and map edges that move the party
// (or a lone character) to an entry point of another map.
#include <cstdint>
#include <memory>
#include <vector>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "map/mapread.h"
#include "host/partyseam.h"
#include "world/playrmsg.h"
#include "host/screenseam.h"
#include "map/worldmap.h"
#include "world/worldref.h"

namespace {

constexpr int32_t kMaskBits = 32;

// The cell of a map file's entry point of that id (-1: the first), else of
// its first entry point; false when the map has none.
bool FindEntryPointInFile(const MapFile& file, int32_t entry, int32_t* x, int32_t* y) {
    const MapPlacement* first = nullptr;
    for (const MapPlacement& placement : file.placements) {
        if (file.templates[placement.template_index].kind != kPlaceEntryPoint) continue;
        if (!first) first = &placement;
        if (entry == -1 || static_cast<int32_t>(placement.template_index) == entry) {
            first = &placement;
            break;
        }
    }
    if (!first) return false;
    *x = first->x;
    *y = first->y;
    return true;
}

// The characters a list of pointers names, for as long as each lives.
class LiveCharacters {
public:
    explicit LiveCharacters(const std::vector<Character*>& characters) {
        for (Character* character : characters) entries_.emplace_back(character);
    }
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (const WorldRef<Character>& entry : entries_)
            if (Character* character = entry.Get()) visit(*character);
    }

private:
    std::vector<WorldRef<Character>> entries_;
};

}  // namespace

bool WorldMap::StandsOn(const Character& character, int32_t x, int32_t y) const {
    const Position& at = character.position();
    return HasMap() && at.map == map_.id && at.x == x && at.y == y;
}

WorldMap::Arrival WorldMap::OnCharacterEntersTile(Character& character, int32_t x, int32_t y) {
    if (!HasMap() || !Contains(x, y)) return Arrival::kMovedOn;
    Cell(x, y).AddOccupant(&character);
    OccupantsChanged(x, y);
    if (game_.Items()->IsInParty(&character)) Explore(x, y, character.sight_radius());
    if (Cell(x, y).flags & kTileTrigger) return TakeTriggerAndExitCell(character, x, y);
    return TakeEdgeExit(character, x, y);
}

// An exit that took the character away, or one that refused while the
// character still stands on the exit's cell.
WorldMap::Arrival WorldMap::AfterExit(bool taken, const Character& character, int32_t x, int32_t y) const {
    if (!StandsOn(character, x, y)) return Arrival::kMovedOn;
    return taken ? Arrival::kStays : Arrival::kRefused;
}

// East, north, west, south: the first edge the cell lies on whose exit
// leads somewhere.
WorldMap::Arrival WorldMap::TakeEdgeExit(Character& character, int32_t x, int32_t y) {
    const bool on_edge[kMapEdgeCount] = {x == map_.width - 1, y == 0, x == 0, y == map_.height - 1};
    for (int32_t edge = 0; edge < kMapEdgeCount; ++edge) {
        const MapEdgeExit& exit = map_.edge_exits[static_cast<size_t>(edge)];
        if (!on_edge[edge] || exit.map == 0) continue;
        return AfterExit(MovePartyToMap(character, exit.map, exit.entry), character, x, y);
    }
    return Arrival::kStays;
}

// The walk trigger of the cell (the last listed for it) runs the map's
// "onwalk" hook with the trigger's place in the list; then the exit record
// of the cell (the last listed) takes the party away. A hook that moved the
// character or changed the map ends the arrival there.
WorldMap::Arrival WorldMap::TakeTriggerAndExitCell(Character& character, int32_t x, int32_t y) {
    const uint32_t map = map_.id;
    for (size_t i = map_.walk_triggers.size(); i-- > 0;) {
        const MarkedCell& trigger = map_.walk_triggers[i];
        if (trigger.x != x || trigger.y != y) continue;
        if (HasHook(kMapOnWalkTrigger)) {
            const WorldRef<Character> walker(&character);
            script_->CallHook("onwalk", static_cast<const ScriptedObject*>(&character), x, y,
                              static_cast<int32_t>(i));
            if (!walker.Get()) return Arrival::kMovedOn;
        }
        break;
    }
    if (map_.id != map || !StandsOn(character, x, y)) return Arrival::kMovedOn;
    if (!(Cell(x, y).flags & kTileExit)) return Arrival::kStays;
    ExitKey exit{};
    if (!FindExitKey(x, y, &exit)) return Arrival::kStays;
    return AfterExit(MovePartyToMap(character, exit.map, exit.entry), character, x, y);
}

std::vector<Character*> WorldMap::SelectedMembers() const {
    const ItemManager& items = *game_.Items();
    const uint32_t mask = SelectedMembersMask(items);
    std::vector<Character*> members;
    for (int32_t i = 0; i < items.Party().Count() && i < kMaskBits; ++i)
        if ((mask >> i) & 1u)
            if (Character* member = items.Party().At(i); member && !member->dead()) members.push_back(member);
    return members;
}

// Each member on this map with a path to the character of at most
// kMaxStepsToFollow steps (the character itself, already there, needs none);
// occupants are walked through.
bool WorldMap::SelectedMembersTogether(const Character& character, const std::vector<Character*>& members) {
    const Position& goal = character.position();
    if (goal.map != map_.id || !Contains(goal.x, goal.y)) return false;
    for (const Character* member : members) {
        const Position& from = member->position();
        if (from.map != map_.id || !Contains(from.x, from.y)) return false;
        const PathResult result = paths_.FindPath(from.x, from.y, goal.x, goal.y, member, true);
        if (result.code != kPathFound) return false;
        if (result.path && result.path->count() > kMaxStepsToFollow) return false;
    }
    return true;
}

// A map id of 0 leads nowhere: no move rather than leaving the map for none.
bool WorldMap::MovePartyToMap(Character& character, uint32_t map, int32_t entry) {
    if (map == 0 || !HasMap()) return false;
    if (!game_.Items()->IsInParty(&character)) return MoveAlone(character, map, entry);
    const std::vector<Character*> selected = SelectedMembers();
    if (!SelectedMembersTogether(character, selected)) {
        ShowPlayerMessage(&game_, "%s", kRegroupFirstMessage);
        return false;
    }
    const LiveCharacters movers(selected);
    const WorldRef<Character> leader(&character);
    LoadMap(map, false);
    if (map_.id != map) return false;
    // What each member was doing was meant for the map left behind.
    // Each member sees round where it arrives at once, as after a step: the
    // view keeps over what has been explored, and must show them there.
    movers.ForEach([this, entry](Character& member) {
        PlaceAtEntryPoint(&member, entry, 0);
        member.CancelScheduledActions();
        Explore(member.position().x, member.position().y, member.sight_radius());
    });
    GameScreen* screen = CurrentGameScreen();
    if (screen && leader.Get() && character.position().map == map_.id)
        screen->CenterMapView(character.position().x, character.position().y, true, true);
    sight_.ComputeAll();
    return true;
}

// A character outside the party leaves the current map as it is: the target
// map gets its first visit if this is one (what a load of it would do), and
// the character goes to the entry point the map's file gives. An exit to
// another place on this map only beams it there. The view stays, and what
// the character was doing is cancelled.
bool WorldMap::MoveAlone(Character& character, uint32_t map, int32_t entry) {
    if (map == map_.id) {
        const MarkedCell* point = FindEntryPoint(entry);
        if (!point) point = FindEntryPoint(-1);
        if (!point) return false;
        character.BeamToMap(map, point->x, point->y);
        character.CancelScheduledActions();
        return true;
    }
    LoadMap(map, true);
    MapFile file;
    LoadMapFile(LookUpMapEntry(map), &file);
    int32_t x = 0, y = 0;
    if (!FindEntryPointInFile(file, entry, &x, &y)) return false;
    character.BeamToMap(map, x, y);
    character.CancelScheduledActions();
    return true;
}

void WorldMap::PlaceAtEntryPoint(Character* character, int32_t entry, uint32_t map) {
    const MarkedCell* point = FindEntryPoint(entry);
    if (!point) point = FindEntryPoint(-1);
    if (!point) return;
    if (character) character->BeamToMap(map, point->x, point->y);
    GameScreen* screen = CurrentGameScreen();
    if (screen && (map == 0 || map == map_.id)) screen->CenterMapView(point->x, point->y, false, true);
}
