// Fixed-width words in file bytes. Every file format of the program reads and
// writes its words through these, never through `long`-sized library calls.
#pragma once

#include <cstdint>
#include <vector>

// The second byte is the high byte: bytes 0x34, 0x12 give 0x1234.
inline uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Byte 0 is least significant; widening each byte to uint32_t before shifting keeps the shift by
// 24 unsigned.
inline uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Byte 0 is most significant.
inline uint32_t ReadBE32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Stores the low byte first.
inline void WriteLE32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// Stores the high byte first.
inline void WriteBE32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// Words of `width` bytes, 1 to 4.
inline uint32_t ReadLE(const uint8_t* p, int width) {
    uint32_t value = 0;
    // Starts at the highest address, so the first byte ends up lowest: width 3 over 0x01, 0x02,
    // 0x03 gives 0x030201.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

inline uint32_t ReadBE(const uint8_t* p, int width) {
    uint32_t value = 0;
    // Width 2 over 0x01, 0x02 gives 0x0102.
    for (int i = 0; i < width; ++i) value = (value << 8) | p[i];
    return value;
}

inline void AppendLE(std::vector<uint8_t>& out, uint32_t value, int width = 4) {
    // Bits above 8 * width are dropped: AppendLE(out, 0x1234, 1) appends only 0x34.
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void AppendBE(std::vector<uint8_t>& out, uint32_t value, int width = 4) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
