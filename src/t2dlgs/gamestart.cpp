#include "t2dlgs/gamestart.h"

#include "host/cmdqueue.h"
#include "host/host.h"
#include "dialogs/basedlgs.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "world/scenaric.h"
#include "support/gametimer.h"
#include "widgets/background.h"
#include "widgets/dialog.h"

namespace {

std::unique_ptr<Game> running_game;
std::unique_ptr<InGameScreen> running_screen;

// Every bit: the whole party.
constexpr intptr_t kWholePartyMask = -1;

// Every player character the start script made joins, in list order (those
// it already joined stay where they are).
void FormParty(Game& game) {
    const auto& player_characters = game.Items()->PlayerCharacters();
    for (int32_t i = 0; i < player_characters.Count(); ++i) player_characters.At(i)->JoinParty();
}

}  // namespace

InGameScreen* CurrentInGameScreen() { return running_screen.get(); }

void CreateGame() {
    EndCurrentGame();
    WaitNotice* notice = WaitWindow("Loading");
    running_game = std::make_unique<Game>();
    // Scripts that run while the game is built find it as the current one.
    SetCurrentGame(running_game.get());
    running_game->Init();
    if (const InGameScreenMaker make_screen = TheHost().make_in_game_screen)
        running_screen = make_screen(*running_game);
    running_game->RunStartScript();
    FormParty(*running_game);
    if (CommandQueue* commands = running_game->Commands())
        commands->Post(CommandCode::kSelect, 0, kWholePartyMask, 0);
    CloseWaitWindow(notice);
    GameTimer::Resume();
}

void EndCurrentGame() {
    if (!running_game) return;
    GameTimer::Suspend();
    if (running_screen) running_screen->CloseScreen();
    running_game.reset();
    SetCurrentGame(nullptr);
    running_screen.reset();
    // A scene the game's scripts were playing ends with it.
    SetPlayerControl();
    DrawWidgetBackground(0, 0, DialogScreenWidth(), DialogScreenHeight());
}
