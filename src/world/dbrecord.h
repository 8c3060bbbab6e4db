// The fields of one record of a record database, read in order: little-endian
// 32-bit words, NUL-terminated texts and dice. Every read is bounded by the
// record: the first one that would pass its end fails the reader, and from
// then on every read answers 0 or an empty text, so a parser reads its fields
// and asks ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/dice.h"

class RecordReader {
public:
    RecordReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    explicit RecordReader(const std::vector<uint8_t>& bytes) : RecordReader(bytes.data(), bytes.size()) {}

    int32_t Word();
    // The bytes up to the next NUL, which is passed over; a text without its
    // NUL fails.
    std::string Text();
    // {count, sides, bonus}.
    DiceRecord Dice();
    // A count that the rest of the record must be able to hold: each of the
    // `count` items takes at least `least_size` bytes. A negative count or one
    // the remaining bytes cannot hold fails.
    int32_t Count(int32_t count, size_t least_size);
    void Skip(size_t size);

    // Fails the reader (a value the record may not hold).
    void Fail() { failed_ = true; }
    bool ok() const { return !failed_; }
    size_t position() const { return position_; }
    size_t Left() const { return failed_ ? 0 : size_ - position_; }

private:
    const uint8_t* Take(size_t size);

    const uint8_t* bytes_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
};

// The head of the variable part of every record of a scripted object: the
// script chunk of "lscripts.tpk" that defines its class (-1 none), and the
// class name, an identifier (or empty): anything else fails the reader.
struct ScriptHead {
    int32_t chunk = -1;
    std::string class_name;
};

ScriptHead ReadScriptHead(RecordReader& in);

// A damage ramp as records hold it: the damage kind (a resistance index, -1
// none), then the ramp's four values, stored as words and kept as 16 bits.
struct DamageRecord {
    int32_t kind = -1;
    int16_t a = 0;
    int16_t b = 0;
    int16_t c = 0;
    int16_t d = 0;
};

DamageRecord ReadDamageRecord(RecordReader& in);

// The names of a character or an object: the name and the gender text are
// always there; an empty suffix, plural suffix or prefix means none.
struct RecordNames {
    std::string name;
    std::string suffix;
    std::string plural;
    std::string prefix;
    std::string gender;
};

// Whether the bytes are texts each ended by its NUL (descriptions: one text,
// or pieces and an empty one), every text UTF-8.
bool IsTextPieces(const uint8_t* bytes, size_t size);

// Five texts: name, suffix, plural suffix, prefix, gender text; bytes that
// are not UTF-8 text fail the reader.
RecordNames ReadRecordNames(RecordReader& in);
