// The configuration reader on arbitrary files, as start-up reads
// tamrel2.cfg. Bytes the program refuses never reach the library's parser,
// which loops forever on some of them (the fuzzer's time-out would catch
// that). Every option read is one its option accepts, and a refused file
// keeps every byte even after a setter ran.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "scratchpath.h"
#include "support/options.h"

namespace {

std::string FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckEveryOption() {
    int count = 0;
    const Options::IntOption* options = Options::IntOptions(&count);
    for (int i = 0; i < count; ++i)
        if (!Options::Accepts(options[i], *options[i].value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness::InstallHeadless();
    const char* path = fuzz::ScratchPath("config_fuzz");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Options::ResetToDefaults();
    const bool used = Options::UseConfigFile(path);
    Options::ReadConfig();
    CheckEveryOption();
    Options::SetFow(0);
    if (!used && FileBytes(path) != bytes) std::abort();
    set_config_data("", 0);  // detach before the next input rewrites the file
    return 0;
}
