/*
 * Parses object database records with a RecordReader: the fixed words, script head, icon, names, a
 * damage ramp for weapon classes only and an optional light, then splits a script part into
 * description pieces.
 */
#include "items/objrec.h"

namespace {

LightRecord ReadLight(RecordReader& in) {
    LightRecord light;
    light.red = in.Word();
    light.green = in.Word();
    light.blue = in.Word();
    light.radius_index = in.Word();
    light.intensity = in.Word();
    light.always_lit = in.Word();
    return light;
}

}  // namespace

bool ParseObjectRecord(const uint8_t* bytes, size_t size, ObjectRecord* record, size_t* used) {
    RecordReader in(bytes, size);
    ObjectRecord parsed;
    for (int32_t& word : parsed.fixed) word = in.Word();
    parsed.script = ReadScriptHead(in);
    parsed.icon = in.Word();
    parsed.names = ReadRecordNames(in);
    if (IsWeaponClass(parsed.fixed[kObjClass])) parsed.damage = ReadDamageRecord(in);
    // A nonzero presence word means six light words follow.
    if (in.Word() != 0) parsed.light = ReadLight(in);
    // The record is written only after every field read succeeded.
    if (!in.ok()) return false;
    *record = std::move(parsed);
    if (used) *used = in.position();
    return true;
}

std::vector<std::string> ParseDescriptionPieces(const uint8_t* bytes, size_t size) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) continue;
        // An empty piece ends the list: bytes "ab\0c\0\0" give {"ab","c"}.
        if (i == start) return pieces;
        pieces.emplace_back(reinterpret_cast<const char*>(bytes + start), i - start);
        start = i + 1;
    }
    // A final piece with no NUL after it is kept.
    if (start < size) pieces.emplace_back(reinterpret_cast<const char*>(bytes + start), size - start);
    return pieces;
}
