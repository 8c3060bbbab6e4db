#include "items/potion.h"

#include "items/magicchk.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "world/indexed.h"
#include "world/lsmngr.h"

namespace {

constexpr char kUnit[] = "src/potion";
constexpr char kDataFile[] = "potions.dat";
constexpr char kIndexFile[] = "potions.idx";
// The description lies in the data file too, where the second column points.
constexpr int kDescriptionColumn = 1;

std::vector<uint8_t> DescriptionOf(int32_t id) {
    return ReadIndexedRecord(kDataFile, kIndexFile, kDescriptionColumn, static_cast<uint32_t>(id));
}

}  // namespace

Potion::Potion(lua_State* L, LuaScriptManager* scripts, int32_t id) : Entity(L), scripts_(scripts) {
    LoadFromDatabase(id, false);
}

Potion::Potion(lua_State* L, LuaScriptManager* scripts) : Entity(L), scripts_(scripts) {}

void Potion::CacheLuaTriggers() { CacheLuaTrigger("ongulp", kPotionOnGulp); }

std::vector<uint8_t> Potion::LoadScriptRecord() const { return DescriptionOf(id_); }

bool Potion::UsesIngredient(int32_t n) const {
    return n >= 0 && n < 32 && (static_cast<uint32_t>(fixed_[kPotionIngredients]) >> n & 1u) != 0;
}

void Potion::LoadFromDatabase(int32_t id, bool reload) {
    const std::vector<uint8_t> bytes = ReadIndexedRecord(kDataFile, kIndexFile, 0, static_cast<uint32_t>(id));
    PotionRecord record;
    if (!ParsePotionRecord(bytes.data(), bytes.size(), &record))
        Fatal("%s (%d): Error reading file: %s or %s, record %d", kUnit, __LINE__, kDataFile, kIndexFile,
              static_cast<int>(id));
    id_ = id;
    if (!reload) {
        CheckMagicRecord({kUnit, kDataFile, kDataFile, id}, record.name, record.icon, record.script, DescriptionOf(id));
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

void Potion::Save(SaveStream& stream) {
    Entity::Save(stream);
    stream.Save32Signed(id_);
    for (int32_t word : fixed_) stream.Save32Signed(word);
    stream.SaveString(name_);
    FireOnSave(stream);
}

void Potion::Load(LoadStream& stream) {
    Entity::Load(stream);
    const int32_t id = stream.Load32Signed();
    for (int32_t& word : fixed_) word = stream.Load32Signed();
    name_ = stream.LoadString();
    if (!stream.ok()) return;
    if (!scripts_ || !IsPotionRecord(id)) return stream.Fail();
    // The class comes back before the script reads its data.
    LoadFromDatabase(id, true);
    FireOnLoad(stream);
}

int32_t PotionRecordCount() {
    // Data without the database has none of them; a database that lacks one
    // of its files is damaged, and reading it says which.
    if (!FileManager::FindFile(kIndexFile, 0, 0) && !FileManager::FindFile(kDataFile, 0, 0)) return 0;
    return static_cast<int32_t>(CheckedRecordCount(kIndexFile, kDescriptionColumn, kDataFile));
}

bool IsPotionRecord(int32_t id) {
    std::vector<uint8_t> bytes;
    PotionRecord record;
    return id >= 0 && ReadIndexedRecordIfPresent(kDataFile, kIndexFile, 0, static_cast<uint32_t>(id), &bytes) &&
           ParsePotionRecord(bytes.data(), bytes.size(), &record);
}
