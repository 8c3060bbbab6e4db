// "AUD " sample objects: 16-bit sound compressed with IMA ADPCM.
//
// Object data, little-endian: u16 frequency, u32 budget (bytes of the blocks
// that follow, headers included), u32 decoded size in bytes, u8 flags (bit 0
// stereo, bit 1 set: 16-bit), u8 'c'. Then blocks: u16 code bytes n, u16 0,
// u32 0xDEAF, n bytes of 4-bit codes, low nibble first; stereo codes
// alternate left and right from the left at every block start.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <vector>

constexpr int kAudType = DAT_ID('A', 'U', 'D', ' ');
constexpr int kAudBlockCodeBytes = 512;

// Lets the datafile layer load and destroy "AUD " objects as SAMPLEs.
void RegisterAudSampleType();

// Reads one "AUD " object. Null for a bad header, a wrong block marker, a
// block longer than the budget left or a stream that ends inside a block.
// Samples the blocks do not reach are silence.
SAMPLE* LoadAudSample(PACKFILE* stream);
// As above, for an object of `size` bytes: the decoded size may not exceed
// what that many bytes of codes can produce.
SAMPLE* LoadAudSampleOfSize(PACKFILE* stream, long size);

// Encodes a 16-bit sample (null for any other kind), in blocks of at most
// kAudBlockCodeBytes bytes of codes.
std::vector<uint8_t> EncodeAudSample(const SAMPLE* sample);
bool SaveAudSample(PACKFILE* stream, const SAMPLE* sample);
// Loads a whole file as one object, bounded by the file's size.
SAMPLE* LoadAudSampleFile(const char* path);
bool SaveAudSampleFile(const char* path, const SAMPLE* sample);

// One channel of the codec, exposed for tests.
struct AdpcmChannel {
    int32_t predictor = 0;
    int32_t index = 0;
    int32_t Decode(uint8_t code);    // answers the new predictor
    uint8_t Encode(int32_t sample);  // answers the code, updating like Decode
};
