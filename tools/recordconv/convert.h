// The demonstration game's characters, objects, map fixtures, spells,
// potions and missiles, from their JSON sources to the records of "chars.*",
// "objs.*", "dmis.*", "spells.*", "potions.*" and "misls.*".
// docs/records.md describes the sources.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chars/charrec.h"
#include "game/misslrec.h"
#include "items/objrec.h"
#include "map/dmi.h"
#include "items/spellrec.h"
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

struct DmiSource {
    int32_t id = 0;
    DmiRecord record;
};

// A spell or potion and its description; the records in id order, and the
// ids by key (what a character's spell entries name).
template <class Record>
struct MagicSource {
    int32_t id = 0;
    Record record;
    std::string description;
};
template <class Record>
struct MagicTable {
    std::vector<MagicSource<Record>> records;
    std::map<std::string, int32_t> ids;
};

struct MissileSource {
    int32_t id = 0;
    MissileRecord record;
};

// Each throws SourceError, naming the file and the JSON path of the mistake.
ObjectTable ReadObjects(const std::string& path);
std::vector<CharacterSource> ReadCharacters(const std::string& path, const ObjectTable& objects,
                                            const std::map<std::string, int32_t>& spells);
std::vector<DmiSource> ReadDmis(const std::string& path);
MagicTable<SpellRecord> ReadSpells(const std::string& path);
// Ingredients are objects, named by key.
MagicTable<PotionRecord> ReadPotions(const std::string& path, const ObjectTable& objects);
std::vector<MissileSource> ReadMissiles(const std::string& path);
// Every thrown weapon and every ammunition names a missile that the missile
// records hold; otherwise SourceError naming the objects' file.
void CheckMissilesNamed(const ObjectTable& objects, const std::vector<MissileSource>& missiles,
                        const std::string& objects_path);

// The databases, with empty records for the ids no source uses.
RecordDatabaseWriter ObjectDatabase(const ObjectTable& objects);
RecordDatabaseWriter CharacterDatabase(const std::vector<CharacterSource>& characters);
RecordDatabaseWriter DmiDatabase(const std::vector<DmiSource>& fixtures);
RecordDatabaseWriter SpellDatabase(const MagicTable<SpellRecord>& spells);
// Written with WriteShared: the descriptions follow the records in one file.
RecordDatabaseWriter PotionDatabase(const MagicTable<PotionRecord>& potions);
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
