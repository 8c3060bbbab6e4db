// Changing a character: money, hit points, hands, experience, the spells it
// knows, its affects and visual effects, and the hooks its script defines.
#include <algorithm>
#include <cstdint>

#include "api/lcharacter.h"
#include "api/lentity.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "chars/viseffect.h"
#include "items/object.h"
#include "items/objrec.h"
#include "script/luaargs.h"

namespace {

// A coin kind the game has coins of: making coins of a template the object
// database lacks would end the program.
int32_t ArgCoinKind(lua_State* L, int index) {
    const int32_t kind = ArgIndex(L, index, kMoneyDenominations, "coin kind");
    if (!IsObjectRecord(kFirstMoneyTemplate + kind)) luaL_argerror(L, index, "the game has no coins of this kind");
    return kind;
}

int CharAddMoney(lua_State* L) {
    Character& character = *ArgCharacter(L, 1);
    const int32_t kind = ArgCoinKind(L, 2);
    character.AddMoney(kind, ArgInt(L, 3));
    PushInt(L, character.GetMoney(kind));
    return 1;
}

// More coins than the character has take none.
int CharSubMoney(lua_State* L) {
    Character& character = *ArgCharacter(L, 1);
    const int32_t kind = ArgCoinKind(L, 2);
    character.SubMoney(kind, ArgInt(L, 3));
    PushInt(L, character.GetMoney(kind));
    return 1;
}

// The damage kinds, and bleeding (kUnresistedWound), which no resistance
// lessens.
int CharWound(lua_State* L) {
    Character& character = *ArgCharacter(L, 1);
    const int32_t damage = ArgInt(L, 2);
    const int32_t kind = ArgInt(L, 3);
    if (kind < kUnresistedWound || kind >= kCharResistanceCount) luaL_argerror(L, 3, "no such damage kind");
    character.Wound(kind, damage);
    PushInt(L, character.GetHP());
    return 1;
}

int32_t Heal(Character& character, int32_t amount) {
    character.Heal(amount);
    return character.GetHP();
}

// Tiredness is not kept: the amount is read and nothing changes.
void Exhaust(Character&, int32_t) {}

int32_t LoseHand(Character& character) {
    character.SetWord(kCharHands, std::max(0, character.hands() - 1));
    return character.hands();
}

int32_t AddXP(Character& character, int32_t n) {
    character.SetWord(kCharExperience, WrapInt32(int64_t{character.Word(kCharExperience)} + n));
    return character.Word(kCharExperience);
}

// More than the character has leaves 0; compared as unsigned numbers, so a
// negative n takes everything.
int32_t SubXP(Character& character, int32_t n) {
    const uint32_t xp = static_cast<uint32_t>(character.Word(kCharExperience));
    const uint32_t taken = static_cast<uint32_t>(n);
    character.SetWord(kCharExperience, taken > xp ? 0 : static_cast<int32_t>(xp - taken));
    return character.Word(kCharExperience);
}

template <void (Character::*kChange)(int32_t)>
int ChangeSpells(lua_State* L) {
    Character& character = *ArgCharacter(L, 1);
    (character.*kChange)(ArgSpell(L, 2).id);
    return 0;
}

// Any type: scripts keep types of their own. The parameters are bytes.
int32_t AddAffect(Character& character, int32_t type, int32_t duration, int32_t p1, int32_t p2) {
    return character.AddAffect(type, duration, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2));
}

// Scripts name an affect by its type, not by its place in the list, which
// moves as affects come and go: the first affect of the type goes. Answers
// the affect count, unchanged when the character has none of the type.
int32_t RemoveAffect(Character& character, int32_t type) {
    const int32_t index = character.FindAffect(type);
    if (index >= 0) return character.RemoveAffect(index);
    return static_cast<int32_t>(character.affects().size());
}

// A visual effect id, or -1 for none.
int32_t ArgEffect(lua_State* L, int index) {
    const int32_t id = ArgInt(L, index);
    if (id != -1 && VisualEffectSprite(id) < 0) luaL_argerror(L, index, "no such visual effect");
    return id;
}

// The most effects a character carries on either side of its figure that
// scripts may add to: they are the character's own, so they do not count
// among the world's things (lentity.h), but they too are bounded.
constexpr size_t kMostEffectsOnACharacter = 16;

// In front of the figure and behind it; tinted by (r, g, b) when given.
int CharAddEffect(lua_State* L) {
    Character& character = *ArgCharacter(L, 1);
    const int32_t front = ArgEffect(L, 2);
    const int32_t back = ArgEffect(L, 3);
    int32_t colour = -1;
    if (ArgGiven(L, 4)) {
        int32_t rgb = 0;
        for (int i = 4; i <= 6; ++i) rgb = (rgb << 8) | std::clamp(ArgInt(L, i), 0, 255);
        colour = rgb;
    }
    const auto full = [](int32_t id, const VisualEffectList& list) {
        return id != -1 && list.effects().size() >= kMostEffectsOnACharacter;
    };
    if (full(front, character.front_effects()) || full(back, character.back_effects()))
        return luaL_error(L, "too many effects on the character: scripts may put %d on either side of it",
                          static_cast<int>(kMostEffectsOnACharacter));
    character.AddEffect(front, back, colour);
    return 0;
}

int CharRemoveEffect(lua_State* L) {
    Character& character = *ArgCharacter(L, 1);
    const int32_t front = ArgEffect(L, 2);
    const int32_t back = ArgEffect(L, 3);
    character.RemoveEffect(front, back);
    return 0;
}

}  // namespace

const luaL_Reg kCharacterChangeFunctions[] = {
    {"CharAddMoney", CharAddMoney},
    {"CharSubMoney", CharSubMoney},
    {"CharWound", CharWound},
    {"CharHeal", ScriptFunction<Heal>},
    {"CharExhaust", ScriptFunction<Exhaust>},
    {"CharLoseHand", ScriptFunction<LoseHand>},
    {"CharAddXP", ScriptFunction<AddXP>},
    {"CharSubXP", ScriptFunction<SubXP>},
    {"CharLearnSpell", ChangeSpells<&Character::LearnSpell>},
    {"CharForgetSpell", ChangeSpells<&Character::ForgetSpell>},
    {"CharAddAffect", ScriptFunction<AddAffect>},
    {"CharRemoveAffect", ScriptFunction<RemoveAffect>},
    {"CharAddEffect", CharAddEffect},
    {"CharRemoveEffect", CharRemoveEffect},
    {"CharCacheLuaTriggers", ScriptFunction<&Character::CacheLuaTriggers>},
    {nullptr, nullptr},
};
