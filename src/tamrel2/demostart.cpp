#include "tamrel2/demostart.h"

#include <cstdint>
#include <memory>
#include <string>

#include "game/game.h"
#include "script/luachunks.h"
#include "map/mapfile.h"
#include "host/screenseam.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/maindlg.h"
#include "map/worldmap.h"

namespace {

constexpr char kTown[] = "TOWN";
// How far around the entry point the town is known at the start.
constexpr int32_t kKnownRadius = 9;

}  // namespace

std::unique_ptr<InGameScreen> MakeScreenInTown(Game& game) {
    std::unique_ptr<InGameScreen> screen = MakeMainDialog(game);
    game.SetMap(FourCharacterId(kTown));
    // What the fog of war hides lies beyond what the town's folk know.
    int32_t x = 0, y = 0;
    if (GameScreen* view = CurrentGameScreen(); view && view->MapViewCentre(&x, &y))
        game.Map()->Explore(x, y, kKnownRadius);
    return screen;
}

// The archive keeps empty entries for chunks the demonstration does not
// fill; a damaged or missing archive is still the archive's fatal error.
bool DemonstrationChunk(int32_t n, std::string* text) {
    if (FetchArchiveScriptChunk(n, text)) return true;
    text->clear();
    return true;
}
