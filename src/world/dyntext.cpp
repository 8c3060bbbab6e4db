/*
 * Expands speech text by scanning for each "$" and taking the characters up to the next ")" as a
 * variable name. It appends the value that ValueOf finds in kVariables for the speaker and the
 * listener, and copies text between variables unchanged.
 */
#include "world/dyntext.h"

#include "world/entity.h"

namespace {

struct DynTextVariable {
    const char* name;
    std::string (*value)(const Entity* self, const Entity* other);
};

// A null entity reads as an empty name.
std::string NameOf(const Entity* entity) { return entity ? entity->GetName() : std::string(); }

// Compared in this order, case and all.
constexpr DynTextVariable kVariables[] = {
    {"SELFNAME", [](const Entity* self, const Entity*) { return NameOf(self); }},
    {"NAME", [](const Entity*, const Entity* other) { return NameOf(other); }},
};

std::string ValueOf(const std::string& name, const Entity* self, const Entity* other) {
    // A linear search with exact, case-sensitive comparison; the first match wins.
    for (const DynTextVariable& variable : kVariables)
        if (name == variable.name) return variable.value(self, other);
    return std::string();
}

}  // namespace

std::string ExpandDynText(const Entity* self, const Entity* other, const std::string& text) {
    std::string expanded;
    expanded.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t marker = text.find('$', at);
        if (marker == std::string::npos) {
            expanded.append(text, at, std::string::npos);
            break;
        }
        expanded.append(text, at, marker - at);
        const size_t name_start = marker + 1;
        // The name is everything up to the next ")", whatever it holds. Example: "Hi $NAME)!" with
        // a listener named "Guard" gives "Hi Guard!". Without a ")" the rest of the text becomes
        // the name and the scan ends.
        const size_t close = text.find(')', name_start);
        const size_t name_end = close == std::string::npos ? text.size() : close;
        expanded += ValueOf(text.substr(name_start, name_end - name_start), self, other);
        at = close == std::string::npos ? text.size() : close + 1;
    }
    return expanded;
}
