// The options menu of the main menu: the game behaviour, technical and
// sound options dialogs, each run from its button.
#pragma once

#include <cstdint>

#include "dialogs/modaldlg.h"

class SoundList;

class OptionsMenuDialog : public ModalDialog {
public:
    // The size of the main menu, which it covers.
    static constexpr int32_t kWidth = 284, kHeight = 260, kButtonWidth = 146;

    // The sound options it runs are heard through the running game's
    // sounds (null between games).
    explicit OptionsMenuDialog(SoundList* game_sounds);
    // Runs until "&Previous menu" or Escape; answers the result code.
    int32_t Run();
};

// Builds, runs and deletes the options menu for the running game's sounds.
void RunOptionsMenu(SoundList* game_sounds);
