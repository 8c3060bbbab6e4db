// How an item manager makes the blank member of each owning list that a
// saved member loads into; the manager puts it in its list. Characters and
// objects are blank Characters and Objects; tests hand the game stand-ins of
// theirs instead. The other lists have makers only until their classes
// exist; a list without a maker cannot load saved members.
#pragma once

#include <memory>

struct lua_State;
class Character;
class Dmi;
class Effect;
class GroundFx;
class ItemManager;
class Missile;
class Object;
class Potion;
class Spell;
class WorldObject;

// The class each list holds. A list holds WorldObject until its class is
// part of the program; that class's arrival changes its line here.
using CharacterItem = Character;
using ObjectItem = Object;
using SpellItem = Spell;
using PotionItem = Potion;
using MissileItem = Missile;
using GroundFxItem = GroundFx;
using EffectItem = Effect;
using DmiItem = Dmi;

// Blank members made for loading, in the game's script state, for the
// manager that will hold them.
std::unique_ptr<Character> MakeBlankCharacter(lua_State* L, ItemManager& items);
std::unique_ptr<Object> MakeBlankObject(lua_State* L, ItemManager& items);
std::unique_ptr<Spell> MakeBlankSpell(lua_State* L, ItemManager& items);
std::unique_ptr<Potion> MakeBlankPotion(lua_State* L, ItemManager& items);
std::unique_ptr<GroundFx> MakeBlankGroundFx(lua_State* L, ItemManager& items);
std::unique_ptr<Effect> MakeBlankEffect(lua_State* L, ItemManager& items);
std::unique_ptr<Dmi> MakeBlankDmi(lua_State* L, ItemManager& items);
std::unique_ptr<Missile> MakeBlankMissile(lua_State* L, ItemManager& items);

template <class T>
using WorldMaker = std::unique_ptr<T> (*)(lua_State* L, ItemManager& items);
struct WorldMakers {
    WorldMaker<CharacterItem> character = MakeBlankCharacter;
    WorldMaker<ObjectItem> object = MakeBlankObject;
    WorldMaker<SpellItem> spell = MakeBlankSpell;
    WorldMaker<PotionItem> potion = MakeBlankPotion;
    WorldMaker<MissileItem> missile = MakeBlankMissile;
    WorldMaker<GroundFxItem> ground_fx = MakeBlankGroundFx;
    WorldMaker<EffectItem> effect = MakeBlankEffect;
    WorldMaker<DmiItem> dmi = MakeBlankDmi;
};
