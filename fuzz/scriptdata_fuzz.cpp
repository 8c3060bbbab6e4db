// Reads a script's own saved values as "onload" does: the start word and
// the packed chunk of typed values. Whatever loads whole (every string
// checked) must save and load again to the same values.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "scratchpath.h"
#include "script/scriptdata.h"
#include "support/persistent.h"
#include "writers/dfwriter.h"

namespace {

std::optional<std::vector<LoadedValue>> LoadFrom(const char* path) {
    PACKFILE* in = pack_fopen(path, F_READ);
    if (!in) std::abort();
    std::optional<std::vector<LoadedValue>> values;
    {
        LoadStream stream(in);
        values = LoadScriptData(stream);
    }
    pack_fclose(in);
    return values;
}

void SaveTo(const char* path, const std::vector<ScriptValue>& values) {
    PACKFILE* out = pack_fopen(path, F_WRITE);
    if (!out) std::abort();
    bool ok = false;
    {
        SaveStream stream(out);
        SaveScriptData(stream, values);
        ok = stream.ok();
    }
    pack_fclose(out);
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (harness::InstallHeadless(), true);
    (void)ready;
    const char* path = fuzz::ScratchPath("scriptdata");
    if (!WriteBytesToFile(path, std::vector<uint8_t>(data, data + size))) std::abort();
    const std::optional<std::vector<LoadedValue>> values = LoadFrom(path);
    if (!values) return 0;
    std::vector<ScriptValue> whole;
    for (const LoadedValue& value : *values) {
        if (!value) return 0;  // a string that read as nil cannot be saved back
        whole.push_back(*value);
    }
    SaveTo(path, whole);
    if (LoadFrom(path) != values) std::abort();
    return 0;
}
