// Missile sources: one JSON object per missile.
#include <climits>

#include "recordconv/convert.h"
#include "recordconv/fields.h"
#include "writers/gamerecords.h"

namespace recordconv {

namespace {

// Missile ids run from 0 to 999, and gaps between them are allowed.
constexpr int32_t kLargestMissileId = 999;

MissileLightRecord ReadMissileLight(const Node& node) {
    MissileLightRecord light;
    ReadColour(node["colour"], &light.red, &light.green, &light.blue);
    // The radius must lie between 0 and 4 and the colour is required; intensity defaults to 0.
    light.radius_index = static_cast<int32_t>(node["radius"].IntegerIn(0, 4));
    light.intensity = static_cast<int32_t>(IntegerOr(node, "intensity", 0, INT32_MAX, 0));
    node.CheckAllRead();
    return light;
}

MissileSource ReadMissile(const Node& entry, RecordIds& ids) {
    MissileSource source;
    std::string key;
    source.id = ids.Next(entry, &key);
    MissileRecord& record = source.record;
    // Speed is required and lies between 0 and 1000, and sprite is required and may not be
    // negative. Rotating and collision are optional flags that default to 0.
    record.speed = static_cast<int32_t>(entry["speed"].IntegerIn(0, 1000));
    record.rotating = entry.Has("rotating") && entry["rotating"].Flag() ? 1 : 0;
    record.sprite = static_cast<int32_t>(entry["sprite"].IntegerIn(0, INT32_MAX));
    record.collision = entry.Has("collision") && entry["collision"].Flag() ? 1 : 0;
    record.script = ReadScript(entry);
    // Without "light", the record keeps its default light.
    if (entry.Has("light")) record.light = ReadMissileLight(entry["light"]);
    entry.CheckAllRead();
    return source;
}

}  // namespace

std::vector<MissileSource> ReadMissiles(const std::string& path) {
    const Document document = Document::Read(path);
    const Node root = document.Root();
    const Node records = root["missiles"];
    root.CheckAllRead();
    std::vector<MissileSource> missiles;
    RecordIds ids(kLargestMissileId);
    for (size_t i = 0; i < records.Size(); ++i) missiles.push_back(ReadMissile(records[i], ids));
    document.CheckAllRead();
    return missiles;
}

void CheckMissilesNamed(const ObjectTable& objects, const std::vector<MissileSource>& missiles,
                        const std::string& objects_path) {
    for (const ObjectSource& object : objects.objects) {
        const int32_t item_class = object.record.fixed[kObjClass];
        // Thrown weapons and ammunition send missiles flying.
        if (item_class != 4 && item_class != 17) continue;
        // An object that leaves out "missile" gets 0 from its fallback, so it then needs a missile
        // of id 0.
        const int32_t named = object.record.fixed[kObjMissile];
        bool found = false;
        // This is a linear search over all missiles for each such object; an id that falls in a
        // gap of the missile ids counts as missing.
        for (const MissileSource& missile : missiles) found = found || missile.id == named;
        // There is no Node to point at here, so the function throws SourceError itself, giving the
        // objects' path and the object's id.
        if (!found)
            throw SourceError{objects_path + ": object " + std::to_string(object.id) + " names missile " +
                              std::to_string(named) + ", which the missile records lack"};
    }
}

RecordDatabaseWriter MissileDatabase(const std::vector<MissileSource>& missiles) {
    RecordDatabaseWriter writer;
    for (const MissileSource& source : missiles) {
        while (static_cast<int32_t>(writer.Count()) < source.id) writer.Add({});
        // Gaps in the ids are filled with empty records, so each record sits at the position of
        // its id; no second data is given.
        writer.Add(MissileRecordBytes(source.record));
    }
    return writer;
}

}  // namespace recordconv
