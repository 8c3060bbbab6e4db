// A packfile over a byte vector, for save/load tests and fuzz targets.
// (The library's chunks need a file-backed packfile; this one has none.)
#pragma once

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace harness {

// The state of one stream. Reads take bytes from `position` onward, while writes append at the end
// and leave `position` where it is, so the same object can be written and then read back.
struct MemoryBytes {
    std::vector<unsigned char> bytes;
    size_t position = 0;
};

namespace memory_packfile_detail {

inline int Close(void*) { return 0; }
inline int GetC(void* data) {
    auto* m = static_cast<MemoryBytes*>(data);
    // Answers EOF at the end, and otherwise the byte as a value from 0 to 255, so a 0xFF byte is
    // not mistaken for EOF.
    return m->position < m->bytes.size() ? m->bytes[m->position++] : EOF;
}
inline int UngetC(int c, void* data) {
    auto* m = static_cast<MemoryBytes*>(data);
    // Steps back one byte instead of storing c, so the next read gives the byte already in the
    // buffer; at position 0 nothing moves.
    if (m->position > 0) --m->position;
    return c;
}
inline long Read(void* p, long n, void* data) {
    auto* m = static_cast<MemoryBytes*>(data);
    // Copies at most what remains after position: with 10 bytes and position 7, a request for 5
    // returns 3.
    const size_t count = std::min(static_cast<size_t>(n), m->bytes.size() - m->position);
    if (count) std::memcpy(p, m->bytes.data() + m->position, count);
    m->position += count;
    return static_cast<long>(count);
}
inline int PutC(int c, void* data) {
    static_cast<MemoryBytes*>(data)->bytes.push_back(static_cast<unsigned char>(c));
    return c;
}
inline long Write(const void* p, long n, void* data) {
    auto* bytes = static_cast<const unsigned char*>(p);
    auto& out = static_cast<MemoryBytes*>(data)->bytes;
    out.insert(out.end(), bytes, bytes + n);
    return n;
}
inline int Seek(void* data, int offset) {
    auto* m = static_cast<MemoryBytes*>(data);
    // Clamped at the end: skipping 8 from position 7 of 10 leaves position 10.
    m->position = std::min(m->bytes.size(), m->position + static_cast<size_t>(offset));
    return 0;
}
inline int Eof(void* data) {
    auto* m = static_cast<MemoryBytes*>(data);
    return m->position >= m->bytes.size();
}
inline int Error(void*) { return 0; }

inline PACKFILE_VTABLE* VTable() {
    // One static table serves every stream, since all per-stream state lives in the MemoryBytes
    // passed as user data; Close does nothing, so the caller keeps that object.
    static PACKFILE_VTABLE table = {Close, GetC, UngetC, Read, PutC, Write, Seek, Eof, Error};
    return &table;
}

}  // namespace memory_packfile_detail

// Reads `memory` from its current position, or appends to it.
inline PACKFILE* OpenMemoryPackfile(MemoryBytes* memory) {
    return pack_fopen_vtable(memory_packfile_detail::VTable(), memory);
}

}  // namespace harness
