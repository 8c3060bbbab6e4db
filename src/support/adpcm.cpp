/*
 * Reads and writes "AUD " sound objects. ReadHeader checks the 12-byte object header, LoadBounded
 * sizes a 16-bit SAMPLE and fills it with silence, and DecodeBlocks then runs each code through
 * one AdpcmChannel per channel. EncodeAudSample drives the same AdpcmChannel state with Encode,
 * which updates the predictor exactly as Decode does, so the decoder retraces the encoder's
 * predictions. Predictor state carries over from block to block both ways, while the left/right
 * alternation restarts at every block. The file helpers wrap these in memory streams and
 * packfiles, and the datafile callbacks route loads through the size-bounded reader.
 */
#include "support/adpcm.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/byteorder.h"
#include "support/volume.h"
#include "support/wholefile.h"

namespace {

// Quantizer step sizes of IMA ADPCM, indexed 0 to 88 by AdpcmChannel::index.
constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Index change per 4-bit code; the sign bit (8) plays no part, so codes 3 and 11 both lower the
// index by one.
constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr uint32_t kBlockMarker = 0xDEAF;
constexpr int kHeaderSize = 12;
constexpr int kBlockHeaderSize = 8;
constexpr uint8_t kFlagStereo = 1;
constexpr uint8_t kFlagSixteenBits = 2;
constexpr uint16_t kSilence = 0x8000;

bool ReadBytes(PACKFILE* stream, uint8_t* bytes, long count) {
    return pack_fread(bytes, count, stream) == count;
}

struct AudHeader {
    uint32_t frequency, budget, decoded_size;
    bool stereo;
};

// Accepts only headers whose last byte is 'c' and whose flags have the 16-bit bit set; bit 0 of
// byte 10 selects stereo. Frequency is in bytes 0-1, the block budget in 2-5 and the decoded size
// in 6-9, all little-endian.
bool ReadHeader(PACKFILE* stream, AudHeader* header) {
    uint8_t raw[kHeaderSize];
    if (!ReadBytes(stream, raw, kHeaderSize)) return false;
    if (raw[11] != 'c' || !(raw[10] & kFlagSixteenBits)) return false;
    *header = {ReadLE(raw, 2), ReadLE(raw + 2, 4), ReadLE(raw + 6, 4), (raw[10] & kFlagStereo) != 0};
    return true;
}

// Decodes the blocks into the sample; false when they are malformed.
bool DecodeBlocks(PACKFILE* stream, uint32_t budget, SAMPLE* sample) {
    uint16_t* out = static_cast<uint16_t*>(sample->data);
    // Count of 16-bit values, left and right counted separately for stereo; values decoded beyond
    // it are dropped.
    const size_t total = static_cast<size_t>(sample->len) * (sample->stereo ? 2 : 1);
    size_t position = 0;
    // Both predictors persist across blocks; only the channel selector below restarts per block.
    AdpcmChannel channels[2];
    std::vector<uint8_t> codes;
    while (budget != 0) {
        uint8_t raw[kBlockHeaderSize];
        // The budget counts block headers too, so a header that does not fit in what is left is
        // malformed.
        if (budget < kBlockHeaderSize || !ReadBytes(stream, raw, kBlockHeaderSize)) return false;
        budget -= kBlockHeaderSize;
        const uint32_t length = ReadLE(raw, 2);
        if (ReadLE(raw + 4, 4) != kBlockMarker || length > budget) return false;
        codes.resize(length);
        if (!ReadBytes(stream, codes.data(), static_cast<long>(length))) return false;
        budget -= length;
        // Each block begins with the left channel, matching how EncodeAudSample splits blocks.
        int channel = 0;
        for (uint8_t byte : codes) {
            for (uint8_t code : {static_cast<uint8_t>(byte & 0x0F), static_cast<uint8_t>(byte >> 4)}) {
                const int32_t value = channels[channel].Decode(code);
                // Flipping the sign bit turns the signed predictor into the unsigned form the
                // SAMPLE holds: 0 becomes 0x8000 and -32768 becomes 0.
                if (position < total) out[position++] = static_cast<uint16_t>(value ^ 0x8000);
                if (sample->stereo) channel ^= 1;
            }
        }
    }
    // A budget of zero is valid and leaves the whole sample silent.
    return true;
}

SAMPLE* LoadBounded(PACKFILE* stream, long size) {
    AudHeader header;
    if (!ReadHeader(stream, &header)) return nullptr;
    const int channels = header.stereo ? 2 : 1;
    // Each code byte yields two 16-bit values.
    if (size >= 0 && header.decoded_size / 4 > static_cast<uint64_t>(size)) return nullptr;
    // Frames per channel: a decoded size of 1000 bytes gives 500 mono frames or 250 stereo frames.
    const int length = static_cast<int>(header.decoded_size / (2u * channels));
    SAMPLE* sample = create_sample(16, header.stereo, static_cast<int>(header.frequency), length);
    if (!sample) return nullptr;
    // The silence fill covers frames the blocks never reach, including when the budget runs out
    // early.
    std::fill_n(static_cast<uint16_t*>(sample->data), static_cast<size_t>(length) * channels, kSilence);
    // A malformed block discards the partly decoded sample.
    if (!DecodeBlocks(stream, header.budget, sample)) {
        destroy_sample(sample);
        return nullptr;
    }
    return sample;
}

// Datafile callbacks; the size the datafile layer passes bounds the decoded size.
void* LoadObject(PACKFILE* stream, long size) { return LoadAudSampleOfSize(stream, size); }
void DestroyObject(void* sample) {
    if (sample) destroy_sample(static_cast<SAMPLE*>(sample));
}

}  // namespace

// Adds step/8, plus step, step/2 and step/4 for bits 4, 2 and 1; subtracts instead when bit 8 is
// set. It then clamps the predictor to the 16-bit range and the index to the table. Example from
// index 0 (step 7) with code 5: diff is 0 + 7 + 1 = 8, the predictor becomes 8 and the index 4.
int32_t AdpcmChannel::Decode(uint8_t code) {
    const int32_t step = kStepTable[index];
    int32_t diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
    index = std::clamp(index + kIndexTable[code & 15], 0, 88);
    return predictor;
}

// Sets bit 8 for a negative difference, then tests the magnitude against step, step/2 and step/4
// in turn, subtracting each one that fits. Example from predictor 0, index 0, sample 20: 20 >= 7
// gives bit 4 (13 left), 13 >= 3 gives bit 2 (10 left), 10 >= 1 gives bit 1, so the code is 7.
uint8_t AdpcmChannel::Encode(int32_t sample) {
    int32_t delta = sample - predictor;
    uint8_t code = 0;
    if (delta < 0) {
        code = 8;
        delta = -delta;
    }
    int32_t step = kStepTable[index];
    for (uint8_t bit : {4, 2, 1}) {
        if (delta >= step) {
            code |= bit;
            delta -= step;
        }
        step >>= 1;
    }
    // Updating through Decode keeps the encoder's predictor equal to what the decoder will compute
    // rather than to the input; for code 7 above it becomes 11, with index 8.
    Decode(code);
    return code;
}

void RegisterAudSampleType() { register_datafile_object(kAudType, LoadObject, DestroyObject); }

// Unbounded: any decoded size in the header is accepted.
SAMPLE* LoadAudSample(PACKFILE* stream) { return LoadBounded(stream, -1); }
// A negative size is treated as 0, so then only a decoded size below 4 bytes passes the bound.
SAMPLE* LoadAudSampleOfSize(PACKFILE* stream, long size) { return LoadBounded(stream, std::max(size, 0L)); }

std::vector<uint8_t> EncodeAudSample(const SAMPLE* sample) {
    if (!sample || sample->bits != 16) return {};
    const int channels = sample->stereo ? 2 : 1;
    const size_t total = static_cast<size_t>(sample->len) * channels;
    const uint16_t* in = static_cast<const uint16_t*>(sample->data);
    std::vector<uint8_t> blocks;
    AdpcmChannel state[2];
    // 1024 codes per block, an even number, so every block starts on a left value.
    const size_t codes_per_block = 2 * kAudBlockCodeBytes;
    for (size_t start = 0; start < total; start += codes_per_block) {
        const size_t count = std::min(codes_per_block, total - start);
        // An odd count leaves the last byte's high nibble 0; the decoder drops that extra value
        // because it lies past the total.
        const size_t bytes = (count + 1) / 2;
        AppendLE(blocks, static_cast<uint32_t>(bytes), 2);
        AppendLE(blocks, 0, 2);
        AppendLE(blocks, kBlockMarker, 4);
        for (size_t i = 0; i < bytes; ++i) {
            uint8_t byte = 0;
            for (size_t half = 0; half < 2; ++half) {
                const size_t k = 2 * i + half;
                if (k >= count) break;
                // Flipping the sign bit turns the stored unsigned value back into a signed one.
                const int32_t value = static_cast<int16_t>(in[start + k] ^ 0x8000);
                // k counts from the block start, so odd k is the right channel.
                byte |= static_cast<uint8_t>(state[channels == 2 ? k & 1 : 0].Encode(value) << (4 * half));
            }
            blocks.push_back(byte);
        }
    }
    std::vector<uint8_t> out;
    AppendLE(out, static_cast<uint32_t>(sample->freq), 2);
    // The budget is the size of all blocks together with their 8-byte headers, as DecodeBlocks
    // expects.
    AppendLE(out, static_cast<uint32_t>(blocks.size()), 4);
    // Decoded size in bytes, two per value.
    AppendLE(out, static_cast<uint32_t>(total * 2), 4);
    out.push_back(static_cast<uint8_t>(kFlagSixteenBits | (sample->stereo ? kFlagStereo : 0)));
    out.push_back('c');
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

bool SaveAudSample(PACKFILE* stream, const SAMPLE* sample) {
    const std::vector<uint8_t> bytes = EncodeAudSample(sample);
    // An empty vector means EncodeAudSample refused the sample; an encoded object always carries
    // its 12-byte header.
    if (bytes.empty()) return false;
    return pack_fwrite(bytes.data(), static_cast<long>(bytes.size()), stream) ==
           static_cast<long>(bytes.size());
}

SAMPLE* LoadAudSampleFile(const char* path) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, &bytes) != WholeFile::kRead) return nullptr;
    // The file's size bounds the decoded size the header may claim.
    const long size = static_cast<long>(bytes.size());
    PACKFILE* stream = OpenMemoryStream(std::move(bytes));
    if (!stream) return nullptr;
    SAMPLE* sample = LoadAudSampleOfSize(stream, size);
    pack_fclose(stream);
    return sample;
}

bool SaveAudSampleFile(const char* path, const SAMPLE* sample) {
    PACKFILE* stream = pack_fopen(path, F_WRITE);
    if (!stream) return false;
    const bool saved = SaveAudSample(stream, sample);
    // The stream is closed even when writing failed, and a failing close also fails the save.
    return pack_fclose(stream) == 0 && saved;
}
