// Loads a calendar record from arbitrary bytes. A record that loads must save
// back to the same bytes and keep working: ticks, the day change, the date
// setter (fed from the bytes after the record) and the ambient light.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calendar.h"
#include "harness/byte_packfile.h"
#include "harness/headless.h"

namespace {

constexpr size_t kRecordSize = 4 + 13 * 4;

bool SavesAs(Calendar& calendar, const uint8_t* data) {
    harness::ByteBuffer out;
    PACKFILE* stream = harness::OpenByteStream(&out);
    const bool saved = calendar.Save(stream);
    pack_fclose(stream);
    return saved && out.bytes.size() == kRecordSize && std::memcmp(out.bytes.data(), data, kRecordSize) == 0;
}

int32_t WordAt(harness::ByteBuffer& buffer, PACKFILE* stream) {
    return buffer.Unread() >= 4 ? Load32Signed(stream) : 0;
}

void Exercise(Calendar& calendar, harness::ByteBuffer& rest, PACKFILE* stream) {
    int32_t date[6];
    for (int32_t& word : date) word = WordAt(rest, stream);
    calendar.SetDate(date[0], date[1], date[2], date[3], date[4], date[5]);
    calendar.SetRound(WordAt(rest, stream));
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
    harness::ByteBuffer buffer{{data, data + size}};
    PACKFILE* stream = harness::OpenByteStream(&buffer);
    BeginLoad();
    Calendar calendar;
    if (calendar.Load(stream)) {
        if (!SavesAs(calendar, data)) std::abort();
        Exercise(calendar, buffer, stream);
    }
    pack_fclose(stream);
    return 0;
}
