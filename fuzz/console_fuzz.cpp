// Loads a console's saved record from arbitrary bytes. A console that loads
// saves a record that loads again into the same console, and keeps working:
// new messages, scrolling and trimming.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "harness/headless.h"
#include "harness/savebytes.h"
#include "t2wdgts/console.h"

namespace {

std::vector<uint8_t> Save(Console& console) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveToBytes(console, &ok);
    if (!ok) std::abort();
    return bytes;
}

void Exercise(Console& console) {
    console.AddText("a message long enough to wrap in a narrow console", -1);
    console.AddEmptyLine();
    console.PageUp();
    console.Up();
    console.AddText("another", 1);
    console.PageDown();
    console.Down();
    console.Home();
    console.End();
    console.SetMaxLines(console.GetCount() / 2);
    if (console.GetCount() > console.GetMaxLines()) std::abort();
    if (console.GetCount() > 0 && (console.GetTop() < 0 || console.GetTop() >= console.GetCount())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (harness::InstallHeadless(16, 64, 64), true);
    (void)ready;
    auto console = std::make_unique<Console>();
    console->SetHeight(102);
    if (!harness::LoadFromBytes(*console, data, size)) return 0;
    const std::vector<uint8_t> saved = Save(*console);
    auto again = std::make_unique<Console>();
    again->SetHeight(102);
    if (!harness::LoadFromBytes(*again, saved) || Save(*again) != saved) std::abort();
    Exercise(*console);
    return 0;
}
