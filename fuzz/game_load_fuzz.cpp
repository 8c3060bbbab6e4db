// Loads a game's saved record (the game, its item manager with every list of
// stand-in objects, its script manager) from untrusted bytes. Whatever loads must save again
// and load back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "harness/memstream.h"
#include "harness/worldfakes.h"
#include "lua/luachunks.h"

namespace {

void InstallKinds() {
    world_fakes::InstallFakeKinds();
    SetScriptChunkSource([](int32_t, std::string* text) {
        text->clear();
        return true;
    });
}

std::vector<uint8_t> SaveGame(Game& game) {
    std::vector<uint8_t> bytes;
    PACKFILE* out = harness::OpenMemoryWriter(&bytes);
    if (!game.Save(out)) std::abort();
    pack_fclose(out);
    return bytes;
}

bool LoadGame(Game& game, const uint8_t* data, size_t size) {
    BeginLoad();
    PACKFILE* in = harness::OpenMemoryReader(data, size);
    const bool ok = game.Load(in);
    pack_fclose(in);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (InstallKinds(), true);
    (void)installed;
    auto game = std::make_unique<Game>();
    current_game = game.get();
    game->Init();
    if (LoadGame(*game, data, size)) {
        const std::vector<uint8_t> saved = SaveGame(*game);
        if (!LoadGame(*game, saved.data(), saved.size()) || SaveGame(*game) != saved) std::abort();
    }
    game.reset();
    current_game = nullptr;
    return 0;
}
