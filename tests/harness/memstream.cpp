/*
 * Implements the memory streams as two vtables handed to pack_fopen_vtable, each stream with its
 * own state block on the heap. A reader walks a borrowed byte range with a cursor. A writer
 * appends to a caller-owned vector up to a byte cap and remembers when a write was cut short. Each
 * close handler deletes its state block, so pack_fclose frees it while the bytes stay with the
 * caller. Operations a stream does not support answer EOF, 0 or -1.
 */
#include "harness/memstream.h"

#include <algorithm>
#include <cstring>

namespace harness {
namespace {

// bytes is borrowed; position never passes size, which keeps size - position from wrapping in Read
// and Seek.
struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

// capacity bounds the whole out->size(), bytes already there when opened included; failed stays
// set once any write is cut short.
struct Writer {
    std::vector<uint8_t>* out;
    size_t capacity;
    bool failed;
};

Reader* AsReader(void* userdata) { return static_cast<Reader*>(userdata); }
Writer* AsWriter(void* userdata) { return static_cast<Writer*>(userdata); }

int ReaderClose(void* userdata) {
    delete AsReader(userdata);
    return 0;
}

int ReaderGetc(void* userdata) {
    Reader* r = AsReader(userdata);
    return r->position < r->size ? r->bytes[r->position++] : EOF;
}

int ReaderUngetc(int c, void* userdata) {
    Reader* r = AsReader(userdata);
    // At the start of the buffer it refuses with EOF rather than moving below zero.
    if (r->position == 0) return EOF;
    --r->position;
    return c;
}

long ReaderRead(void* p, long n, void* userdata) {
    Reader* r = AsReader(userdata);
    // A negative n counts as 0.
    const size_t count = std::min(static_cast<size_t>(std::max(n, 0L)), r->size - r->position);
    if (count > 0) std::memcpy(p, r->bytes + r->position, count);
    r->position += count;
    return static_cast<long>(count);
}

int ReaderPutc(int, void*) { return EOF; }
long ReaderWrite(const void*, long, void*) { return 0; }

int ReaderSeek(void* userdata, int offset) {
    Reader* r = AsReader(userdata);
    // Only forward skips within the remaining bytes succeed; asking for more fails with -1 and
    // leaves position as it was.
    if (offset < 0 || static_cast<size_t>(offset) > r->size - r->position) return -1;
    r->position += static_cast<size_t>(offset);
    return 0;
}

int ReaderEof(void* userdata) { return AsReader(userdata)->position >= AsReader(userdata)->size; }
int NoError(void*) { return 0; }

int WriterClose(void* userdata) {
    delete AsWriter(userdata);
    return 0;
}

int WriterGetc(void*) { return EOF; }
int WriterUngetc(int, void*) { return EOF; }
long WriterRead(void*, long, void*) { return 0; }

long WriterWrite(const void* p, long n, void* userdata) {
    Writer* w = AsWriter(userdata);
    const size_t wanted = static_cast<size_t>(std::max(n, 0L));
    // Room is measured against the vector's whole size: with capacity 4 and 3 bytes stored, a
    // 2-byte write stores 1, returns 1 and sets failed.
    const size_t room = w->out->size() < w->capacity ? w->capacity - w->out->size() : 0;
    const size_t count = std::min(wanted, room);
    const uint8_t* bytes = static_cast<const uint8_t*>(p);
    w->out->insert(w->out->end(), bytes, bytes + count);
    if (count < wanted) w->failed = true;
    return static_cast<long>(count);
}

int WriterPutc(int c, void* userdata) {
    const uint8_t byte = static_cast<uint8_t>(c);
    // Goes through WriterWrite so a single byte meets the same cap and sets the same error flag.
    return WriterWrite(&byte, 1, userdata) == 1 ? byte : EOF;
}

int WriterSeek(void*, int) { return -1; }
int WriterEof(void*) { return 0; }
int WriterError(void* userdata) { return AsWriter(userdata)->failed; }

const PACKFILE_VTABLE kReaderVtable = {ReaderClose, ReaderGetc, ReaderUngetc, ReaderRead, ReaderPutc,
                                       ReaderWrite, ReaderSeek,  ReaderEof,    NoError};
const PACKFILE_VTABLE kWriterVtable = {WriterClose, WriterGetc, WriterUngetc, WriterRead, WriterPutc,
                                       WriterWrite, WriterSeek, WriterEof,    WriterError};

}  // namespace

PACKFILE* OpenMemoryReader(const uint8_t* bytes, size_t size) {
    Reader* reader = new Reader{bytes, size, 0};
    PACKFILE* stream = pack_fopen_vtable(&kReaderVtable, reader);
    // When no packfile is made, the close handler never runs, so the state block is freed here.
    if (!stream) delete reader;
    return stream;
}

PACKFILE* OpenMemoryWriter(std::vector<uint8_t>* out, size_t capacity) {
    Writer* writer = new Writer{out, capacity, false};
    PACKFILE* stream = pack_fopen_vtable(&kWriterVtable, writer);
    if (!stream) delete writer;
    return stream;
}

}  // namespace harness
