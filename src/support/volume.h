// Volume files: the resource archives (.tpk).
//
// Layout: 24-byte signature "Tamrel 2 packfile v1.00" with its NUL, u32 LE
// entry count N, u32 zero, N entries {u32 LE offset, u32 LE size}, then the
// data area. Offsets count from the data area's first byte. Every data byte
// at data position p is stored XORed with kVolumeKey[(p + 1) % 16].
#pragma once

#include <allegro.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr char kVolumeSignature[24] = "Tamrel 2 packfile v1.00";
constexpr int kVolumeHeaderSize = 32;
constexpr int kVolumeEntrySize = 8;
constexpr uint8_t kVolumeKey[16] = {0x5e, 0x27, 0xb0, 0x93, 0xc4, 0x18, 0x6d, 0xf2,
                                    0x0a, 0x7b, 0xe9, 0x41, 0xd6, 0x35, 0x8c, 0x2f};

// XORs bytes that sit at data positions first_position, first_position + 1...
void XorWithVolumeKey(uint8_t* bytes, size_t count, uint64_t first_position);

struct VolumeEntry {
    int32_t offset;
    int32_t size;
};

// Reads entry n's table words. False when the file is no volume file, n is
// not below the entry count, or the entry is unusable (a negative word).
bool ReadVolumeEntry(const char* path, int32_t n, VolumeEntry* entry);

// Entry n's bytes, decoded from the XOR stream. False on any failure above
// or when the entry reaches past the end of the file, with what is wrong in
// `problem` when given ("no such entry", "runs past the end of the file").
// Only a regular file is opened.
bool ReadVolumeEntryBytes(const char* path, int32_t n, std::vector<uint8_t>* bytes, std::string* problem = nullptr);

// What is wrong with a volume file as a whole, empty when nothing is: it is
// no regular file, is empty, lacks the signature, or its entry table or an
// entry runs past its end. Reads the header and the table only.
std::string VolumeProblem(const char* path);

// Number of entries of a volume file, -1 when the file is none or its entry
// table runs past its end.
int32_t VolumeEntryCount(const char* path);

// Opens a file for reading as a stream. With mode "r" a file that begins with
// the signature reads as its data area (decoded), any other file as it is.
// With "rv" a file without the signature is read from its first byte, still
// decoded with the key stream. Other modes are refused (null). End of file is
// set only by a read that came up short; forward seeks keep the key stream
// in step.
PACKFILE* OpenVolumeStream(const char* path, const char* mode);

// A read-only stream over bytes that it owns, with the same end-of-file rule.
PACKFILE* OpenMemoryStream(std::vector<uint8_t> bytes);

// A complete volume file holding the given entry bodies in order.
std::vector<uint8_t> BuildVolume(const std::vector<std::vector<uint8_t>>& entries);
