// Character sources: one JSON object per record.
#include <limits>

#include "script/luanames.h"
#include "recordconv/convert.h"
#include "recordconv/fields.h"
#include "writers/gamerecords.h"

namespace recordconv {

namespace {

// Upper bound handed to RecordIds for the ids of every character in the file.
constexpr int32_t kLargestCharacterId = 9999;

// Plain words of the fixed block and their fields; absent fields are 0.
struct WordField {
    const char* name;
    CharacterField word;
};
// ReadFixed writes each of these names as a word into its slot of the fixed block.
const WordField kWordFields[] = {
    {"sex", kCharSex},
    {"age", kCharAge},
    {"guild", kCharGuild},
    {"race", kCharRace},
    {"sight_radius", kCharSightRadius},
    {"distortion", kCharDistortion},
    {"sprite", kCharSpriteKind},
    {"exhaustion", kCharExhaustion},
    {"max_exhaustion", kCharMaxExhaustion},
    {"hands", kCharHands},
    {"experience", kCharExperience},
    {"hit_points", kCharHitPoints},
    {"max_hit_points", kCharMaxHitPoints},
};
// The "spare" list must have exactly this many words; the failure message spells the count out as
// "four".
constexpr int32_t kSpareWords = 4;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// {"STR": dice, ...}: every statistic must be given; skills may be left out.
template <size_t N>
void ReadDiceTable(const Node& table, int32_t (*find)(const char*), bool all_needed, std::array<DiceRecord, N>* dice) {
    // Records which indexes the table set, so that a table needing every statistic can report a
    // gap.
    std::array<bool, N> given{};
    for (const std::string& key : table.Keys()) {
        const Node value = table[key.c_str()];
        const int32_t index = find(key.c_str());
        // A negative result from find means the name is unknown, and an index of N or more would
        // fall outside the array.
        if (index < 0 || static_cast<size_t>(index) >= N) value.Fail("is not a name this table knows");
        (*dice)[static_cast<size_t>(index)] = ReadDice(value);
        given[static_cast<size_t>(index)] = true;
    }
    // Skills may be partial, and a slot the table leaves out keeps whatever *dice already held.
    if (!all_needed) return;
    for (size_t i = 0; i < N; ++i)
        if (!given[i]) table.Fail("needs every statistic");
}

InventoryEntry ReadInventoryEntry(const Node& node, const ObjectTable& objects) {
    InventoryEntry entry;
    entry.chance = node["chance"].Word();
    // The coins form sets kind 1 and returns early, and its CheckAllRead runs before that return
    // so the form is still checked.
    if (node.Has("coins")) {
        entry.kind = 1;
        entry.coins = ReadDice(node["coins"]);
        node.CheckAllRead();
        return entry;
    }
    entry.kind = kInventoryObjects;
    const std::string pick = node["pick"].Text();
    if (pick != "one" && pick != "all") node["pick"].Fail("must be \"one\" or \"all\"");
    // "one" sets kInventoryPickOne and "all" leaves mode at 0.
    entry.mode = pick == "one" ? kInventoryPickOne : 0;
    const Node list = node["objects"];
    // A choice that is not there cannot be picked.
    if (list.Size() == 0) list.Fail("needs at least one object");
    for (size_t i = 0; i < list.Size(); ++i) {
        const Node item = list[i];
        const Node object = item["object"];
        // Object keys are resolved through the table of objects read before this point.
        const auto found = objects.ids.find(object.Text());
        if (found == objects.ids.end()) object.Fail("is no object's key: " + Quoted(object.Text()));
        InventoryChoice choice;
        choice.object_id = found->second;
        // A choice without "count" takes the dice {0, 0, 1}.
        choice.count = item.Has("count") ? ReadDice(item["count"]) : DiceRecord{0, 0, 1};
        item.CheckAllRead();
        entry.choices.push_back(choice);
    }
    node.CheckAllRead();
    return entry;
}

// {"chance": n, "spells": [keys of spells]}: one of them is learned.
SpellEntry ReadSpellEntry(const Node& node, const std::map<std::string, int32_t>& spells) {
    SpellEntry entry;
    entry.chance = node["chance"].Word();
    const Node keys = node["spells"];
    // An entry without spells has none to pick.
    if (keys.Size() == 0) keys.Fail("needs at least one spell");
    for (size_t i = 0; i < keys.Size(); ++i) {
        const auto found = spells.find(keys[i].Text());
        if (found == spells.end()) keys[i].Fail("is no spell's key: " + Quoted(keys[i].Text()));
        entry.spell_ids.push_back(found->second);
    }
    node.CheckAllRead();
    return entry;
}

// {"type": an affect name or number, "p1", "p2", "duration"}.
Affect ReadAffect(const Node& node) {
    Affect affect;
    const Node type = node["type"];
    // A text type is looked up by name, where a negative index means unknown, and a number is
    // taken as the index unchanged.
    if (type.IsText()) {
        affect.type = FindAffectIndex(type.Text().c_str());
        if (affect.type < 0) type.Fail("is no affect: " + Quoted(type.Text()));
    } else {
        affect.type = type.Word();
    }
    // p1 and p2 are limited to 0..255, so the cast to uint8_t keeps their value.
    affect.p1 = static_cast<uint8_t>(IntegerOr(node, "p1", 0, 255, 0));
    affect.p2 = static_cast<uint8_t>(IntegerOr(node, "p2", 0, 255, 0));
    affect.duration = WordOr(node, "duration", 0);
    node.CheckAllRead();
    return affect;
}

template <class T>
std::vector<T> ReadList(const Node& entry, const char* key, T (*read)(const Node&)) {
    std::vector<T> items;
    // An absent key gives an empty list, not a failure.
    if (!entry.Has(key)) return items;
    const Node list = entry[key];
    for (size_t i = 0; i < list.Size(); ++i) items.push_back(read(list[i]));
    return items;
}

void ReadFixed(const Node& entry, std::array<int32_t, kCharFixedWords>* fixed) {
    for (const WordField& field : kWordFields) (*fixed)[field.word] = WordOr(entry, field.name, 0);
    (*fixed)[kCharLightFlag] = entry.Has("lit") && entry["lit"].Flag() ? 1 : 0;
    if (entry.Has("spare")) {
        const Node spare = entry["spare"];
        // Exactly four words fill kCharSpare0 to kCharSpare0 + 3; without "spare", those slots
        // keep what the array held.
        if (spare.Size() != kSpareWords) spare.Fail("must hold four words");
        for (size_t i = 0; i < kSpareWords; ++i) (*fixed)[kCharSpare0 + i] = spare[i].Word();
    }
    if (entry.Has("resistances"))
        ReadNamedWords(entry["resistances"], FindResistanceIndex, &(*fixed)[kCharResistance0]);
}

CharacterSource ReadCharacter(const Node& entry, RecordIds& ids, const ObjectTable& objects,
                              const std::map<std::string, int32_t>& spells) {
    CharacterSource source;
    std::string key;
    // An id is taken first, in the order the entries appear, and the key is written to key.
    source.id = ids.Next(entry, &key);
    CharacterRecord& record = source.record;
    ReadFixed(entry, &record.fixed);
    record.script = ReadScript(entry);
    // "stats" is required and must name every statistic.
    ReadDiceTable(entry["stats"], FindStatIndex, true, &record.stats);
    if (entry.Has("skills")) ReadDiceTable(entry["skills"], FindSkillIndex, false, &record.skills);
    record.names = ReadNames(entry);
    if (entry.Has("inventory")) {
        const Node list = entry["inventory"];
        for (size_t i = 0; i < list.Size(); ++i) record.inventory.push_back(ReadInventoryEntry(list[i], objects));
    }
    if (entry.Has("spells")) {
        const Node list = entry["spells"];
        for (size_t i = 0; i < list.Size(); ++i) record.spells.push_back(ReadSpellEntry(list[i], spells));
    }
    record.affects = ReadList(entry, "affects", ReadAffect);
    if (entry.Has("text_colour")) ReadColour(entry["text_colour"], &record.red, &record.green, &record.blue);
    record.attack = ReadDamage(entry["attack"]);
    source.description = TextOr(entry, "description", "");
    SkipSharedPictures(entry);
    // Only a present description can fail this check, because the empty default holds no NUL.
    if (source.description.find('\0') != std::string::npos) entry["description"].Fail("must not hold a NUL");
    // This runs last, after every reader has had its chance to read its keys.
    entry.CheckAllRead();
    return source;
}

}  // namespace

std::vector<CharacterSource> ReadCharacters(const std::string& path, const ObjectTable& objects,
                                            const std::map<std::string, int32_t>& spells) {
    const Document document = Document::Read(path);
    const Node root = document.Root();
    const Node records = root["characters"];
    // Checks the root straight after "characters" is fetched, so any other top-level key fails
    // before a record is read.
    root.CheckAllRead();
    std::vector<CharacterSource> characters;
    RecordIds ids(kLargestCharacterId);
    for (size_t i = 0; i < records.Size(); ++i) characters.push_back(ReadCharacter(records[i], ids, objects, spells));
    // The document-wide check runs once every record has been read.
    document.CheckAllRead();
    return characters;
}

RecordDatabaseWriter CharacterDatabase(const std::vector<CharacterSource>& characters) {
    RecordDatabaseWriter writer;
    for (const CharacterSource& source : characters) {
        while (static_cast<int32_t>(writer.Count()) < source.id) writer.Add({}, {});
        writer.Add(CharacterRecordBytes(source.record), TextBytes(source.description));
    }
    return writer;
}

}  // namespace recordconv
