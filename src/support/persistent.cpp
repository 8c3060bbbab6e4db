#include "support/persistent.h"

#include <algorithm>
#include <vector>

#include "support/byteorder.h"

namespace {

uint32_t pending_tag = kNoPendingTag;
bool short_read = false;

// Strings longer than this are damage, not text; it also bounds what one
// forged length can make us allocate before the read proves it false.
constexpr uint32_t kMaxStringLength = 1u << 24;
constexpr uint32_t kReadChunk = 1u << 16;

bool ReadExactly(PACKFILE* stream, void* buffer, uint32_t length) {
    const long got = pack_fread(buffer, static_cast<long>(length), stream);
    if (got != static_cast<long>(length)) short_read = true;
    return !short_read;
}

}  // namespace

bool Persistent::Save(PACKFILE* stream) { return Save32(stream, GetTag()) != -1; }

bool Persistent::Load(PACKFILE* stream) {
    if (pending_tag == kNoPendingTag) return Load32(stream) == GetTag() && StreamOk(stream);
    if (pending_tag != GetTag()) return false;
    pending_tag = kNoPendingTag;
    return true;
}

void BeginLoad() {
    pending_tag = kNoPendingTag;
    short_read = false;
}

bool StreamOk(PACKFILE* stream) { return !short_read && !pack_ferror(stream); }
bool HadShortRead() { return short_read; }

int Save32(PACKFILE* stream, uint32_t value) {
    uint8_t bytes[4];
    WriteBE32(bytes, value);
    return pack_fwrite(bytes, 4, stream) == 4 ? 0 : -1;
}

uint32_t Load32(PACKFILE* stream) {
    uint8_t bytes[4];
    if (!ReadExactly(stream, bytes, 4)) return 0xFFFFFFFFu;
    return ReadBE32(bytes);
}

void Save8(PACKFILE* stream, uint8_t value) { pack_putc(value, stream); }

uint8_t Load8(PACKFILE* stream) {
    uint8_t value = 0xFF;
    ReadExactly(stream, &value, 1);
    return value;
}

uint32_t StringChecksum(const unsigned char* bytes, uint32_t length) {
    uint32_t h = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
        h = ((h ^ b) + i) ^ i;
    }
    return h;
}

int SaveString(PACKFILE* stream, const char* text) {
    const uint32_t length = static_cast<uint32_t>(std::char_traits<char>::length(text)) + 1;
    Save32(stream, length);
    pack_fwrite(text, static_cast<long>(length), stream);
    return Save32(stream, StringChecksum(reinterpret_cast<const unsigned char*>(text), length));
}

bool LoadString(PACKFILE* stream, std::string* out) {
    const uint32_t length = Load32(stream);
    if (!StreamOk(stream) || length == 0 || length > kMaxStringLength) return false;
    // Grow as the bytes really arrive, so a forged length costs nothing.
    std::vector<unsigned char> bytes;
    for (uint32_t done = 0; done < length;) {
        const uint32_t step = std::min(kReadChunk, length - done);
        bytes.resize(done + step);
        if (!ReadExactly(stream, bytes.data() + done, step)) return false;
        done += step;
    }
    const uint32_t stored = Load32(stream);
    if (!StreamOk(stream) || bytes.back() != 0 || stored != StringChecksum(bytes.data(), length)) return false;
    // The text ends at its first NUL, as it did when it was written.
    out->assign(reinterpret_cast<const char*>(bytes.data()));
    return true;
}

uint32_t PeekTag(PACKFILE* stream) {
    pending_tag = Load32(stream);
    return pending_tag;
}

uint32_t PendingTag() { return pending_tag; }
