/*
 * Formats the world's speech and questions and hands them to the dialogs installed in the host.
 * Without any installed, speech is dropped and each question returns its cancel answer:
 * kModalCancel, 0 or -1.
 */
#include "host/dialog.h"

#include <algorithm>
#include <cstdarg>
#include <utility>

#include "host/host.h"
#include "world/dyntext.h"
#include "world/entity.h"
#include "items/object.h"
#include "support/slicer.h"

GameDialogs* GetGameDialogs() { return TheHost().dialogs; }

void CharSayBox(Entity* speaker, Entity* listener, const std::vector<std::string>& keywords, int32_t context,
                const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Variables are expanded before the dialogs are looked up, so the text is built even when
    // nothing will show it.
    const std::string words = ExpandDynText(speaker, listener, FormatStringV(format, args));
    va_end(args);
    GameDialogs* game_dialogs = GetGameDialogs();
    if (!game_dialogs) return;
    // An open talk dialog gets the words with colour -1, the speaker's own. Otherwise Converse
    // opens, runs and closes a dialog for them.
    if (game_dialogs->IsTalkOpen())
        game_dialogs->SayWithChoices(speaker, listener, words, -1, keywords, context);
    else
        game_dialogs->Converse(speaker, listener, words, keywords, context);
}

int32_t AskYesNo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string question = FormatStringV(format, args);
    va_end(args);
    GameDialogs* game_dialogs = GetGameDialogs();
    return game_dialogs ? game_dialogs->YesNo(question) : kModalCancel;
}

std::string NameWithoutCount(const std::string& name) {
    const size_t blank = name.find(' ');
    // A name without a blank, or with only blanks after the first one, gives an empty string; "3
    // arrows" gives "arrows".
    if (blank == std::string::npos) return std::string();
    const size_t rest = name.find_first_not_of(' ', blank);
    return rest == std::string::npos ? std::string() : name.substr(rest);
}

// The box keeps the number within its range, but whatever comes back is
// kept within what there is.
int32_t QuantityQuestion(const Object& object, const char* verb, const char* name) {
    GameDialogs* game_dialogs = GetGameDialogs();
    if (!game_dialogs) return 0;
    // A negative quantity is offered as 0, so the box's range never inverts. The number shown
    // first is the whole quantity.
    const int32_t most = std::max(object.quantity(), 0);
    const std::string shown = name ? std::string(name) : NameWithoutCount(object.GetName());
    const std::optional<int32_t> chosen = game_dialogs->AskQuantity(verb ? verb : "", shown, most, 0, most);
    return chosen ? std::clamp(*chosen, 0, most) : 0;
}

int32_t ChooseObjects(const std::vector<Entity*>& objects, const char* help, std::vector<Entity*>* chosen) {
    // *chosen is emptied first, so on cancel or without dialogs it holds nothing.
    chosen->clear();
    GameDialogs* game_dialogs = GetGameDialogs();
    if (!game_dialogs) return -1;
    std::optional<std::vector<Entity*>> checked = game_dialogs->ChooseObjects(objects, help ? help : "");
    if (!checked) return -1;
    *chosen = std::move(*checked);
    return static_cast<int32_t>(chosen->size());
}
