#include "api/lentity.h"

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "map/location.h"
#include "script/luaargs.h"
#include "script/luabind.h"
#include "map/mapread.h"
#include "items/object.h"
#include "world/scripted.h"
#include "map/worldmap.h"

namespace {

template <class T>
T* ArgBound(lua_State* L, int index, const char* kind) {
    T* object = dynamic_cast<T*>(BoundObject(L, index));
    if (!object) luaL_typeerror(L, index, kind);
    return object;
}

}  // namespace

// Only scripted objects bind their tables, and only they are registered as
// engine-object handles (each leaves the registry as it is destroyed).
ScriptedObject* BoundObject(lua_State* L, int index) {
    if (lua_islightuserdata(L, index)) {
        void* pointer = lua_touserdata(L, index);
        return IsLiveHandle(pointer, HandleKind::kEngineObject) ? static_cast<ScriptedObject*>(pointer) : nullptr;
    }
    return static_cast<ScriptedObject*>(BoundPointer(L, index));
}

void PushObjectHandle(lua_State* L, ScriptedObject* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    RegisterHandle(object, HandleKind::kEngineObject);
    PushHandle(L, object);
}

Character* ArgCharacter(lua_State* L, int index) { return ArgBound<Character>(L, index, "character"); }
Object* ArgObject(lua_State* L, int index) { return ArgBound<Object>(L, index, "object"); }

Game& RunningGame(lua_State* L) {
    Game* game = CurrentGame();
    if (!game || !game->Map()) {
        // Level 0 is the script function being run; its name is the one the
        // script called it by.
        lua_Debug call;
        const bool named = lua_getstack(L, 0, &call) && lua_getinfo(L, "n", &call) && call.name;
        luaL_error(L, "'%s': no game is running", named ? call.name : "?");
    }
    return *game;
}

uint32_t ArgMap(lua_State* L, int index) {
    const uint32_t map = ArgCode(L, index);
    if (map == RunningGame(L).Map()->map_id() && map != 0) return map;
    if (map == 0 || FindMapInArchive(map) < 0) luaL_argerror(L, index, "no such map");
    return map;
}

uint32_t ArgMapOrCurrent(lua_State* L, int index) {
    if (ArgGiven(L, index)) return ArgMap(L, index);
    const WorldMap& world = *RunningGame(L).Map();
    if (!world.HasMap()) luaL_argerror(L, index, "no current map");
    return world.map_id();
}

void ArgSquare(lua_State* L, int x_index, uint32_t map, int32_t* x, int32_t* y) {
    *x = ArgInt(L, x_index);
    *y = ArgInt(L, x_index + 1);
    const WorldMap& world = *RunningGame(L).Map();
    const bool on_map = world.HasMap() && map == world.map_id() ? world.Contains(*x, *y) : *x >= 0 && *y >= 0;
    if (!on_map) luaL_argerror(L, x_index, "square off the map");
}

Location* ArgLocation(lua_State* L, int index) {
    const uint32_t code = ArgCode(L, index);
    const LocationTable* table = RunningGame(L).Map()->locations();
    Location* location = table ? table->Find(code) : nullptr;
    if (!location) luaL_argerror(L, index, "no such location on the current map");
    return location;
}

void Push<Character*>::Put(lua_State* L, const Character* character) { PushObject(L, character); }
void Push<Object*>::Put(lua_State* L, const Object* object) { PushObject(L, object); }

SpellArg ArgSpell(lua_State* L, int index) {
    WorldObject* spell = BoundObject(L, index);
    const int32_t id = spell ? RunningGame(L).Items()->IndexOfSpell(spell) : -1;
    if (id < 0) luaL_typeerror(L, index, "spell");
    return {spell, id};
}

namespace {

SpellTargetKindReader& InstalledReader() {
    static SpellTargetKindReader reader = nullptr;
    return reader;
}

}  // namespace

void SetSpellTargetKindReader(SpellTargetKindReader reader) { InstalledReader() = reader; }

int32_t SpellTargetKind(lua_State* L, const WorldObject& spell) {
    if (!InstalledReader()) luaL_error(L, "spells have no target kinds in this game: nothing can be cast");
    return InstalledReader()(spell);
}
