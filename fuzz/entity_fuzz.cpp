// An entity's saved record (the scripted object's tag and trigger bits, then
// the icon index) from untrusted bytes, through its one load entry, in a
// started game. Whatever loads must save and load back to the same bytes.
#include <lua5.4/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "entity.h"
#include "game.h"
#include "harness/memstream.h"
#include "lua/luachunks.h"

namespace {

class Icon : public Entity {
public:
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("ICON"); }
    std::string GetName() const override { return "icon"; }
};

// One game for the whole run: entities only need its script state.
void StartGame() {
    SetScriptChunkSource([](int32_t, std::string* text) {
        text->clear();
        return true;
    });
    static std::unique_ptr<Game> game = std::make_unique<Game>();
    current_game = game.get();
    game->Init();
}

bool Load(Entity& entity, const uint8_t* data, size_t size) {
    BeginLoad();
    PACKFILE* in = harness::OpenMemoryReader(data, size);
    const bool ok = entity.Load(in);
    pack_fclose(in);
    return ok;
}

std::vector<uint8_t> Save(Entity& entity) {
    std::vector<uint8_t> bytes;
    PACKFILE* out = harness::OpenMemoryWriter(&bytes);
    if (!entity.Save(out)) std::abort();
    pack_fclose(out);
    return bytes;
}

void LoadAndSaveAgain(const uint8_t* data, size_t size) {
    Icon icon;
    if (!Load(icon, data, size)) return;
    const std::vector<uint8_t> saved = Save(icon);
    Icon again;
    if (!Load(again, saved.data(), saved.size()) || Save(again) != saved || again.icon_index() != icon.icon_index())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (StartGame(), true);
    (void)started;
    LoadAndSaveAgain(data, size);
    // The released tables would otherwise count as leaked memory, and the
    // leak check after every such input would take most of the time.
    lua_gc(current_game->ScriptState(), LUA_GCCOLLECT);
    return 0;
}
