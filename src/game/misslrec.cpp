/*
 * Parses a missile record: four head words, the script head, then five light words unless the red
 * word equals the no-light marker.
 */
#include "game/misslrec.h"

bool ParseMissileRecord(const uint8_t* bytes, size_t size, MissileRecord* record) {
    RecordReader in(bytes, size);
    MissileRecord parsed;
    parsed.speed = in.Word();
    parsed.rotating = in.Word();
    parsed.sprite = in.Word();
    parsed.collision = in.Word();
    parsed.script = ReadScriptHead(in);
    const int32_t red = in.Word();
    if (static_cast<uint32_t>(red) != kNoMissileLight) {
        MissileLightRecord light;
        light.red = red;
        light.green = in.Word();
        light.blue = in.Word();
        light.radius_index = in.Word();
        light.intensity = in.Word();
        parsed.light = light;
    }
    // On a short record `*record` keeps its old contents, because `parsed` is moved in only after
    // every read succeeded.
    if (!in.ok()) return false;
    *record = std::move(parsed);
    return true;
}
