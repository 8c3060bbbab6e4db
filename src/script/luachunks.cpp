#include "script/luachunks.h"

#include <allegro.h>

#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/host.h"
#include "support/slicer.h"
#include "support/volume.h"

namespace {

constexpr char kUnit[] = "src/script/luachunks";
constexpr char kArchive[] = "lscripts.tpk";

// The chunk is the data of the entry's first object. Trailing NULs that a
// data tool may have written after the text are not part of it. An entry
// kept empty, or one past the archive's last, answers false; a missing
// archive, or an entry that cannot be read, is the archive's fatal error as
// for every other archive.
bool FetchFromArchive(int32_t n, std::string* text) {
    const char* path = FileManager::FindFile(kArchive, 1, 0);
    const int32_t count = VolumeEntryCount(path);
    if (count >= 0 && n >= count) return false;
    std::string problem = "not an archive";
    DATAFILE* entry = count < 0 ? nullptr : LoadDatafileObject(path, n, &problem);
    if (!entry)
        Fatal("%s (%d): Error reading file: %s, entry %d: %s", kUnit, __LINE__, kArchive, static_cast<int>(n),
              problem.c_str());
    const bool has_object = entry[0].type != DAT_END && entry[0].dat;
    if (has_object) {
        text->assign(static_cast<const char*>(entry[0].dat), static_cast<size_t>(entry[0].size));
        while (!text->empty() && text->back() == '\0') text->pop_back();
    }
    UnloadDatafileObject(entry);
    return has_object;
}

}  // namespace

bool FetchScriptChunk(int32_t n, std::string* text) {
    if (n < 0) return false;
    const ScriptChunkSource& source = TheHost().script_chunks;
    return source ? source(n, text) : FetchFromArchive(n, text);
}

bool FetchArchiveScriptChunk(int32_t n, std::string* text) { return n >= 0 && FetchFromArchive(n, text); }

std::string ScriptChunkName(int32_t n) { return FormatString("=lscripts.tpk#%d", n); }
