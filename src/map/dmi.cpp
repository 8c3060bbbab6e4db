/*
 * Builds map fixtures from records of the fixture database and runs their script hooks. The
 * placing constructor reads its record through LoadFromDatabase, which parses the footprint and
 * script head, runs the class chunk, sets the class and fires "oncreate". The blank constructor
 * waits for Load, which checks the saved fields, then reads the record again as a reload, so
 * "oncreate" does not fire. Covers tests a square against the 3 x 3 footprint around the position.
 */
#include "map/dmi.h"

#include <vector>

#include "map/tileflags.h"
#include "support/slicer.h"
#include "world/indexed.h"
#include "world/recordchk.h"
#include "world/lsmngr.h"

namespace {

constexpr char kUnit[] = "src/dmi";
constexpr char kDataFile[] = "dmis.dat";
constexpr char kIndexFile[] = "dmis.idx";
constexpr int32_t kFootprintSide = 3;

}  // namespace

bool ParseDmiRecord(const uint8_t* bytes, size_t size, DmiRecord* record) {
    RecordReader in(bytes, size);
    // Parsed into a local first, so a rejected record leaves the caller's record untouched.
    DmiRecord parsed;
    parsed.footprint = in.Word();
    parsed.script = ReadScriptHead(in);
    if (!in.ok() || (parsed.footprint & ~kFootprintAll) != 0) return false;
    *record = std::move(parsed);
    return true;
}

bool IsDmiRecord(int32_t index) {
    std::vector<uint8_t> bytes;
    // A negative index is refused before the cast, where -1 would become a huge unsigned index.
    return index >= 0 && ReadIndexedRecordIfPresent(kDataFile, kIndexFile, 0, static_cast<uint32_t>(index), &bytes);
}

Dmi::Dmi(lua_State* L, LuaScriptManager& scripts, int32_t record, uint32_t map, int32_t x, int32_t y,
         int32_t layer)
    : ScriptedObject(L), scripts_(&scripts), position_(map, x, y), layer_(layer) {
    LoadFromDatabase(record, false);
}

Dmi::Dmi(lua_State* L, LuaScriptManager* scripts) : ScriptedObject(L), scripts_(scripts) {}

void Dmi::LoadFromDatabase(int32_t record, bool reload) {
    const std::vector<uint8_t> bytes = ReadIndexedRecord(kDataFile, kIndexFile, 0, static_cast<uint32_t>(record));
    DmiRecord parsed;
    const RecordPlace place{kUnit, kDataFile, record};
    if (!ParseDmiRecord(bytes.data(), bytes.size(), &parsed)) RecordFault(place, __LINE__, "its fields do not fit it");
    CheckRecordScriptChunk(place, parsed.script.chunk);
    record_index_ = record;
    footprint_ = parsed.footprint;
    // Its class comes from its game's scripts: a record has no meaning
    // outside a game.
    if (!scripts_) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    scripts_->Require(parsed.script.chunk);
    // When the class cannot be set, "oncreate" does not fire.
    if (!SetClass(parsed.script.class_name.c_str())) return;
    if (!reload) FireOnCreate();
}

void Dmi::CacheLuaTriggers() {
    CacheLuaTrigger("onuse", kDmiOnUse);
    CacheLuaTrigger("onactivate", kDmiOnActivate);
    CacheLuaTrigger("ondeactivate", kDmiOnDeactivate);
}

int32_t Dmi::Covers(int32_t x, int32_t y) const {
    // Widened to 64 bits so the subtraction cannot overflow for extreme coordinates.
    const int64_t dx = int64_t{x} - position_.x, dy = int64_t{y} - position_.y;
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return 0;
    // For a fixture at (10, 5) and the square (11, 4): dx = 1, dy = -1, so the bit is 2 + 3 * 0 =
    // 2 and the result is footprint_ & 4.
    return footprint_ & (1 << ((dx + 1) + kFootprintSide * (dy + 1)));
}

void Dmi::CallOnUse(ScriptedObject* user) {
    if (HasTrigger(kDmiOnUse)) CallHook("onuse", user);
}

void Dmi::CallOnActivate() {
    if (HasTrigger(kDmiOnActivate)) CallHook("onactivate");
}

void Dmi::CallOnDeactivate() {
    if (HasTrigger(kDmiOnDeactivate)) CallHook("ondeactivate");
}

void Dmi::Save(SaveStream& stream) {
    ScriptedObject::Save(stream);
    // This order must match Load's reads: record, position, layer, active flag.
    stream.Save32Signed(record_index_);
    position_.Save(stream);
    stream.Save32Signed(layer_);
    stream.Save32(active_ ? 1 : 0);
    FireOnSave(stream);
}

void Dmi::Load(LoadStream& stream) {
    ScriptedObject::Load(stream);
    const int32_t record = stream.Load32Signed();
    position_.Load(stream);
    const int32_t layer = stream.Load32Signed();
    const uint32_t active = stream.Load32();
    if (!stream.ok()) return;
    // Layer and active flag are stored only after these checks pass.
    if (!scripts_ || active > 1 || layer < 0 || layer >= kFringeSlots || !IsDmiRecord(record)) return stream.Fail();
    layer_ = layer;
    active_ = active != 0;
    // The footprint, the chunk and the class come from the record again,
    // the class before the script reads its data.
    LoadFromDatabase(record, true);
    FireOnLoad(stream);
}
