// Writes datafile bodies, objects and archives: the counterpart of the
// readers in datafile.h and volume.h, used by the archive tool and by tests.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One object to write: its type, properties, and either its encoded data or,
// for a "FILE" object, its children.
struct DatafileObject {
    uint32_t type = 0;
    std::vector<std::pair<uint32_t, std::string>> properties;
    std::vector<uint8_t> data;
    std::vector<DatafileObject> children;
    bool packed = false;
};

// Chunk headers: the archives' three words, or the library's own two words
// (stored size, then the unpacked size, negated when packed) for ordinary
// datafiles that load_datafile reads.
enum class ChunkStyle { kArchive, kLibrary };

// `key_seed` picks the archive chunks' r words (any value below 2^28).
std::vector<uint8_t> EncodeDatafileBody(const std::vector<DatafileObject>& objects, ChunkStyle style,
                                        uint32_t key_seed = 1);
std::vector<uint8_t> EncodeChunk(const std::vector<uint8_t>& payload, bool packed, ChunkStyle style,
                                 uint32_t key);

// The object tree of a body, objects left encoded (the reverse of
// EncodeDatafileBody; a "FILE" object gets both its data and its children).
// False when the body is malformed, nests too deeply or unpacks to more than
// kMaxBodyExpansion times its size.
bool ParseDatafileBody(const uint8_t* bytes, size_t size, ChunkStyle style, std::vector<DatafileObject>* objects);

// The objects of an ordinary library datafile, compressed as a whole or not.
bool ReadLibraryDatafile(const std::string& path, std::vector<DatafileObject>* objects);

// An ordinary uncompressed library datafile ("slh." "ALL." and the body).
std::vector<uint8_t> EncodeLibraryDatafile(const std::vector<DatafileObject>& objects);

// The library's object encodings. Bitmaps and RLE sprites of 8, 15, 16, 24
// and 32 bits; `alpha` stores 32-bit pixels with their alpha byte.
std::vector<uint8_t> EncodeBitmapObject(BITMAP* bitmap, bool alpha = false);
std::vector<uint8_t> EncodeRleObject(BITMAP* bitmap, bool alpha = false);
std::vector<uint8_t> EncodeSampleObject(const SAMPLE* sample);

// A monochrome font: consecutive code points from `begin`, each glyph rows
// of (w + 7) / 8 bytes, most significant bit leftmost.
struct FontGlyph {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rows;
};
struct FontRange {
    int32_t begin = 32;
    std::vector<FontGlyph> glyphs;
};
std::vector<uint8_t> EncodeFontObject(const std::vector<FontRange>& ranges);

uint32_t MakeTypeId(const char* four_characters);
std::string TypeIdName(uint32_t type);

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
