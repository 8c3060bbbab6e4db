// The map parser on arbitrary entry bytes; a map it accepts must write back
// to bytes that read as the same map, and its size read from the header
// alone must be the parsed one. The index reader runs on the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "map/mapread.h"
#include "mapfile_equality.h"
#include "writers/mapwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<MapIndexRecord> index = ParseMapIndex(data, size);
    if (index.size() != size / 8) std::abort();

    int32_t width = 0, height = 0;
    const bool sized = ParseMapSize(data, size, &width, &height);
    MapFile map;
    MapReadError error;
    if (!ParseMapFile(data, size, &map, &error)) {
        if (error.line <= 0) std::abort();
        return 0;
    }
    if (!sized || width != map.width || height != map.height) std::abort();
    const std::vector<uint8_t> written = EncodeMapFile(map);
    MapFile again;
    if (!ParseMapFile(written.data(), written.size(), &again, &error) || !(again == map)) std::abort();
    return 0;
}
