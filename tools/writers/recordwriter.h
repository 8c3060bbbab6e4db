// Builds record databases in the layout ReadIndexedRecord reads: records in
// order, each with its part for the data file and, for databases that have
// one, its part for the second data file.
#pragma once

#include <cstdint>
#include <vector>

class RecordDatabaseWriter {
public:
    // Appends a record. False, and nothing added, when the data would pass
    // the 32-bit offsets of the index.
    bool Add(const std::vector<uint8_t>& data, const std::vector<uint8_t>& second = {});

    uint32_t Count() const { return static_cast<uint32_t>(starts_.size()); }

    // The files' contents: the index (one entry per record and the end
    // entry), the data file and the second data file.
    std::vector<uint8_t> IndexBytes() const;
    const std::vector<uint8_t>& DataBytes() const { return data_; }
    const std::vector<uint8_t>& SecondDataBytes() const { return second_; }

    // Writes the index and the data file, and the second data file when a
    // path is given. False when any of them cannot be written whole.
    bool Write(const char* index_path, const char* data_path, const char* second_path = nullptr) const;

    // The same database in one data file: every record's second part after
    // all the first parts, the index's second column pointing there (the
    // potions keep their descriptions so).
    std::vector<uint8_t> SharedIndexBytes() const;
    std::vector<uint8_t> SharedDataBytes() const;
    bool WriteShared(const char* index_path, const char* data_path) const;

private:
    std::vector<uint8_t> IndexWithSecondFrom(uint64_t second_base) const;

    struct Entry {
        uint32_t data;
        uint32_t second;
    };
    std::vector<Entry> starts_;
    std::vector<uint8_t> data_;
    std::vector<uint8_t> second_;
};

// Writes `bytes` as the whole file at `path`; false on any failure.
bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes);
