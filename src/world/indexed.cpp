#include "world/indexed.h"

#include <algorithm>
#include <string>

#include "support/byteorder.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "support/wholefile.h"

namespace {

constexpr char kUnit[] = "src/indexed";
constexpr uint32_t kEntrySize = 8;

// The size of an open file, or -1 when it cannot be told.
long FileSize(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    return std::ftell(file);
}

// A missing file, or one that is not a regular file, is fatal in the file
// manager, naming it.
FilePtr OpenDatabaseFile(const char* name) { return FilePtr(FileManager::OpenFile(name, "rb", 1, 0)); }

[[noreturn]] void Damaged(int line, const char* file, const std::string& what) {
    Fatal("%s (%d): Error reading file: %s: %s", kUnit, line, file, what.c_str());
}

[[noreturn]] void DamagedRecord(int line, const char* file, uint32_t record, const char* what) {
    Fatal("%s (%d): Error reading file: %s, record %u: %s", kUnit, line, file, record, what);
}

// The number of entries of an open index, fatal unless it is made of whole
// entries: every index holds at least the entry that ends its last record.
uint32_t EntryCount(FILE* index_stream, const char* index_file) {
    const long size = FileSize(index_stream);
    if (size < 0) Damaged(__LINE__, index_file, "cannot be read");
    if (size == 0) Damaged(__LINE__, index_file, "holds no entry");
    if (size % kEntrySize != 0)
        Damaged(__LINE__, index_file, FormatString("%ld bytes, not whole %u-byte entries", size, kEntrySize));
    return static_cast<uint32_t>(std::min<long>(size / kEntrySize, UINT32_MAX));
}

uint32_t ColumnWord(const std::vector<uint8_t>& index, uint32_t entry, int column) {
    return ReadLE32(index.data() + size_t{entry} * kEntrySize + 4 * static_cast<size_t>(column));
}

// The size of a data file, fatal when it cannot be told.
long DataFileSize(const char* data_file) {
    const long size = FileSize(OpenDatabaseFile(data_file).get());
    if (size < 0) Damaged(__LINE__, data_file, "cannot be read");
    return size;
}

// Fatal unless the column's offsets never go back; answers the last one.
uint32_t CheckedColumnEnd(const std::vector<uint8_t>& index, int column, const char* index_file) {
    const auto entries = static_cast<uint32_t>(index.size() / kEntrySize);
    for (uint32_t entry = 1; entry < entries; ++entry)
        if (ColumnWord(index, entry, column) < ColumnWord(index, entry - 1, column))
            DamagedRecord(__LINE__, index_file, entry - 1, "its end lies before its start");
    return ColumnWord(index, entries - 1, column);
}

// Whether records said to end at `end` in a data file of `size` bytes tell
// of a damaged index rather than of data cut short: a file cut short keeps
// a good part of what its index counts (an emptied one keeps nothing, and
// is cut short whatever the index says), while a damaged offset, whose
// high bytes have changed, claims many times the data there is.
bool ClaimsFarBeyond(uint64_t end, long size) { return size > 0 && end > 16 * static_cast<uint64_t>(size); }

// The whole index, fatal unless it holds whole entries and at least
// `least_records` records.
std::vector<uint8_t> ReadCheckedIndex(const char* index_file, uint32_t least_records) {
    const FilePtr stream = OpenDatabaseFile(index_file);
    EntryCount(stream.get(), index_file);
    std::rewind(stream.get());
    std::vector<uint8_t> index;
    const WholeFile read = ReadWholeFile(stream.get(), &index);
    if (read != WholeFile::kRead) Damaged(__LINE__, index_file, WholeFileProblem(read));
    if (index.size() < (least_records + 1) * size_t{kEntrySize}) Damaged(__LINE__, index_file, "holds no record");
    return index;
}

// Fatal unless the data file ends where its last record does. A file that
// ends early was cut short; one that goes on has an index that lost its
// last entries.
void CheckDataEnd(const char* data_file, long size, uint32_t records_end, const char* index_file) {
    if (ClaimsFarBeyond(records_end, size))
        Damaged(__LINE__, index_file,
                FormatString("its records end at %u, far beyond the %ld bytes of their data", records_end, size));
    if (static_cast<uint64_t>(size) < records_end)
        Damaged(__LINE__, data_file, FormatString("cut short: %ld bytes, its records end at %u", size, records_end));
    if (static_cast<uint64_t>(size) > records_end)
        Damaged(__LINE__, index_file,
                FormatString("its records end at %u, short of the %ld bytes of their data", records_end, size));
}

}  // namespace

bool ReadRecordSpan(FILE* index_file, int column, uint32_t index, RecordSpan* span) {
    if (column != 0 && column != 1) return false;
    unsigned char entries[2 * kEntrySize];
    if (std::fseek(index_file, static_cast<long>(uint64_t{index} * kEntrySize), SEEK_SET) != 0) return false;
    if (std::fread(entries, 1, sizeof entries, index_file) != sizeof entries) return false;
    const uint32_t start = ReadLE32(entries + 4 * column);
    const uint32_t end = ReadLE32(entries + kEntrySize + 4 * column);
    if (end < start) return false;
    *span = RecordSpan{start, end - start};
    return true;
}

bool ReadRecordBytes(FILE* data_file, RecordSpan span, std::vector<uint8_t>* record) {
    const long size = FileSize(data_file);
    if (span.size == 0 || size < 0 || uint64_t{span.offset} + span.size > static_cast<uint64_t>(size)) return false;
    if (std::fseek(data_file, static_cast<long>(span.offset), SEEK_SET) != 0) return false;
    record->resize(span.size);
    return std::fread(record->data(), 1, span.size, data_file) == span.size;
}

bool ReadIndexedRecordIfPresent(const char* data_file, const char* index_file, int column, uint32_t index,
                                std::vector<uint8_t>* record) {
    record->clear();
    const FilePtr index_stream = OpenDatabaseFile(index_file);
    if (uint64_t{index} + 1 >= EntryCount(index_stream.get(), index_file)) return false;
    RecordSpan span{};
    if (!ReadRecordSpan(index_stream.get(), column, index, &span))
        DamagedRecord(__LINE__, index_file, index, "its end lies before its start");
    // The writers leave an id the sources skip as an empty record.
    if (span.size == 0) return false;
    const FilePtr data_stream = OpenDatabaseFile(data_file);
    const long size = FileSize(data_stream.get());
    const uint64_t end = uint64_t{span.offset} + span.size;
    if (ClaimsFarBeyond(end, size))
        DamagedRecord(__LINE__, index_file, index, "it ends far beyond all of its data");
    if (size >= 0 && end > static_cast<uint64_t>(size))
        Damaged(__LINE__, data_file,
                FormatString("cut short: %ld bytes, record %u ends at %llu", size, index,
                             static_cast<unsigned long long>(end)));
    if (!ReadRecordBytes(data_stream.get(), span, record)) DamagedRecord(__LINE__, data_file, index, "cannot be read");
    return true;
}

std::vector<uint8_t> ReadIndexedRecord(const char* data_file, const char* index_file, int column, uint32_t index) {
    std::vector<uint8_t> record;
    if (!ReadIndexedRecordIfPresent(data_file, index_file, column, index, &record))
        DamagedRecord(__LINE__, index_file, index, "no such record");
    return record;
}

uint32_t CheckedRecordCount(const char* index_file, int column, const char* data_file) {
    const std::vector<uint8_t> index = ReadCheckedIndex(index_file, 0);
    CheckDataEnd(data_file, DataFileSize(data_file), CheckedColumnEnd(index, column, index_file), index_file);
    return static_cast<uint32_t>(index.size() / kEntrySize - 1);
}

void CheckDatabaseRecords(const DatabaseFiles& database, const RecordCheck (&checks)[2]) {
    CheckDatabase(database);
    const std::vector<uint8_t> index = ReadCheckedIndex(database.index_file, 1);
    const auto records = static_cast<uint32_t>(index.size() / kEntrySize - 1);
    for (int column = 0; column < 2; ++column) {
        const char* file = database.column_files[column];
        if (!file || !checks[column].fits) continue;
        std::vector<uint8_t> data;
        const WholeFile read = ReadWholeFile(OpenDatabaseFile(file).get(), &data);
        if (read != WholeFile::kRead) Damaged(__LINE__, file, WholeFileProblem(read));
        for (uint32_t record = 0; record < records; ++record) {
            const uint32_t start = ColumnWord(index, record, column), end = ColumnWord(index, record + 1, column);
            // CheckDatabase saw every record inside its file.
            if (end > start && !checks[column].fits(data.data() + start, end - start))
                DamagedRecord(__LINE__, file, record, checks[column].fault);
        }
    }
}

void CheckDatabase(const DatabaseFiles& database) {
    const std::vector<uint8_t> index = ReadCheckedIndex(database.index_file, 1);
    const char* const* files = database.column_files;
    uint32_t ends[2] = {};
    long sizes[2] = {};
    for (int column = 0; column < 2; ++column) {
        if (!files[column]) continue;
        sizes[column] = DataFileSize(files[column]);
        ends[column] = CheckedColumnEnd(index, column, database.index_file);
    }
    // Two columns in one file: the file ends where the later of them does.
    if (files[0] && files[1] && std::string(files[0]) == files[1]) {
        CheckDataEnd(files[0], sizes[0], std::max(ends[0], ends[1]), database.index_file);
        return;
    }
    for (int column = 0; column < 2; ++column)
        if (files[column]) CheckDataEnd(files[column], sizes[column], ends[column], database.index_file);
}
