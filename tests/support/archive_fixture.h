// Scratch archives for tests, written with the program's own writers.
#pragma once

#include <gtest/gtest.h>

#include "harness/scratchfile.h"
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "writers/dfwriter.h"
#include "support/volume.h"

namespace fixture {

using Bytes = std::vector<uint8_t>;

// A scratch file holding the given bytes, removed with the object.
class TempFile : public harness::ScratchFile {
public:
    explicit TempFile(const Bytes& contents)
        : harness::ScratchFile(std::string(contents.begin(), contents.end())) {}
};

inline DatafileObject Object(const char* type, Bytes data, bool packed = false,
                             std::vector<std::pair<uint32_t, std::string>> properties = {}) {
    DatafileObject object;
    object.type = MakeTypeId(type);
    object.data = std::move(data);
    object.packed = packed;
    object.properties = std::move(properties);
    return object;
}

inline Bytes Body(const std::vector<DatafileObject>& objects) {
    return EncodeDatafileBody(objects, ChunkStyle::kArchive);
}

}  // namespace fixture
