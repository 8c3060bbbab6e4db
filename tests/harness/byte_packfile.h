// A PACKFILE over bytes in memory, so save/load code runs without files.
// Writes append to `bytes`; reads consume them from `read_at` on.
#pragma once

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace harness {

// One buffer is both sink and source: writes append at the end and reads advance read_at, so a
// test can save into it and load back from the same object with no reset in between.
struct ByteBuffer {
    std::vector<unsigned char> bytes;
    size_t read_at = 0;

    // Clamping read_at to the size keeps the count at zero rather than letting the unsigned
    // subtraction wrap.
    size_t Unread() const { return bytes.size() - std::min(read_at, bytes.size()); }
};

namespace byte_packfile_detail {

inline ByteBuffer& Of(void* userdata) { return *static_cast<ByteBuffer*>(userdata); }

inline int Close(void*) { return 0; }

inline int GetC(void* userdata) {
    ByteBuffer& b = Of(userdata);
    // The byte comes back as 0..255 through unsigned char, so it is never mistaken for EOF, which
    // means nothing is left.
    return b.Unread() ? b.bytes[b.read_at++] : EOF;
}

inline int UngetC(int c, void* userdata) {
    ByteBuffer& b = Of(userdata);
    // Pushing back overwrites the byte before read_at with c, so the buffer afterwards holds c
    // there; at the very start there is nothing to step back over.
    if (b.read_at == 0) return EOF;
    b.bytes[--b.read_at] = static_cast<unsigned char>(c);
    return c;
}

inline long Read(void* to, long n, void* userdata) {
    ByteBuffer& b = Of(userdata);
    // A negative n counts as zero and a short buffer gives a short read: with 10 bytes unread and
    // n = 16, 10 bytes are copied and 10 is returned.
    const size_t count = std::min(static_cast<size_t>(std::max(n, 0L)), b.Unread());
    if (count) std::memcpy(to, b.bytes.data() + b.read_at, count);
    b.read_at += count;
    return static_cast<long>(count);
}

inline int PutC(int c, void* userdata) {
    Of(userdata).bytes.push_back(static_cast<unsigned char>(c));
    return c;
}

inline long Write(const void* from, long n, void* userdata) {
    const auto* first = static_cast<const unsigned char*>(from);
    // Writes ignore read_at and always go to the end.
    Of(userdata).bytes.insert(Of(userdata).bytes.end(), first, first + n);
    return n;
}

inline int Seek(void* userdata, int offset) {
    ByteBuffer& b = Of(userdata);
    // Seeks only go forward from the read position and stay within the unread bytes: with 4
    // unread, offset 5 returns -1 and leaves the position unchanged.
    if (offset < 0 || static_cast<size_t>(offset) > b.Unread()) return -1;
    b.read_at += static_cast<size_t>(offset);
    return 0;
}

inline int AtEnd(void* userdata) { return Of(userdata).Unread() == 0; }
inline int Error(void*) { return 0; }

// The entries follow the field order of PACKFILE_VTABLE; errors are never reported.
inline const PACKFILE_VTABLE kVtable = {Close, GetC, UngetC, Read, PutC, Write, Seek, AtEnd, Error};

}  // namespace byte_packfile_detail

// Opens a stream over `buffer`, which must outlive it; close with pack_fclose.
inline PACKFILE* OpenByteStream(ByteBuffer* buffer) {
    return pack_fopen_vtable(&byte_packfile_detail::kVtable, buffer);
}

}  // namespace harness
