// What closed a modal dialog. The widget set's dialogs answer these, and the
// game core's questions to the player (host/dialog.h) are answered in them.
#pragma once

#include <cstdint>

enum ModalResult : int32_t {
    kModalOther = -1,  // any other button, or a widget that is not a button
    kModalOk = 0,
    kModalCancel = 1,  // also Escape
    kModalYes = 2,
    kModalNo = 3,
};
