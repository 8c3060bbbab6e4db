/*
 * Spells made from the spell database's records; the CheckFixedWords override rejects a record
 * whose target word is no SpellTargetKind.
 */
#include "items/spell.h"

#include "support/slicer.h"

Spell::Spell(lua_State* L, LuaScriptManager* scripts, int32_t id) : MagicEntity(L, scripts) {
    LoadFromDatabase(id, false);
}

Spell::Spell(lua_State* L, LuaScriptManager* scripts) : MagicEntity(L, scripts) {}

void Spell::CacheLuaTriggers() { CacheLuaTrigger("oncast", kSpellOnCast); }

void Spell::CheckFixedWords(const decltype(SpellRecord::fixed)& fixed, int32_t id) const {
    const int32_t kind = fixed[kSpellTarget];
    // The kinds run 0 to 3 without gaps, so one range test covers them: a word of 4 or -1 is
    // fatal, naming the record.
    if (kind < kSpellNoTarget || kind > kSpellObjectTarget)
        Fatal("%s (%d): Error reading file: %s, record %d: no target kind %d", kSpellDatabase.unit, __LINE__,
              kSpellDatabase.data_file, static_cast<int>(id), static_cast<int>(kind));
}

int32_t SpellRecordCount() { return MagicRecordCount(kSpellDatabase); }

bool IsSpellRecord(int32_t id) { return Spell::IsRecord(id); }
