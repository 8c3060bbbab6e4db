// Object sources: one JSON object per template.
#include <algorithm>
#include <climits>
#include <iterator>

#include "script/luanames.h"
#include "recordconv/convert.h"
#include "recordconv/fields.h"
#include "writers/gamerecords.h"

namespace recordconv {

namespace {

// The largest id: the money templates sit at 4000 to 4002.
constexpr int32_t kLargestObjectId = 9999;

// An item class's number is its place in this list: "thrown" is 4, "ammo" 17 and "money" 19.
const char* const kItemClassNames[] = {
    "edged", "blunt", "twohanded", "shafted", "thrown", "missile", "helm",       "gloves",     "boots", "armor",
    "belt",  "shield", "cloak",    "ring",    "amulet", "misc",    "ingredient", "ammo",       "container", "money",
};
// If kItemClassCount differs from the number of names in this list, the build stops.
static_assert(std::size(kItemClassNames) == kItemClassCount);

struct FlagName {
    const char* name;
    int32_t bit;
};
// Each name listed in "flags" ORs its bit into the flags word. The JSON names need not match the
// constant names: "autouse" sets kObjBurns.
const FlagName kFlagNames[] = {
    {"equippable", kObjEquippable}, {"autoequip", kObjAutoEquip}, {"container", kObjContainerFlag},
    {"weapon", kObjWeapon},         {"bulky", kObjBulky},         {"autouse", kObjBurns},
    {"stackable", kObjStackable},   {"costfixed", kObjCostFixed},
};

// Plain words of the fixed block and their fields; absent fields are 0.
struct WordField {
    const char* name;
    ObjectField word;
    int32_t fallback;
};
// Each field is read with WordOr and stored in its own word of the fixed block. Only "sound" falls
// back to -1 instead of 0.
const WordField kWordFields[] = {
    {"weight", kObjWeight, 0},
    {"value", kObjValue, 0},
    {"armour", kObjArmour, 0},
    {"hands", kObjHands, 0},
    {"max_charges", kObjMaxCharges, 0},
    {"charges", kObjCharges, 0},
    {"sprite", kObjSprite, 0},
    {"min_range", kObjMinRange, 0},
    {"short_range", kObjShortRange, 0},
    {"max_range", kObjMaxRange, 0},
    {"speed", kObjSpeed, 0},
    {"max_contents", kObjMaxContents, 0},
    {"max_content_weight", kObjMaxContentWeight, 0},
    {"spell_bonus", kObjSpellBonus, 0},
    {"ammo_mask", kObjAmmoMask, 0},
    {"missile", kObjMissile, 0},
    {"sound", kObjSound, -1},
    {"fumble_table", kObjFumbleTable, 0},
    {"fumble_range", kObjFumbleRange, 0},
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

int32_t ItemClass(const Node& node) {
    const std::string name = node.Text();
    // A linear search over the names; the index found is the class number.
    for (size_t i = 0; i < std::size(kItemClassNames); ++i)
        if (name == kItemClassNames[i]) return static_cast<int32_t>(i);
    node.Fail("is no item class: " + Quoted(name));
}

int32_t Flags(const Node& list) {
    int32_t flags = 0;
    // Naming a flag twice does no harm, because the bits are ORed.
    for (size_t i = 0; i < list.Size(); ++i) {
        const Node item = list[i];
        const std::string name = item.Text();
        const auto found = std::find_if(std::begin(kFlagNames), std::end(kFlagNames),
                                        [&](const FlagName& flag) { return name == flag.name; });
        if (found == std::end(kFlagNames)) item.Fail("is no object flag: " + Quoted(name));
        flags |= found->bit;
    }
    return flags;
}

LightRecord ReadLight(const Node& node) {
    LightRecord light;
    ReadColour(node["colour"], &light.red, &light.green, &light.blue);
    // The colour and the radius (0 to 4) are required; intensity and always_lit default to 0.
    light.radius_index = node["radius"].IntegerIn(0, 4);
    light.intensity = IntegerOr(node, "intensity", 0, INT32_MAX, 0);
    light.always_lit = node.Has("always_lit") && node["always_lit"].Flag() ? 1 : 0;
    node.CheckAllRead();
    return light;
}

std::vector<std::string> ReadDescription(const Node& node) {
    std::vector<std::string> pieces;
    // Each piece must be a text that is not empty and holds no NUL; an empty array gives no
    // pieces.
    for (size_t i = 0; i < node.Size(); ++i) {
        const Node item = node[i];
        pieces.push_back(item.Text());
        if (pieces.back().empty() || pieces.back().find('\0') != std::string::npos)
            item.Fail("must be a text that is neither empty nor holds a NUL");
    }
    return pieces;
}

ObjectSource ReadObject(const Node& entry, RecordIds& ids, std::map<std::string, int32_t>* keys) {
    ObjectSource source;
    std::string key;
    // The key goes into the table's ids as soon as the id is known, so that potions and characters
    // can later find the object by key.
    source.id = ids.Next(entry, &key);
    (*keys)[key] = source.id;
    ObjectRecord& record = source.record;
    auto& fixed = record.fixed;
    // The class is required, and it is read first because the damage check below depends on it.
    fixed[kObjClass] = ItemClass(entry["class"]);
    if (entry.Has("flags")) fixed[kObjFlags] = Flags(entry["flags"]);
    for (const WordField& field : kWordFields) fixed[field.word] = WordOr(entry, field.name, field.fallback);
    // Protections are written from kObjProtection0 at each resistance's index, and modifiers from
    // kObjStatBonus0 at each modifier's index.
    if (entry.Has("protections")) ReadNamedWords(entry["protections"], FindResistanceIndex, &fixed[kObjProtection0]);
    if (entry.Has("modifiers")) ReadNamedWords(entry["modifiers"], FindModifierIndex, &fixed[kObjStatBonus0]);
    if (entry.Has("spare")) {
        const Node spare = entry["spare"];
        if (spare.Size() != 2) spare.Fail("must hold two words");
        fixed[kObjSpare0] = spare[size_t{0}].Word();
        fixed[kObjSpare1] = spare[size_t{1}].Word();
    }
    record.script = ReadScript(entry);
    // Objects default their icon to 0, while spells and potions use -1.
    record.icon = WordOr(entry, "icon", 0);
    record.names = ReadNames(entry);
    // A weapon class must have "damage"; any other class that has it is refused.
    if (IsWeaponClass(fixed[kObjClass]))
        record.damage = ReadDamage(entry["damage"]);
    else if (entry.Has("damage"))
        entry["damage"].Fail("only weapons have damage");
    if (entry.Has("light")) record.light = ReadLight(entry["light"]);
    if (entry.Has("description")) source.description = ReadDescription(entry["description"]);
    entry.CheckAllRead();
    return source;
}

// Characters are given money as objects of these templates, and each coin's
// value word is its worth in the smallest coin.
void CheckMoney(const ObjectTable& table, const Node& records) {
    for (int32_t denomination = 0; denomination < kMoneyDenominations; ++denomination) {
        // Denomination d needs the template kFirstMoneyTemplate + d, which is found by a linear
        // search over the ids.
        const int32_t id = kFirstMoneyTemplate + denomination;
        const auto found = std::find_if(table.objects.begin(), table.objects.end(),
                                        [&](const ObjectSource& source) { return source.id == id; });
        if (found == table.objects.end()) records.Fail("needs the coin of id " + std::to_string(id));
        const auto& fixed = found->record.fixed;
        // A coin must have the money class, carry the stackable flag and have a value of exactly
        // kCoinValues[d].
        const bool coin = fixed[kObjClass] == kMoneyClass && (fixed[kObjFlags] & kObjStackable) &&
                          fixed[kObjValue] == kCoinValues[denomination];
        if (!coin)
            records[static_cast<size_t>(found - table.objects.begin())].Fail(
                "must be stackable money of value " + std::to_string(kCoinValues[denomination]));
    }
}

}  // namespace

ObjectTable ReadObjects(const std::string& path) {
    const Document document = Document::Read(path);
    const Node root = document.Root();
    const Node records = root["objects"];
    root.CheckAllRead();
    ObjectTable table;
    RecordIds ids(kLargestObjectId);
    for (size_t i = 0; i < records.Size(); ++i) table.objects.push_back(ReadObject(records[i], ids, &table.ids));
    // This runs only after every object is read, because a coin may appear anywhere in the array.
    CheckMoney(table, records);
    document.CheckAllRead();
    return table;
}

RecordDatabaseWriter ObjectDatabase(const ObjectTable& objects) {
    RecordDatabaseWriter writer;
    for (const ObjectSource& source : objects.objects) {
        while (static_cast<int32_t>(writer.Count()) < source.id) writer.Add({}, {});
        writer.Add(ObjectRecordBytes(source.record), DescriptionBytes(source.description));
    }
    return writer;
}

}  // namespace recordconv
