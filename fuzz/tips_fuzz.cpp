// Reads the tips of a fuzzed "tips.idx" and "tips.dat" as the tip of the day
// does. Input: the index length (2 bytes, little-endian), the index, then
// the data file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/byteorder.h"
#include "t2wdgts/tipview.h"

namespace {

constexpr size_t kHeaderSize = 2;
// Enough tips to reach every kind of entry without reading thousands.
constexpr int32_t kMostTipsRead = 64;

FILE* OpenBytes(const uint8_t* bytes, size_t size) {
    static char nothing = 0;
    return fmemopen(size ? const_cast<uint8_t*>(bytes) : reinterpret_cast<uint8_t*>(&nothing), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) return 0;
    const size_t index_size = std::min<size_t>(data[0] | (size_t{data[1]} << 8), size - kHeaderSize);
    const uint8_t* index_bytes = data + kHeaderSize;
    const uint8_t* data_bytes = index_bytes + index_size;
    const size_t data_size = size - kHeaderSize - index_size;

    FILE* index_file = OpenBytes(index_bytes, index_size);
    FILE* data_file = OpenBytes(data_bytes, data_size);
    const int32_t count = CountTips(index_file);
    if (count != static_cast<int32_t>(index_size / 8) - 1) std::abort();
    for (int32_t tip = -1; tip <= std::min(count, kMostTipsRead); ++tip) {
        std::string page;
        const TipRead read = ReadTipPage(index_file, data_file, tip, &page);
        // Only tips the index holds are read, and a page read is exactly the
        // bytes between its entry's start and the next one's.
        if ((tip < 0 || tip >= count) && read != TipRead::kIndexFault) std::abort();
        if (read != TipRead::kRead) continue;
        const uint32_t start = ReadLE32(index_bytes + 8 * tip);
        const uint32_t end = ReadLE32(index_bytes + 8 * (tip + 1));
        if (end < start || page.size() != end - start) std::abort();
        if (!page.empty() && page.compare(0, page.size(), reinterpret_cast<const char*>(data_bytes) + start,
                                          page.size()) != 0)
            std::abort();
    }
    std::fclose(index_file);
    std::fclose(data_file);
    return 0;
}
