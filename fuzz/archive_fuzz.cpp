// The archive reader on arbitrary files: volume header and entry table, the
// XOR stream, datafile bodies, chunks, properties and every object type.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "harness/headless.h"
#include "scratchpath.h"
#include "support/datafile.h"
#include "support/dfload.h"
#include "support/volume.h"

namespace {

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
    FILE* file = std::fopen(fuzz::ScratchPath("archive_fuzz"), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ReadEntries(fuzz::ScratchPath("archive_fuzz"));
    return 0;
}
