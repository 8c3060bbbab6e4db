// Spell and potion sources: one JSON object per record, ids in order from 0
// (the records have no gaps: a new game makes one of each).
#include <algorithm>
#include <climits>
#include <iterator>

#include "recordconv/convert.h"
#include "recordconv/fields.h"
#include "writers/gamerecords.h"

namespace recordconv {

namespace {

// Spells and potions share this limit; since their ids have no gaps, each file holds at most 1000
// records.
constexpr int32_t kLargestMagicId = 999;

// A target's number is its place in this list: "none" is 0, "character" 1, "square" 2 and "object"
// 3.
const char* const kTargetNames[] = {"none", "character", "square", "object"};

int32_t TargetKind(const Node& node) {
    const std::string name = node.Text();
    const auto found = std::find(std::begin(kTargetNames), std::end(kTargetNames), name);
    if (found == std::end(kTargetNames)) node.Fail("is no target kind: \"" + name + "\"");
    return static_cast<int32_t>(found - std::begin(kTargetNames));
}

std::string Description(const Node& entry) {
    const std::string text = entry["description"].Text();
    if (text.empty() || text.find('\0') != std::string::npos)
        entry["description"].Fail("must be a text that is neither empty nor holds a NUL");
    return text;
}

// The next id, which must follow the one before.
int32_t NextId(const Node& entry, RecordIds& ids, int32_t expected, std::map<std::string, int32_t>* keys) {
    std::string key;
    const int32_t id = ids.Next(entry, &key);
    // expected is the entry's position in the array, so an explicit "id" must equal it. For
    // example, the third entry with "id": 5 gets id 5 instead of 2, and fails.
    if (id != expected) entry.Fail("leaves a gap before it: spells and potions are numbered without one");
    (*keys)[key] = id;
    return id;
}

std::string NameOf(const Node& entry) {
    const std::string name = entry["name"].Text();
    if (name.empty() || name.find('\0') != std::string::npos) entry["name"].Fail("must be a text without a NUL");
    return name;
}

MagicSource<SpellRecord> ReadSpell(const Node& entry, RecordIds& ids, int32_t expected, MagicTable<SpellRecord>* table) {
    MagicSource<SpellRecord> source;
    source.id = NextId(entry, ids, expected, &table->ids);
    auto& fixed = source.record.fixed;
    // Effort, time and range default to 0 and may not be negative; the target kind is required.
    fixed[kSpellEffort] = static_cast<int32_t>(IntegerOr(entry, "effort", 0, INT32_MAX, 0));
    fixed[kSpellTime] = static_cast<int32_t>(IntegerOr(entry, "time", 0, INT32_MAX, 0));
    fixed[kSpellTarget] = TargetKind(entry["target"]);
    fixed[kSpellRange] = static_cast<int32_t>(IntegerOr(entry, "range", 0, INT32_MAX, 0));
    // "hostile" is optional; leaving it out or setting it false gives 0.
    fixed[kSpellHostile] = entry.Has("hostile") && entry["hostile"].Flag() ? 1 : 0;
    source.record.script = ReadScript(entry);
    // A spell without "icon" gets -1.
    source.record.icon = WordOr(entry, "icon", -1);
    source.record.name = NameOf(entry);
    source.description = Description(entry);
    entry.CheckAllRead();
    return source;
}

MagicSource<PotionRecord> ReadPotion(const Node& entry, RecordIds& ids, int32_t expected,
                                     MagicTable<PotionRecord>* table, const ObjectTable& objects) {
    MagicSource<PotionRecord> source;
    source.id = NextId(entry, ids, expected, &table->ids);
    int32_t mask = 0;
    if (entry.Has("ingredients")) {
        // Ingredient n is the object of id n: bit n of the mask.
        const Node list = entry["ingredients"];
        for (size_t i = 0; i < list.Size(); ++i) {
            // Each ingredient is named by an object key and must have an object id from 0 to 31,
            // which is its bit in the mask. Ingredients with ids 2 and 5 give 4 | 32 = 36; naming
            // one twice changes nothing.
            const auto found = objects.ids.find(list[i].Text());
            if (found == objects.ids.end() || found->second > 31) list[i].Fail("is no ingredient object of id 0-31");
            mask |= 1 << found->second;
        }
    }
    source.record.fixed[kPotionIngredients] = mask;
    source.record.fixed[kPotionAddiction] = static_cast<int32_t>(IntegerOr(entry, "addiction", 0, INT32_MAX, 0));
    source.record.script = ReadScript(entry);
    source.record.name = NameOf(entry);
    source.record.icon = WordOr(entry, "icon", -1);
    source.description = Description(entry);
    entry.CheckAllRead();
    return source;
}

}  // namespace

MagicTable<SpellRecord> ReadSpells(const std::string& path) {
    const Document document = Document::Read(path);
    const Node root = document.Root();
    const Node records = root["spells"];
    root.CheckAllRead();
    MagicTable<SpellRecord> table;
    RecordIds ids(kLargestMagicId);
    for (size_t i = 0; i < records.Size(); ++i)
        table.records.push_back(ReadSpell(records[i], ids, static_cast<int32_t>(i), &table));
    document.CheckAllRead();
    return table;
}

MagicTable<PotionRecord> ReadPotions(const std::string& path, const ObjectTable& objects) {
    const Document document = Document::Read(path);
    const Node root = document.Root();
    const Node records = root["potions"];
    root.CheckAllRead();
    MagicTable<PotionRecord> table;
    RecordIds ids(kLargestMagicId);
    for (size_t i = 0; i < records.Size(); ++i)
        table.records.push_back(ReadPotion(records[i], ids, static_cast<int32_t>(i), &table, objects));
    document.CheckAllRead();
    return table;
}

RecordDatabaseWriter SpellDatabase(const MagicTable<SpellRecord>& spells) {
    RecordDatabaseWriter writer;
    // Unlike the other databases there is no padding: ids run 0, 1, 2 and so on without gaps, so
    // the nth record added is the record of id n. Each record carries its description as second
    // data.
    for (const auto& source : spells.records) writer.Add(SpellRecordBytes(source.record), TextBytes(source.description));
    return writer;
}

RecordDatabaseWriter PotionDatabase(const MagicTable<PotionRecord>& potions) {
    RecordDatabaseWriter writer;
    for (const auto& source : potions.records)
        writer.Add(PotionRecordBytes(source.record), TextBytes(source.description));
    return writer;
}

}  // namespace recordconv
