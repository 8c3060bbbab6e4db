#include "script/luachunks.h"

#include <allegro.h>

#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/slicer.h"

namespace {

// The chunk is the data of the entry's first object. Trailing NULs that a
// data tool may have written after the text are not part of it.
bool FetchFromArchive(int32_t n, std::string* text) {
    const char* path = FileManager::FindFile("lscripts.tpk", 1, 0);
    DATAFILE* entry = LoadDatafileObject(path, n);
    if (!entry) return false;
    const bool has_object = entry[0].type != DAT_END && entry[0].dat;
    if (has_object) {
        text->assign(static_cast<const char*>(entry[0].dat), static_cast<size_t>(entry[0].size));
        while (!text->empty() && text->back() == '\0') text->pop_back();
    }
    UnloadDatafileObject(entry);
    return has_object;
}

ScriptChunkSource& Source() {
    static ScriptChunkSource source = FetchFromArchive;
    return source;
}

}  // namespace

bool FetchScriptChunk(int32_t n, std::string* text) { return n >= 0 && Source()(n, text); }

bool FetchArchiveScriptChunk(int32_t n, std::string* text) {
    return n >= 0 && FileManager::FindFile("lscripts.tpk", 0, 0) && FetchFromArchive(n, text);
}

void SetScriptChunkSource(ScriptChunkSource source) {
    Source() = source ? std::move(source) : ScriptChunkSource(FetchFromArchive);
}

std::string ScriptChunkName(int32_t n) { return FormatString("=lscripts.tpk#%d", n); }
