#include "items/spell.h"

#include "items/magicchk.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "world/indexed.h"
#include "world/lsmngr.h"

namespace {

constexpr char kUnit[] = "src/spell";
constexpr char kDataFile[] = "spells.dat";
constexpr char kScriptFile[] = "spellsa.dat";
constexpr char kIndexFile[] = "spells.idx";

std::vector<uint8_t> DescriptionOf(int32_t id) {
    return ReadIndexedRecord(kScriptFile, kIndexFile, 1, static_cast<uint32_t>(id));
}

}  // namespace

Spell::Spell(lua_State* L, LuaScriptManager* scripts, int32_t id) : Entity(L), scripts_(scripts) {
    LoadFromDatabase(id, false);
}

Spell::Spell(lua_State* L, LuaScriptManager* scripts) : Entity(L), scripts_(scripts) {}

void Spell::CacheLuaTriggers() { CacheLuaTrigger("oncast", kSpellOnCast); }

std::vector<uint8_t> Spell::LoadScriptRecord() const { return DescriptionOf(id_); }

void Spell::LoadFromDatabase(int32_t id, bool reload) {
    const std::vector<uint8_t> bytes = ReadIndexedRecord(kDataFile, kIndexFile, 0, static_cast<uint32_t>(id));
    SpellRecord record;
    if (!ParseSpellRecord(bytes.data(), bytes.size(), &record))
        Fatal("%s (%d): Error reading file: %s or %s, record %d", kUnit, __LINE__, kDataFile, kIndexFile,
              static_cast<int>(id));
    id_ = id;
    if (!reload) {
        CheckMagicRecord({kUnit, kDataFile, kScriptFile, id}, record.name, record.icon, record.script,
                         DescriptionOf(id));
        const int32_t kind = record.fixed[kSpellTarget];
        if (kind < kSpellNoTarget || kind > kSpellObjectTarget)
            Fatal("%s (%d): Error reading file: %s, record %d: no target kind %d", kUnit, __LINE__, kDataFile,
                  static_cast<int>(id), static_cast<int>(kind));
        fixed_ = record.fixed;
        name_ = record.name;
        SetIconIndex(record.icon);
    }
    // Its class comes from its game's scripts: a record has no meaning
    // outside a game.
    if (!scripts_) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    scripts_->Require(record.script.chunk);
    if (!SetClass(record.script.class_name.c_str())) return;
    if (!reload) FireOnCreate();
}

void Spell::Save(SaveStream& stream) {
    Entity::Save(stream);
    stream.Save32Signed(id_);
    for (int32_t word : fixed_) stream.Save32Signed(word);
    stream.SaveString(name_);
    FireOnSave(stream);
}

void Spell::Load(LoadStream& stream) {
    Entity::Load(stream);
    const int32_t id = stream.Load32Signed();
    for (int32_t& word : fixed_) word = stream.Load32Signed();
    name_ = stream.LoadString();
    if (!stream.ok()) return;
    if (!scripts_ || !IsSpellRecord(id)) return stream.Fail();
    // The class comes back before the script reads its data.
    LoadFromDatabase(id, true);
    FireOnLoad(stream);
}

int32_t SpellRecordCount() {
    // Data without the database has none of them; a database that lacks one
    // of its files is damaged, and reading it says which.
    if (!FileManager::FindFile(kIndexFile, 0, 0) && !FileManager::FindFile(kDataFile, 0, 0) &&
        !FileManager::FindFile(kScriptFile, 0, 0))
        return 0;
    // Each column ends its own file.
    CheckedRecordCount(kIndexFile, 0, kDataFile);
    return static_cast<int32_t>(CheckedRecordCount(kIndexFile, 1, kScriptFile));
}

bool IsSpellRecord(int32_t id) {
    std::vector<uint8_t> bytes;
    SpellRecord record;
    return id >= 0 && ReadIndexedRecordIfPresent(kDataFile, kIndexFile, 0, static_cast<uint32_t>(id), &bytes) &&
           ParseSpellRecord(bytes.data(), bytes.size(), &record);
}
