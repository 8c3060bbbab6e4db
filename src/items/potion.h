// Potions: one per record of the potion database, made when a game starts.
// A potion is a template that characters and scripts refer to; what
// drinking one does is its class's "ongulp" hook.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "items/spellrec.h"
#include "world/entity.h"

class LuaScriptManager;

// The potions' hooks, by trigger bit.
enum PotionHook : uint32_t {
    kPotionOnGulp = 1,  // "l" the drinking character
};

class Potion : public Entity {
public:
    // Potion `id` of the database: its class's chunk runs through `scripts`,
    // its class is set and "oncreate" fires; the caller registers it. A record that is
    // missing, cut short or names what the game lacks is fatal.
    Potion(lua_State* L, LuaScriptManager* scripts, int32_t id);
    // A blank potion for loading a saved game; its item manager adopts it.
    // Without scripts it loads no saved potion.
    Potion(lua_State* L, LuaScriptManager* scripts);

    uint32_t GetTag() const override { return MakeTag("POTN"); }
    void CacheLuaTriggers() override;
    std::string GetName() const override { return name_; }
    // Its description, which "potions.dat" holds after the records.
    std::vector<uint8_t> LoadScriptRecord() const override;

    // The database index, the fixed words and the name, then the script's
    // data; loading fails on a record the database lacks, and restores the
    // class before the script reads its data.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;

    int32_t id() const { return id_; }
    int32_t Word(PotionField word) const { return fixed_[word]; }
    int32_t addiction() const { return fixed_[kPotionAddiction]; }
    // Whether the potion uses ingredient `n` (0 to 31).
    bool UsesIngredient(int32_t n) const;

private:
    void LoadFromDatabase(int32_t id, bool reload);

    LuaScriptManager* scripts_;
    int32_t id_ = -1;
    std::array<int32_t, kPotionFixedWords> fixed_{};
    std::string name_;
};

// As SpellRecordCount and IsSpellRecord, for the potion database.
int32_t PotionRecordCount();
bool IsPotionRecord(int32_t id);
