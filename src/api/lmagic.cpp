// Reading the potions and spells a game made from its databases. A potion's
// and a spell's name and description are read by one function each, which
// asks the template itself, whichever of the two it is.
#include <lua5.4/lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "items/potion.h"
#include "items/spell.h"
#include "script/luaargs.h"
#include "script/luabinder.h"
#include "world/entity.h"

namespace {

// A potion or a spell, as the entity it is.
struct MagicTemplate {
    const Entity* entity;
};

}  // namespace

template <>
struct Arg<MagicTemplate> {
    static MagicTemplate Get(lua_State* L, int index) {
        ScriptedObject* bound = BoundObject(L, index);
        if (!dynamic_cast<Potion*>(bound) && !dynamic_cast<Spell*>(bound))
            luaL_typeerror(L, index, "potion or spell");
        return {dynamic_cast<const Entity*>(bound)};
    }
};

namespace {

std::string NameOf(MagicTemplate magic) { return magic.entity->GetName(); }

// The description record is one text and its NUL.
std::string DescriptionOf(MagicTemplate magic) {
    const std::vector<uint8_t> record = magic.entity->LoadScriptRecord();
    const std::string text(record.begin(), record.end());
    return text.substr(0, text.find('\0'));
}

// Their database index, a member both kinds share.
int32_t PotionID(Potion& potion) { return potion.id(); }
int32_t SpellID(Spell& spell) { return spell.id(); }

// Only the low five bits of n choose the ingredient.
bool UsesIngredient(Potion& potion, int32_t n) { return potion.UsesIngredient(n & 31); }

}  // namespace

const luaL_Reg kPotionFunctions[] = {
    {"GetPotionID", ScriptFunction<PotionID>},
    {"GetPotionName", ScriptFunction<NameOf>},
    {"GetPotionDesc", ScriptFunction<DescriptionOf>},
    {"GetPotionAddiction", ScriptFunction<&Potion::addiction>},
    {"DoesPotionUseIngredient", ScriptFunction<UsesIngredient>},
    {"PotionCacheLuaTriggers", ScriptFunction<&Potion::CacheLuaTriggers>},
    {nullptr, nullptr},
};

const luaL_Reg kSpellFunctions[] = {
    {"GetSpellID", ScriptFunction<SpellID>},
    {"GetSpellName", ScriptFunction<NameOf>},
    {"GetSpellDesc", ScriptFunction<DescriptionOf>},
    {"GetSpellEffort", ScriptFunction<&Spell::effort>},
    {"GetSpellTime", ScriptFunction<&Spell::time>},
    {"GetSpellTarget", ScriptFunction<&Spell::target_kind>},
    {"IsSpellHostile", ScriptFunction<&Spell::hostile>},
    {"SpellCacheLuaTriggers", ScriptFunction<&Spell::CacheLuaTriggers>},
    {nullptr, nullptr},
};
