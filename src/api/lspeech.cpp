// Speech of characters: in the console, or in the open talk dialog, where
// it may offer the player keywords to answer with.
#include <cstdint>
#include <string>
#include <vector>

#include "api/lentity.h"
#include "api/luaexts.h"
#include "chars/char.h"
#include "host/dialog.h"
#include "script/luaargs.h"
#include "world/playrmsg.h"

namespace {

Character* ArgCharacterOrNil(lua_State* L, int index) { return lua_isnoneornil(L, index) ? nullptr : ArgCharacter(L, index); }

// The strings at keys 1, 2, ... up to the first nil; anything else there is
// the script's error.
std::vector<std::string> ArgKeywords(lua_State* L, int index) {
    ArgTable(L, index);
    std::vector<std::string> keywords;
    for (lua_Integer key = 1;; ++key) {
        const int type = lua_rawgeti(L, index, key);
        if (type == LUA_TNIL) {
            lua_pop(L, 1);
            return keywords;
        }
        if (type != LUA_TSTRING) {
            lua_pop(L, 1);
            luaL_error(L, "keyword %d is not a string", static_cast<int>(key));
        }
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        keywords.emplace_back(text, length);
        lua_pop(L, 1);
    }
}

// CharSay(speaker, words) or CharSay(speaker, listener, words, [keywords],
// [context]); the speaker and the listener may be nil.
int CharSay(lua_State* L) {
    Character* speaker = ArgCharacterOrNil(L, 1);
    if (lua_type(L, 2) == LUA_TSTRING) {
        ShowSpeech(speaker, nullptr, "%s", ArgString(L, 2));
        return 0;
    }
    Character* listener = ArgCharacterOrNil(L, 2);
    const std::string words = ArgString(L, 3);
    if (lua_isnoneornil(L, 4)) {
        ShowSpeech(speaker, listener, "%s", words.c_str());
        return 0;
    }
    const std::vector<std::string> keywords = ArgKeywords(L, 4);
    const int32_t context = lua_isnoneornil(L, 5) ? 0 : ArgInt(L, 5);
    CharSayBox(speaker, listener, keywords, context, "%s", words.c_str());
    return 0;
}

}  // namespace

const luaL_Reg kSpeechFunctions[] = {
    {"CharSay", CharSay},
    {nullptr, nullptr},
};
