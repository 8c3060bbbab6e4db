/*
 * Reads the custom properties of a Tiled JSON node into a map keyed by name, each with its
 * declared type and its value node, so that an error names the property. The typed getters all go
 * through Take, which marks the name as taken and fails when the declared type differs from the
 * one asked for. A name that is absent yields nullopt. After every getter has run, CheckAllTaken
 * fails on whatever was never asked for, and a repeated name already fails in the constructor.
 */
#include "mapconv/source.h"

namespace mapconv {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

Properties::Properties(const Node& owner) : owner_(owner) {
    if (!owner.Has("properties")) return;
    const Node list = owner["properties"];
    for (size_t i = 0; i < list.Size(); ++i) {
        const Node entry = list[i];
        const std::string name = entry["name"].Text();
        const Node value = entry["value"];
        // The value node is renamed to the list's path with the quoted name as key, for example
        // properties["speed"], so failures point at the property by name rather than by index.
        const Node at = value.Renamed(list.path() + "[" + Quoted(name) + "]");
        // A property written without a "type" counts as "string". emplace refuses a second entry
        // with the same name, which is what reports the duplicate.
        if (!entries_.emplace(name, Property{TextOr(entry, "type", "string"), at}).second)
            entry.Fail("the property " + Quoted(name) + " is given twice");
    }
}

std::optional<Property> Properties::Take(const char* name, const char* type) {
    const auto found = entries_.find(name);
    if (found == entries_.end()) return std::nullopt;
    // The name is marked as taken before the type check, so a property of the wrong type fails
    // here rather than later as unknown.
    taken_[name] = true;
    if (found->second.type != type)
        found->second.node.Fail("must be a property of type " + Quoted(type) + ", not " + Quoted(found->second.type));
    return found->second;
}

std::optional<int64_t> Properties::Int(const char* name, int64_t low, int64_t high) {
    const std::optional<Property> property = Take(name, "int");
    if (!property) return std::nullopt;
    return property->node.IntegerIn(low, high);
}

std::optional<bool> Properties::Bool(const char* name) {
    const std::optional<Property> property = Take(name, "bool");
    if (!property) return std::nullopt;
    return property->node.Flag();
}

std::optional<std::string> Properties::Text(const char* name) {
    const std::optional<Property> property = Take(name, "string");
    if (!property) return std::nullopt;
    return property->node.Text();
}

std::optional<uint32_t> Properties::Colour(const char* name) {
    const std::optional<Property> property = Take(name, "color");
    if (!property) return std::nullopt;
    const std::string text = property->node.Text();
    const bool well_formed = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                             text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!well_formed) property->node.Fail("must be a colour #AARRGGBB, not " + Quoted(text));
    // Only the last six digits are kept, so alpha is dropped: "#80FF8000" gives "FF8000", which is
    // 0xFF8000.
    return static_cast<uint32_t>(std::stoul(text.substr(text.size() - 6), nullptr, 16));
}

void Properties::CheckAllTaken() const {
    // std::map iterates in name order, so the alphabetically first untaken name is the one
    // reported.
    for (const auto& [name, property] : entries_)
        if (!taken_.count(name)) property.node.Fail("unknown property " + Quoted(name));
}

}  // namespace mapconv
