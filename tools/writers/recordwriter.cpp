/*
 * Gathers records into two growing buffers, noting each record's start in both, and turns the
 * starts into an index of 8-byte entries closed by one end entry. Write keeps the buffers as
 * separate files; the shared form puts the second buffer after the first and shifts the index's
 * second column by the first's length.
 */
#include "writers/recordwriter.h"

#include "support/byteorder.h"
#include "writers/dfwriter.h"

namespace {

constexpr uint64_t kLargestOffset = UINT32_MAX;

}  // namespace

bool RecordDatabaseWriter::Add(const std::vector<uint8_t>& data, const std::vector<uint8_t>& second) {
    // Checked before anything changes, so a refused record leaves the starts and both buffers as
    // they were.
    if (data_.size() + data.size() > kLargestOffset || second_.size() + second.size() > kLargestOffset) return false;
    starts_.push_back({static_cast<uint32_t>(data_.size()), static_cast<uint32_t>(second_.size())});
    data_.insert(data_.end(), data.begin(), data.end());
    second_.insert(second_.end(), second.begin(), second.end());
    return true;
}

std::vector<uint8_t> RecordDatabaseWriter::IndexBytes() const { return IndexWithSecondFrom(0); }

// Two records of 10 and 6 bytes with second parts of 3 and 0 give (0,0) (10,3) (16,3); with a base
// of 16 the second column reads 16, 19, 19.
std::vector<uint8_t> RecordDatabaseWriter::IndexWithSecondFrom(uint64_t second_base) const {
    std::vector<uint8_t> index;
    index.reserve((starts_.size() + 1) * 8);
    for (const Entry& entry : starts_) {
        AppendLE(index, entry.data);
        AppendLE(index, static_cast<uint32_t>(second_base + entry.second));
    }
    AppendLE(index, static_cast<uint32_t>(data_.size()));
    AppendLE(index, static_cast<uint32_t>(second_base + second_.size()));
    return index;
}

std::vector<uint8_t> RecordDatabaseWriter::SharedIndexBytes() const { return IndexWithSecondFrom(data_.size()); }

std::vector<uint8_t> RecordDatabaseWriter::SharedDataBytes() const {
    std::vector<uint8_t> data = data_;
    data.insert(data.end(), second_.begin(), second_.end());
    return data;
}

bool RecordDatabaseWriter::WriteShared(const char* index_path, const char* data_path) const {
    // Both parts share the offsets' range.
    if (uint64_t{data_.size()} + second_.size() > kLargestOffset) return false;
    return WriteWholeFile(index_path, SharedIndexBytes()) && WriteWholeFile(data_path, SharedDataBytes());
}

bool RecordDatabaseWriter::Write(const char* index_path, const char* data_path, const char* second_path) const {
    // Stops at the first failure; files already written stay as they were written.
    if (!WriteWholeFile(index_path, IndexBytes()) || !WriteWholeFile(data_path, data_)) return false;
    return !second_path || WriteWholeFile(second_path, second_);
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) { return WriteBytesToFile(path, bytes); }
