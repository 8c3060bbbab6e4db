// The dialogs the world asks the player through: speech in the talk dialog
// and the small questions of the main loop (yes or no, how many of a pile,
// which objects of a pile).
//
// The dialogs are above the game core, so the world reaches them through
// GameDialogs, which the game's screens implement and start-up installs in
// the host (host.h).
// Until one is installed, no talk dialog is open and every question is
// answered as if the player had cancelled it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/modal.h"

class Entity;
class Object;

class GameDialogs {
public:
    virtual ~GameDialogs() = default;

    // The talk dialog: whether one is open.
    virtual bool IsTalkOpen() = 0;
    // Shows the words in the open talk dialog, the speaker's name before
    // them (colour -1: the speaker's own).
    virtual void Say(Entity* speaker, Entity* listener, const std::string& words, int32_t colour) = 0;
    // Says the words in the open talk dialog and offers the keywords as the
    // player's choices, with the context the script gave.
    virtual void SayWithChoices(Entity* speaker, Entity* listener, const std::string& words, int32_t colour,
                                const std::vector<std::string>& keywords, int32_t context) = 0;
    // Opens a talk dialog between the two that starts with the speaker's
    // words and offers the keywords, runs it and closes it.
    virtual void Converse(Entity* speaker, Entity* listener, const std::string& words,
                          const std::vector<std::string>& keywords, int32_t context) = 0;

    // The message box: the text and an OK button.
    virtual void Message(const std::string& text) = 0;
    // The text dialog and the HTML dialog (the page at the address), each
    // with an OK button. Dialogs that show no pages show nothing.
    virtual void Text(const std::string& /*text*/) {}
    virtual void Page(const std::string& /*address*/) {}
    // The OK/Cancel box: kModalOk, or kModalCancel for Cancel and Escape.
    virtual int32_t OkCancel(const std::string& question) = 0;
    // The Yes/No box: kModalYes, kModalNo, or kModalCancel for Escape.
    virtual int32_t YesNo(const std::string& question) = 0;
    // The quantity box: the text before and after the number, the number
    // shown first and its range. The chosen number, or none when cancelled.
    virtual std::optional<int32_t> AskQuantity(const std::string& before, const std::string& after, int32_t value,
                                               int32_t minimum, int32_t maximum) = 0;
    // A list of the objects, each line checkable, with the help text. The
    // checked objects, or none when cancelled.
    virtual std::optional<std::vector<Entity*>> ChooseObjects(const std::vector<Entity*>& objects,
                                                              const std::string& help) = 0;
};

// The host's dialogs; null when none are installed.
GameDialogs* GetGameDialogs();

// Speech with choices: the formatted words (without the speaker's name),
// their variables expanded, in the open talk dialog with the keywords
// offered; when none is open, a talk dialog is opened between the two for it.
void CharSayBox(Entity* speaker, Entity* listener, const std::vector<std::string>& keywords, int32_t context,
                const char* format, ...) __attribute__((format(printf, 5, 6)));

// Asks the formatted question; answers kModalYes, kModalNo or kModalCancel.
int32_t AskYesNo(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How many of the stack the player wants to `verb` ("Get", "Drop"): the box
// offers the whole quantity, named by `name`, or when that is null by the
// object's name without its first word (its count). Answers the number
// chosen, kept within [0, quantity]; 0 when cancelled.
int32_t QuantityQuestion(const Object& object, const char* verb, const char* name);

// The object's name without its first word and the blanks after it:
// "3 arrows" gives "arrows".
std::string NameWithoutCount(const std::string& name);

// Which of the objects the player checks in a list with the help text:
// the number checked, with the objects in *chosen, or -1 when cancelled.
int32_t ChooseObjects(const std::vector<Entity*>& objects, const char* help, std::vector<Entity*>* chosen);
