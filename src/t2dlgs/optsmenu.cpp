/*
 * Builds the options menu: a modal dialog centred on the dialog screen, with three buttons that
 * open the game behaviour, technical and sound dialogs, and a fourth that closes it. Each
 * sub-dialog runs to its end inside its button's callback. The technical and sound dialogs are
 * each followed by ShowOptionsWriteFailure. The sound button's lambda captures the sound list
 * pointer, so that pointer is used whenever the button is pressed while the menu runs.
 */
#include "t2dlgs/optsmenu.h"

#include "dialogs/basedlgs.h"
#include "t2dlgs/gameopts.h"
#include "t2dlgs/soundopts.h"
#include "t2dlgs/techopts.h"
#include "t2dlgs/writefail.h"
#include "widgets/button.h"
#include "widgets/frame.h"

namespace {

// Its behaviours are not offered: the dialog is made, and set aside unseen.
void RefuseGameBehavior() {
    GameOptionsDialog dialog;
    MessageBox("Disabled");
}

void RunTechOptions() {
    TechOptionsDialog dialog;
    dialog.Run();
    ShowOptionsWriteFailure();
}

void RunSoundOptions(SoundList* game_sounds) {
    SoundOptionsDialog dialog(game_sounds);
    dialog.Run();
    ShowOptionsWriteFailure();
}

}  // namespace

OptionsMenuDialog::OptionsMenuDialog(SoundList* game_sounds) {
    // Centres the frame. On a 640-pixel-wide screen, x is 320 - 142 = 178.
    GetFrame()->SetGeometry(DialogScreenWidth() / 2 - kWidth / 2, DialogScreenHeight() / 2 - kHeight / 2, kWidth,
                            kHeight);
    GetFrame()->SetTitle("Make thy choice");
    AddButton("&Game behavior", "Customize various game behaviors", 0)
        ->SetCallback([](int32_t) { RefuseGameBehavior(); }, 0);
    AddButton("&Technical settings", "Customize various speed vs quality settings", 0)
        ->SetCallback([](int32_t) { RunTechOptions(); }, 0);
    AddButton("Music/&Sound", "Set sound configuration", 0)->SetCallback([game_sounds](int32_t) { RunSoundOptions(game_sounds); }, 0);
    PushButton* previous = AddButton("&Previous menu", "Return to previous menu", 0);
    // D_EXIT makes Allegro's dialog loop end when this button is pressed. When GetEntry answers
    // null, the flag is not set.
    if (DIALOG* entry = previous->GetEntry()) entry->flags |= D_EXIT;
    LayoutButtons(kButtonsCentreColumn, kButtonWidth);
}

int32_t OptionsMenuDialog::Run() { return RunModal(Button(0)); }

void RunOptionsMenu(SoundList* game_sounds) {
    OptionsMenuDialog menu(game_sounds);
    menu.Run();
}
