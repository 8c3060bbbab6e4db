// Message boxes in headless dialog tests.
#pragma once

#include <string>
#include <vector>

#include "dialogs/basedlgs.h"
#include "harness/gui.h"
#include "widgets/button.h"
#include "widgets/dialog.h"
#include "widgets/text.h"

namespace harness {

// Script steps for the next box the code under test opens: its text goes
// into *texts, and Enter closes it. OK shows itself pressed for a while
// before it acts, so the steps wait that long on the retrace counter.
inline void ReadAndCloseBoxByEnter(GuiHarness& gui, std::vector<std::string>* texts) {
    gui.Call([texts] {
        if (auto* box = dynamic_cast<MessageDialog*>(TopDialog())) texts->push_back(box->GetTextWidget()->GetText());
    });
    gui.Key(KEY_ENTER, 13);
    gui.Idle(2);
    gui.Retrace(PushButton::kKeyReleaseDelay);
    gui.Idle(2);
}

}  // namespace harness
