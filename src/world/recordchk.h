// What a database record names beyond its own fields must exist before a
// game makes something of it: the script chunk of its class and its
// pictures. A record that names what is not there is damaged, and the
// message names its file and the record, not the archive it points into.
#pragma once

#include <cstdint>

class SpriteManager;

// Where a record lies, for the messages that name it.
struct RecordPlace {
    const char* unit;  // the reporting unit, as fatal messages name it
    const char* data_file;
    int32_t record;
};

// Fatal: "Error reading file: <data file>, record <n>: <what>".
[[noreturn]] void RecordFault(const RecordPlace& place, int line, const char* what);

// Fatal unless the chunk is -1 (no class) or one the scripts archive holds.
void CheckRecordScriptChunk(const RecordPlace& place, int32_t chunk);

// Fatal unless the picture is -1 (none) or an item of the manager's archive.
void CheckRecordPicture(const RecordPlace& place, const SpriteManager& sprites, int32_t picture);
