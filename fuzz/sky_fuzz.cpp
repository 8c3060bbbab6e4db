// Loads a sky's record from arbitrary bytes. A record that loads must save
// back to the same bytes and keep working: what falls and how deep the snow
// lies at rounds read from the bytes after the record, its names, and the
// next days' rolls.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness/headless.h"
#include "harness/memstream.h"
#include "harness/savebytes.h"
#include "map/sky.h"
#include "world/calendar.h"

namespace {

constexpr size_t kRecordSize = 4 + 7 * 4 + 6 + 3 * 4;

bool SavesAs(Sky& sky, const uint8_t* data) {
    bool saved = false;
    const std::vector<uint8_t> out = harness::SaveToBytes(sky, &saved);
    return saved && out.size() == kRecordSize && std::memcmp(out.data(), data, kRecordSize) == 0;
}

void Exercise(Sky& sky, size_t unread, LoadStream& stream) {
    for (; unread >= 4; unread -= 4) {
        const int32_t round = stream.Load32Signed();
        sky.GetPrecipitationAt(round);
        sky.GetPrecipitationNameAt(round);
        const double depth = sky.GetSnowDepth(round);
        if (depth != depth) std::abort();  // never NaN
    }
    sky.GetWeatherName();
    sky.GetOvercastName();
    sky.GetWindName();
    sky.GetTemperatureClassName();
    sky.GetPrecipitationClassName();
    Calendar calendar;
    for (int day = 0; day < 3; ++day) {
        sky.NextDay(calendar);
        calendar.NextDay();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        harness::InstallHeadless(16, 64, 64);
        Calendar::BuildSkyColourTable();
        return true;
    }();
    (void)ready;
    static const Calendar start;
    PACKFILE* file = harness::OpenMemoryReader(data, size);
    {
        LoadStream stream(file);
        Sky sky(0, start);
        sky.Load(stream);
        if (stream.ok()) {
            if (!SavesAs(sky, data)) std::abort();
            Exercise(sky, size - kRecordSize, stream);
        }
    }
    pack_fclose(file);
    return 0;
}
