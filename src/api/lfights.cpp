// Fight groups, and the searches for the nearest party member, member of a
// group, character or known enemy.
#include <cstdint>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "chars/fightmngr.h"
#include "game/game.h"
#include "map/worldmap.h"
#include "script/luaargs.h"

namespace {

FightManager& Fights(lua_State* L) { return *RunningGame(L).Fights(); }

// A group that is in use; any other number names nothing.
int32_t ArgGroup(lua_State* L, int index) {
    const int32_t group = ArgInt(L, index);
    if (!Fights(L).IsInUse(group)) luaL_argerror(L, index, "no such fight group");
    return group;
}

int AllocateFightGroup(lua_State* L) {
    Character* founder = lua_isnoneornil(L, 1) ? nullptr : ArgCharacter(L, 1);
    PushInt(L, Fights(L).AllocateFightGroup(founder));
    return 1;
}

// A number that names no group in use frees nothing.
int FreeFightGroup(lua_State* L) {
    Fights(L).FreeFightGroup(ArgInt(L, 1));
    return 0;
}

// The character's side of a group changes: it joins or leaves it, or
// starts or stops protecting it.
template <auto change>
int ChangeSide(lua_State* L) {
    (ArgCharacter(L, 1)->*change)(Fights(L), ArgGroup(L, 2));
    return 0;
}

// Where a search looks from: a character's own square on its map, the
// character itself left out; or a square (x, y) of the current map. The
// arguments that follow start at `next`.
struct SearchCentre {
    uint32_t map = 0;
    int32_t x = 0;
    int32_t y = 0;
    const Character* excluded = nullptr;
    int next = 0;
};

SearchCentre ArgCentre(lua_State* L) {
    SearchCentre centre;
    if (lua_isnumber(L, 1)) {
        const WorldMap& world = *RunningGame(L).Map();
        if (!world.HasMap()) luaL_error(L, "no current map");
        centre.map = world.map_id();
        centre.x = ArgInt(L, 1);
        centre.y = ArgInt(L, 2);
        centre.next = 3;
        return centre;
    }
    const Character* character = ArgCharacter(L, 1);
    centre.map = character->position().map;
    centre.x = character->position().x;
    centre.y = character->position().y;
    centre.excluded = character;
    centre.next = 2;
    return centre;
}

// The character's table and its 5/7 distance (5 per straight, 7 per
// diagonal step, as the searches measure), or a single nil.
int PushFound(lua_State* L, Character* found, int32_t distance) {
    Push<Character*>::Put(L, found);
    if (!found) return 1;
    PushInt(L, distance);
    return 2;
}

int GetNearestPartyMember(lua_State* L) {
    const SearchCentre c = ArgCentre(L);
    int32_t distance = 0;
    Character* found = Fights(L).FindNearestPartyMember(c.map, c.x, c.y, &distance, c.excluded);
    return PushFound(L, found, distance);
}

int GetNearestCharOfFightGroup(lua_State* L) {
    const SearchCentre c = ArgCentre(L);
    const int32_t group = ArgGroup(L, c.next);
    int32_t distance = 0;
    Character* found = Fights(L).FindNearestCharOfFightGroup(c.map, c.x, c.y, &distance, c.excluded, group);
    return PushFound(L, found, distance);
}

int GetNearestChar(lua_State* L) {
    const SearchCentre c = ArgCentre(L);
    int32_t distance = 0;
    Character* found = Fights(L).FindNearestChar(c.map, c.x, c.y, &distance, c.excluded);
    return PushFound(L, found, distance);
}

// The character whose enemies count is the centre itself, or follows the
// square.
int GetNearestEnemy(lua_State* L) {
    const SearchCentre c = ArgCentre(L);
    const Character* knower = c.excluded ? c.excluded : ArgCharacter(L, c.next);
    int32_t distance = 0;
    Character* found = Fights(L).FindNearestEnemy(c.map, c.x, c.y, &distance, c.excluded, knower);
    return PushFound(L, found, distance);
}

}  // namespace

const luaL_Reg kFightGroupFunctions[] = {
    {"AllocateFightGroup", AllocateFightGroup},
    {"FreeFightGroup", FreeFightGroup},
    {"CharJoinFightGroup", ChangeSide<&Character::JoinFightGroup>},
    {"CharLeaveFightGroup", ChangeSide<&Character::LeaveFightGroup>},
    {"CharProtectFightGroup", ChangeSide<&Character::ProtectFightGroup>},
    {"CharStopProtectingFightGroup", ChangeSide<&Character::StopProtectingFightGroup>},
    {nullptr, nullptr},
};

const luaL_Reg kNearestFunctions[] = {
    {"GetNearestPartyMember", GetNearestPartyMember},
    {"GetNearestCharOfFightGroup", GetNearestCharOfFightGroup},
    {"GetNearestChar", GetNearestChar},
    {"GetNearestEnemy", GetNearestEnemy},
    {nullptr, nullptr},
};
