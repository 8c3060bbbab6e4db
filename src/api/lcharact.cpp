// Making a character act: the actions, each answering its result; the
// queue of scheduled actions; and speech, to the console or the talk
// dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "api/lcharacter.h"
#include "api/lentity.h"
#include "items/spell.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "host/dialog.h"
#include "items/object.h"
#include "script/luaargs.h"
#include "world/playrmsg.h"

namespace {

int32_t GetObject(Character& character, Object& object) { return character.PerformGet(&object, -1); }
int32_t DropObject(Character& character, Object& object) { return character.PerformDrop(&object, -1); }
int32_t UnequipItem(Character& character, Object& object) { return character.PerformUnequip(&object); }
// Scripts attack whom they mean to: no friendly check.
int32_t AttackCharacter(Character& character, Character& target) { return character.PerformAttack(&target, true); }

// The spell target kinds.
constexpr int32_t kTargetNone = 0;
constexpr int32_t kTargetCharacter = 1;
constexpr int32_t kTargetSquare = 2;
constexpr int32_t kTargetObject = 3;

// The target a spell of `kind` takes from the arguments from `first` on;
// false for a kind that takes none of these.
bool ArgSpellTarget(lua_State* L, int first, int32_t kind, ActionTarget* target) {
    switch (kind) {
        case kTargetNone:
            return true;
        case kTargetCharacter:
            target->character = ArgCharacter(L, first);
            return true;
        case kTargetSquare:
            target->x = ArgInt(L, first);
            target->y = ArgInt(L, first + 1);
            return true;
        case kTargetObject:
            target->object = ArgObject(L, first);
            return true;
        default:
            return false;
    }
}

// A spell of a kind outside the four is not cast and answers nothing.
int CharCast(lua_State* L) {
    Character& character = *ArgCharacter(L, 1);
    const SpellArg spell = ArgSpell(L, 2);
    ActionTarget target;
    target.spell = spell.spell;
    if (!ArgSpellTarget(L, 3, spell.spell->target_kind(), &target)) return 0;
    PushInt(L, character.PerformCast(spell.spell, target));
    return 1;
}

// Kinds 0 to 3: go to a square, attack a character, give an object to a
// character, cast a spell at what its kind takes. Other kinds, and spells of
// other target kinds, schedule nothing.
int CharScheduleAction(lua_State* L) {
    Character& character = *ArgCharacter(L, 1);
    const int32_t kind = ArgInt(L, 2);
    ActionTarget target;
    switch (kind) {
        case static_cast<int32_t>(ScheduledKind::kGoTo):
            target.x = ArgInt(L, 3);
            target.y = ArgInt(L, 4);
            break;
        case static_cast<int32_t>(ScheduledKind::kAttack):
            target.character = ArgCharacter(L, 3);
            break;
        case static_cast<int32_t>(ScheduledKind::kGive):
            target.object = ArgObject(L, 3);
            target.character = ArgCharacter(L, 4);
            break;
        case static_cast<int32_t>(ScheduledKind::kCast): {
            const SpellArg spell = ArgSpell(L, 3);
            target.spell = spell.spell;
            if (!ArgSpellTarget(L, 4, spell.spell->target_kind(), &target)) return 0;
            break;
        }
        default:
            return 0;
    }
    character.ScheduleAction(static_cast<ScheduledKind>(kind), target);
    return 0;
}

Character* ArgOptionalCharacter(lua_State* L, int index) { return ArgGiven(L, index) ? ArgCharacter(L, index) : nullptr; }

// The keywords: the strings at 1, 2, ... up to the first nil. Anything else
// among them is a script error.
std::vector<std::string> ArgKeywords(lua_State* L, int index) {
    ArgTable(L, index);
    std::vector<std::string> keywords;
    for (lua_Integer i = 1;; ++i) {
        const int type = lua_geti(L, index, i);
        if (type == LUA_TNIL) {
            lua_pop(L, 1);
            return keywords;
        }
        if (type != LUA_TSTRING) {
            lua_pushfstring(L, "keyword %d is a %s, not a string", static_cast<int>(i), lua_typename(L, type));
            luaL_argerror(L, index, lua_tostring(L, -1));
        }
        keywords.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
}

// (speaker or nil, words), or (speaker or nil, listener or nil, words,
// [keywords], [context]): the words as speech, or with keywords as the
// player's choices in the talk dialog.
int CharSay(lua_State* L) {
    Character* speaker = ArgOptionalCharacter(L, 1);
    if (lua_type(L, 2) == LUA_TSTRING) {
        ShowSpeech(speaker, nullptr, "%s", ArgString(L, 2));
        return 0;
    }
    Character* listener = ArgOptionalCharacter(L, 2);
    const std::string words = ArgString(L, 3);
    if (!ArgGiven(L, 4)) {
        ShowSpeech(speaker, listener, "%s", words.c_str());
        return 0;
    }
    const std::vector<std::string> keywords = ArgKeywords(L, 4);
    const int32_t context = OptInt(L, 5, 0);
    CharSayBox(speaker, listener, keywords, context, "%s", words.c_str());
    return 0;
}

}  // namespace

const luaL_Reg kCharacterActionFunctions[] = {
    {"CharGetObject", ScriptFunction<GetObject>},
    {"CharDropObject", ScriptFunction<DropObject>},
    {"CharUnEquipItem", ScriptFunction<UnequipItem>},
    {"CharAttack", ScriptFunction<AttackCharacter>},
    {"CharCast", CharCast},
    {"CharScheduleAction", CharScheduleAction},
    {"CharCancelScheduledActions", ScriptFunction<&Character::CancelScheduledActions>},
    {"CharPerformScheduledActions", ScriptFunction<&Character::PerformScheduledActions>},
    {"CharSay", CharSay},
    {nullptr, nullptr},
};
