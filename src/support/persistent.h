// The tagged save/load stream shared by every saved object.
//
// Words are big-endian 32 bits; a string is its length with the NUL, its
// bytes and a checksum; every object starts with its four-character tag.
// The stream is any PACKFILE, so saves, sub-chunks and the program's own
// archive streams all work the same way.
#pragma once

#include <allegro.h>

#include <cstdint>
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

class Persistent {
public:
    virtual ~Persistent() = default;
    // Writes the tag; subclasses call this first, then write their fields.
    virtual bool Save(PACKFILE* stream);
    // Reads (or takes the pending) tag and checks it; subclasses call this
    // first, then read their fields and answer StreamOk(stream).
    virtual bool Load(PACKFILE* stream);
    virtual uint32_t GetTag() const = 0;
};

// Starts a top-level load: forgets any pending tag and short read left by an
// earlier (possibly failed) load.
void BeginLoad();

// True while no read on the stream came up short and it shows no error.
// (The library flags end of file as soon as the last byte is read, so that
// flag alone cannot tell a complete record from a truncated one.)
bool StreamOk(PACKFILE* stream);

// Whether any read since BeginLoad came up short.
bool HadShortRead();

int Save32(PACKFILE* stream, uint32_t value);  // -1 on error
uint32_t Load32(PACKFILE* stream);             // a short read flags the stream
inline int32_t Load32Signed(PACKFILE* stream) { return static_cast<int32_t>(Load32(stream)); }
void Save8(PACKFILE* stream, uint8_t value);
uint8_t Load8(PACKFILE* stream);

int SaveString(PACKFILE* stream, const char* text);  // result of the checksum write
// The string, or false when the record is damaged: a length of 0, a length
// beyond what the stream still holds, no NUL at its end, or a bad checksum.
bool LoadString(PACKFILE* stream, std::string* out);

// The checksum of a string record's bytes.
uint32_t StringChecksum(const unsigned char* bytes, uint32_t length);

// Reads the next word and keeps it as the pending tag for the next Load.
uint32_t PeekTag(PACKFILE* stream);
uint32_t PendingTag();
