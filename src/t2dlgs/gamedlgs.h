// The dialogs the world asks the player through, as the game's screens
// show them: messages, the OK/Cancel, yes/no and quantity questions in the
// standard boxes.
// The talk dialog and the object chooser are still to come: until then no
// talk is open, speech goes nowhere and a choice of objects is cancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/dialog.h"

class ScreenDialogs : public GameDialogs {
public:
    bool IsTalkOpen() override { return false; }
    void Say(Entity*, Entity*, const std::string&, int32_t) override {}
    void SayWithChoices(Entity*, Entity*, const std::string&, int32_t, const std::vector<std::string>&,
                        int32_t) override {}
    void Converse(Entity*, Entity*, const std::string&, const std::vector<std::string>&, int32_t) override {}

    void Message(const std::string& text) override;
    int32_t OkCancel(const std::string& question) override;
    // The question in a Yes/No box.
    int32_t YesNo(const std::string& question) override;
    // The quantity box; the number when it is closed with OK.
    std::optional<int32_t> AskQuantity(const std::string& before, const std::string& after, int32_t value,
                                       int32_t minimum, int32_t maximum) override;
    std::optional<std::vector<Entity*>> ChooseObjects(const std::vector<Entity*>&, const std::string&) override {
        return std::nullopt;
    }
};

// The one start-up installs.
ScreenDialogs& TheScreenDialogs();
