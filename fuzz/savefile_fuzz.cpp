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
#include "saved_game_loads.h"
#include "scratchpath.h"
#include "support/wholefile.h"
#include "writers/dfwriter.h"

namespace {

std::unique_ptr<Game> Load(const std::string& path) { return saved_game_loads::LoadSaveFile(path); }

std::vector<uint8_t> Save(Game& game, const std::string& path) {
    CurrentGameScope current(&game);
    std::vector<uint8_t> bytes;
    if (!SaveGame(game, path, "fuzz") || ReadWholeFile(path.c_str(), &bytes) != WholeFile::kRead) std::abort();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (saved_game_loads::SetUpSaveFiles(), true);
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
