// Loads a saved map view ("MAPL": the visited-map records with their script
// objects, the view's words and the scopes) from untrusted bytes into a new
// game whose archive holds two maps. Whatever loads must save again and load
// back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "harness/headless.h"
#include "harness/mapworld.h"
#include "harness/savefile.h"
#include "harness/worldfakes.h"
#include "maf/sprite.h"
#include "t2wdgts/mapview.h"

namespace {

// TOWN, 4 x 3 cells with a script class and two locations; CAVE, 2 x 2,
// linked from TOWN. No cell uses a sprite, so no sprite archive is needed.
void SetUp() {
    harness::InstallHeadless(16);
    InitSprites(16);
    static const harness::ScratchDataDir* data = new harness::ScratchDataDir;
    MapFile town = MakeBlankMap(4, 3);
    town.script = "20:Town";
    town.locations = {{FourCharacterId("WELL"), kLocationCircle, 1, 1, 1, 0},
                      {FourCharacterId("GATE"), kLocationRect, 0, 0, 2, 2}};
    town.linked_maps = {FourCharacterId("CAVE")};
    harness::AddPlacement(&town, 1, 1, kPlaceEntryPoint);
    MapFile cave = MakeBlankMap(2, 2);
    data->Write("maps.tpk", harness::MapsArchive({{"TOWN", town}, {"CAVE", cave}}));
    world_fakes::InstallTextChunksForTheRun();
    world_fakes::Chunks()[20] = "function Town(t) t.onenter = function() end end";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUp(), true);
    (void)ready;
    auto game = world_fakes::StartGame(world_fakes::FakeMakers());
    CurrentGameScope current(game.get());
    {
        MapView view(*game);
        if (harness::LoadThroughFile(view, std::vector<uint8_t>(data, data + size))) {
            bool ok = false;
            const std::vector<uint8_t> saved = harness::SaveThroughFile(view, &ok);
            if (!ok || !harness::LoadThroughFile(view, saved) || harness::SaveThroughFile(view) != saved)
                std::abort();
        }
    }
    return 0;
}
