// An entity's saved record (the scripted object's tag and trigger bits, then
// the icon index) from untrusted bytes, through its one load entry, in a
// started game. Whatever loads must save and load back to the same bytes.
#include <lua5.4/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "world/entity.h"
#include "game/game.h"
#include "harness/savebytes.h"
#include "script/luachunks.h"
#include "world_files.h"

namespace {

class Icon : public Entity {
public:
    explicit Icon(lua_State* L) : Entity(L) {}
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("ICON"); }
    std::string GetName() const override { return "icon"; }
};

// One game for the whole run: entities need its script state, and the
// objects' sprite archive for their icons.
void StartGame() {
    world_files::WriteWorldFiles();
    static std::unique_ptr<Game> game = std::make_unique<Game>();
    SetCurrentGame(game.get());
    game->Init();
}

std::vector<uint8_t> Save(Entity& entity) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveToBytes(entity, &ok);
    if (!ok) std::abort();
    return bytes;
}

void LoadAndSaveAgain(lua_State* L, const uint8_t* data, size_t size) {
    Icon icon(L);
    if (!harness::LoadFromBytes(icon, data, size)) return;
    const std::vector<uint8_t> saved = Save(icon);
    Icon again(L);
    if (!harness::LoadFromBytes(again, saved) || Save(again) != saved || again.icon_index() != icon.icon_index())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (StartGame(), true);
    (void)started;
    lua_State* L = CurrentGame()->ScriptState();
    LoadAndSaveAgain(L, data, size);
    // The released tables would otherwise count as leaked memory, and the
    // leak check after every such input would take most of the time.
    lua_gc(L, LUA_GCCOLLECT);
    return 0;
}
