/*
 * Potions made from the potion database's records, with the ingredient mask read from their fixed
 * words.
 */
#include "items/potion.h"

Potion::Potion(lua_State* L, LuaScriptManager* scripts, int32_t id) : MagicEntity(L, scripts) {
    LoadFromDatabase(id, false);
}

Potion::Potion(lua_State* L, LuaScriptManager* scripts) : MagicEntity(L, scripts) {}

void Potion::CacheLuaTriggers() { CacheLuaTrigger("ongulp", kPotionOnGulp); }

bool Potion::UsesIngredient(int32_t n) const {
    // An n out of range answers false before any shift; shifting by 32 or more would be undefined.
    return n >= 0 && n < 32 && (static_cast<uint32_t>(fixed_[kPotionIngredients]) >> n & 1u) != 0;
}

int32_t PotionRecordCount() { return MagicRecordCount(kPotionDatabase); }

bool IsPotionRecord(int32_t id) { return Potion::IsRecord(id); }
