// Engine objects as script arguments: the table a script holds for a
// character or an object, or the handle that GetPartyMember, GetCharItemByID
// and the creation functions hand out, checked to name a live engine object
// of that kind. Anything else (nil, a number, a table or handle of another
// kind, one whose object has gone) is a script error, never a stray pointer.
#pragma once

#include <lua5.4/lua.hpp>

#include <cstdint>

#include "script/luabinder.h"

class Character;
class Dmi;
class Missile;
class Object;
class ScriptedObject;

// The scripted object bound to the table at `index`, or named by the
// engine-object handle there; null for anything else.
ScriptedObject* BoundObject(lua_State* L, int index);
// A handle value no other handle ever had: an odd number, which no address
// of an engine thing is, counted over every kind and every script state.
void* NewHandleToken();
// Pushes the object as a handle that names it for as long as it lives (nil
// for null): what GetPartyMember and the like answer instead of the table.
void PushObjectHandle(lua_State* L, ScriptedObject* object);

Character* ArgCharacter(lua_State* L, int index);
Object* ArgObject(lua_State* L, int index);
Dmi* ArgDmi(lua_State* L, int index);
// A missile still in flight: one whose flight has ended is a script error,
// even while the item manager has yet to delete it.
Missile* ArgMissile(lua_State* L, int index);

class Game;
class LightSource;
class Location;
class WorldMap;

// The running game, for a script function: the one way the API reaches it.
// When none runs (a state opened outside a game, or a game not yet built)
// it raises a script error that names the function called.
Game& RunningGame(lua_State* L);

// A map code, or nil for the current map, naming a map that exists: the
// current one or one of "maps.tpk". Nil with no current map, and a code the
// archive lacks, are script errors.
uint32_t ArgMapOrCurrent(lua_State* L, int index);
// A map code naming a map that exists, as ArgMapOrCurrent without nil.
uint32_t ArgMap(lua_State* L, int index);
// The square (x, y), read from `x_index` and the next argument, must lie on
// `map`, the current one or another, within that map's size.
void ArgSquare(lua_State* L, int x_index, uint32_t map, int32_t* x, int32_t* y);
// A location code of the current map's location table.
Location* ArgLocation(lua_State* L, int index);
// The running game's current map; a script error when no map is current.
WorldMap& CurrentMap(lua_State* L);
// A square of the current map, read from `x_index` and the next argument.
void ArgTile(lua_State* L, int x_index, int32_t* x, int32_t* y);

// The engine's argument and result kinds for bound script functions
// (script/luabinder.h).

// A map code read as ArgMap reads it.
struct MapCode {
    uint32_t id;
    operator uint32_t() const { return id; }
};

template <>
struct Arg<Character&> {
    static Character& Get(lua_State* L, int index) { return *ArgCharacter(L, index); }
};
template <>
struct Arg<Character*> {
    static Character* Get(lua_State* L, int index) { return ArgCharacter(L, index); }
};
template <>
struct Arg<const Character&> {
    static const Character& Get(lua_State* L, int index) { return *ArgCharacter(L, index); }
};
template <>
struct Arg<Object&> {
    static Object& Get(lua_State* L, int index) { return *ArgObject(L, index); }
};
template <>
struct Arg<const Object&> {
    static const Object& Get(lua_State* L, int index) { return *ArgObject(L, index); }
};
template <>
struct Arg<Object*> {
    static Object* Get(lua_State* L, int index) { return ArgObject(L, index); }
};
template <>
struct Arg<MapCode> {
    static MapCode Get(lua_State* L, int index) { return {ArgMap(L, index)}; }
};
template <>
struct Arg<Location&> {
    static Location& Get(lua_State* L, int index) { return *ArgLocation(L, index); }
};
template <>
struct Arg<Dmi&> {
    static Dmi& Get(lua_State* L, int index) { return *ArgDmi(L, index); }
};
template <>
struct Arg<Missile&> {
    static Missile& Get(lua_State* L, int index) { return *ArgMissile(L, index); }
};
template <>
struct Arg<const Missile&> {
    static const Missile& Get(lua_State* L, int index) { return *ArgMissile(L, index); }
};
// A light handed out as a handle: a placed light of the current map that
// FindLightsource found, while the map is the current one, or an object's
// light, while the object keeps it.
template <>
struct Arg<LightSource&> {
    static LightSource& Get(lua_State* L, int index) {
        return *static_cast<LightSource*>(ArgHandle(L, index, HandleKind::kLightSource));
    }
};
// The running game, taken from no argument.
template <>
struct Arg<Game&> {
    static constexpr int kWidth = 0;
    static Game& Get(lua_State* L, int) { return RunningGame(L); }
};

// The most things of the kinds that scripts make (Game::CountThingsScriptsMake)
// that a game's world holds before scripts may make no more. The
// demonstration and the soak never hold more than 60; a script that makes
// them without end stops here with some tens of MiB of them.
inline constexpr int64_t kMostThingsScriptsMake = 16384;
// A script error, "too many things in the world: scripts may make 16384",
// when the running game's world holds that many.
void CheckRoomToMake(lua_State* L);
// The running game, with room for one more thing (CheckRoomToMake), taken
// from no argument.
struct GameWithRoom {
    Game& game;
};
template <>
struct Arg<GameWithRoom> {
    static constexpr int kWidth = 0;
    static GameWithRoom Get(lua_State* L, int) {
        CheckRoomToMake(L);
        return {RunningGame(L)};
    }
};

// Characters and objects go back as their own tables; null as nil.
template <>
struct Push<Character*> {
    static void Put(lua_State* L, const Character* character);
};
template <>
struct Push<Object*> {
    static void Put(lua_State* L, const Object* object);
};

class Spell;

// A spell of the running game's spell list. The game makes one spell per
// record of the spell database, in record order, so its place in the list is
// its record id, the number characters know it by.
struct SpellArg {
    Spell* spell;
    int32_t id;
};
SpellArg ArgSpell(lua_State* L, int index);

class Potion;
Potion* ArgPotion(lua_State* L, int index);

template <>
struct Arg<Spell&> {
    static Spell& Get(lua_State* L, int index) { return *ArgSpell(L, index).spell; }
};
template <>
struct Arg<Potion&> {
    static Potion& Get(lua_State* L, int index) { return *ArgPotion(L, index); }
};
// The light an effect or a missile carries, from argument `first` on: red,
// green and blue (0-255), a radius index and an optional flicker (default
// 0), switched on.
LightSource ArgCarriedLight(lua_State* L, int first);
