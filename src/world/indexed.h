// Record databases: a data file of variable-length records and an index file
// of 8-byte entries, each two little-endian 32-bit offsets (column 0 into the
// data file, column 1 into the second data file). Record n of a column runs
// from entry n's offset to entry n + 1's, so an index of E entries holds
// E - 1 records: (index size / 8) - 1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Where one record lies in its data file.
struct RecordSpan {
    uint32_t offset;
    uint32_t size;
};

// Reads entries `index` and `index` + 1 of an open index file. False when
// they cannot be read whole, the column is not 0 or 1, or the end offset
// lies below the start.
bool ReadRecordSpan(FILE* index_file, int column, uint32_t index, RecordSpan* span);

// Reads the span's bytes from an open data file. False for an empty span and
// for one that runs past the end of the file (checked before allocating).
bool ReadRecordBytes(FILE* data_file, RecordSpan span, std::vector<uint8_t>* record);

// Record `index` of `column`, finding both files through the file manager.
// The data file named must be the one the column refers to. Every failure is
// fatal: a missing file, an index or record that cannot be read, an empty
// record, or no memory for it.
std::vector<uint8_t> ReadIndexedRecord(const char* data_file, const char* index_file, int column, uint32_t index);

// The same without ending the program: false, and the record emptied, for
// a file that is missing, an index beyond the database, an empty record or
// one that cannot be read (a saved game's reference to a record is checked
// with it).
bool ReadIndexedRecordIfPresent(const char* data_file, const char* index_file, int column, uint32_t index,
                                std::vector<uint8_t>* record);

// The number of records of a database read whole at the start of a game:
// (index size / 8) - 1, where the index must hold whole entries and its last
// entry's `column` must end `data_file` exactly. Anything else is fatal,
// naming the files, as a missing or unreadable file is.
uint32_t CheckedRecordCount(const char* index_file, int column, const char* data_file);
