// Messages to the player.
#include <string>

#include "script/luaargs.h"
#include "api/luaexts.h"
#include "world/playrmsg.h"

namespace {

// Every argument from the first, numbers as their text, joined without
// separators.
std::string JoinArguments(lua_State* L) {
    std::string text = ArgString(L, 1);
    for (int i = 2; i <= lua_gettop(L); ++i) text += ArgString(L, i);
    return text;
}

int PlayerMessage(lua_State* L) {
    const std::string text = JoinArguments(L);
    ShowPlayerMessage("%s", text.c_str());
    return 0;
}

}  // namespace

const luaL_Reg kMessageFunctions[] = {
    {"PlayerMessage", PlayerMessage},
    {nullptr, nullptr},
};
