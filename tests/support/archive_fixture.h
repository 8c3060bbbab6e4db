// Scratch archives for tests, written with the program's own writers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/dfwriter.h"
#include "support/volume.h"

namespace fixture {

using Bytes = std::vector<uint8_t>;

// A file under the test's temporary directory, removed with the object.
class TempFile {
public:
    explicit TempFile(const Bytes& contents) {
        char pattern[] = "/tmp/archive_XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        path_ = pattern;
        WriteBytesToFile(path_, contents);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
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
