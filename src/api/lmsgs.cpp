// Messages to the player: a line in the console, or a modal box (a message,
// a text, an HTML page) through the game's dialogs. Every text is the
// arguments joined, of any length.
#include <string>

#include "api/luaexts.h"
#include "host/dialog.h"
#include "script/luaargs.h"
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

// The boxes block the script until the player closes them; without dialogs
// (a game run without a screen) the text goes nowhere.
int PlayerPopupMessage(lua_State* L) {
    const std::string text = JoinArguments(L);
    if (GameDialogs* dialogs = GetGameDialogs()) dialogs->Message(text);
    return 0;
}

int PlayerPopupText(lua_State* L) {
    const std::string text = JoinArguments(L);
    if (GameDialogs* dialogs = GetGameDialogs()) dialogs->Text(text);
    return 0;
}

int PlayerPopupHTML(lua_State* L) {
    const std::string page = "string://<html>" + JoinArguments(L) + "</html>";
    if (GameDialogs* dialogs = GetGameDialogs()) dialogs->Page(page);
    return 0;
}

}  // namespace

const luaL_Reg kMessageFunctions[] = {
    {"PlayerMessage", PlayerMessage},
    {"PlayerPopupMessage", PlayerPopupMessage},
    {"PlayerPopupText", PlayerPopupText},
    {"PlayerPopupHTML", PlayerPopupHTML},
    {nullptr, nullptr},
};
