/*
 * Builds, joins and saves an entity's names: empty record pieces become absent optionals, and Save
 * and Load walk the same five fields in the same order, so changing either one breaks saved games.
 */
#include "world/entnames.h"

namespace {

std::optional<std::string> NonEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The flag words that say a saved piece is there.
constexpr uint32_t kSuffixPresent = 1;
// The plural's flag word is 0, unlike the other two; Load must pass the same words that Save did.
constexpr uint32_t kPluralPresent = 0;
constexpr uint32_t kPrefixPresent = 1;

}  // namespace

EntityNames EntityNames::From(const RecordNames& names) {
    return EntityNames{names.name, NonEmpty(names.suffix), NonEmpty(names.plural), NonEmpty(names.prefix),
                       names.gender};
}

// Absent pieces add nothing, so a name with no prefix or suffix comes back bare.
std::string EntityNames::Single() const { return prefix.value_or("") + name + suffix.value_or(""); }

std::string EntityNames::Counted(int32_t count) const {
    return std::to_string(count) + " " + name + plural.value_or("");
}

void EntityNames::Save(SaveStream& stream) const {
    stream.SaveString(name);
    stream.SaveOptionalString(suffix, kSuffixPresent);
    stream.SaveOptionalString(plural, kPluralPresent);
    stream.SaveOptionalString(prefix, kPrefixPresent);
    stream.SaveString(gender);
}

void EntityNames::Load(LoadStream& stream) {
    name = stream.LoadString();
    suffix = stream.LoadOptionalString(kSuffixPresent);
    plural = stream.LoadOptionalString(kPluralPresent);
    prefix = stream.LoadOptionalString(kPrefixPresent);
    gender = stream.LoadString();
}
