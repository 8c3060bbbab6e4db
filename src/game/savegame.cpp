/*
 * Writes and reads save files. Each file is a fixed-size header holding a marker, a description
 * and the party's names, then one chunk holding two check words computed from the name fields, the
 * game's tagged record and an end tag. SaveGame builds the header, picks a free numbered name when
 * none is given, and deletes the file when any write or close fails. ReadSaveHeader looks only at
 * the header. SavedGameReader opens the file and the chunk and compares the check words in its
 * constructor; LoadInto then reads the game's record up to the end tag and closes both.
 */
#include "game/savegame.h"

#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "support/byteorder.h"
#include "support/persistent.h"
#include "support/wholefile.h"

namespace {

constexpr char kMagic[] = "Tamrel 2 Save File\x1A";  // with its NUL: 20 bytes
static_assert(sizeof kMagic == 20);
constexpr size_t kDescriptionAt = 64;
constexpr size_t kNamesAt = 128;
constexpr uint32_t kCheckSeed = 0x23B0C;
constexpr size_t kMaxFileName = 80;
constexpr int kMaxSaveNumber = 9999;

// Copies at most size - 1 bytes of the text and leaves the rest zero.
void PutText(uint8_t* field, size_t size, const std::string& text) {
    // Writes no terminator: the zero after the text comes from the value-initialized header in
    // EncodeSaveHeader, so the field must already be zero.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string GetText(const uint8_t* field, size_t size) {
    const auto* text = reinterpret_cast<const char*>(field);
    // A field with no NUL in it still yields at most size - 1 characters.
    return std::string(text, strnlen(text, size - 1));
}

std::array<std::string, kSaveNameCount> PartyNames(Game& game) {
    std::array<std::string, kSaveNameCount> names;
    const auto& party = game.Items()->Party();
    // Takes only the first kSaveNameCount members; a smaller party or a null member leaves its
    // name empty.
    for (int32_t i = 0; i < kSaveNameCount && i < party.Count(); ++i)
        if (const Character* member = party.At(i)) names[static_cast<size_t>(i)] = member->GetName();
    return names;
}

// A save is opened only when it is a regular file: a named pipe would hold
// the open until something writes into it. The probe itself never waits.
PACKFILE* OpenSaveForReading(const std::string& file_name) {
    // The probe descriptor only checks the file's kind and is closed at once; pack_fopen reopens
    // the file by name.
    const int probe = OpenRegularDescriptor(file_name.c_str());
    if (probe < 0) return nullptr;
    close(probe);
    return pack_fopen(file_name.c_str(), F_READ);
}

bool ReadHeaderBytes(PACKFILE* file, std::array<uint8_t, kSaveHeaderSize>* header) {
    // A short read and a wrong marker both count as not a save.
    return pack_fread(header->data(), kSaveHeaderSize, file) == static_cast<long>(kSaveHeaderSize) &&
           std::memcmp(header->data(), kMagic, sizeof kMagic) == 0;
}

// Header, check words, the game's record and the end tag, into an open file.
bool WriteSave(PACKFILE* file, Game& game, const std::array<uint8_t, kSaveHeaderSize>& header) {
    if (pack_fwrite(header.data(), kSaveHeaderSize, file) != static_cast<long>(kSaveHeaderSize)) return false;
    // The nonzero argument makes Allegro compress the chunk's contents.
    PACKFILE* chunk = pack_fopen_chunk(file, 1);
    if (!chunk) return false;
    uint32_t a = 0, b = 0;
    // The check words come first inside the chunk; the reader's constructor expects them there, in
    // this order.
    SaveCheckWords(header.data(), &a, &b);
    pack_iputl(static_cast<int32_t>(a), chunk);
    pack_iputl(static_cast<int32_t>(b), chunk);
    bool ok = false;
    {
        SaveStream stream(chunk);
        game.Save(stream);
        stream.Save32(kEndTag);
        ok = stream.ok();
    }
    PACKFILE* parent = pack_fclose_chunk(chunk);
    return ok && parent && !pack_ferror(parent);
}

}  // namespace

std::array<uint8_t, kSaveHeaderSize> EncodeSaveHeader(const std::string& description,
                                                      const std::array<std::string, kSaveNameCount>& names) {
    std::array<uint8_t, kSaveHeaderSize> header{};
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    PutText(header.data() + kDescriptionAt, kSaveDescriptionSize, description);
    for (size_t i = 0; i < names.size(); ++i) PutText(header.data() + kNamesAt + i * kSaveNameSize, kSaveNameSize, names[i]);
    return header;
}

// Each name field's first four bytes are read little-endian, summed into `a` and xored into `b`,
// both from the seed. Empty fields are zero and change neither. For first words 5 and 3: a = seed
// + 8, b = seed ^ 6.
void SaveCheckWords(const uint8_t* header, uint32_t* a, uint32_t* b) {
    *a = kCheckSeed;
    *b = kCheckSeed;
    for (size_t i = 0; i < kSaveNameCount; ++i) {
        const uint32_t word = ReadLE32(header + kNamesAt + i * kSaveNameSize);
        *a += word;
        *b ^= word;
    }
}

std::string NextFreeSaveName() {
    // Tries save0000.sav to save9999.sav and returns an empty name when all of them exist.
    for (int n = 0; n <= kMaxSaveNumber; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "save%04d.sav", n);
        if (!exists(name)) return name;
    }
    return {};
}

bool SaveGame(Game& game, const std::string& file_name, const std::string& description) {
    // A given name is cut to 80 characters.
    const std::string name = file_name.empty() ? NextFreeSaveName() : file_name.substr(0, kMaxFileName);
    if (name.empty()) return false;
    const std::array<uint8_t, kSaveHeaderSize> header = EncodeSaveHeader(description, PartyNames(game));
    PACKFILE* file = pack_fopen(name.c_str(), F_WRITE);
    if (!file) return false;
    const bool written = WriteSave(file, game, header);
    // A failed write or a failed close deletes the file, so no partial save remains under that
    // name.
    if (pack_fclose(file) == 0 && written) return true;
    delete_file(name.c_str());
    return false;
}

// Returns the count of non-empty names, so 0 comes both from a file that is not a save and from a
// save with no names; is_save tells these apart.
int32_t ReadSaveHeader(const std::string& file_name, SaveHeader* header) {
    *header = SaveHeader{};
    PACKFILE* file = OpenSaveForReading(file_name);
    if (!file) return 0;
    std::array<uint8_t, kSaveHeaderSize> bytes{};
    const bool is_save = ReadHeaderBytes(file, &bytes);
    pack_fclose(file);
    if (!is_save) return 0;
    header->is_save = true;
    header->description = GetText(bytes.data() + kDescriptionAt, kSaveDescriptionSize);
    for (size_t i = 0; i < kSaveNameCount; ++i) {
        header->names[i] = GetText(bytes.data() + kNamesAt + i * kSaveNameSize, kSaveNameSize);
        if (!header->names[i].empty()) ++header->name_count;
    }
    return header->name_count;
}

SavedGameReader::SavedGameReader(const std::string& file_name) {
    file_ = OpenSaveForReading(file_name);
    if (!file_) return;
    std::array<uint8_t, kSaveHeaderSize> header{};
    if (!ReadHeaderBytes(file_, &header)) return;
    chunk_ = pack_fopen_chunk(file_, 0);
    if (!chunk_) return;
    uint32_t a = 0, b = 0;
    SaveCheckWords(header.data(), &a, &b);
    const auto read_a = static_cast<uint32_t>(pack_igetl(chunk_));
    const auto read_b = static_cast<uint32_t>(pack_igetl(chunk_));
    // A read error also leaves the words unmatched.
    words_match_ = read_a == a && read_b == b && !pack_ferror(chunk_);
}

SavedGameReader::~SavedGameReader() { Close(); }

bool SavedGameReader::Close() {
    bool ok = true;
    if (chunk_) {
        PACKFILE* parent = pack_fclose_chunk(chunk_);
        ok = parent != nullptr && !pack_ferror(parent);
        chunk_ = nullptr;
    }
    if (file_) {
        ok = pack_fclose(file_) == 0 && ok;
        file_ = nullptr;
    }
    return ok;
}

bool SavedGameReader::LoadInto(Game& game) {
    if (!ready()) return false;
    bool loaded = false, ended = false;
    {
        LoadStream stream(chunk_);
        // Only one game record is accepted; a second one, or any other tag, fails the stream and
        // ends the loop.
        while (stream.ok() && !ended) {
            const uint32_t tag = stream.PeekTag();
            if (!stream.ok()) break;
            if (tag == kEndTag) {
                ended = true;
            } else if (tag == game.GetTag() && !loaded) {
                game.Load(stream);
                loaded = true;
            } else {
                stream.Fail(StreamError::kWrongTag);
            }
        }
        // An end tag counts only while the stream is still sound.
        ended = ended && stream.ok();
    }
    // Close is evaluated first, so both files are closed even when loading failed.
    return Close() && loaded && ended;
}
