// Reads whole saved-game files, header, check words and packed chunk, into a
// fresh game of stand-in objects. Whatever loads must save again and load
// back to the same bytes; whatever does not must leave nothing behind.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/savegame.h"
#include "harness/headless.h"
#include "harness/worldfakes.h"
#include "scratchpath.h"
#include "support/wholefile.h"
#include "writers/dfwriter.h"

namespace {

// The packed files need the library; the shared chunks are empty.
void SetUp() {
    harness::InstallHeadless(16);
    world_fakes::InstallTextChunksForTheRun();
}

// Loads the file into a fresh game; null when the reader refused it.
std::unique_ptr<Game> Load(const std::string& path) {
    SavedGameReader reader(path);
    if (!reader.ready()) return nullptr;
    auto game = world_fakes::StartGame(world_fakes::FakeMakers());
    CurrentGameScope current(game.get());
    if (reader.LoadInto(*game)) return game;
    game->SuppressHooks();
    game.reset();
    return nullptr;
}

std::vector<uint8_t> Save(Game& game, const std::string& path) {
    CurrentGameScope current(&game);
    std::vector<uint8_t> bytes;
    if (!SaveGame(game, path, "fuzz") || ReadWholeFile(path.c_str(), &bytes) != WholeFile::kRead) std::abort();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUp(), true);
    (void)ready;
    // The reader has closed the file before anything is saved over it.
    const std::string path = fuzz::ScratchPath("savefile");
    if (!WriteBytesToFile(path, std::vector<uint8_t>(data, data + size))) std::abort();
    std::unique_ptr<Game> game = Load(path);
    if (!game) return 0;
    const std::vector<uint8_t> saved = Save(*game, path);
    game.reset();
    std::unique_ptr<Game> again = Load(path);
    if (!again || Save(*again, path) != saved) std::abort();
    return 0;
}
