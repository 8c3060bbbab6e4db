#include "world/indexed.h"

#include <new>

#include "support/byteorder.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "support/wholefile.h"

namespace {

constexpr uint32_t kEntrySize = 8;

// The size of an open file, or -1 when it cannot be told.
long FileSize(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    return std::ftell(file);
}

FILE* OpenDatabaseFile(const char* name, int fatal = 1) { return FileManager::OpenFile(name, "rb", fatal, 0); }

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

std::vector<uint8_t> ReadIndexedRecord(const char* data_file, const char* index_file, int column, uint32_t index) {
    RecordSpan span{};
    const bool have_span = ReadRecordSpan(FilePtr(OpenDatabaseFile(index_file)).get(), column, index, &span);
    if (!have_span)
        Fatal("%s (%d): Error reading file: %s, record %u", "src/indexed", __LINE__, index_file, index);

    std::vector<uint8_t> record;
    const bool have_record = ReadRecordBytes(FilePtr(OpenDatabaseFile(data_file)).get(), span, &record);
    // The index placed the record: either file may be the damaged one.
    if (!have_record)
        Fatal("%s (%d): Error reading file: %s or %s, record %u", "src/indexed", __LINE__, data_file, index_file,
              index);
    return record;
}

bool ReadIndexedRecordIfPresent(const char* data_file, const char* index_file, int column, uint32_t index,
                                std::vector<uint8_t>* record) {
    record->clear();
    RecordSpan span{};
    const FilePtr index_stream(OpenDatabaseFile(index_file, 0));
    if (!index_stream || !ReadRecordSpan(index_stream.get(), column, index, &span)) return false;
    const FilePtr data_stream(OpenDatabaseFile(data_file, 0));
    if (data_stream && ReadRecordBytes(data_stream.get(), span, record)) return true;
    record->clear();
    return false;
}

uint32_t CheckedRecordCount(const char* index_file, int column, const char* data_file) {
    const FilePtr index_stream(OpenDatabaseFile(index_file));
    const long index_size = FileSize(index_stream.get());
    if (index_size < static_cast<long>(kEntrySize) || index_size % kEntrySize != 0)
        Fatal("%s (%d): Error reading file: %s", "src/indexed", __LINE__, index_file);
    const auto records = static_cast<uint32_t>(index_size / kEntrySize - 1);
    unsigned char end_entry[kEntrySize];
    if (std::fseek(index_stream.get(), index_size - static_cast<long>(kEntrySize), SEEK_SET) != 0 ||
        std::fread(end_entry, 1, kEntrySize, index_stream.get()) != kEntrySize)
        Fatal("%s (%d): Error reading file: %s", "src/indexed", __LINE__, index_file);
    const long data_size = FileSize(FilePtr(OpenDatabaseFile(data_file)).get());
    if (data_size < 0 || ReadLE32(end_entry + 4 * column) != static_cast<uint64_t>(data_size))
        Fatal("%s (%d): Error reading file: %s does not end where %s says", "src/indexed", __LINE__, data_file,
              index_file);
    return records;
}
