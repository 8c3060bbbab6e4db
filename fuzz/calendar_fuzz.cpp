// Loads a calendar record from arbitrary bytes. A record that loads must save
// back to the same bytes and keep working: ticks, the day change, the date
// setter (fed from the bytes after the record) and the ambient light.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "world/calendar.h"
#include "harness/memstream.h"
#include "harness/headless.h"
#include "harness/savebytes.h"

namespace {

constexpr size_t kRecordSize = 4 + 13 * 4;

bool SavesAs(Calendar& calendar, const uint8_t* data) {
    bool saved = false;
    const std::vector<uint8_t> out = harness::SaveToBytes(calendar, &saved);
    return saved && out.size() == kRecordSize && std::memcmp(out.data(), data, kRecordSize) == 0;
}

// The next word of the bytes after the record, 0 once fewer than four are left.
int32_t WordAt(size_t* unread, LoadStream& stream) {
    if (*unread < 4) return 0;
    *unread -= 4;
    return stream.Load32Signed();
}

void Exercise(Calendar& calendar, size_t unread, LoadStream& stream) {
    int32_t date[6];
    for (int32_t& word : date) word = WordAt(&unread, stream);
    calendar.SetDate(date[0], date[1], date[2], date[3], date[4], date[5]);
    calendar.SetRound(WordAt(&unread, stream));
    for (int i = 0; i < 3; ++i) {
        calendar.Tick();
        calendar.GetLightIntensity();
    }
    calendar.NextDay();
    calendar.GetLightIntensity();
    Calendar::GetDayName(calendar.GetDay(), calendar.GetMonth());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        harness::InstallHeadless(16, 64, 64);
        Calendar::BuildSkyColourTable();
        return true;
    }();
    (void)ready;
    PACKFILE* file = harness::OpenMemoryReader(data, size);
    {
        LoadStream stream(file);
        Calendar calendar;
        calendar.Load(stream);
        if (stream.ok()) {
            if (!SavesAs(calendar, data)) std::abort();
            // A record that loads has taken exactly its own bytes.
            Exercise(calendar, size - kRecordSize, stream);
        }
    }
    pack_fclose(file);
    return 0;
}
