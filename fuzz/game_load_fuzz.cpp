// Loads a game's saved record (the game, its item manager with every list,
// its script manager) from untrusted bytes. Whatever loads must save again
// and load back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "harness/memstream.h"
#include "itemmngr.h"
#include "lua/luachunks.h"
#include "scripted.h"

namespace {

// A world object that saves its bits, a word of flags and a reference.
class SavedThing : public ScriptedObject {
public:
    explicit SavedThing(WorldList list) : list_(list) {
        if (list_ == WorldList::kCharacters)
            current_game->Items()->AddNPC(this);
        else
            current_game->Items()->Add(list_, this);
    }
    ~SavedThing() override {
        if (list_ == WorldList::kCharacters)
            current_game->Items()->RemoveCharacter(this);
        else
            current_game->Items()->Remove(list_, this);
    }
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("THNG"); }
    bool Save(PACKFILE* stream) override {
        return ScriptedObject::Save(stream) && Save32(stream, flags) != -1 &&
               SaveReference(stream, *current_game->Items(), WorldList::kCharacters, partner) != -1;
    }
    bool Load(PACKFILE* stream) override {
        if (!ScriptedObject::Load(stream)) return false;
        flags = Load32(stream);
        partner = LoadReference(stream, *current_game->Items(), WorldList::kCharacters);
        return StreamOk(stream);
    }

    uint32_t flags = 0;
    Persistent* partner = nullptr;

private:
    WorldList list_;
};

template <WorldList kList>
Persistent* MakeThing() {
    return new SavedThing(kList);
}
uint32_t ThingFlags(const Persistent* member) { return static_cast<const SavedThing*>(member)->flags; }

template <WorldList kList>
void Install() {
    SetWorldKind(kList, WorldKind{MakeThing<kList>, nullptr, ThingFlags});
}

void InstallKinds() {
    Install<WorldList::kCharacters>();
    Install<WorldList::kObjects>();
    Install<WorldList::kSpells>();
    Install<WorldList::kPotions>();
    Install<WorldList::kMissiles>();
    Install<WorldList::kGroundEffects>();
    Install<WorldList::kEffects>();
    Install<WorldList::kMapFixtures>();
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
