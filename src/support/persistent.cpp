/*
 * Writes and reads big-endian words, bytes and checksummed string records over a PACKFILE, with
 * the first failure latched in PersistentStream so later writes are skipped and later reads answer
 * zeros. A LoadStream may read a tag ahead with PeekTag, and ExpectTag then takes that pending tag
 * instead of reading a word. Chunks open a sub-PACKFILE with pack_fopen_chunk, run the body on a
 * separate stream over it, close it and then copy any failure into the parent, which is why the
 * parent must stay unused meanwhile.
 */
#include "support/persistent.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/byteorder.h"

namespace {

// Strings longer than this are damage, not text; it also bounds what one
// forged length can make us allocate before the read proves it false.
constexpr uint32_t kMaxStringLength = 1u << 24;
// String bytes arrive in steps of at most 64 KiB, so memory grows only as real data is read.
constexpr uint32_t kReadChunk = 1u << 16;

}  // namespace

PersistentStream::PersistentStream(PACKFILE* file, bool writing) : file_(file), writing_(writing) {
    // With error_ set, ok() and error() stop before pack_ferror ever sees the null file.
    if (!file_) error_ = StreamError::kFileError;
}

StreamError PersistentStream::error() const {
    // A file error is reported without being latched into error_.
    if (error_ == StreamError::kNone && pack_ferror(file_)) return StreamError::kFileError;
    return error_;
}

void PersistentStream::Fail(StreamError why) {
    // Passing kNone still records kDamaged, so every call to Fail leaves the stream failed; a
    // later cause never replaces the first.
    if (error_ == StreamError::kNone) error_ = why == StreamError::kNone ? StreamError::kDamaged : why;
}

void SaveStream::Write(const void* bytes, uint32_t length) {
    if (failed()) return;
    // A short write latches kWriteFailed and every later Write returns at once.
    if (pack_fwrite(bytes, static_cast<long>(length), file()) != static_cast<long>(length))
        Fail(StreamError::kWriteFailed);
}

void SaveStream::Save32(uint32_t value) {
    uint8_t bytes[4];
    WriteBE32(bytes, value);
    Write(bytes, 4);
}

void SaveStream::Save8(uint8_t value) { Write(&value, 1); }

uint32_t StringChecksum(const unsigned char* bytes, uint32_t length) {
    uint32_t h = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // Each byte is sign-extended, so 0x80 to 0xFF add set high bits; saving and loading must
        // use the same sign rule.
        const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
        // For "A" with its NUL: i = 0 gives h = 0x41, i = 1 gives ((0x41 ^ 0) + 1) ^ 1 = 0x43; the
        // addition wraps modulo 2^32.
        h = ((h ^ b) + i) ^ i;
    }
    return h;
}

void SaveStream::SaveString(const char* text) {
    // The length counts the NUL, so "hi" is written as 3, 'h', 'i', 0 and a checksum over those
    // three bytes.
    const uint32_t length = static_cast<uint32_t>(std::strlen(text)) + 1;
    Save32(length);
    Write(text, length);
    Save32(StringChecksum(reinterpret_cast<const unsigned char*>(text), length));
}

bool LoadStream::Read(void* bytes, uint32_t length) {
    if (!failed() && pack_fread(bytes, static_cast<long>(length), file()) == static_cast<long>(length))
        return true;
    // Also reached when the stream had already failed; Fail keeps the earlier cause.
    Fail(StreamError::kShortRead);
    // Zeroing the buffer is what makes every read after a failure answer 0.
    std::memset(bytes, 0, length);
    return false;
}

uint32_t LoadStream::Load32() {
    uint8_t bytes[4];
    Read(bytes, 4);
    return ReadBE32(bytes);
}

uint8_t LoadStream::Load8() {
    uint8_t value = 0;
    Read(&value, 1);
    return value;
}

std::string LoadStream::LoadString() {
    std::optional<std::string> text = LoadCheckedString();
    // A record read whole but not checking, which LoadCheckedString answers without failing, is
    // turned into kDamaged here.
    if (!text) Fail(StreamError::kDamaged);
    return text.value_or(std::string());
}

std::optional<std::string> LoadStream::LoadCheckedString() {
    const uint32_t length = Load32();
    if (failed()) return {};
    // Zero is refused because a record always holds at least its NUL.
    if (length == 0 || length > kMaxStringLength) {
        Fail(StreamError::kDamaged);
        return {};
    }
    // Grow as the bytes really arrive, so a forged length costs nothing.
    std::vector<unsigned char> bytes;
    for (uint32_t done = 0; done < length;) {
        const uint32_t step = std::min(kReadChunk, length - done);
        bytes.resize(done + step);
        // Read has already failed the stream with kShortRead.
        if (!Read(bytes.data() + done, step)) return {};
        done += step;
    }
    const uint32_t stored = Load32();
    if (failed()) return {};
    // The stream is already past the checksum, so answering nothing here lets reading go on with
    // the next field.
    if (bytes.back() != 0 || stored != StringChecksum(bytes.data(), length)) return std::nullopt;
    // The text ends at its first NUL, as it did when it was written.
    return std::string(reinterpret_cast<const char*>(bytes.data()));
}

uint32_t LoadStream::PeekTag() {
    const uint32_t tag = Load32();
    // After a failure no tag is kept pending, so ExpectTag reads a word, which answers 0.
    pending_tag_ = failed() ? kNoPendingTag : tag;
    return tag;
}

void LoadStream::ExpectTag(uint32_t tag) {
    // Without a pending tag the word is read and consumed even when it does not match.
    if (pending_tag_ == kNoPendingTag) {
        if (Load32() != tag) Fail(StreamError::kWrongTag);
        return;
    }
    if (pending_tag_ != tag) {
        Fail(StreamError::kWrongTag);
        return;
    }
    pending_tag_ = kNoPendingTag;
}

// Writes only the tag; subclasses write their fields after it.
void Persistent::Save(SaveStream& stream) { stream.Save32(GetTag()); }

void Persistent::Load(LoadStream& stream) { stream.ExpectTag(GetTag()); }

namespace {

void SaveChunkOf(SaveStream& stream, int pack, const std::function<void(SaveStream& chunk)>& body) {
    // Checks ok(), not just the latched error, so a file error also stops the chunk from being
    // opened.
    if (!stream.ok()) return;
    PACKFILE* file = pack_fopen_chunk(stream.file(), pack);
    if (!file) {
        stream.Fail(StreamError::kFileError);
        return;
    }
    // The chunk's result is taken inside the scope, before its stream ends and before the chunk is
    // closed.
    bool chunk_ok = false;
    {
        SaveStream chunk(file);
        body(chunk);
        chunk_ok = chunk.ok();
    }
    pack_fclose_chunk(file);
    if (!chunk_ok) stream.Fail(StreamError::kWriteFailed);
}

void LoadChunkOf(LoadStream& stream, bool packed, const std::function<void(LoadStream& chunk)>& body) {
    if (!stream.ok()) return;
    PACKFILE* file = pack_fopen_chunk(stream.file(), 0);
    if (!file) {
        stream.Fail(StreamError::kFileError);
        return;
    }
    // The library reads a header cut off by the stream's end as a packed
    // chunk, so where a plain chunk is due a packed one is no chunk of ours.
    // Where a packed one is due, such a header unpacks to nothing and the
    // first read comes up short.
    if (!packed && (file->normal.flags & PACKFILE_FLAG_PACK)) {
        pack_fclose_chunk(file);
        stream.Fail(StreamError::kDamaged);
        return;
    }
    // The chunk's own failure kind is passed on unchanged to the parent.
    StreamError chunk_error = StreamError::kNone;
    {
        LoadStream chunk(file);
        body(chunk);
        chunk_error = chunk.error();
    }
    pack_fclose_chunk(file);
    if (chunk_error != StreamError::kNone) stream.Fail(chunk_error);
}

}  // namespace

// The second argument of pack_fopen_chunk is 0 for a plain chunk and 1 for a packed one.
void SaveChunk(SaveStream& stream, const std::function<void(SaveStream& chunk)>& body) { SaveChunkOf(stream, 0, body); }

void LoadChunk(LoadStream& stream, const std::function<void(LoadStream& chunk)>& body) {
    LoadChunkOf(stream, false, body);
}

void SavePackedChunk(SaveStream& stream, const std::function<void(SaveStream& chunk)>& body) {
    SaveChunkOf(stream, 1, body);
}

void LoadPackedChunk(LoadStream& stream, const std::function<void(LoadStream& chunk)>& body) {
    LoadChunkOf(stream, true, body);
}

void SaveStream::SaveOptionalString(const std::optional<std::string>& text, uint32_t present) {
    if (!text) {
        // With present = 1 an absent string writes 0 alone; present and present ^ 1 always differ
        // in the low bit.
        Save32(present ^ 1);
        return;
    }
    Save32(present);
    SaveString(*text);
}

std::optional<std::string> LoadStream::LoadOptionalString(uint32_t present) {
    const uint32_t flag = Load32();
    if (flag == present) return LoadString();
    // A flag that is neither word fails the stream with kDamaged.
    if (flag != (present ^ 1)) Fail();
    return std::nullopt;
}

void LoadStream::ExpectWord(uint32_t word) {
    // A mismatch fails with kDamaged; the word is consumed either way.
    if (Load32() != word) Fail();
}
