/*
 * Reads volumes: a signature-checked header with an entry count, a table of offset-and-size pairs,
 * then a data area whose bytes are XORed with a 16-byte key indexed by data position. Entry
 * lookups reopen the file and reread the header on each call. OpenVolumeStream and
 * OpenMemoryStream hand the library read-only packfiles whose userdata is a heap StreamFlags
 * subclass, deleted by the close callback. Table offsets count from the start of the data area, so
 * one key position serves entries read alone, whole data areas streamed and volumes built by
 * BuildVolume.
 */
#include "support/volume.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "support/byteorder.h"
#include "support/slicer.h"
#include "support/wholefile.h"

namespace {

// Leaves the file positioned at its end; every caller seeks again before reading.
int64_t FileSize(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    return size < 0 ? -1 : size;
}

// The header of an open file: its entry count, or -1 when it is no volume.
int64_t ReadEntryCount(FILE* file) {
    uint8_t header[kVolumeHeaderSize];
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, file) != sizeof header)
        return -1;
    // A file shorter than a header, or whose first bytes differ from the signature, answers -1.
    if (std::memcmp(header, kVolumeSignature, sizeof kVolumeSignature) != 0) return -1;
    return ReadLE32(header + 24);
}

bool ReadEntry(FILE* file, int32_t n, VolumeEntry* entry, int64_t* data_start) {
    const int64_t count = ReadEntryCount(file);
    // The count is reread here, so an index past the table fails before any seek.
    if (count < 0 || n < 0 || n >= count) return false;
    uint8_t words[kVolumeEntrySize];
    if (std::fseek(file, kVolumeHeaderSize + kVolumeEntrySize * static_cast<long>(n), SEEK_SET) != 0 ||
        std::fread(words, 1, sizeof words, file) != sizeof words)
        return false;
    entry->offset = static_cast<int32_t>(ReadLE32(words));
    entry->size = static_cast<int32_t>(ReadLE32(words + 4));
    // data_start is where offset 0 points: the first byte after the whole table.
    if (data_start) *data_start = kVolumeHeaderSize + kVolumeEntrySize * count;
    // Stored words of 2^31 or more turn negative as int32_t and make the entry unusable, though it
    // is still filled in.
    return entry->offset >= 0 && entry->size >= 0;
}

// What every stream of this unit reports; the library's userdata pointer is
// always one of these.
struct StreamFlags {
    bool eof = false;  // set by a read that came up short, never earlier
    bool error = false;
};

StreamFlags* Flags(void* userdata) { return static_cast<StreamFlags*>(userdata); }

// The streams are read-only.
int RefusePutc(int, void* userdata) {
    Flags(userdata)->error = true;
    return EOF;
}

long RefuseWrite(const void*, long, void* userdata) {
    Flags(userdata)->error = true;
    return 0;
}

int FlagsEof(void* userdata) { return Flags(userdata)->eof; }
int FlagsError(void* userdata) { return Flags(userdata)->error; }

// The state behind one stream opened by OpenVolumeStream.
struct VolumeStream : StreamFlags {
    FilePtr file;
    bool keyed = false;
    uint64_t position = 0;  // data position of the next byte
};

// userdata is always handed to the library as a StreamFlags pointer, so this downcasts from that
// base.
VolumeStream* Stream(void* userdata) { return static_cast<VolumeStream*>(Flags(userdata)); }

int VolumeClose(void* userdata) {
    delete Stream(userdata);
    return 0;
}

long VolumeRead(void* p, long n, void* userdata) {
    VolumeStream* s = Stream(userdata);
    if (n <= 0) return 0;
    const size_t got = std::fread(p, 1, static_cast<size_t>(n), s->file.get());
    // The key index follows position, so reads of any length decode the same as one read of the
    // whole area. For example, a 4-byte read at position 14 uses key indices 15, 0, 1 and 2.
    if (s->keyed) XorWithVolumeKey(static_cast<uint8_t*>(p), got, s->position);
    s->position += got;
    // Only a short read sets eof; a read ending exactly at the file's end leaves it clear until
    // the next read.
    if (got < static_cast<size_t>(n)) s->eof = true;
    return static_cast<long>(got);
}

int VolumeGetc(void* userdata) {
    uint8_t c;
    return VolumeRead(&c, 1, userdata) == 1 ? c : EOF;
}

int VolumeUngetc(int c, void* userdata) {
    VolumeStream* s = Stream(userdata);
    // Steps the file back one byte instead of storing c, so the next read returns the file's own
    // byte, decoded again.
    if (s->position == 0 || std::fseek(s->file.get(), -1, SEEK_CUR) != 0) return EOF;
    --s->position;
    s->eof = false;
    return c;
}

int VolumeSeek(void* userdata, int offset) {
    VolumeStream* s = Stream(userdata);
    if (offset < 0) return -1;
    const int64_t here = std::ftell(s->file.get());
    const int64_t size = FileSize(s->file.get());
    // Only forward skips are done, clamped to the file's size. At 100 in a 110-byte file, offset
    // 20 moves to 110, adds 10 to position, sets eof and answers -1.
    const int64_t target = std::min<int64_t>(here + offset, size);
    // FileSize left the file at its end, so this seek is what puts it at the target.
    std::fseek(s->file.get(), static_cast<long>(target), SEEK_SET);
    s->position += static_cast<uint64_t>(target - here);
    if (target - here < offset) {
        s->eof = true;
        return -1;
    }
    return 0;
}

PACKFILE_VTABLE volume_vtable = {VolumeClose, VolumeGetc,  VolumeUngetc, VolumeRead, RefusePutc,
                                 RefuseWrite, VolumeSeek, FlagsEof,     FlagsError};

struct MemoryStream : StreamFlags {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

MemoryStream* Memory(void* userdata) { return static_cast<MemoryStream*>(Flags(userdata)); }

int MemoryClose(void* userdata) {
    delete Memory(userdata);
    return 0;
}

long MemoryRead(void* p, long n, void* userdata) {
    MemoryStream* m = Memory(userdata);
    if (n <= 0) return 0;
    // got is clamped to the bytes left, so position never passes the end, and a read at the end
    // copies nothing and sets eof.
    const size_t got = std::min(static_cast<size_t>(n), m->bytes.size() - m->position);
    if (got) std::memcpy(p, m->bytes.data() + m->position, got);
    m->position += got;
    if (got < static_cast<size_t>(n)) m->eof = true;
    return static_cast<long>(got);
}

int MemoryGetc(void* userdata) {
    MemoryStream* m = Memory(userdata);
    if (m->position >= m->bytes.size()) {
        m->eof = true;
        return EOF;
    }
    return m->bytes[m->position++];
}

int MemoryUngetc(int c, void* userdata) {
    MemoryStream* m = Memory(userdata);
    if (m->position == 0) return EOF;
    // Unlike the volume stream, the pushed-back value overwrites the stored byte, so the next read
    // returns c itself.
    m->bytes[--m->position] = static_cast<uint8_t>(c);
    m->eof = false;
    return c;
}

int MemorySeek(void* userdata, int offset) {
    MemoryStream* m = Memory(userdata);
    if (offset < 0) return -1;
    const size_t left = m->bytes.size() - m->position;
    // A skip past the end parks the position at the end with eof set.
    if (static_cast<size_t>(offset) > left) {
        m->position = m->bytes.size();
        m->eof = true;
        return -1;
    }
    m->position += static_cast<size_t>(offset);
    return 0;
}

PACKFILE_VTABLE memory_vtable = {MemoryClose, MemoryGetc,  MemoryUngetc, MemoryRead, RefusePutc,
                                 RefuseWrite, MemorySeek, FlagsEof,     FlagsError};

}  // namespace

void XorWithVolumeKey(uint8_t* bytes, size_t count, uint64_t first_position) {
    // The key is indexed one past the data position: position 0 takes key index 1, and position 15
    // takes index 0. XOR undoes itself, so the same call encodes and decodes.
    for (size_t i = 0; i < count; ++i) bytes[i] ^= kVolumeKey[(first_position + i + 1) & 15];
}

bool ReadVolumeEntry(const char* path, int32_t n, VolumeEntry* entry) {
    FilePtr file = OpenRegularFile(path);
    return file && ReadEntry(file.get(), n, entry, nullptr);
}

bool ReadVolumeEntryBytes(const char* path, int32_t n, std::vector<uint8_t>* bytes, std::string* problem) {
    std::string ignored;
    // why refers to the caller's string or to a local one, so each failure below can assign it
    // unconditionally.
    std::string& why = problem ? *problem : ignored;
    WholeFile opened = WholeFile::kRead;
    FilePtr file = OpenRegularFile(path, &opened);
    if (!file) return (why = WholeFileProblem(opened)), false;
    const int64_t count = ReadEntryCount(file.get());
    if (count < 0) return (why = "not an archive"), false;
    if (n < 0 || n >= count) return (why = "no such entry"), false;
    VolumeEntry entry;
    int64_t data_start = 0;
    if (!ReadEntry(file.get(), n, &entry, &data_start)) return (why = "its place in the entry table is damaged"), false;
    const int64_t start = data_start + entry.offset;
    // The entry must lie wholly inside the file; this is checked before the resize, so a damaged
    // size allocates nothing.
    if (start + entry.size > FileSize(file.get())) return (why = "runs past the end of the file"), false;
    bytes->resize(static_cast<size_t>(entry.size));
    if (std::fseek(file.get(), static_cast<long>(start), SEEK_SET) != 0 ||
        std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size())
        return (why = "cannot be read"), false;
    // The entry's offset is its data position, which is where the key index starts for bytes
    // BuildVolume encoded.
    XorWithVolumeKey(bytes->data(), bytes->size(), static_cast<uint64_t>(entry.offset));
    return true;
}

std::string VolumeProblem(const char* path) {
    WholeFile opened = WholeFile::kRead;
    FilePtr file = OpenRegularFile(path, &opened);
    if (!file) return WholeFileProblem(opened);
    const int64_t size = FileSize(file.get());
    // An empty file gets its own answer before the header check would call it not an archive.
    if (size == 0) return "empty";
    const int64_t count = ReadEntryCount(file.get());
    if (count < 0) return "not an archive";
    const int64_t data_start = kVolumeHeaderSize + kVolumeEntrySize * count;
    // Counts above INT32_MAX are rejected here, which keeps the int32_t loop counter below in
    // range.
    if (count > INT32_MAX || data_start > size) return FormatString("its table of %lld entries runs past its end",
                                                                   static_cast<long long>(count));
    for (int32_t n = 0; n < count; ++n) {
        VolumeEntry entry;
        // Entries whose words turn negative are passed over here, not reported.
        if (!ReadEntry(file.get(), n, &entry, nullptr)) continue;  // an unusable entry is marked so
        // With data_start 40, offset 10 and size 8, the file must hold at least 58 bytes. The
        // function answers an empty string only when every usable entry fits.
        if (data_start + entry.offset + entry.size > size)
            return FormatString("entry %d runs past the end of the file", static_cast<int>(n));
    }
    return "";
}

int32_t VolumeEntryCount(const char* path) {
    FilePtr file = OpenRegularFile(path);
    if (!file) return -1;
    const int64_t count = ReadEntryCount(file.get());
    if (count < 0 || count > INT32_MAX) return -1;
    // -1 covers files that cannot be opened, non-volumes and tables running past the file's end.
    return kVolumeHeaderSize + kVolumeEntrySize * count > FileSize(file.get()) ? -1 : static_cast<int32_t>(count);
}

PACKFILE* OpenVolumeStream(const char* path, const char* mode) {
    // "rv" XORs every byte with the key even when the file has no volume header, while "r" does so
    // only for a volume. Any other mode is refused.
    const bool volume_mode = std::strcmp(mode, "rv") == 0;
    if (!volume_mode && std::strcmp(mode, "r") != 0) return nullptr;
    auto stream = std::make_unique<VolumeStream>();
    stream->file = OpenRegularFile(path);
    if (!stream->file) return nullptr;
    const int64_t count = ReadEntryCount(stream->file.get());
    // A volume is streamed from its data area as one run of all entries, a plain file from byte 0;
    // position counts from there either way.
    const int64_t data_start = count < 0 ? 0 : kVolumeHeaderSize + kVolumeEntrySize * count;
    if (std::fseek(stream->file.get(), static_cast<long>(data_start), SEEK_SET) != 0) return nullptr;
    stream->keyed = volume_mode || count >= 0;
    // The cast to StreamFlags makes the userdata the base pointer that Flags, Stream and Memory
    // all downcast from.
    PACKFILE* packfile = pack_fopen_vtable(&volume_vtable, static_cast<StreamFlags*>(stream.get()));
    // Ownership passes to the packfile only when it opens; otherwise unique_ptr frees the stream.
    if (packfile) stream.release();
    return packfile;
}

PACKFILE* OpenMemoryStream(std::vector<uint8_t> bytes) {
    auto stream = std::make_unique<MemoryStream>();
    stream->bytes = std::move(bytes);
    PACKFILE* packfile = pack_fopen_vtable(&memory_vtable, static_cast<StreamFlags*>(stream.get()));
    if (packfile) stream.release();
    return packfile;
}

// Lays out header, table and data as ReadEntry expects. Offsets accumulate, so entries of 3 and 5
// bytes get the pairs (0, 3) and (3, 5) and an 8-byte data area.
std::vector<uint8_t> BuildVolume(const std::vector<std::vector<uint8_t>>& entries) {
    std::vector<uint8_t> out(kVolumeSignature, kVolumeSignature + sizeof kVolumeSignature);
    AppendLE(out, static_cast<uint32_t>(entries.size()));
    AppendLE(out, 0);
    uint32_t offset = 0;
    for (const auto& entry : entries) {
        AppendLE(out, offset);
        AppendLE(out, static_cast<uint32_t>(entry.size()));
        offset += static_cast<uint32_t>(entry.size());
    }
    const size_t data_start = out.size();
    for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    // The data area is keyed from position 0, matching ReadVolumeEntryBytes keying each entry from
    // its offset.
    XorWithVolumeKey(out.data() + data_start, out.size() - data_start, 0);
    return out;
}
