/*
 * Builds the default program font once: it assembles the entries listed in font.manifest into a
 * volume, writes that to a scratch file and loads entry 2 from it, aborting the process on any
 * failure.
 */
#include "harness/programfont.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/scratchfile.h"
#include "support/dfload.h"
#include "support/volume.h"
#include "support/wholefile.h"
#include "writers/tpksource.h"

namespace harness {
namespace {

constexpr int kDefaultFontEntry = 2;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "ProgramFont: %s\n", what.c_str());
    std::abort();
}

DATAFILE* BuildProgramFont() {
    const std::string data = std::string(TAMREL_SOURCE_DIR) + "/data/";
    std::vector<uint8_t> manifest;
    if (ReadWholeFile((data + "font.manifest").c_str(), &manifest) != WholeFile::kRead)
        Fail("cannot read " + data + "font.manifest");
    std::vector<std::vector<uint8_t>> entries;
    try {
        // Manifest errors end in an abort with their text, like read failures, so a test never
        // runs without the font.
        entries = BuildArchiveEntries(std::string(manifest.begin(), manifest.end()), data, "font.manifest");
    } catch (const ManifestError& error) {
        Fail(error.text);
    }
    const std::vector<uint8_t> volume = BuildVolume(entries);
    const ScratchFile archive(std::string(volume.begin(), volume.end()));
    DATAFILE* object = LoadDatafileObject(archive.path(), kDefaultFontEntry);
    if (!object || object[0].type != DAT_FONT) Fail("no font in entry 2");
    // Kept for the whole process, out of the registry that tests empty.
    ForgetDatafileObject(object);
    return object;
}

}  // namespace

FONT* ProgramFont() {
    // The function-local static runs BuildProgramFont on the first call only, and C++ makes that
    // initialisation thread-safe; later calls reuse the same object.
    static DATAFILE* const object = BuildProgramFont();
    return static_cast<FONT*>(object[0].dat);
}

}  // namespace harness
