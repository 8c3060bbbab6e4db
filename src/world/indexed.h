// Record databases: a data file of variable-length records and an index file
// of 8-byte entries, each two little-endian 32-bit offsets (column 0 into the
// data file, column 1 into the second data file). Record n of a column runs
// from entry n's offset to entry n + 1's, so an index of E entries holds
// E - 1 records: (index size / 8) - 1.
#pragma once

#include <cstddef>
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
// fatal, naming the file at fault and what is wrong with it: a missing file
// or one that is not a regular file, an index without the record or not
// made of whole entries, an empty record, or a data file cut short.
std::vector<uint8_t> ReadIndexedRecord(const char* data_file, const char* index_file, int column, uint32_t index);

// The same, but false (and the record emptied) when the index holds no
// record `index`, or an empty one (the writers leave an id the sources skip
// empty): a script's or a saved game's reference to a record is checked
// with it. A database that cannot be read is as fatal as above:
// the game cannot run without it, whatever was asked of it.
bool ReadIndexedRecordIfPresent(const char* data_file, const char* index_file, int column, uint32_t index,
                                std::vector<uint8_t>* record);

// The number of records of a database read whole at the start of a game:
// (index size / 8) - 1, where the index must hold whole entries and its last
// entry's `column` must end `data_file` exactly. Anything else is fatal,
// naming the file at fault, as a missing or unreadable file is.
uint32_t CheckedRecordCount(const char* index_file, int column, const char* data_file);

// A database's files: its index and the data file of each column it uses
// (null for a column it leaves unused; both columns may name one file).
struct DatabaseFiles {
    const char* index_file;
    const char* column_files[2];
};

// Fatal, naming the file at fault and what is wrong with it, unless the
// index holds whole entries and at least one record, the offsets of each
// used column never go back, and the records of each data file end where
// the file does. Start-up checks every database with it, so that a damaged
// one ends the program before a game has begun rather than when a record
// is first needed.
void CheckDatabase(const DatabaseFiles& database);

// How a column's records are read as made: false for one that is damaged,
// with what `fault` says of it ("its fields do not fit it").
struct RecordCheck {
    bool (*fits)(const uint8_t* bytes, size_t size);
    const char* fault;
};

// CheckDatabase, and then every record there is (an empty one is an id the
// sources skip) of each column with a check: one that fails is fatal,
// naming its data file and the record. Start-up reads the game's databases
// whole so, since a record a game reads only late (a missile's, say) would
// otherwise end the program in the middle of play, or not at all.
void CheckDatabaseRecords(const DatabaseFiles& database, const RecordCheck (&checks)[2]);
