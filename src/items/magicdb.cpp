/*
 * Reads potion and spell records through a two-column index: column 0 locates each record in the
 * data file, and column 1 locates its description.
 */
#include "items/magicdb.h"

#include <cstring>

#include "support/filemngr.h"

namespace {

constexpr int kRecordColumn = 0;
constexpr int kDescriptionColumn = 1;

}  // namespace

int32_t MagicRecordCount(const MagicDatabase& database) {
    // A database with none of its three files counts as empty; once any file is present, the count
    // checks run.
    if (!FileManager::FindFile(database.index_file, 0, 0) && !FileManager::FindFile(database.data_file, 0, 0) &&
        !FileManager::FindFile(database.description_file, 0, 0))
        return 0;
    // Each column ends its own file.
    if (std::strcmp(database.data_file, database.description_file) != 0)
        CheckedRecordCount(database.index_file, kRecordColumn, database.data_file);
    return static_cast<int32_t>(
        CheckedRecordCount(database.index_file, kDescriptionColumn, database.description_file));
}

std::vector<uint8_t> ReadMagicRecord(const MagicDatabase& database, int32_t id) {
    // The unsigned cast turns a negative id into a huge one that no index holds.
    return ReadIndexedRecord(database.data_file, database.index_file, kRecordColumn, static_cast<uint32_t>(id));
}

std::vector<uint8_t> ReadMagicDescription(const MagicDatabase& database, int32_t id) {
    return ReadIndexedRecord(database.description_file, database.index_file, kDescriptionColumn,
                             static_cast<uint32_t>(id));
}

bool ReadMagicRecordIfPresent(const MagicDatabase& database, int32_t id, std::vector<uint8_t>* bytes) {
    return ReadIndexedRecordIfPresent(database.data_file, database.index_file, kRecordColumn,
                                      static_cast<uint32_t>(id), bytes);
}
