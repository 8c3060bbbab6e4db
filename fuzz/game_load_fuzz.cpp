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
#include "harness/worldfakes.h"
#include "script/luachunks.h"
#include "support/host.h"

namespace {

void InstallKinds() {
    // Installed for the whole run.
    static const HostScope* const chunks = new HostScope(HostWith(&Host::script_chunks, [](int32_t, std::string* text) {
        text->clear();
        return true;
    }));
    (void)chunks;
}

std::vector<uint8_t> SaveGame(Game& game) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveToBytes(game, &ok);
    if (!ok) std::abort();
    return bytes;
}

bool LoadGame(Game& game, const uint8_t* data, size_t size) { return harness::LoadFromBytes(game, data, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (InstallKinds(), true);
    (void)installed;
    auto game = world_fakes::StartGame(world_fakes::FakeMakers());
    CurrentGameScope current(game.get());
    if (LoadGame(*game, data, size)) {
        const std::vector<uint8_t> saved = SaveGame(*game);
        if (!LoadGame(*game, saved.data(), saved.size()) || SaveGame(*game) != saved) std::abort();
    }
    return 0;
}
