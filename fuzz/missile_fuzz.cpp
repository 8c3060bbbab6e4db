// Missile records and saved missiles from untrusted bytes. Input: one byte
// choosing the kind (missile_files.h), then a missile record, which must
// write back to the bytes its fields took and parse again the same, or a
// saved item manager, whose missiles must fly a few updates and save and
// load back to the same bytes.
#include <lua5.4/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/savefile.h"
#include "missile_files.h"

namespace {

std::string save_path;
constexpr int kTicks = 4;

void CheckRecord(const uint8_t* data, size_t size) {
    MissileRecord record;
    if (!ParseMissileRecord(data, size, &record)) return;
    const std::vector<uint8_t> written = MissileRecordBytes(record);
    if (written.size() > size) std::abort();
    MissileRecord again;
    if (!ParseMissileRecord(written.data(), written.size(), &again) || MissileRecordBytes(again) != written)
        std::abort();
}

std::vector<uint8_t> Save(ItemManager& items) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveThroughFile(items, save_path, &ok);
    if (!ok) std::abort();
    return bytes;
}

void CheckSaved(Game& game, const uint8_t* data, size_t size) {
    ItemManager& items = *game.Items();
    if (harness::LoadThroughFile(items, save_path, data, size)) {
        for (int i = 0; i < kTicks; ++i) items.Tick();
        items.Missiles().Walk(WalkOrder::kFirstToLast, [](Missile* missile) {
            (void)missile->picture();
            (void)missile->shooter();
        });
        const std::vector<uint8_t> saved = Save(items);
        if (!harness::LoadThroughFile(items, save_path, saved) || Save(items) != saved) std::abort();
    }
    items.DeleteAll();
    lua_gc(game.ScriptState(), LUA_GCCOLLECT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game* const game = missile_files::StartGame(&save_path);
    if (size < 1) return 0;
    if (data[0] == missile_files::kRecordInput)
        CheckRecord(data + 1, size - 1);
    else
        CheckSaved(*game, data + 1, size - 1);
    return 0;
}
