// The demonstration game's characters and objects, from their JSON sources
// to the records of "chars.*" and "objs.*", and the missiles to "misls.*". docs/records.md describes the
// sources.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chars/charrec.h"
#include "game/misslrec.h"
#include "items/objrec.h"
#include "recordconv/source.h"
#include "writers/recordwriter.h"

namespace recordconv {

struct ObjectSource {
    int32_t id = 0;
    ObjectRecord record;
    std::vector<std::string> description;
};

struct ObjectTable {
    std::vector<ObjectSource> objects;  // in id order
    std::map<std::string, int32_t> ids;  // by key
};

struct CharacterSource {
    int32_t id = 0;
    CharacterRecord record;
    std::string description;
};

struct MissileSource {
    int32_t id = 0;
    MissileRecord record;
};

// Each throws SourceError, naming the file and the JSON path of the mistake.
ObjectTable ReadObjects(const std::string& path);
std::vector<CharacterSource> ReadCharacters(const std::string& path, const ObjectTable& objects);
std::vector<MissileSource> ReadMissiles(const std::string& path);
// Every thrown weapon and every ammunition names a missile that the missile
// records hold; otherwise SourceError naming the objects' file.
void CheckMissilesNamed(const ObjectTable& objects, const std::vector<MissileSource>& missiles,
                        const std::string& objects_path);

// The databases, with empty records for the ids no source uses.
RecordDatabaseWriter ObjectDatabase(const ObjectTable& objects);
RecordDatabaseWriter CharacterDatabase(const std::vector<CharacterSource>& characters);
// Missiles have no second data file.
RecordDatabaseWriter MissileDatabase(const std::vector<MissileSource>& missiles);

// Record ids and keys, shared by both kinds of source: "records" is an array;
// each entry has a unique "key" and may give its "id", which must be above
// the one before (otherwise it is the one before + 1, the first 0).
class RecordIds {
public:
    explicit RecordIds(int32_t largest) : largest_(largest) {}
    // Reads the entry's "key" and "id".
    int32_t Next(const Node& entry, std::string* key);

private:
    int32_t largest_;
    int32_t last_ = -1;
    std::map<std::string, int32_t> keys_;
};

}  // namespace recordconv
