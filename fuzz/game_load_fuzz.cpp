// Loads a game's saved record (the game, its item manager with every list of
// stand-in objects, its script manager) from untrusted bytes. Whatever loads must save again
// and load back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "harness/savebytes.h"
#include "saved_game_loads.h"

namespace {

std::vector<uint8_t> SaveGame(Game& game) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveToBytes(game, &ok);
    if (!ok) std::abort();
    return bytes;
}

bool LoadGame(Game& game, const uint8_t* data, size_t size) {
    return saved_game_loads::LoadGameRecord(game, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (saved_game_loads::SetUpGameRecords(), true);
    (void)installed;
    auto game = saved_game_loads::NewGame();
    CurrentGameScope current(game.get());
    if (LoadGame(*game, data, size)) {
        const std::vector<uint8_t> saved = SaveGame(*game);
        if (!LoadGame(*game, saved.data(), saved.size()) || SaveGame(*game) != saved) std::abort();
    }
    return 0;
}
