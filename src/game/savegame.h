// The saved-game file: a raw header of 256 bytes that a file chooser can
// read cheaply (the magic, a description, the names of the party), then one
// packed chunk with two check words made from the names, the game's record
// and the end tag.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct PACKFILE;

class Game;

constexpr size_t kSaveHeaderSize = 256;
constexpr int32_t kSaveNameCount = 6;
constexpr size_t kSaveDescriptionSize = 64;
constexpr size_t kSaveNameSize = 20;

// What the header holds: the description and the six name fields, each cut
// to fit with its NUL, and the number of names that are not empty.
struct SaveHeader {
    bool is_save = false;  // the magic matched
    std::string description;
    std::array<std::string, kSaveNameCount> names;
    int32_t name_count = 0;
};

// The header's bytes for a description and up to six names (the rest empty);
// every byte the layout does not name is zero.
std::array<uint8_t, kSaveHeaderSize> EncodeSaveHeader(const std::string& description,
                                                      const std::array<std::string, kSaveNameCount>& names);
// The two check words of a header: the first four bytes of each name field,
// as little-endian words, summed onto and folded into a fixed seed.
void SaveCheckWords(const uint8_t* header, uint32_t* a, uint32_t* b);

// The first "save%04d.sav" (0 to 9999) that does not exist yet; empty when
// all do.
std::string NextFreeSaveName();

// Writes `game` with its party's names into `file_name` (empty: the next
// free name). A failed save leaves no file behind and the game as it was.
bool SaveGame(Game& game, const std::string& file_name, const std::string& description);

// Reads the header alone into *header; answers the number of names (0 to
// 6), 0 also for a missing file, a short one or one without the magic.
int32_t ReadSaveHeader(const std::string& file_name, SaveHeader* header);

// Reads a saved game back: opening it reads the header, opens the chunk and
// checks the check words against the names, before any game is made; then
// the game record loads into a game freshly made and initialised. The file
// is closed when the reader goes.
class SavedGameReader {
public:
    explicit SavedGameReader(const std::string& file_name);
    ~SavedGameReader();
    SavedGameReader(const SavedGameReader&) = delete;
    SavedGameReader& operator=(const SavedGameReader&) = delete;

    // The header is a save's and the check words match it.
    bool ready() const { return chunk_ != nullptr && words_match_; }
    // Exactly one "GAME" record and then "END ", and the chunk and the file
    // close cleanly. False on any fault; `game` is then half loaded and must
    // be thrown away. Once only.
    bool LoadInto(Game& game);

private:
    bool Close();

    PACKFILE* file_ = nullptr;
    PACKFILE* chunk_ = nullptr;
    bool words_match_ = false;
};
