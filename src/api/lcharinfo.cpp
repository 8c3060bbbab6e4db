// Reading a character: its record, its state, what it carries and knows,
// its affects and effects, and its queue. Indexes (statistic, skill,
// resistance, coin kind, item, spell, affect) are checked against what they
// index; the fill-in tables take the name tables' keys.
#include <cstdint>
#include <string>

#include "api/lcharacter.h"
#include "api/lentity.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "chars/derived.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "items/objrec.h"
#include "script/luaargs.h"
#include "script/luanames.h"

namespace {

// Each instantiation reads one stored word of the character's record, so every getter in the table
// below is its own plain function bound at compile time.
template <CharacterField kField>
int32_t FieldOf(const Character& character) {
    return character.Word(kField);
}

// The map code is held unsigned; the cast hands scripts the same number while it fits in 31 bits.
int32_t MapOf(const Character& character) { return static_cast<int32_t>(character.position().map); }
int32_t XOf(const Character& character) { return character.position().x; }
int32_t YOf(const Character& character) { return character.position().y; }

// The spell bonus for a spell aimed at the other character; without one,
// for a spell that needs no target.
int GetCharSB(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    // A given second argument must still read as a character, but only its presence matters:
    // SpellBonus gets 1 for aimed and 0 otherwise, so which character it is never changes the
    // answer.
    const bool aimed = ArgGiven(L, 2) && ArgCharacter(L, 2);
    PushInt(L, SpellBonus(character, aimed ? 1 : 0));
    return 1;
}

// -1 is every coin together, in the smallest coin.
int GetCharMoney(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    const int32_t kind = ArgInt(L, 2);
    // The accepted range is -1 to kMoneyDenominations - 1, so a kind of -2 or of
    // kMoneyDenominations is an argument error before GetMoney sees it.
    if (kind < -1 || kind >= kMoneyDenominations) luaL_argerror(L, 2, "no such coin kind");
    PushInt(L, character.GetMoney(kind));
    return 1;
}

// One indexed value: the index is checked against the table's size.
constexpr char kStatistic[] = "statistic";
constexpr char kSkill[] = "skill";
constexpr char kResistance[] = "resistance";

// The error words are named arrays rather than literals because a string literal cannot be a
// template argument; each instantiation binds a getter, the count that bounds its index, and the
// word used in "no such <what>".
template <int32_t (Character::*kValue)(int32_t) const, int32_t kCount, const char* kWhat>
int IndexedValue(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    // ArgIndex raises the argument error for anything outside 0 to kCount - 1, so the getter only
    // ever sees an index in range.
    const int32_t i = ArgIndex(L, 2, kCount, kWhat);
    PushInt(L, (character.*kValue)(i));
    return 1;
}

// Fills table[name(i)] with the value of each index of the name table.
template <int32_t (Character::*kValue)(int32_t) const, const char* (*kName)(int32_t), int32_t kCount>
int FillIn(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    // The table is filled in place: keys the script already set stay, and those matching a name
    // are overwritten; nothing is returned.
    ArgTable(L, 2);
    // Stack index 2 is absolute, so whatever SetIntField pushes does not move where the table is
    // found.
    for (int32_t i = 0; i < kCount; ++i) SetIntField(L, 2, kName(i), (character.*kValue)(i));
    return 0;
}

// The first carried object of the record id, among the equipped ones only
// when asked, as a handle; nil when none matches.
int GetCharItemByID(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    const int32_t id = ArgInt(L, 2);
    // Any non-zero third argument turns the filter on; 0 or an absent argument matches equipped
    // and unequipped objects alike.
    const bool equipped_only = ArgGiven(L, 3) && ArgInt(L, 3) != 0;
    const auto& carried = character.carried();
    for (size_t i = 0; i < carried.size(); ++i) {
        // equipped takes the position in the carried list, so the loop index and the object must
        // stay paired; the first match in carried order wins.
        if (carried[i]->template_id() == id && (!equipped_only || character.equipped(i))) {
            // A handle, where GetCharItem pushes the object's table.
            PushObjectHandle(L, carried[i]);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

int32_t SpellCount(const Character& character) { return static_cast<int32_t>(character.known_spells().size()); }

// The table of the n-th known spell; nil when the game has no spell of the
// record it names.
int GetCharSpell(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    // The bound is the current count of known spells, so the index below is always inside
    // known_spells.
    const int32_t n = ArgIndex(L, 2, SpellCount(character), "known spell");
    // known_spells holds record ids; a null result from the lookup stays null through
    // dynamic_cast.
    WorldObject* spell = RunningGame(L).Items()->Spells().At(character.known_spells()[static_cast<size_t>(n)]);
    PushObject(L, dynamic_cast<ScriptedObject*>(spell));
    return 1;
}

int IsCharSpellKnown(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    // Known is decided by the spell's record id alone.
    PushFlag(L, character.IsSpellKnown(ArgSpell(L, 2).id));
    return 1;
}

int32_t AffectCount(const Character& character) { return static_cast<int32_t>(character.affects().size()); }

// The affect index is always argument 2, so every caller keeps the character at 1; the reference
// points into the character's own list.
const Affect& ArgAffect(lua_State* L, const Character& character) {
    const int32_t n = ArgIndex(L, 2, AffectCount(character), "affect");
    return character.affects()[static_cast<size_t>(n)];
}

int GetCharAffect(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    // Copied out of the list before the fields are written.
    const Affect affect = ArgAffect(L, character);
    // The index is checked before the table, so a bad index is reported even when no table is
    // given.
    ArgTable(L, 3);
    SetIntField(L, 3, "type", affect.type);
    SetIntField(L, 3, "parameter1", affect.p1);
    SetIntField(L, 3, "parameter2", affect.p2);
    SetIntField(L, 3, "duration", affect.duration);
    return 0;
}

// One function per Affect field, with the accessor bound as a template argument; the four plain
// accessors below exist so they can be passed this way.
template <int32_t (*kField)(const Affect&)>
int AffectField(lua_State* L) {
    const Character& character = *ArgCharacter(L, 1);
    PushInt(L, kField(ArgAffect(L, character)));
    return 1;
}
int32_t TypeOf(const Affect& affect) { return affect.type; }
int32_t P1Of(const Affect& affect) { return affect.p1; }
int32_t P2Of(const Affect& affect) { return affect.p2; }
int32_t DurationOf(const Affect& affect) { return affect.duration; }

// The fore count is the front list, the one CharAddEffect fills from its second argument.
int32_t ForeEffectCount(const Character& character) {
    return static_cast<int32_t>(character.front_effects().effects().size());
}
int32_t BackEffectCount(const Character& character) {
    return static_cast<int32_t>(character.back_effects().effects().size());
}

Character* LastAttacker(const Character& character) {
    // The enemy list is copied and its last entry answers; with no known enemies the answer is
    // nullptr.
    const std::vector<Character*> enemies = character.known_enemies();
    return enemies.empty() ? nullptr : enemies.back();
}

// True while at least one action waits in the queue that CharScheduleAction fills.
bool HasScheduledActions(const Character& character) { return !character.scheduled_actions().empty(); }

}  // namespace

// The table ends with the {nullptr, nullptr} entry that Lua's registration functions stop at;
// GetCharGender calls a method while GetCharSex reads a raw record word.
const luaL_Reg kCharacterRecordFunctions[] = {
    {"GetCharID", ScriptFunction<&Character::database_index>},
    {"GetCharName", ScriptFunction<&Character::GetName>},
    {"GetCharGender", ScriptFunction<&Character::gender>},
    {"GetCharSex", ScriptFunction<FieldOf<kCharSex>>},
    {"GetCharAge", ScriptFunction<FieldOf<kCharAge>>},
    {"GetCharGuild", ScriptFunction<FieldOf<kCharGuild>>},
    {"GetCharRace", ScriptFunction<FieldOf<kCharRace>>},
    {"GetCharHands", ScriptFunction<&Character::hands>},
    {"GetCharXP", ScriptFunction<FieldOf<kCharExperience>>},
    {"GetCharHP", ScriptFunction<&Character::GetHP>},
    {"GetCharMaxHP", ScriptFunction<&Character::GetMaxHP>},
    {"GetCharExhaustion", ScriptFunction<FieldOf<kCharExhaustion>>},
    {"GetCharMaxExhaustion", ScriptFunction<FieldOf<kCharMaxExhaustion>>},
    {"GetCharWeightAllowance", ScriptFunction<&Character::GetWeightAllowance>},
    {"GetCharCarriedWeight", ScriptFunction<&Character::GetCarriedWeight>},
    {"GetCharExhaustionMod", ScriptFunction<&Character::GetExhaustionMod>},
    {"GetCharEncumbranceMod", ScriptFunction<&Character::GetEncumbranceMod>},
    {"GetCharOB", ScriptFunction<OffensiveBonus>},
    {"GetCharDB", ScriptFunction<DefensiveBonus>},
    {"GetCharAC", ScriptFunction<ArmourClass>},
    {"GetCharSB", GetCharSB},
    {"GetCharSpeed", ScriptFunction<&Character::speed>},
    {"GetCharMap", ScriptFunction<MapOf>},
    {"GetCharX", ScriptFunction<XOf>},
    {"GetCharY", ScriptFunction<YOf>},
    {"GetCharMoney", GetCharMoney},
    {"GetCharStat", IndexedValue<&Character::GetStat, kStatCount, kStatistic>},
    {"GetCharStatBonus", IndexedValue<&Character::GetStatBonus, kStatCount, kStatistic>},
    {"GetCharSkill", IndexedValue<&Character::skill, kSkillCount, kSkill>},
    {"GetCharResistance", IndexedValue<&Character::resistance, kResistanceCount, kResistance>},
    {"GetCharStats", FillIn<&Character::GetStat, GetStatName, kStatCount>},
    {"GetCharStatBonuses", FillIn<&Character::GetStatBonus, GetStatName, kStatCount>},
    {"GetCharSkills", FillIn<&Character::skill, GetSkillName, kSkillCount>},
    {"GetCharResistances", FillIn<&Character::resistance, GetResistanceName, kResistanceCount>},
    {"GetCharItemByID", GetCharItemByID},
    {"GetCharUsedWeapon", ScriptFunction<&Character::GetUsedWeapon>},
    {"GetCharNumSpells", ScriptFunction<SpellCount>},
    {"GetCharSpell", GetCharSpell},
    {"IsCharSpellKnown", IsCharSpellKnown},
    {"GetCharNumAffects", ScriptFunction<AffectCount>},
    {"GetCharAffect", GetCharAffect},
    {"GetCharAffectType", AffectField<TypeOf>},
    {"GetCharAffectP1", AffectField<P1Of>},
    {"GetCharAffectP2", AffectField<P2Of>},
    {"GetCharAffectDuration", AffectField<DurationOf>},
    {"GetCharNumForeEffects", ScriptFunction<ForeEffectCount>},
    {"GetCharNumBackEffects", ScriptFunction<BackEffectCount>},
    {"GetCharLastAttacker", ScriptFunction<LastAttacker>},
    {"HasCharScheduledActions", ScriptFunction<HasScheduledActions>},
    {nullptr, nullptr},
};
