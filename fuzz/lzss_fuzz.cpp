// The LZSS decoder on arbitrary input and output sizes, and the encoder's
// round trip on the same bytes.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t capacity = (size_t{data[0]} << 8 | data[1]) * 4;
    const uint8_t fill = data[0] & 1 ? kLzssBlankFill : kLzssZeroFill;
    std::vector<uint8_t> out(capacity);
    const size_t written = DecodeLzss(data + 2, size - 2, out.data(), out.size(), fill);
    if (written > capacity) std::abort();

    const std::vector<uint8_t> packed = EncodeLzss(data, size, fill);
    std::vector<uint8_t> back(size);
    if (DecodeLzss(packed.data(), packed.size(), back.data(), back.size(), fill) != size ||
        !std::equal(back.begin(), back.end(), data))
        std::abort();
    return 0;
}
