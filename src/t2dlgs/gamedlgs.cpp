/*
 * Shows the world's dialogs on the game's screens. Speech goes to the talk dialog already open, if
 * any, and is dropped otherwise, while Converse opens one when none is open. Messages and
 * questions go to the standard boxes. The choice of objects goes to a check list whose lines map
 * back to the objects by index.
 */
#include "t2dlgs/gamedlgs.h"

#include "chars/char.h"
#include "dialogs/basedlgs.h"
#include "t2dlgs/objchoice.h"
#include "t2dlgs/talkdlg.h"
#include "world/entity.h"

namespace {

Character* AsCharacter(Entity* entity) { return dynamic_cast<Character*>(entity); }

bool InParty(Entity* entity) {
    const Character* character = AsCharacter(entity);
    return character && character->party_flag();
}

}  // namespace

bool ScreenDialogs::IsTalkOpen() { return TalkDialog::Current() != nullptr; }

void ScreenDialogs::Say(Entity* speaker, Entity* listener, const std::string& words, int32_t colour) {
    if (TalkDialog* talk = TalkDialog::Current()) talk->Say(AsCharacter(speaker), AsCharacter(listener), words, colour);
}

void ScreenDialogs::SayWithChoices(Entity* speaker, Entity* listener, const std::string& words, int32_t colour,
                                   const std::vector<std::string>& keywords, int32_t context) {
    if (TalkDialog* talk = TalkDialog::Current())
        talk->SayWithChoices(AsCharacter(speaker), AsCharacter(listener), words, colour, keywords, context);
}

void ScreenDialogs::Converse(Entity* speaker, Entity* listener, const std::string& words,
                             const std::vector<std::string>& keywords, int32_t context) {
    if (TalkDialog::Current()) {
        if (keywords.empty()) {
            if (!words.empty()) Say(speaker, listener, words, -1);
        } else {
            SayWithChoices(speaker, listener, words, -1, keywords, context);
        }
        return;
    }
    // Trace: a shopkeeper outside the party speaking to a party member sets listener_leads, so the
    // member is party_side and the shopkeeper's words become the dialog's opening text rather than
    // a later Say.
    const bool listener_leads = InParty(listener) && !InParty(speaker);
    Character* party_side = AsCharacter(listener_leads ? listener : speaker);
    Character* other_side = AsCharacter(listener_leads ? speaker : listener);
    // When either side is not a Character, no talk opens and the words are lost.
    if (!party_side || !other_side) return;
    // The words are the other side's opening ones when it spoke first.
    TalkDialog talk(party_side, other_side, listener_leads ? words : std::string(), -1, keywords, context);
    // When the party side speaks first, its words are said into the newly built dialog before Run;
    // empty words are not said at all.
    if (!listener_leads && !words.empty()) talk.Say(party_side, other_side, words, -1);
    talk.Run();
}

// The texts are text, never a format.
void ScreenDialogs::Message(const std::string& text) { MessageBox("%s", text.c_str()); }
void ScreenDialogs::Text(const std::string& text) { TextBox("%s", text.c_str()); }
void ScreenDialogs::Page(const std::string& address) { HtmlBox(address.c_str()); }

int32_t ScreenDialogs::OkCancel(const std::string& question) {
    // Any answer other than OK, such as the box being closed, counts as cancel.
    return ::OkCancel("%s", question.c_str()) == kModalOk ? kModalOk : kModalCancel;
}

int32_t ScreenDialogs::YesNo(const std::string& question) {
    const int32_t answer = ::YesNo("%s", question.c_str());
    // Only yes and no pass through; every other answer becomes cancel.
    return answer == kModalYes || answer == kModalNo ? answer : kModalCancel;
}

std::optional<int32_t> ScreenDialogs::AskQuantity(const std::string& before, const std::string& after,
                                                  int32_t value, int32_t minimum, int32_t maximum) {
    QuantityDialog dialog(before.c_str(), after.c_str(), value, minimum, maximum);
    if (dialog.Run() != kModalOk) return std::nullopt;
    return dialog.GetValue();
}

std::optional<std::vector<Entity*>> ScreenDialogs::ChooseObjects(const std::vector<Entity*>& objects,
                                                                 const std::string& help) {
    std::vector<std::string> names;
    // A null object still gets a line, with an empty name, so line numbers stay equal to object
    // indices.
    for (const Entity* object : objects) names.push_back(object ? object->GetName() : std::string());
    return ChooseAmong(objects, names, help);
}

std::optional<std::vector<Entity*>> ScreenDialogs::ChooseAmong(const std::vector<Entity*>& objects,
                                                               const std::vector<std::string>& names,
                                                               const std::string& help) {
    ObjectChoiceDialog dialog(names, help);
    if (dialog.Run() != kModalOk) return std::nullopt;
    std::vector<Entity*> chosen;
    for (int32_t line : dialog.Checked())
        if (static_cast<size_t>(line) < objects.size()) chosen.push_back(objects[static_cast<size_t>(line)]);
    return chosen;
}

ScreenDialogs& TheScreenDialogs() {
    // Built on the first call and shared by every later one.
    static ScreenDialogs dialogs;
    return dialogs;
}
