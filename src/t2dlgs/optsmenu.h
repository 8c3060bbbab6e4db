// The options menu of the main menu: the game behaviour, technical and
// sound options dialogs, each run from its button.
#pragma once

#include <cstdint>

#include "dialogs/modaldlg.h"

class OptionsMenuDialog : public ModalDialog {
public:
    // The size of the main menu, which it covers.
    static constexpr int32_t kWidth = 284, kHeight = 260, kButtonWidth = 146;

    OptionsMenuDialog();
    // Runs until "&Previous menu" or Escape; answers the result code.
    int32_t Run();
};

// Builds, runs and deletes the options menu.
void RunOptionsMenu();
