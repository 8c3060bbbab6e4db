#include "writers/recordwriter.h"

#include "support/byteorder.h"
#include "writers/dfwriter.h"

namespace {

constexpr uint64_t kLargestOffset = UINT32_MAX;

}  // namespace

bool RecordDatabaseWriter::Add(const std::vector<uint8_t>& data, const std::vector<uint8_t>& second) {
    if (data_.size() + data.size() > kLargestOffset || second_.size() + second.size() > kLargestOffset) return false;
    starts_.push_back({static_cast<uint32_t>(data_.size()), static_cast<uint32_t>(second_.size())});
    data_.insert(data_.end(), data.begin(), data.end());
    second_.insert(second_.end(), second.begin(), second.end());
    return true;
}

std::vector<uint8_t> RecordDatabaseWriter::IndexBytes() const {
    std::vector<uint8_t> index;
    index.reserve((starts_.size() + 1) * 8);
    for (const Entry& entry : starts_) {
        AppendLE(index, entry.data);
        AppendLE(index, entry.second);
    }
    AppendLE(index, static_cast<uint32_t>(data_.size()));
    AppendLE(index, static_cast<uint32_t>(second_.size()));
    return index;
}

bool RecordDatabaseWriter::Write(const char* index_path, const char* data_path, const char* second_path) const {
    if (!WriteWholeFile(index_path, IndexBytes()) || !WriteWholeFile(data_path, data_)) return false;
    return !second_path || WriteWholeFile(second_path, second_);
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) { return WriteBytesToFile(path, bytes); }
