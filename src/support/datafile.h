// The datafile body inside archive entries, read into the library's own
// DATAFILE arrays so that get_datafile_property and unload_datafile work on
// them.
//
// Body: u32 BE object count, then per object any property records ("prop",
// u32 BE id, u32 BE length, the bytes), the u32 BE type code and the object
// data as a chunk. A chunk header has three words: u32 BE (unpacked size XOR
// r), i32 BE stored size (negated when the data is LZSS-packed with a zero
// ring fill), u32 LE r below 2^28. "FILE" objects hold a nested body whose
// chunks use the same header.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kChunkKeyLimit = 1u << 28;
constexpr int kMaxDatafileNesting = 32;
// All packed chunks of one body together unpack to at most this many times
// the body's size: packing inside packing at the full ratio still loads, but
// nesting cannot multiply it without end.
constexpr uint64_t kMaxBodyExpansion = 81;

// Reads a whole body. Null when anything is malformed, truncated, claims
// more bytes than there are or unpacks to more than kMaxBodyExpansion times
// the body's size; every loaded object is then freed again.
DATAFILE* ReadDatafileBody(const uint8_t* bytes, size_t size);

// Reads the chunk at `*position`: its decoded payload, and the position just
// past it. False when the chunk is malformed. A packed chunk's unpacked size
// is taken from `*unpack_budget` when one is given; false when it exceeds it.
bool ReadChunk(const uint8_t* bytes, size_t size, size_t* position, std::vector<uint8_t>* payload,
               uint64_t* unpack_budget = nullptr);

// The payload of a chunk from its `stored` bytes: the bytes themselves, or
// their LZSS expansion (zero ring fill) when packed. False when the unpacked
// size is not what the bytes give, or more than they could expand to, or
// than the budget (as for ReadChunk) has left.
bool UnpackChunkData(const uint8_t* data, uint32_t stored, uint32_t unpacked, bool packed,
                     std::vector<uint8_t>* payload, uint64_t* unpack_budget = nullptr);

// Whether objects of the type are kept as their bytes (dat points at `size`
// bytes) rather than as a structure of the library's (an image, a font, a
// sample, a nested datafile).
bool IsByteObjectType(uint32_t type);

// Whether the bytes are a well-formed object of a library type ("BMP ",
// "RLE ", "FONT", "SAMP") whose reader consumes no more than the bytes given
// and allocates no more than they justify.
bool IsWellFormedLibraryObject(uint32_t type, const uint8_t* bytes, size_t size);
