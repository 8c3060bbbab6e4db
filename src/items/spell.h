// Spells: one per record of the spell database, made when a game starts.
// Characters know spells by database index; a cast (Character::PerformCast)
// runs the class's "oncast" hook with the target the spell's kind asks for.
#pragma once

#include <cstdint>

#include "items/magicdb.h"
#include "items/spellrec.h"

// The spells' hooks, by trigger bit.
enum SpellHook : uint32_t {
    kSpellOnCast = 1,  // "l" caster, "ll" caster and target, "lii" caster, x, y
};

// A spell's description lies in "spellsa.dat".
inline constexpr MagicDatabase kSpellDatabase{"src/spell", "spells.dat", "spellsa.dat", "spells.idx"};

class Spell : public MagicEntity<SpellRecord, kSpellDatabase, ParseSpellRecord> {
public:
    // Spell `id` of the database: its class's chunk runs through `scripts`,
    // its class is set and "oncreate" fires; the caller registers it. A record that is
    // missing, cut short, of no target kind or names what the game lacks is fatal.
    Spell(lua_State* L, LuaScriptManager* scripts, int32_t id);
    // A blank spell for loading a saved game; its item manager adopts it.
    Spell(lua_State* L, LuaScriptManager* scripts);

    uint32_t GetTag() const override { return MakeTag("SPEL"); }
    void CacheLuaTriggers() override;

    int32_t Word(SpellField word) const { return fixed_[word]; }
    int32_t effort() const { return fixed_[kSpellEffort]; }
    int32_t time() const { return fixed_[kSpellTime]; }
    int32_t target_kind() const { return fixed_[kSpellTarget]; }
    int32_t range() const { return fixed_[kSpellRange]; }
    bool hostile() const { return fixed_[kSpellHostile] != 0; }

protected:
    void CheckFixedWords(const decltype(SpellRecord::fixed)& fixed, int32_t id) const override;
};

// The number of records of the spell database: a new game makes one spell
// of each. Data without any of the database's files has no records; a
// database that lacks one of them, or whose index does not end its data
// files, is fatal, naming the file.
int32_t SpellRecordCount();

// Whether the database holds that record and it parses: what a saved game's
// reference to one must meet.
bool IsSpellRecord(int32_t id);
