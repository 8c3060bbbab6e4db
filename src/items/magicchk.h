// What a potion's or a spell's record must hold beyond its fields before a
// game makes its object: a name and description that are text, an icon the
// objects' archive holds, a script chunk the scripts' archive holds. A
// damaged database is then reported as the database's fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/dbrecord.h"

struct MagicRecordCheck {
    const char* unit;
    const char* data_file;
    const char* description_file;
    int32_t id;
};

// Fatal, naming the file and the record, for anything amiss.
void CheckMagicRecord(const MagicRecordCheck& check, const std::string& name, int32_t icon, const ScriptHead& script,
                      const std::vector<uint8_t>& description);
