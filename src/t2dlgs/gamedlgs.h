// The dialogs the world asks the player through, as the game's screens
// show them: messages, the OK/Cancel, yes/no and quantity questions in the
// standard boxes.
// Speech goes to the open talk dialog, and a conversation runs one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/dialog.h"

class ScreenDialogs : public GameDialogs {
public:
    bool IsTalkOpen() override;
    // Only characters talk: speech of anything else shows without a name.
    void Say(Entity* speaker, Entity* listener, const std::string& words, int32_t colour) override;
    void SayWithChoices(Entity* speaker, Entity* listener, const std::string& words, int32_t colour,
                        const std::vector<std::string>& keywords, int32_t context) override;
    // The party's side of the talk is whichever of the two is in the party
    // (the speaker when both or neither are): a party member talking to
    // someone, or someone speaking to a party member first. With a talk
    // already open, the words go there instead.
    void Converse(Entity* speaker, Entity* listener, const std::string& words,
                  const std::vector<std::string>& keywords, int32_t context) override;

    void Message(const std::string& text) override;
    void Text(const std::string& text) override;
    void Page(const std::string& address) override;
    int32_t OkCancel(const std::string& question) override;
    // The question in a Yes/No box.
    int32_t YesNo(const std::string& question) override;
    // The quantity box; the number when it is closed with OK.
    std::optional<int32_t> AskQuantity(const std::string& before, const std::string& after, int32_t value,
                                       int32_t minimum, int32_t maximum) override;
    // One check line per object under the help text; the checked objects,
    // in list order, when it is closed with OK.
    std::optional<std::vector<Entity*>> ChooseObjects(const std::vector<Entity*>& objects,
                                                      const std::string& help) override;
    // The same with the lines' names given, one per object.
    std::optional<std::vector<Entity*>> ChooseAmong(const std::vector<Entity*>& objects,
                                                    const std::vector<std::string>& names, const std::string& help);
};

// The one start-up installs.
ScreenDialogs& TheScreenDialogs();
