// The game behaviour options: automatic taking, micro management, travel
// pace, friendly characters and flickering light sources. The options menu
// builds it but answers "Disabled" instead of running it: the behaviours it
// names are not offered in this game.
#pragma once

#include "t2dlgs/optpages.h"

class GameOptionsDialog : public OptionsDialog {
public:
    // The controls show the options in force.
    GameOptionsDialog();
};
