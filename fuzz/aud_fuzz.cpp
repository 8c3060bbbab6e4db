// The "AUD " sample loader on arbitrary object data.
#include <cstdint>
#include <vector>

#include "harness/headless.h"
#include "support/adpcm.h"
#include "support/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness::InstallHeadless(16, 64, 64);
    // The stream is opened over a copy of the input bytes, built as a temporary vector; if it
    // cannot be opened, the input is skipped.
    PACKFILE* stream = OpenMemoryStream(std::vector<uint8_t>(data, data + size));
    if (!stream) return 0;
    // The loader is given the whole input's length as the object's size, and any sample it returns
    // is destroyed at once.
    if (SAMPLE* sample = LoadAudSampleOfSize(stream, static_cast<long>(size))) destroy_sample(sample);
    pack_fclose(stream);
    return 0;
}
