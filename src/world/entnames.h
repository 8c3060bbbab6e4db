// What a character or an object is called: its record's names, where an
// empty suffix, plural suffix or prefix means none, and how they are put
// together and saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "world/dbrecord.h"
#include "support/persistent.h"

struct EntityNames {
    std::string name;
    std::optional<std::string> suffix;
    std::optional<std::string> plural;
    std::optional<std::string> prefix;
    std::string gender;

    static EntityNames From(const RecordNames& names);

    // Prefix, name and suffix: "a " "sword" "".
    std::string Single() const;
    // "3 arrows": the count, the name and the plural suffix.
    std::string Counted(int32_t count) const;

    // The name, the three optional pieces each behind its flag word, and the
    // gender text.
    void Save(SaveStream& stream) const;
    void Load(LoadStream& stream);
};
