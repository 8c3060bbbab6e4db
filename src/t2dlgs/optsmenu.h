// The options menu of the main menu: the game behaviour, technical and
// sound options dialogs, each run from its button.
#pragma once

#include <cstdint>

#include "dialogs/modaldlg.h"

class OptionsMenuDialog : public ModalDialog {
public:
    static constexpr int32_t kWidth = 200, kHeight = 200, kButtonWidth = 146;

    OptionsMenuDialog();
    // Runs until "&Previous menu" or Escape; answers the result code.
    int32_t Run();
};

// Builds, runs and deletes the options menu.
void RunOptionsMenu();
