// Scripts make characters and objects from database records. A record the
// database lacks, a map that does not exist and a square off the map are
// script errors: made from a bad record, a character or object would end
// the program.
#include <cstdint>

#include "chars/char.h"
#include "api/lentity.h"
#include "script/luaargs.h"
#include "api/luaexts.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "items/object.h"

namespace {

// Hands the script what was made. Should the script state run out of memory
// on the way (its first handle ever), what was made goes again.
void PushMade(lua_State* L, ScriptedObject* made) {
    RunningGame(L).Items()->Settle(made, [&] { PushObjectHandle(L, made); });
}

int CreateCharacter(lua_State* L) {
    const int32_t record = ArgInt(L, 1);
    if (!IsCharacterRecord(record)) return luaL_argerror(L, 1, "no such character record");
    const uint32_t map = ArgMapOrCurrent(L, 2);
    int32_t x = 0, y = 0;
    ArgSquare(L, 3, map, &x, &y);
    CheckRoomToMake(L);
    PushMade(L, MakeCharacter(RunningGame(L), record, map, x, y));
    return 1;
}

// On a square (record, map code or nil, x, y), or carried (record, carrier).
int CreateObject(lua_State* L) {
    const int32_t record = ArgInt(L, 1);
    if (!IsObjectRecord(record)) return luaL_argerror(L, 1, "no such object record");
    if (lua_istable(L, 2) || lua_islightuserdata(L, 2)) {
        Character& carrier = *ArgCharacter(L, 2);
        CheckRoomToMake(L);
        PushMade(L, CreateObjectCarried(RunningGame(L), record, carrier));
        return 1;
    }
    const uint32_t map = ArgMapOrCurrent(L, 2);
    int32_t x = 0, y = 0;
    ArgSquare(L, 3, map, &x, &y);
    CheckRoomToMake(L);
    PushMade(L, CreateObjectAt(RunningGame(L), record, map, x, y));
    return 1;
}

}  // namespace

const luaL_Reg kCreationFunctions[] = {
    {"CreateCharacter", CreateCharacter},
    {"CreateObject", CreateObject},
    {nullptr, nullptr},
};
