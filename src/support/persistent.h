// The tagged save/load stream shared by every saved object.
//
// Words are big-endian 32 bits; a string is its length with the NUL, its
// bytes and a checksum; every object starts with its four-character tag.
// The file under a stream is any PACKFILE, so saves, sub-chunks and the
// program's own archive streams all work the same way.
//
// Results: Save and Load answer nothing. Each save or load has its own
// stream object, which remembers the first failure: a write the file did not
// take, a read that came up short, a wrong tag, a damaged string, or a value
// a Load refused with Fail(). After it every write does nothing and every
// read answers 0 (LoadString an empty string), so a Load may read its fields
// and decide once. Whoever opened the stream asks ok() once at the end.
// A Load checks ok(), or the value itself, before it acts on a value in a
// way that costs (a count that builds objects, an index into a table).
#pragma once

#include <allegro.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Packs four characters so that, written big-endian, they read in order.
constexpr uint32_t MakeTag(const char (&text)[5]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

constexpr uint32_t kNoPendingTag = 0xFFFFFFFFu;
constexpr uint32_t kEndTag = MakeTag("END ");

// The first thing that went wrong on a stream.
enum class StreamError : int32_t {
    kNone,
    kFileError,    // no file, or the file reports an error of its own
    kWriteFailed,  // the file took fewer bytes than were written
    kShortRead,    // the data ended inside a word, a string or a chunk
    kWrongTag,     // an object's tag is not its class's
    kDamaged,      // a damaged string record, or a value a Load refused
};

// What a save stream and a load stream share: the file and the first failure.
class PersistentStream {
public:
    PersistentStream(const PersistentStream&) = delete;
    PersistentStream& operator=(const PersistentStream&) = delete;

    PACKFILE* file() const { return file_; }
    bool writing() const { return writing_; }

    // No failure so far, and the file reports no error.
    bool ok() const { return error_ == StreamError::kNone && !pack_ferror(file_); }
    // The first failure; kNone while ok().
    StreamError error() const;
    // Records a failure (only the first is kept); Loads use it to refuse a
    // value that the bytes hold but the object cannot take.
    void Fail(StreamError why = StreamError::kDamaged);

protected:
    // A null file makes a stream that has failed from the start.
    PersistentStream(PACKFILE* file, bool writing);
    ~PersistentStream() = default;
    bool failed() const { return error_ != StreamError::kNone; }

private:
    PACKFILE* file_;
    bool writing_;
    StreamError error_ = StreamError::kNone;
};

// One save: writes through the file, which it does not close.
class SaveStream : public PersistentStream {
public:
    explicit SaveStream(PACKFILE* file) : PersistentStream(file, true) {}

    void Save32(uint32_t value);
    // A signed value as its 32-bit two's complement.
    void Save32Signed(int32_t value) { Save32(static_cast<uint32_t>(value)); }
    void Save8(uint8_t value);
    // Its length with the NUL, its bytes and their checksum.
    void SaveString(const char* text);
    void SaveString(const std::string& text) { SaveString(text.c_str()); }
    // The word `present` and the text, or `present ^ 1` alone for none.
    void SaveOptionalString(const std::optional<std::string>& text, uint32_t present);

private:
    void Write(const void* bytes, uint32_t length);
};

// One load: reads through the file, which it does not close.
class LoadStream : public PersistentStream {
public:
    explicit LoadStream(PACKFILE* file) : PersistentStream(file, false) {}

    uint32_t Load32();
    int32_t Load32Signed() { return static_cast<int32_t>(Load32()); }
    uint8_t Load8();
    // The text up to its first NUL. A record with a length of 0 or beyond what
    // the stream holds, no NUL at its end or a wrong checksum fails the stream.
    std::string LoadString();
    // The same, but a record read whole whose bytes do not check (no NUL at
    // their end, a wrong checksum) answers nothing and the stream goes on
    // after it; a record that cannot be read whole still fails the stream.
    std::optional<std::string> LoadCheckedString();
    // What SaveOptionalString wrote; any other flag word fails the stream.
    std::optional<std::string> LoadOptionalString(uint32_t present);
    // Reads a check word and fails the stream when it is not `word`.
    void ExpectWord(uint32_t word);

    // Reads the next word and keeps it as the pending tag, which the next
    // object's Load takes instead of reading one (a container reads ahead to
    // learn which class comes next, or that its list has ended).
    uint32_t PeekTag();
    uint32_t PendingTag() const { return pending_tag_; }
    // Takes the pending tag, or reads one; fails the stream when it is not
    // `tag`. A pending tag that does not match stays pending.
    void ExpectTag(uint32_t tag);

private:
    // Zeros and false once the stream has failed or the data ends short.
    bool Read(void* bytes, uint32_t length);

    uint32_t pending_tag_ = kNoPendingTag;
};

// Base of every object that goes into a saved game.
class Persistent {
public:
    virtual ~Persistent() = default;
    // Writes the tag; subclasses call this first, then write their fields.
    virtual void Save(SaveStream& stream);
    // Takes or reads the tag and checks it; subclasses call this first, then
    // read their fields.
    virtual void Load(LoadStream& stream);
    virtual uint32_t GetTag() const = 0;
};

// The checksum of a string record's bytes.
uint32_t StringChecksum(const unsigned char* bytes, uint32_t length);

// A sub-chunk of the stream (never packed) with a stream of its own, handed
// to `body`; the parent must not be used until `body` returns. A failure
// inside fails the parent. On a failed parent nothing is written or read.
void SaveChunk(SaveStream& stream, const std::function<void(SaveStream& chunk)>& body);
void LoadChunk(LoadStream& stream, const std::function<void(LoadStream& chunk)>& body);
// The same with the chunk's bytes LZSS-packed in the parent.
void SavePackedChunk(SaveStream& stream, const std::function<void(SaveStream& chunk)>& body);
void LoadPackedChunk(LoadStream& stream, const std::function<void(LoadStream& chunk)>& body);
