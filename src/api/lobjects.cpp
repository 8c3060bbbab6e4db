// Reading and changing objects from scripts: the template's words, the
// object's own state, its flags, its contents and its light.
//
// A loose object (neither carried nor in a container) lies on its cell of the
// current map, as the map's loading puts it there; the functions that move an
// object in or out of a container or to another square keep it so, since a
// cell that still listed an object after it moved would list it after it was
// gone.
#include <cstdint>

#include "api/lcharacter.h"
#include "api/lentity.h"
#include "api/luaexts.h"
#include "game/game.h"
#include "items/object.h"
#include "items/objrec.h"
#include "map/lightsrc.h"
#include "map/worldmap.h"
#include "script/luaargs.h"
#include "script/luabind.h"
#include "script/luanames.h"

namespace {

template <ObjectField kField>
int32_t WordOf(const Object& object) {
    return object.Word(kField);
}

template <int32_t kFlag>
bool HasFlag(const Object& object) {
    return object.HasFlag(kFlag);
}

// The kind of its attack; -1, the kind of no damage, for an object that
// does not attack.
int32_t AttackKind(const Object& object) { return object.damage() ? object.damage()->kind : -1; }

int32_t ContainedItems(const Object& object) { return static_cast<int32_t>(object.contents().size()); }

int32_t MapIdOf(const Object& object) { return static_cast<int32_t>(object.position().map); }
int32_t XOf(const Object& object) { return object.position().x; }
int32_t YOf(const Object& object) { return object.position().y; }

// Below 0 is the level the object is known to.
int GetObjectDesc(lua_State* L) {
    const Object& object = *ArgObject(L, 1);
    Push<std::string>::Put(L, object.GetDescription(ArgInt(L, 2)));
    return 1;
}

// The n-th content (from 0) as its table.
int GetObjectItem(lua_State* L) {
    const Object& container = *ArgObject(L, 1);
    const auto& contents = container.contents();
    const int32_t n = ArgIndex(L, 2, static_cast<int32_t>(contents.size()), "contained object");
    PushObject(L, contents[static_cast<size_t>(n)]);
    return 1;
}

// The light as a handle of the same kind as a placed light's, which the
// light functions take while the object keeps that light.
void PushLightHandle(lua_State* L, LightSource* light) {
    if (!light) {
        lua_pushnil(L);
        return;
    }
    RegisterHandle(light, HandleKind::kLightSource);
    PushHandle(L, light);
}

int GetObjectLightsource(lua_State* L) {
    PushLightHandle(L, ArgObject(L, 1)->light());
    return 1;
}

int ObjectCreateLightsource(lua_State* L) {
    PushLightHandle(L, ArgObject(L, 1)->CreateLight());
    return 1;
}

// The protections, by damage kind, are five words from the first one on;
// the modifiers, by the modifier names' order, are the nine words from the
// strength bonus on.
int32_t Protection(const Object& object, int32_t kind) {
    return object.Word(static_cast<ObjectField>(kObjProtection0 + kind));
}
int32_t Modifier(const Object& object, int32_t n) { return object.Word(static_cast<ObjectField>(kObjStatBonus0 + n)); }

constexpr char kDamageKind[] = "damage kind";
constexpr char kModifier[] = "modifier";

template <int32_t (*kValue)(const Object&, int32_t), int32_t kCount, const char* kWhat>
int IndexedWord(lua_State* L) {
    const Object& object = *ArgObject(L, 1);
    PushInt(L, kValue(object, ArgIndex(L, 2, kCount, kWhat)));
    return 1;
}

template <int32_t (*kValue)(const Object&, int32_t), const char* (*kName)(int32_t), int32_t kCount>
int FillIn(lua_State* L) {
    const Object& object = *ArgObject(L, 1);
    ArgTable(L, 2);
    for (int32_t i = 0; i < kCount; ++i) SetIntField(L, 2, kName(i), kValue(object, i));
    return 0;
}

// A loose object leaves its cell before it moves and joins the new one
// after; one carried or contained lies on no cell.
void LiftFromCell(lua_State* L, const Object& object) {
    if (!object.owner() && !object.container()) RunningGame(L).Map()->RemoveFromCell(object);
}
void LayOnCell(lua_State* L, Object& object) {
    if (!object.owner() && !object.container()) RunningGame(L).Map()->AddToCell(object);
}

// Refusals that would tie objects into a knot or give one two holders are
// the script's fault; a full or overloaded container refuses quietly.
int ObjectAddItem(lua_State* L) {
    Object& container = *ArgObject(L, 1);
    Object& item = *ArgObject(L, 2);
    if (item.Holds(&container)) return luaL_argerror(L, 2, "the container would hold itself");
    if (item.owner()) return luaL_argerror(L, 2, "object is carried");
    if (item.container()) return luaL_argerror(L, 2, "object is in another container");
    // Loose until now: it leaves the ground it lay on.
    if (container.AddItem(&item) == kContainerDone) RunningGame(L).Map()->RemoveFromCell(item);
    return 0;
}

// What leaves a container lies loose where its own position says.
int ObjectRemoveItem(lua_State* L) {
    Object& container = *ArgObject(L, 1);
    Object& item = *ArgObject(L, 2);
    if (container.RemoveItem(&item) == kContainerDone) LayOnCell(L, item);
    return 0;
}

// The object's square must lie on the new map as well.
int ObjectSetMap(lua_State* L) {
    Object& object = *ArgObject(L, 1);
    const uint32_t map = ArgMap(L, 2);
    if (!RunningGame(L).Map()->MapContains(map, object.position().x, object.position().y))
        return luaL_argerror(L, 2, "square off the map");
    LiftFromCell(L, object);
    object.position().map = map;
    LayOnCell(L, object);
    return 0;
}

// The square must lie on the object's map.
int ObjectSetPos(lua_State* L) {
    Object& object = *ArgObject(L, 1);
    int32_t x = 0, y = 0;
    ArgSquare(L, 2, object.position().map, &x, &y);
    LiftFromCell(L, object);
    object.position().x = x;
    object.position().y = y;
    LayOnCell(L, object);
    return 0;
}

}  // namespace

const luaL_Reg kObjectFunctions[] = {
    {"GetObjectID", ScriptFunction<&Object::template_id>},
    {"GetObjectName", ScriptFunction<&Object::GetName>},
    {"GetObjectDesc", GetObjectDesc},
    {"GetObjectGender", ScriptFunction<&Object::gender>},
    {"GetObjectType", ScriptFunction<&Object::item_class>},
    {"GetObjectWeight", ScriptFunction<WordOf<kObjWeight>>},
    {"GetObjectCost", ScriptFunction<WordOf<kObjValue>>},
    {"GetObjectAC", ScriptFunction<WordOf<kObjArmour>>},
    {"GetObjectHandsUsed", ScriptFunction<WordOf<kObjHands>>},
    {"GetObjectCharges", ScriptFunction<&Object::charges>},
    {"GetObjectMaxCharges", ScriptFunction<WordOf<kObjMaxCharges>>},
    {"GetObjectMinRange", ScriptFunction<WordOf<kObjMinRange>>},
    {"GetObjectRange", ScriptFunction<WordOf<kObjShortRange>>},
    {"GetObjectMaxRange", ScriptFunction<WordOf<kObjMaxRange>>},
    {"GetObjectMaxItems", ScriptFunction<WordOf<kObjMaxContents>>},
    {"GetObjectMaxWeight", ScriptFunction<WordOf<kObjMaxContentWeight>>},
    {"GetObjectSpellPower", ScriptFunction<WordOf<kObjSpellBonus>>},
    {"GetObjectAttack", ScriptFunction<AttackKind>},
    {"GetObjectContainedItems", ScriptFunction<ContainedItems>},
    {"GetObjectContainedWeight", ScriptFunction<&Object::GetContainedWeight>},
    {"GetObjectTotalWeight", ScriptFunction<&Object::GetTotalWeight>},
    {"GetObjectOccurences", ScriptFunction<&Object::quantity>},
    {"GetObjectItem", GetObjectItem},
    {"GetObjectCarrier", ScriptFunction<&Object::owner>},
    {"GetObjectMap", ScriptFunction<MapIdOf>},
    {"GetObjectX", ScriptFunction<XOf>},
    {"GetObjectY", ScriptFunction<YOf>},
    {"GetObjectKnowledgeLevel", ScriptFunction<&Object::knowledge_level>},
    {"GetObjectLightsource", GetObjectLightsource},
    {"GetObjectProtection", IndexedWord<Protection, kResistanceCount, kDamageKind>},
    {"GetObjectProtections", FillIn<Protection, GetResistanceName, kResistanceCount>},
    {"GetObjectModifier", IndexedWord<Modifier, kModifierCount, kModifier>},
    {"GetObjectModifiers", FillIn<Modifier, GetModifierName, kModifierCount>},
    {"IsObjectActivated", ScriptFunction<&Object::active>},
    {"IsObjectEquippable", ScriptFunction<HasFlag<kObjEquippable>>},
    {"IsObjectAutoEquip", ScriptFunction<HasFlag<kObjAutoEquip>>},
    {"IsObjectContainer", ScriptFunction<HasFlag<kObjContainerFlag>>},
    {"IsObjectWeapon", ScriptFunction<HasFlag<kObjWeapon>>},
    {"IsObjectBulky", ScriptFunction<HasFlag<kObjBulky>>},
    {"IsObjectAutoUse", ScriptFunction<HasFlag<kObjBurns>>},
    {"IsObjectStackable", ScriptFunction<HasFlag<kObjStackable>>},
    {"IsObjectCostFixed", ScriptFunction<HasFlag<kObjCostFixed>>},
    {"ObjectRecharge", ScriptFunction<&Object::Recharge>},
    {"ObjectDischarge", ScriptFunction<&Object::Discharge>},
    {"ObjectAddItem", ObjectAddItem},
    {"ObjectRemoveItem", ObjectRemoveItem},
    {"ObjectSetMap", ObjectSetMap},
    {"ObjectSetPos", ObjectSetPos},
    {"ObjectSetKnowledgeLevel", ScriptFunction<&Object::SetKnowledgeLevel>},
    {"ObjectCreateLightsource", ObjectCreateLightsource},
    {"ObjectDestroyLightsource", ScriptFunction<&Object::DestroyLight>},
    {"ObjectCacheLuaTriggers", ScriptFunction<&Object::CacheLuaTriggers>},
    {nullptr, nullptr},
};
