// How the targets that read saved games take their input: a game record
// alone, or a whole save file. The program that writes and checks their
// seeds loads through these very functions, so that a seed it passes is one
// the target reads to the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/game.h"
#include "game/savegame.h"
#include "harness/headless.h"
#include "harness/savebytes.h"
#include "harness/worldfakes.h"
#include "support/host.h"

namespace saved_game_loads {

// A fresh game whose saved members load as stand-ins.
inline std::unique_ptr<Game> NewGame() { return world_fakes::StartGame(world_fakes::FakeMakers()); }

// Every script chunk a game record asks for is empty; installed for the whole run.
inline void SetUpGameRecords() {
    static const HostScope* const chunks = new HostScope(HostWith(&Host::script_chunks, [](int32_t, std::string* text) {
        text->clear();
        return true;
    }));
    (void)chunks;
}

inline bool LoadGameRecord(Game& game, const uint8_t* data, size_t size) {
    return harness::LoadFromBytes(game, data, size);
}

// The packed files need the library; the shared chunks are empty.
inline void SetUpSaveFiles() {
    harness::InstallHeadless(16);
    world_fakes::InstallTextChunksForTheRun();
}

// Loads the save file into a fresh game; null when the reader refused it.
inline std::unique_ptr<Game> LoadSaveFile(const std::string& path) {
    SavedGameReader reader(path);
    if (!reader.ready()) return nullptr;
    auto game = NewGame();
    CurrentGameScope current(game.get());
    if (reader.LoadInto(*game)) return game;
    game->SuppressHooks();
    game.reset();
    return nullptr;
}

}  // namespace saved_game_loads
