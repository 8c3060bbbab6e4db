// Potions: one per record of the potion database, made when a game starts.
// A potion is a template that characters and scripts refer to; what
// drinking one does is its class's "ongulp" hook.
#pragma once

#include <cstdint>

#include "items/magicdb.h"
#include "items/spellrec.h"

// The potions' hooks, by trigger bit.
enum PotionHook : uint32_t {
    kPotionOnGulp = 1,  // "l" the drinking character
};

// A potion's description lies in "potions.dat" too, after the records.
inline constexpr MagicDatabase kPotionDatabase{"src/potion", "potions.dat", "potions.dat", "potions.idx"};

class Potion : public MagicEntity<PotionRecord, kPotionDatabase, ParsePotionRecord> {
public:
    // Potion `id` of the database: its class's chunk runs through `scripts`,
    // its class is set and "oncreate" fires; the caller registers it. A record that is
    // missing, cut short or names what the game lacks is fatal.
    Potion(lua_State* L, LuaScriptManager* scripts, int32_t id);
    // A blank potion for loading a saved game; its item manager adopts it.
    Potion(lua_State* L, LuaScriptManager* scripts);

    uint32_t GetTag() const override { return MakeTag("POTN"); }
    void CacheLuaTriggers() override;

    int32_t Word(PotionField word) const { return fixed_[word]; }
    int32_t addiction() const { return fixed_[kPotionAddiction]; }
    // Whether the potion uses ingredient `n` (0 to 31).
    bool UsesIngredient(int32_t n) const;
};

// As SpellRecordCount and IsSpellRecord, for the potion database.
int32_t PotionRecordCount();
bool IsPotionRecord(int32_t id);
