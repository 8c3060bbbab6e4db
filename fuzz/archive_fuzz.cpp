// The archive reader on arbitrary files: volume header and entry table, the
// XOR stream, datafile bodies, chunks, properties and every object type.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "harness/headless.h"
#include "support/datafile.h"
#include "support/dfload.h"
#include "support/volume.h"

namespace {

char scratch_path[] = "/tmp/archive_fuzz_XXXXXX";

void RemoveScratchFile() { std::remove(scratch_path); }

// One scratch file for every input, removed when the fuzzer exits.
const char* ScratchPath() {
    static bool made = false;
    if (!made) {
        const int fd = mkstemp(scratch_path);
        if (fd >= 0) close(fd);
        std::atexit(RemoveScratchFile);
        made = true;
    }
    return scratch_path;
}

// Every entry the table names, as the program may ask for any of them.
void ReadEntries(const char* path) {
    const int32_t count = VolumeEntryCount(path);
    for (int32_t n = 0; n < count; ++n) {
        if (DATAFILE* object = LoadDatafileObject(path, n)) UnloadDatafileObject(object);
        if (PACKFILE* chunk = OpenDatafileChunk(path, n)) {
            char buffer[64];
            while (pack_fread(buffer, sizeof buffer, chunk) == sizeof buffer) {
            }
            CloseDatafileChunk(chunk);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness::InstallHeadless(16, 64, 64);
    if (DATAFILE* body = ReadDatafileBody(data, size)) unload_datafile(body);
    FILE* file = std::fopen(ScratchPath(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ReadEntries(ScratchPath());
    return 0;
}
