// Whole saves and loads of one object through memory, for tests, fuzz
// targets and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "harness/memstream.h"
#include "support/persistent.h"

namespace harness {

// The bytes `object` saves; *ok (when given) tells whether the stream stayed sound.
inline std::vector<uint8_t> SaveToBytes(Persistent& object, bool* ok = nullptr) {
    std::vector<uint8_t> bytes;
    PACKFILE* file = OpenMemoryWriter(&bytes);
    {
        SaveStream stream(file);
        object.Save(stream);
        if (ok) *ok = stream.ok();
    }
    pack_fclose(file);
    return bytes;
}

// Loads `object` from `size` bytes at `bytes` as one whole load; whether the
// stream stayed sound.
inline bool LoadFromBytes(Persistent& object, const uint8_t* bytes, size_t size) {
    PACKFILE* file = OpenMemoryReader(bytes, size);
    LoadStream stream(file);
    object.Load(stream);
    const bool ok = stream.ok();
    pack_fclose(file);
    return ok;
}

inline bool LoadFromBytes(Persistent& object, const std::vector<uint8_t>& bytes) {
    return LoadFromBytes(object, bytes.data(), bytes.size());
}

}  // namespace harness
