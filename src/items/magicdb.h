// What potions and spells share: one object per record of their database,
// made when a game starts, with the record's fixed words, name and icon and
// the class its script chunk defines; saved as the database index, the
// words, the name and the script's data, and loaded back with the class
// restored before the script reads its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "items/magicchk.h"
#include "support/slicer.h"
#include "support/persistent.h"
#include "world/entity.h"
#include "world/indexed.h"
#include "world/lsmngr.h"
#include "world/recordchk.h"

// Where a kind's records lie. The index's first column points into the data
// file, its second to the description.
struct MagicDatabase {
    const char* unit;
    const char* data_file;
    const char* description_file;
    const char* index_file;
};

// The number of records of the database: a new game makes one object of
// each. Data without any of the database's files has none; a database that
// lacks one of them, or whose index does not end its files, is fatal,
// naming the file.
int32_t MagicRecordCount(const MagicDatabase& database);
// The raw record `id` and its description; fatal when the index lacks it.
std::vector<uint8_t> ReadMagicRecord(const MagicDatabase& database, int32_t id);
std::vector<uint8_t> ReadMagicDescription(const MagicDatabase& database, int32_t id);
// The raw record, or false when the database lacks it.
bool ReadMagicRecordIfPresent(const MagicDatabase& database, int32_t id, std::vector<uint8_t>* bytes);

template <class Record>
using MagicRecordParser = bool (*)(const uint8_t* bytes, size_t size, Record* record, size_t* used);

template <class Record, const MagicDatabase& kDatabase, MagicRecordParser<Record> kParse>
class MagicEntity : public Entity {
public:
    std::string GetName() const override { return name_; }
    std::vector<uint8_t> LoadScriptRecord() const override { return ReadMagicDescription(kDatabase, id_); }

    void Save(SaveStream& stream) override {
        Entity::Save(stream);
        stream.Save32Signed(id_);
        for (int32_t word : fixed_) stream.Save32Signed(word);
        stream.SaveString(name_);
        FireOnSave(stream);
    }
    // Loading fails on a record the database lacks.
    void Load(LoadStream& stream) override {
        Entity::Load(stream);
        const int32_t id = stream.Load32Signed();
        for (int32_t& word : fixed_) word = stream.Load32Signed();
        name_ = stream.LoadString();
        if (!stream.ok()) return;
        if (!scripts_ || !IsRecord(id)) return stream.Fail();
        LoadFromDatabase(id, true);
        FireOnLoad(stream);
    }

    int32_t id() const { return id_; }

    // Whether the database holds that record and it parses: what a saved
    // game's reference to one must meet.
    static bool IsRecord(int32_t id) {
        std::vector<uint8_t> bytes;
        Record record;
        return id >= 0 && ReadMagicRecordIfPresent(kDatabase, id, &bytes) &&
               kParse(bytes.data(), bytes.size(), &record, nullptr);
    }

protected:
    // Without scripts it loads no saved object.
    MagicEntity(lua_State* L, LuaScriptManager* scripts) : Entity(L), scripts_(scripts) {}

    // Record `id`: its fields (unless reloading for a saved game, which
    // keeps the saved ones), then its class, whose "oncreate" fires for a
    // new one. A record that is missing, cut short or names what the game
    // lacks is fatal.
    void LoadFromDatabase(int32_t id, bool reload) {
        const std::vector<uint8_t> bytes = ReadMagicRecord(kDatabase, id);
        Record record;
        if (!kParse(bytes.data(), bytes.size(), &record, nullptr))
            RecordFault({kDatabase.unit, kDatabase.data_file, id}, __LINE__, "its fields do not fit it");
        id_ = id;
        if (!reload) {
            CheckMagicRecord({kDatabase.unit, kDatabase.data_file, kDatabase.description_file, id}, record.name,
                             record.icon, record.script, ReadMagicDescription(kDatabase, id));
            CheckFixedWords(record.fixed, id);
            fixed_ = record.fixed;
            name_ = record.name;
            SetIconIndex(record.icon);
        }
        // Its class comes from its game's scripts: a record has no meaning
        // outside a game.
        if (!scripts_) Fatal("%s (%d): Unexpected error", kDatabase.unit, __LINE__);
        scripts_->Require(record.script.chunk);
        if (!SetClass(record.script.class_name.c_str())) return;
        if (!reload) FireOnCreate();
    }

    // A kind whose words have rules of their own makes a record breaking
    // them fatal here.
    virtual void CheckFixedWords(const decltype(Record::fixed)& /*fixed*/, int32_t /*id*/) const {}

    decltype(Record::fixed) fixed_{};

private:
    LuaScriptManager* scripts_;
    int32_t id_ = -1;
    std::string name_;
};
