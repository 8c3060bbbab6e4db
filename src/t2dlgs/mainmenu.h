// The main menu: before a game it is the title screen (start, load,
// configure, leave); in a game (the Options key) it resumes, starts anew,
// loads, saves, configures or ends the game.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/modaldlg.h"

class Game;
class Label;

// Which button closed the menu.
enum MainMenuResult : int32_t {
    kMenuOther = -1,  // "&Return to game", or Escape
    kMenuNewGame = 0,
    kMenuLoadGame = 1,
    kMenuSaveGame = 2,
    kMenuEndOrExit = 3,  // "&End game" or "E&xit"
};

class MainMenuDialog : public ModalDialog {
public:
    static constexpr int32_t kWidth = 284, kHeight = 260, kButtonWidth = 128;

    // The menu for the game (null: before any game). Its End game and its
    // options act on that game; New game, which closes the menu, replaces it.
    explicit MainMenuDialog(Game* game);
    ~MainMenuDialog() override;

    // Runs the menu, the focus on "&Return to game" in a game, else on
    // "&New game"; answers a MainMenuResult.
    int32_t Run();

    // The title and pictures around the menu before a game; empty in one.
    const std::vector<std::unique_ptr<Label>>& TitleWidgets() const { return title_widgets_; }

private:
    PushButton* AddClosingButton(const char* label, const char* help);
    void AddTitle();

    bool with_game_;
    std::vector<std::unique_ptr<Label>> title_widgets_;
    BITMAP* title_picture_ = nullptr;
    DATAFILE* crest_ = nullptr;
};
