/*
 * Reads engine objects, map codes, squares, locations, spells, potions and carried lights from
 * script arguments, raising a script error for anything that fails its check. It also hands
 * objects to scripts as light-userdata handles. Handles are odd tokens that each script state
 * keeps in a table in a full userdata in its registry. BoundObject looks a handle up in that
 * table, and the ArgX functions build on BoundObject through ArgBound. Map and game checks go
 * through RunningGame, so a script run with no game gets an error naming the called function.
 */
#include "api/lentity.h"

#include <cstdint>
#include <new>
#include <unordered_map>

#include "chars/char.h"
#include "game/game.h"
#include "game/missile.h"
#include "game/itemmngr.h"
#include "map/dmi.h"
#include "map/lightsrc.h"
#include "map/location.h"
#include "script/luaargs.h"
#include "script/luabind.h"
#include "map/mapread.h"
#include "items/object.h"
#include "items/potion.h"
#include "items/spell.h"
#include "world/scripted.h"
#include "world/worldref.h"
#include "map/worldmap.h"

namespace {

template <class T>
T* ArgBound(lua_State* L, int index, const char* kind) {
    // dynamic_cast gives null both when nothing is bound and when the object is of another kind.
    // luaL_typeerror does not return, so only a non-null pointer comes back.
    T* object = dynamic_cast<T*>(BoundObject(L, index));
    if (!object) luaL_typeerror(L, index, kind);
    return object;
}

}  // namespace

void* NewHandleToken() {
    static uintptr_t issued = 0;
    ++issued;
    // Shifting the count left and setting the low bit makes every token odd: the first call gives
    // 3, the second 5.
    return reinterpret_cast<void*>((issued << 1) | 1);
}

namespace {

// The engine-object handles a script state was given, kept in a full
// userdata of its registry, so that they go with the game. A handle is a
// token, not the object's address: an object keeps its token while it lives,
// and a token is never given to another object, so a handle kept after its
// object went names nothing even when a new object takes the same memory.
class ObjectHandles {
public:
    // Reuses the object's token only while the stored reference still resolves to this very
    // object.
    void* TokenFor(ScriptedObject* object) {
        const auto known = tokens_.find(object);
        if (known != tokens_.end()) {
            if (objects_.at(known->second).Is(object)) return known->second;
            // A new object at a dead one's address finds the old entry. The stale token is
            // dropped, so a script's old handle then resolves to null, and a fresh token replaces
            // the entry below.
            objects_.erase(known->second);
        }
        void* token = NextToken();
        tokens_[object] = token;
        objects_.emplace(token, WorldRef<ScriptedObject>(object));
        return token;
    }
    // Null for a token of no live object.
    ScriptedObject* ObjectOf(const void* token) const {
        const auto found = objects_.find(token);
        return found == objects_.end() ? nullptr : found->second.Get();
    }

private:
    static void* NextToken() { return NewHandleToken(); }

    std::unordered_map<const ScriptedObject*, void*> tokens_;
    std::unordered_map<const void*, WorldRef<ScriptedObject>> objects_;
};

// Its address is the handles' registry key.
const char kObjectHandlesKey = 0;

int CollectHandles(lua_State* L) {
    // Runs as the userdata's __gc, so the two maps are destroyed when Lua frees the block. Lua
    // never calls the constructor or destructor itself.
    static_cast<ObjectHandles*>(lua_touserdata(L, 1))->~ObjectHandles();
    return 0;
}

ObjectHandles& Handles(lua_State* L) {
    // On a miss, lua_rawgetp still pushes a value (nil), which the pop below removes.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectHandlesKey) == LUA_TUSERDATA) {
        auto* handles = static_cast<ObjectHandles*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return *handles;
    }
    lua_pop(L, 1);
    // The object lives in a Lua-owned full userdata, whose address stays fixed, so the returned
    // reference stays usable while the registry holds it.
    auto* handles = new (lua_newuserdatauv(L, sizeof(ObjectHandles), 0)) ObjectHandles();
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, CollectHandles);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // Pops the userdata into the registry, leaving the stack as it was on entry.
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kObjectHandlesKey);
    return *handles;
}

}  // namespace

// Only scripted objects bind their tables and are handed out as handles.
ScriptedObject* BoundObject(lua_State* L, int index) {
    // Light userdata is taken as a handle token; a token of no live object yields null.
    if (lua_islightuserdata(L, index)) return Handles(L).ObjectOf(lua_touserdata(L, index));
    return static_cast<ScriptedObject*>(BoundPointer(L, index));
}

void PushObjectHandle(lua_State* L, ScriptedObject* object) {
    if (object)
        PushHandle(L, Handles(L).TokenFor(object));
    else
        lua_pushnil(L);
}

void CheckRoomToMake(lua_State* L) {
    if (RunningGame(L).CountThingsScriptsMake() >= kMostThingsScriptsMake)
        luaL_error(L, "too many things in the world: scripts may make %d", static_cast<int>(kMostThingsScriptsMake));
}

Character* ArgCharacter(lua_State* L, int index) { return ArgBound<Character>(L, index, "character"); }
Object* ArgObject(lua_State* L, int index) { return ArgBound<Object>(L, index, "object"); }
Dmi* ArgDmi(lua_State* L, int index) { return ArgBound<Dmi>(L, index, "map fixture"); }

Missile* ArgMissile(lua_State* L, int index) {
    Missile* missile = ArgBound<Missile>(L, index, "missile");
    if (missile->dead()) luaL_argerror(L, index, "the missile's flight has ended");
    return missile;
}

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
    // The current map is accepted without searching the archive, unless its code is 0; code 0 is
    // always refused.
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
    // MapContains checks against the given map's own size, which need not be the current map.
    if (!RunningGame(L).Map()->MapContains(map, *x, *y)) luaL_argerror(L, x_index, "square off the map");
}

WorldMap& CurrentMap(lua_State* L) {
    WorldMap& world = *RunningGame(L).Map();
    if (!world.HasMap()) luaL_error(L, "no map is current");
    return world;
}

void ArgTile(lua_State* L, int x_index, int32_t* x, int32_t* y) {
    WorldMap& world = CurrentMap(L);
    *x = ArgInt(L, x_index);
    *y = ArgInt(L, x_index + 1);
    if (!world.Contains(*x, *y)) luaL_argerror(L, x_index, "square off the map");
}

Location* ArgLocation(lua_State* L, int index) {
    const uint32_t code = ArgCode(L, index);
    const LocationTable* table = RunningGame(L).Map()->locations();
    // A map with no location table finds no location.
    Location* location = table ? table->Find(code) : nullptr;
    if (!location) luaL_argerror(L, index, "no such location on the current map");
    return location;
}

void Push<Character*>::Put(lua_State* L, const Character* character) { PushObject(L, character); }
void Push<Object*>::Put(lua_State* L, const Object* object) { PushObject(L, object); }

SpellArg ArgSpell(lua_State* L, int index) {
    auto* spell = dynamic_cast<Spell*>(BoundObject(L, index));
    // A spell missing from the game's list gets a negative index and fails like a non-spell.
    const int32_t id = spell ? RunningGame(L).Items()->IndexOfSpell(spell) : -1;
    if (id < 0) luaL_typeerror(L, index, "spell");
    return {spell, id};
}

Potion* ArgPotion(lua_State* L, int index) { return ArgBound<Potion>(L, index, "potion"); }
namespace {

int32_t ArgChannel(lua_State* L, int index) {
    const int32_t value = ArgInt(L, index);
    if (value < 0 || value > 255) luaL_argerror(L, index, "not a colour channel");
    return value;
}

}  // namespace

LightSource ArgCarriedLight(lua_State* L, int first) {
    const int32_t red = ArgChannel(L, first);
    const int32_t green = ArgChannel(L, first + 1);
    const int32_t blue = ArgChannel(L, first + 2);
    const int32_t radius = ArgInt(L, first + 3);
    if (!IsLightRadiusIndex(radius)) luaL_argerror(L, first + 3, "not a light radius");
    const int32_t flicker = OptInt(L, first + 4, 0);
    if (flicker < 0) luaL_argerror(L, first + 4, "not a flicker");
    // The flicker was checked to be non-negative, so the unsigned cast keeps its value.
    return LightSource(red, green, blue, radius, static_cast<uint32_t>(flicker), 1);
}
