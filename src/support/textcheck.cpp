#include "support/textcheck.h"

namespace {

// The length of the well-formed sequence at `p` (RFC 3629's table of lead
// bytes and the range of the byte after each), 0 when there is none.
size_t SequenceLength(const uint8_t* p, size_t left) {
    const uint8_t lead = p[0];
    if (lead == 0) return 0;
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

size_t TextPrefixLength(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    while (at < size) {
        const size_t length = SequenceLength(bytes + at, size - at);
        if (length == 0) return at;
        at += length;
    }
    return size;
}
