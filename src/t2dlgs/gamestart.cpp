#include "t2dlgs/gamestart.h"

#include "chars/fightmngr.h"
#include "chars/party.h"
#include "host/cmdqueue.h"
#include "host/host.h"
#include "dialogs/basedlgs.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/savegame.h"
#include "world/scenaric.h"
#include "support/gametimer.h"
#include "widgets/background.h"
#include "widgets/dialog.h"

namespace {

std::unique_ptr<Game> running_game;
std::unique_ptr<InGameScreen> running_screen;

// Every bit: the whole party.
constexpr intptr_t kWholePartyMask = -1;

// Every player character the start script made joins the party, in list
// order (those it already joined stay where they are), and one fight group,
// made for them.
void FormParty(Game& game) {
    FightManager& fights = *game.Fights();
    const int32_t group = fights.AllocateFightGroup();
    const auto& player_characters = game.Items()->PlayerCharacters();
    for (int32_t i = 0; i < player_characters.Count(); ++i) {
        Character* character = player_characters.At(i);
        character->JoinParty();
        character->JoinFightGroup(fights, group);
    }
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
    running_game->MakeSpellsAndPotions();
    if (const InGameScreenMaker make_screen = TheHost().make_in_game_screen)
        running_screen = make_screen(*running_game);
    running_game->RunStartScript();
    FormParty(*running_game);
    if (CommandQueue* commands = running_game->Commands())
        commands->Post(CommandCode::kSelect, 0, kWholePartyMask, 0);
    Party::RefreshPortraits();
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

namespace {

constexpr char kCorruptedSaveQuestion[] =
    "This save game file is corrupted, reverting to previous game. Game may crash at any time now. Continue "
    "anyway ?";

// A game and its screen, built for a load, that did not load: the screen
// closes (the running game's screen is the host's again), the game goes
// with its hooks silent, and the running game is the current one again.
void DiscardLoaded(std::unique_ptr<Game> game, std::unique_ptr<InGameScreen> screen) {
    // As a game ends: its screen closes with it current, the game goes, and
    // the screen is deleted with no game current.
    SetCurrentGame(game.get());
    if (screen) screen->CloseScreen();
    game->SuppressHooks();
    game.reset();
    SetCurrentGame(nullptr);
    screen.reset();
    SetCurrentGame(running_game.get());
}

// The loaded game and its screen take the place of the running ones. The
// new screen stands aside while the old one closes under it, so that the
// host's screens end in the order they began.
void InstallLoaded(std::unique_ptr<Game> game, std::unique_ptr<InGameScreen> screen) {
    if (screen) screen->Withdraw();
    EndCurrentGame();
    running_game = std::move(game);
    running_screen = std::move(screen);
    SetCurrentGame(running_game.get());
    if (running_screen) running_screen->Reinstate();
    running_game->RestoreSelection();
}

}  // namespace

LoadOutcome LoadGame(const std::string& file_name) {
    SaveHeader header;
    // A party whose members have no names still makes a save: the magic
    // decides, not the count of names.
    ReadSaveHeader(file_name, &header);
    if (!header.is_save) return LoadOutcome::kRefused;
    SavedGameReader reader(file_name);
    if (!reader.ready()) return LoadOutcome::kRefused;
    GameTimer::Suspend();
    auto game = std::make_unique<Game>();
    std::unique_ptr<InGameScreen> screen;
    bool loaded = false;
    {
        // What the load makes registers with the new game.
        CurrentGameScope scope(game.get());
        game->Init();
        if (const InGameScreenMaker make_screen = TheHost().make_loaded_game_screen) screen = make_screen(*game);
        loaded = reader.LoadInto(*game);
    }
    if (!loaded) {
        DiscardLoaded(std::move(game), std::move(screen));
        const bool keep = YesNo(kCorruptedSaveQuestion) != kModalNo;
        GameTimer::Resume();
        return keep ? LoadOutcome::kRevertedKept : LoadOutcome::kRevertedQuit;
    }
    InstallLoaded(std::move(game), std::move(screen));
    GameTimer::Resume();
    // Game time runs, as after a new game.
    GameTimer::Resume();
    return LoadOutcome::kLoaded;
}
