// Reads one record of a record database from fuzzed index and data files.
// Input: column (1 byte), record number (1 byte), index length (2 bytes,
// little-endian), the index, then the data file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "world/indexed.h"

namespace {

constexpr size_t kHeaderSize = 4;

FILE* OpenBytes(const uint8_t* bytes, size_t size) {
    static char nothing = 0;
    return fmemopen(size ? const_cast<uint8_t*>(bytes) : reinterpret_cast<uint8_t*>(&nothing), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) return 0;
    const int column = data[0] % 3;  // 2 must be refused
    const uint32_t record = data[1];
    const size_t index_size = std::min<size_t>(data[2] | (size_t{data[3]} << 8), size - kHeaderSize);
    const uint8_t* index_bytes = data + kHeaderSize;
    const uint8_t* data_bytes = index_bytes + index_size;
    const size_t data_size = size - kHeaderSize - index_size;

    FILE* index_file = OpenBytes(index_bytes, index_size);
    RecordSpan span{};
    const bool have_span = ReadRecordSpan(index_file, column, record, &span);
    std::fclose(index_file);
    if (!have_span) return 0;
    if (column == 2) std::abort();

    FILE* data_file = OpenBytes(data_bytes, data_size);
    std::vector<uint8_t> bytes;
    if (ReadRecordBytes(data_file, span, &bytes)) {
        // A record read whole is exactly the span of the data file.
        if (bytes.size() != span.size || uint64_t{span.offset} + span.size > data_size) std::abort();
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != data_bytes[span.offset + i]) std::abort();
        }
    }
    std::fclose(data_file);
    return 0;
}
