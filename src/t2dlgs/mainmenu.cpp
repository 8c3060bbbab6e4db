/*
 * Builds the main menu as a modal dialog whose buttons depend on whether a game is in progress,
 * and turns the button that closed it into a MainMenuResult by comparing its label with the label
 * constants. Before a game the menu also gets title labels: a drawn, enlarged game name and the
 * crest on both sides. The menu owns that bitmap and datafile object and frees them in its
 * destructor, after the labels that show them are gone. Load and Save only answer "Disabled"; New
 * game and End game act through callbacks before Run reports the result.
 */
#include "t2dlgs/mainmenu.h"

#include <cstring>

#include "host/cmdqueue.h"
#include "dialogs/basedlgs.h"
#include "game/game.h"
#include "support/dfload.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/optsmenu.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/label.h"
#include "widgets/skin.h"

namespace {

constexpr char kReturn[] = "&Return to game";
constexpr char kNew[] = "&New game";
constexpr char kLoad[] = "&Load game";
constexpr char kSave[] = "&Save game";
constexpr char kOptions[] = "&Options";
constexpr char kEnd[] = "&End game";
constexpr char kExit[] = "E&xit";

// The ASCII code of Escape, set as the frame's key before a game so that Escape closes the menu
// there.
constexpr int kEscape = 27;

// The title screen: the game's name drawn large above the menu, and the
// crest of the in-game screen on either side of it.
constexpr char kGameName[] = "Tamrel II";
constexpr int32_t kTitleScale = 4;
constexpr int32_t kTitleTop = 34;
constexpr int32_t kCrestObject = 61;

// The buttons that use this have no D_EXIT, so the menu stays open after the message.
void RefuseDisabled() { MessageBox("Disabled"); }

void PostEndGame(Game* game) {
    // With no game or no command queue nothing is posted; otherwise the end-game command goes on
    // the queue with zero arguments, to be acted on after the menu closes.
    if (CommandQueue* commands = game ? game->Commands() : nullptr) commands->Post(CommandCode::kEndGame, 0, 0, 0);
}

// Gold letters with a dark shadow, on the mask colour, enlarged.
BITMAP* DrawGameName() {
    // One pixel wider and taller than the text, so that the shadow drawn at (1,1) fits; text 72 x
    // 8 gives 73 x 9, enlarged to 292 x 36.
    const int32_t w = text_length(font, kGameName) + 1, h = text_height(font) + 1;
    BITMAP* small = create_bitmap(w, h);
    if (!small) return nullptr;
    // The mask colour is the one masked drawing skips, so only the letters show.
    clear_to_color(small, bitmap_mask_color(small));
    textout_ex(small, font, kGameName, 1, 1, makecol(40, 24, 16), -1);
    textout_ex(small, font, kGameName, 0, 0, makecol(252, 216, 64), -1);
    // If the large bitmap cannot be made, the small one is still freed and null comes back, and
    // AddTitle then adds no title label.
    BITMAP* large = create_bitmap(w * kTitleScale, h * kTitleScale);
    if (large) stretch_blit(small, large, 0, 0, w, h, 0, 0, large->w, large->h);
    destroy_bitmap(small);
    return large;
}

// The picture must be non-null: its size sets the label's geometry.
std::unique_ptr<Label> PictureLabel(BITMAP* picture, int32_t x, int32_t y) {
    auto label = std::make_unique<Label>(picture);
    label->SetBorderWidth(0);
    label->SetFill(false);
    label->SetGeometry(x, y, picture->w, picture->h);
    return label;
}

// The New game button: in a game, the player must agree to lose it; then
// the game is ended and a new one starts.
void StartNewGame(bool in_game) {
    if (in_game) {
        if (YesNo("Your current game will be lost. Continue ?") != kModalYes) return;
        // The current game ends before CreateGame makes the new one.
        EndCurrentGame();
    }
    CreateGame();
}

}  // namespace

MainMenuDialog::MainMenuDialog(Game* game) : with_game_(game != nullptr) {
    Frame* frame = GetFrame();
    // Centred on the dialog screen.
    frame->SetGeometry(DialogScreenWidth() / 2 - kWidth / 2, DialogScreenHeight() / 2 - kHeight / 2, kWidth,
                       kHeight);
    frame->SetTitle("Make thy choice");
    if (!with_game_) {
        // Escape reaches the frame as its shortcut, which closes the menu.
        frame->SetKey(kEscape);
        // D_EXIT makes activating the frame's entry close the dialog.
        if (DIALOG* entry = frame->GetEntry()) entry->flags |= D_EXIT;
        AddTitle();
    }
    if (with_game_) AddClosingButton(kReturn, "Resume current game");
    AddClosingButton(kNew, "Discard current game and start a new one")
        ->SetCallback([in_game = with_game_](int32_t) { StartNewGame(in_game); }, 0);
    AddButton(kLoad, "Access the saved game management facility to load a game", 0)
        ->SetCallback([](int32_t) { RefuseDisabled(); }, 0);
    if (with_game_)
        AddButton(kSave, "Access the saved game management facility to save a game", 0)
            ->SetCallback([](int32_t) { RefuseDisabled(); }, 0);
    // Fetched once here; null before a game.
    SoundList* game_sounds = game ? game->Sounds() : nullptr;
    AddButton(kOptions, "Configure the game as thou wish", 0)
        ->SetCallback([game_sounds](int32_t) { RunOptionsMenu(game_sounds); }, 0);
    // Closes the menu as well, so Run answers kMenuEndOrExit after the command is posted.
    if (with_game_) AddClosingButton(kEnd, "End current game")->SetCallback([game](int32_t) { PostEndGame(game); }, 0);
    else AddClosingButton(kExit, "Exit game to OS");
    LayoutButtons(kButtonsCentreColumn, kButtonWidth);
}

MainMenuDialog::~MainMenuDialog() {
    // The labels go first so that none still refers to the bitmap or crest freed next.
    title_widgets_.clear();
    if (title_picture_) destroy_bitmap(title_picture_);
    if (crest_) UnloadDatafileObject(crest_);
}

PushButton* MainMenuDialog::AddClosingButton(const char* label, const char* help) {
    PushButton* button = AddButton(label, help, 0);
    if (DIALOG* entry = button->GetEntry()) entry->flags |= D_EXIT;
    return button;
}

void MainMenuDialog::AddTitle() {
    const int32_t sw = DialogScreenWidth(), sh = DialogScreenHeight();
    title_picture_ = DrawGameName();
    if (title_picture_)
        title_widgets_.push_back(PictureLabel(title_picture_, sw / 2 - title_picture_->w / 2, kTitleTop));
    // Set before loading, so the crest is converted to the current colour depth; the setting stays
    // in force afterwards.
    set_color_conversion(COLORCONV_TOTAL);
    crest_ = LoadWidgetObject(kCrestObject);
    // The crest is used only when the entry's first object is a bitmap.
    BITMAP* crest = crest_ && crest_[0].type == DAT_BITMAP ? static_cast<BITMAP*>(crest_[0].dat) : nullptr;
    if (crest) {
        const int32_t menu_x = sw / 2 - kWidth / 2, y = sh / 2 - crest->h / 2;
        // Centred in the gap left of the menu: screen 640, menu 284 wide gives menu_x 178; a crest
        // 64 wide sits at x 57, its twin at 640 - 57 - 64 = 519.
        const int32_t x = (menu_x - crest->w) / 2;
        title_widgets_.push_back(PictureLabel(crest, x, y));
        title_widgets_.push_back(PictureLabel(crest, sw - x - crest->w, y));
    }
    for (const auto& widget : title_widgets_) AddWidget(widget.get());
}

int32_t MainMenuDialog::Run() {
    ModalDialog::RunModal(FindButton(with_game_ ? kReturn : kNew));
    // Escape closes through the frame, which is no push button, so the result is kMenuOther.
    const auto* closer = dynamic_cast<const PushButton*>(GetClosedBy());
    const char* label = closer ? closer->GetText() : nullptr;
    // The label must belong to a button of this menu before it is compared.
    if (!label || !FindButton(label)) return kMenuOther;
    if (std::strcmp(label, kNew) == 0) return kMenuNewGame;
    if (std::strcmp(label, kLoad) == 0) return kMenuLoadGame;
    if (std::strcmp(label, kSave) == 0) return kMenuSaveGame;
    if (std::strcmp(label, kEnd) == 0 || std::strcmp(label, kExit) == 0) return kMenuEndOrExit;
    return kMenuOther;
}
