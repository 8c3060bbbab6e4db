// The LZSS decoder that reads its packed bytes from a stream, with the
// length and capacity a file names: it reads no more than the length (nor
// past the stream's end), writes no more than the capacity, and gives what
// the decoder gives for the same bytes in memory.
//
// Input: a big-endian 32-bit packed length, a big-endian 16-bit capacity in
// units of four bytes (negative allowed), then the stream's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "harness/memstream.h"
#include "support/byteorder.h"
#include "support/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const int32_t length = static_cast<int32_t>(ReadBE32(data));
    const int32_t capacity = static_cast<int16_t>(ReadBE(data + 4, 2)) * 4;
    const uint8_t* bytes = data + 6;
    const size_t available = size - 6;

    std::vector<uint8_t> out(static_cast<size_t>(std::max(capacity, 0)));
    PACKFILE* stream = harness::OpenMemoryReader(bytes, available);
    const int32_t written = DecodeLzssFromPackfile(stream, out.data(), length, capacity);
    uint8_t rest[64];
    size_t left = 0;
    for (long got; (got = pack_fread(rest, sizeof rest, stream)) > 0;) left += static_cast<size_t>(got);
    pack_fclose(stream);

    const size_t consumed = std::min(static_cast<size_t>(std::max(length, 0)), available);
    if (written < 0 || static_cast<size_t>(written) > out.size() || left != available - consumed) std::abort();
    std::vector<uint8_t> expected(out.size());
    if (DecodeLzss(bytes, consumed, expected.data(), expected.size()) != static_cast<size_t>(written) ||
        !std::equal(out.begin(), out.begin() + written, expected.begin()))
        std::abort();
    return 0;
}
