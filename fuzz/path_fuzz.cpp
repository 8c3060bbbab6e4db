// Loads a path record from arbitrary bytes. A path that loads must save back
// to the bytes it took, and be walked, joined and extended without reading
// outside its steps.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness/memstream.h"
#include "harness/savebytes.h"
#include "map/path.h"

namespace {

bool SavesAsPrefixOf(Path& path, const uint8_t* data, size_t size) {
    bool saved = false;
    const std::vector<uint8_t> out = harness::SaveToBytes(path, &saved);
    return saved && out.size() <= size && std::memcmp(out.data(), data, out.size()) == 0;
}

void Walk(Path& path) {
    int64_t sum = 0;
    while (path.current() >= 0) {
        sum += path.NextStep().x ^ path.NextStep().y;
        path.Advance();
    }
    if (sum == 0x7FFFFFFFFFFFLL) std::abort();  // keeps the reads
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PACKFILE* file = harness::OpenMemoryReader(data, size);
    {
        LoadStream stream(file);
        Path path;
        path.Load(stream);
        if (stream.ok()) {
            if (!SavesAsPrefixOf(path, data, size)) std::abort();
            Walk(path);
            Path twice = path;
            twice.Append(path);
            twice.AddStep(0, 0);
            if (twice.count() != 2 * path.count() + 1 || twice.current() != twice.count() - 1) std::abort();
            Walk(twice);
        }
    }
    pack_fclose(file);
    return 0;
}
