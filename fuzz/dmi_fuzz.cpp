// Map fixtures from untrusted bytes. Input: one byte choosing the kind, then
// the bytes. Kind 0: a record of the fixture database, which, when it parses,
// must write back as the same bytes and parse again alike. Kind 1: a
// fixture's saved record, loaded in a started game over a fixed fixture
// database (world_files.h); whatever loads must save, load and save again to
// the same bytes, with its footprint from its record.
#include <lua5.4/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/game.h"
#include "harness/savebytes.h"
#include "map/dmi.h"
#include "world/lsmngr.h"
#include "world_files.h"
#include "writers/gamerecords.h"

namespace {

void StartGame() {
    world_files::WriteWorldFiles();
    static std::unique_ptr<Game> game = std::make_unique<Game>();
    SetCurrentGame(game.get());
    game->Init();
}

void Record(const uint8_t* data, size_t size) {
    DmiRecord record;
    if (!ParseDmiRecord(data, size, &record)) return;
    const std::vector<uint8_t> written = DmiRecordBytes(record);
    DmiRecord again;
    if (written.size() > size || !ParseDmiRecord(written.data(), written.size(), &again) ||
        DmiRecordBytes(again) != written || again.footprint != record.footprint)
        std::abort();
}

std::vector<uint8_t> Save(Dmi& fixture) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveToBytes(fixture, &ok);
    if (!ok) std::abort();
    return bytes;
}

void SavedFixture(Game& game, const uint8_t* data, size_t size) {
    Dmi fixture(game.ScriptState(), game.Scripts());
    if (!harness::LoadFromBytes(fixture, data, size)) return;
    const int32_t footprint = fixture.record_index() == world_files::kLever ? kFootprintOwnSquare : kFootprintAll;
    if (fixture.footprint() != footprint || fixture.layer() < 0 || fixture.layer() > 7) std::abort();
    const std::vector<uint8_t> saved = Save(fixture);
    Dmi again(game.ScriptState(), game.Scripts());
    if (!harness::LoadFromBytes(again, saved) || Save(again) != saved) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (StartGame(), true);
    (void)started;
    if (size < 1) return 0;
    if (data[0] % 2 == 0) {
        Record(data + 1, size - 1);
    } else {
        SavedFixture(*CurrentGame(), data + 1, size - 1);
        // The released tables would otherwise count as leaked memory.
        lua_gc(CurrentGame()->ScriptState(), LUA_GCCOLLECT);
    }
    return 0;
}
