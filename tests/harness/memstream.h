// Packfiles over memory buffers, for tests, fuzz targets and benchmarks.
//
// A reader sets end of file as soon as its last byte has been read, as the
// library's own file packfiles do, so code under test meets the same trap it
// meets with real files.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace harness {

// Reads `size` bytes at `bytes`; the caller keeps them alive until the
// stream is closed with pack_fclose.
PACKFILE* OpenMemoryReader(const uint8_t* bytes, size_t size);
inline PACKFILE* OpenMemoryReader(const std::vector<uint8_t>& bytes) {
    return OpenMemoryReader(bytes.data(), bytes.size());
}
// The bytes must outlive the stream.
PACKFILE* OpenMemoryReader(std::vector<uint8_t>&& bytes) = delete;

// Appends to `out`. Once `capacity` bytes are stored further writes fail and
// flag the stream's error, like a full disk.
PACKFILE* OpenMemoryWriter(std::vector<uint8_t>* out,
                           size_t capacity = std::numeric_limits<size_t>::max());

}  // namespace harness
