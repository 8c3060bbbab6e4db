// The program's whole start-up and a new game of the demonstration, which
// is saved, loaded in place of itself and saved again; then the loaded game
// plays on: the party is sent a few squares along the road. Prints, one per
// line:
//   saved <bytes>                 the first save's size
//   loaded <outcome>              what LoadGame answered (0: loaded)
//   same | differ <at>            whether the second save has the first's
//                                 bytes (else the first byte that differs)
//   walked <x> <y> | stuck <x> <y>  where the first member stands once the
//                                 walk ended (or after 40 seconds of ticks)
// and then ends the game and the program.
#include <cstdio>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/party.h"
#include "game/game.h"
#include "game/savegame.h"
#include "host/cmdqueue.h"
#include "support/gametimer.h"
#include "support/wholefile.h"
#include "t2dlgs/gamestart.h"
#include "tamrel2/init.h"
#include "tamrel2/mainloop.h"

namespace {

std::vector<uint8_t> SaveTo(const char* name) {
    std::vector<uint8_t> bytes;
    if (!SaveGame(*CurrentGame(), name, "probe") || ReadWholeFile(name, &bytes) != WholeFile::kRead) return {};
    return bytes;
}

void PrintComparison(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    if (first == second) {
        std::printf("same\n");
        return;
    }
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    std::printf("differ %zu\n", at);
}

// Sends the first member towards the square and runs frames until its walk
// has ended (or the ticks run out). It walked when it left its square and
// has nothing more to do: a square taken by someone else ends a walk beside
// it.
void WalkTo(int32_t x, int32_t y) {
    Character* walker = Party::GetFirstSelected();
    if (!walker) {
        std::printf("stuck -1 -1\n");
        return;
    }
    const Position from = walker->position();
    if (CommandQueue* commands = CurrentGame()->Commands()) commands->Post(CommandCode::kWalkTo, x, y, 0);
    const int32_t until = GameTimer::game_ticks.load() + 40 * 20;
    bool walked = false;
    while (!walked && GameTimer::game_ticks.load() < until) {
        if (!RunFrame(CurrentGameFrame())) break;
        walker = Party::GetFirstSelected();
        walked = walker && (walker->position().x != from.x || walker->position().y != from.y) &&
                 walker->scheduled_actions().empty() && walker->recovery() >= 0;
    }
    std::printf("%s %d %d\n", walked ? "walked" : "stuck", walker ? walker->position().x : -1,
                walker ? walker->position().y : -1);
}

}  // namespace

int main() {
    SetQuietMode(true);
    InitProgram();
    CreateGame();
    // A few frames, so that the new game's first commands have run.
    for (int i = 0; i < 20; ++i) RunFrame(CurrentGameFrame());
    const std::vector<uint8_t> first = SaveTo("first.sav");
    std::printf("saved %zu\n", first.size());
    std::printf("loaded %d\n", static_cast<int>(LoadGame("first.sav")));
    PrintComparison(first, SaveTo("second.sav"));
    std::fflush(stdout);
    Character* leader = Party::GetFirstSelected();
    if (leader) WalkTo(leader->position().x + 3, leader->position().y);
    else std::printf("stuck -1 -1\n");
    std::fflush(stdout);
    EndCurrentGame();
    ShutdownGame();
}
