/*
 * Builds a record database in memory and writes it as three files. Add appends each record's two
 * byte blocks and remembers where each began; IndexBytes writes those starts as little-endian
 * 32-bit pairs, then a closing pair of totals.
 */
#include "recordwriter.h"

#include <cstdio>

namespace {

// Offsets are stored in 32 bits, so neither buffer may grow past this.
constexpr uint64_t kLargestOffset = UINT32_MAX;

void AppendLittleEndian(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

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
        AppendLittleEndian(&index, entry.data);
        AppendLittleEndian(&index, entry.second);
    }
    // The closing pair bounds the last record: with records of 3 and 5 bytes, the data offsets
    // read 0, 3, 8.
    AppendLittleEndian(&index, static_cast<uint32_t>(data_.size()));
    AppendLittleEndian(&index, static_cast<uint32_t>(second_.size()));
    return index;
}

bool RecordDatabaseWriter::Write(const char* index_path, const char* data_path, const char* second_path) const {
    if (!WriteWholeFile(index_path, IndexBytes()) || !WriteWholeFile(data_path, data_)) return false;
    // A null second_path skips the third file.
    return !second_path || WriteWholeFile(second_path, second_);
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    // An empty buffer still leaves an empty file.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
