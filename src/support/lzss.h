// LZSS with a 4096-byte window and matches of 3 to 18 bytes.
//
// Stream: groups of a flag byte and up to eight items, flag bits used from
// the lowest up; a set bit is a literal byte, a clear bit a reference of two
// bytes b1 b2 to ring position b1 | (b2 & 0xF0) << 4, length (b2 & 0x0F) + 3.
// Before the first item the ring holds the fill byte everywhere and writing
// starts at position 4078. Maps fill with blanks; the library's compressed
// packfiles and archive chunks fill with zeros.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t kLzssBlankFill = 0x20;
constexpr uint8_t kLzssZeroFill = 0x00;

// Expands `source` into `destination`, never writing more than `capacity`
// bytes. Stops quietly at the end of the input (an item cut short is
// dropped). Answers the number of bytes written.
size_t DecodeLzss(const uint8_t* source, size_t length, uint8_t* destination, size_t capacity,
                  uint8_t fill = kLzssBlankFill);

// Reads `compressed_length` bytes from the stream (fewer when it ends first),
// whatever the capacity, and expands them into `destination` as above, with
// the blank fill.
int32_t DecodeLzssFromPackfile(PACKFILE* stream, uint8_t* destination, int32_t compressed_length,
                               int32_t capacity);

// The matching encoder: binary search trees over the ring, references only
// for matches longer than 2 bytes.
std::vector<uint8_t> EncodeLzss(const uint8_t* source, size_t length, uint8_t fill = kLzssBlankFill);
