/*
 * Reads the JSON fields that several kinds of record share. Each reader takes a Node, checks its
 * texts and ranges, and calls Fail on the node at fault when something is wrong. ReadScript and
 * ReadDamage end with CheckAllRead on the object they own. ReadNames, ReadNamedWords, ReadColour
 * and SkipSharedPictures leave that call to the caller's entry.
 */
#include "recordconv/fields.h"

#include <limits>

#include "script/luanames.h"

namespace recordconv {

ScriptHead ReadScript(const Node& entry) {
    ScriptHead head;
    if (!entry.Has("script")) return head;
    const Node script = entry["script"];
    // An explicit chunk may be -1, which is the same as leaving it out; any value below -1 fails.
    head.chunk = IntegerOr(script, "chunk", -1, std::numeric_limits<int32_t>::max(), -1);
    head.class_name = TextOr(script, "class", "");
    script.CheckAllRead();
    return head;
}

RecordNames ReadNames(const Node& entry) {
    RecordNames names;
    names.name = entry["name"].Text();
    names.suffix = TextOr(entry, "suffix", "");
    names.plural = TextOr(entry, "plural", "");
    names.prefix = TextOr(entry, "prefix", "");
    names.gender = TextOr(entry, "gender", "");
    // One loop checks all five texts; the failure points at the entry, not at the field that holds
    // the NUL.
    for (const std::string* text : {&names.name, &names.suffix, &names.plural, &names.prefix, &names.gender})
        if (text->find('\0') != std::string::npos) entry.Fail("a name must not hold a NUL");
    return names;
}

DamageRecord ReadDamage(const Node& node) {
    DamageRecord damage;
    const Node kind = node["kind"];
    const std::string name = kind.Text();
    // "none" becomes -1. Any other name must be one that FindResistanceIndex knows; otherwise its
    // negative result is refused just below.
    damage.kind = name == "none" ? -1 : FindResistanceIndex(name.c_str());
    if (damage.kind < 0 && name != "none") kind.Fail("is no damage kind: \"" + name + "\"");
    const Node ramp = node["ramp"];
    if (ramp.Size() != 4) ramp.Fail("must be [a, b, c, d]");
    int16_t* values[] = {&damage.a, &damage.b, &damage.c, &damage.d};
    // Each of the four ramp values is range-checked to fit an int16_t before the cast.
    for (size_t i = 0; i < 4; ++i) *values[i] = static_cast<int16_t>(ramp[i].IntegerIn(-32768, 32767));
    node.CheckAllRead();
    return damage;
}

void ReadNamedWords(const Node& table, int32_t (*find)(const char*), int32_t* first) {
    // The keys may come in any order. Each value lands at first[index], so the words are laid out
    // by the finder's index, not by their order in the JSON.
    for (const std::string& key : table.Keys()) {
        const Node value = table[key.c_str()];
        const int32_t index = find(key.c_str());
        if (index < 0) value.Fail("is not a name this table knows");
        first[index] = value.Word();
    }
}

void ReadColour(const Node& node, int32_t* red, int32_t* green, int32_t* blue) {
    if (node.Size() != 3) node.Fail("must be [red, green, blue]");
    *red = node[size_t{0}].IntegerIn(0, 255);
    *green = node[size_t{1}].IntegerIn(0, 255);
    *blue = node[size_t{2}].IntegerIn(0, 255);
}

void SkipSharedPictures(const Node& entry) {
    // The value is only checked, never kept.
    if (entry.Has("shares_pictures_with") && entry["shares_pictures_with"].Text().empty())
        entry["shares_pictures_with"].Fail("must name a record's key");
}

}  // namespace recordconv
