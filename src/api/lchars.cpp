// The party functions, and placing a character on a square or near a
// location.
#include <cstdint>

#include "chars/char.h"
#include "items/object.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "api/lentity.h"
#include "script/luaargs.h"
#include "api/luaexts.h"
#include "chars/party.h"
#include "map/worldmap.h"

namespace {

int32_t PartySize(Game& game) { return game.Items()->Party().Count(); }

// The member as an identifying handle, not as its table.
int GetPartyMember(lua_State* L) {
    const int32_t n = ArgInt(L, 1);
    const auto& party = RunningGame(L).Items()->Party();
    if (n < 0 || n >= party.Count()) return luaL_argerror(L, 1, "no such party member");
    PushObjectHandle(L, party.At(n));
    return 1;
}

// A seventh member is refused: the character stays out of the party.
int CharJoinParty(lua_State* L) {
    ArgCharacter(L, 1)->JoinParty();
    Party::RefreshPortraits();
    return 0;
}

int CharLeaveParty(lua_State* L) {
    ArgCharacter(L, 1)->LeaveParty();
    Party::RefreshPortraits();
    return 0;
}

// Beaming goes to the current map: a square on it, or near one of its
// locations.
int CharBeamTo(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    const WorldMap& world = *RunningGame(L).Map();
    if (!world.HasMap()) return luaL_error(L, "no current map");
    if (lua_isnumber(L, 2)) {
        int32_t x = 0, y = 0;
        ArgSquare(L, 2, world.map_id(), &x, &y);
        character->BeamTo(x, y);
    } else {
        character->BeamToNear(*ArgLocation(L, 2));
    }
    return 0;
}

// The location form looks the location up in the current map's table,
// whichever map the character goes to.
int CharBeamToMap(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    const uint32_t map = ArgMap(L, 2);
    if (lua_isnumber(L, 3)) {
        int32_t x = 0, y = 0;
        ArgSquare(L, 3, map, &x, &y);
        character->BeamToMap(map, x, y);
    } else {
        character->BeamToMapNear(map, *ArgLocation(L, 3));
    }
    return 0;
}

int GetCharNumItems(lua_State* L) {
    PushInt(L, static_cast<int32_t>(ArgCharacter(L, 1)->carried().size()));
    return 1;
}

// The n-th carried object (from 0) as its table, which the actions take.
int GetCharItem(lua_State* L) {
    const auto& carried = ArgCharacter(L, 1)->carried();
    const int32_t n = ArgInt(L, 2);
    if (n < 0 || static_cast<size_t>(n) >= carried.size()) return luaL_argerror(L, 2, "no such carried object");
    PushObject(L, carried[static_cast<size_t>(n)]);
    return 1;
}

// The equip action, with the hooks that may refuse it; answers the
// action's result number.
int CharEquipItem(lua_State* L) {
    Character* character = ArgCharacter(L, 1);
    Object* object = ArgObject(L, 2);
    PushInt(L, character->PerformEquip(object));
    return 1;
}

}  // namespace

const luaL_Reg kPartyCharacterFunctions[] = {
    {"GetNumInParty", ScriptFunction<PartySize>},
    {"GetPartyMember", GetPartyMember},
    {"IsCharInParty", ScriptFunction<&Character::party_flag>},
    {"CharJoinParty", CharJoinParty},
    {"CharLeaveParty", CharLeaveParty},
    {"CharSetPC", ScriptFunction<&Character::SetPC>},
    {"CharBeamTo", CharBeamTo},
    {"CharBeamToMap", CharBeamToMap},
    {"GetCharNumItems", GetCharNumItems},
    {"GetCharItem", GetCharItem},
    {"CharEquipItem", CharEquipItem},
    {nullptr, nullptr},
};
